// Stand-in for the booking script where no AppleScript host exists. It takes the eight values
// of one booking record as its arguments and appends them as one CSV row to a journal:
// $XDG_DATA_HOME/Umbuchar/buchungen.csv (by default ~/.local/share/Umbuchar/buchungen.csv).
// The values are only written, never interpreted.

#include "CsvRow.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr int valueCount = 8;
const QStringList titles = {"datum",    "datum2", "betrag", "von_konto",
                            "an_konto", "art",    "name",   "verwendungszweck"};

QString journalPath()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/Umbuchar/buchungen.csv");
}

int fail(const QString& message)
{
    std::fprintf(stderr, "buchungViaTZ2: %s\n", message.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc - 1 != valueCount)
        return fail(QStringLiteral("Erwartet werden %1 Werte, übergeben wurden %2.")
                        .arg(valueCount)
                        .arg(argc - 1));

    QStringList values;
    for (int i = 1; i < argc; ++i)
        values.append(QString::fromUtf8(argv[i]));

    const QString path = journalPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("Der Ordner für das Journal „%1“ kann nicht angelegt werden.")
                        .arg(QFileInfo(path).absolutePath()));

    QFile journal(path);
    if (!journal.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(QStringLiteral("Das Journal „%1“ kann nicht geschrieben werden.").arg(path));

    QByteArray row;
    if (journal.size() == 0)
        appendCsvRow(row, titles);
    appendCsvRow(row, values);
    if (journal.write(row) != row.size() || !journal.flush())
        return fail(QStringLiteral("Das Journal „%1“ kann nicht geschrieben werden.").arg(path));
    return 0;
}
