// Hands a booking to the bridge, then renames the bundle it runs from, as a user may move the
// application while it runs, and hands the same booking over once more.
//   moving-probe NEUER_BUNDLEPFAD WERT...
// Prints the number of hand-offs; on failure the error's message on stderr and exit code 1.

#include "UmbucharError.h"
#include "buchungViaTZ2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString newBundle = arguments.value(1);
    const QStringList werte = arguments.mid(2);

    // Contents/MacOS/moving-probe: the bundle is two folders above the executable's own.
    QDir bundle = QFileInfo(QCoreApplication::applicationFilePath()).absoluteDir();
    bundle.cd(QStringLiteral("../.."));
    int handedOver = 0;
    try {
        buchungViaTZ2(werte);
        ++handedOver;
        if (!QDir().rename(bundle.absolutePath(), newBundle)) {
            std::fprintf(stderr, "Umbenennen fehlgeschlagen\n");
            return 2;
        }
        buchungViaTZ2(werte);
        ++handedOver;
    } catch (const UmbucharError& failure) {
        std::fprintf(stderr, "%s\n", failure.message().toUtf8().constData());
        std::printf("%d\n", handedOver);
        return 1;
    }
    std::printf("%d\n", handedOver);
    return 0;
}
