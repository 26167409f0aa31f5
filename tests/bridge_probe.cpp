// Calls the booking script bridge from wherever a test copied this program to, so that the
// bridge's search from the executable's own location is what gets tested.
//   bridge-probe --werte WERT...            one hand-off with exactly these values
//   bridge-probe EXPORTDATEI KONTONAME     a whole send of an export
// Prints the number of hand-offs; on failure the error's message on stderr and exit code 1.

#include "ExportReader.h"
#include "buchungViaTZ2.h"
#include "buchung_erzeugen.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

qsizetype send(const QStringList& arguments)
{
    if (arguments.value(1) == u"--werte") {
        buchungViaTZ2(arguments.mid(2));
        return 1;
    }
    const Zeilenspeicher store = readExport(arguments.value(1));
    return buchung_erzeugen(arguments.value(2), store,
                            [](const Buchungssatz& satz) { buchungViaTZ2(satz.alsListe()); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        std::printf("%lld\n", static_cast<long long>(send(app.arguments())));
    } catch (const UmbucharError& failure) {
        std::fprintf(stderr, "%s\n", failure.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
