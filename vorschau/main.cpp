// umbuchar-vorschau EXPORTDATEI KONTONAME
// Loads an export and runs the same construction and checks as a send, but writes each
// booking record as a CSV row to standard output instead of handing it to the booking script,
// and after them one line on standard error of what was booked, skipped and added up.

#include "Buchungsplan.h"
#include "ExportReader.h"
#include "Uebergabeprotokoll.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char usage[] =
    "Aufruf: umbuchar-vorschau EXPORTDATEI KONTONAME\n"
    "\n"
    "Liest eine PayPal-Exportdatei und zeigt die Buchungen, die \"An Saldora senden\"\n"
    "für das Konto KONTONAME übergeben würde, als CSV auf der Standardausgabe:\n"
    "datum,datum2,betrag,von_konto,an_konto,art,name,verwendungszweck\n"
    "Danach nennt eine Zeile auf der Fehlerausgabe die Zahl der Buchungen und Gebühren,\n"
    "die übersprungenen Zeilen, die Summe, den Abgleich mit dem PayPal-Guthaben und wie\n"
    "viele der Buchungen schon an dieses Konto übergeben wurden.\n"
    "Es wird nichts an Saldora gesendet und nichts aufgezeichnet.\n";

// Nothing reaches standard output before the export has passed its checks, so a refused file
// prints nothing there.
void writeOut(const QByteArray& block)
{
    if (std::fwrite(block.constData(), 1, block.size(), stdout) != size_t(block.size()) ||
        std::fflush(stdout) != 0)
        throw UmbucharError(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden."));
}

// How many of the plan's bookings the record of what was handed over knows for the account;
// it is only read. Without a record file nothing was handed over, and no keys need be made.
class Vorgeschichtsfrage
{
public:
    Vorgeschichtsfrage(const QString& kontoname, const Buchungsplan& plan)
    {
        if (!QFileInfo::exists(Uebergabeprotokoll::standardPfad()))
            return;
        try {
            const Uebergabeprotokoll protokoll(Uebergabeprotokoll::standardPfad(),
                                               Uebergabeprotokoll::Zugriff::NurLesen);
            m_v = protokoll.nachschlagen(kontoname, plan.schluessel());
        } catch (const ProtokollFehler& fehler) {
            m_fehler = fehler.message();
        }
    }

    // "; schon übergeben an dieses Konto: 12 (davon ungewiss: 1)"
    QString teilDerZusammenfassung() const
    {
        if (!m_fehler.isEmpty())
            return QStringLiteral("; schon übergeben an dieses Konto: unbekannt");
        QString text = QStringLiteral("; schon übergeben an dieses Konto: %1")
                           .arg(m_v.stand.size() - m_v.anzahl(Uebergabestand::Neu));
        if (const qsizetype ungewiss = m_v.anzahl(Uebergabestand::Ungewiss); ungewiss > 0)
            text += QStringLiteral(" (davon ungewiss: %1)").arg(ungewiss);
        return text;
    }

    const QString& fehler() const { return m_fehler; }

private:
    Vorgeschichte m_v;
    QString m_fehler;
};

// Messages and the summary go to standard error, so the bookings alone stand on the output.
void printError(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 3 || argv[2][0] == '\0') {
        std::fputs(usage, stderr);
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    const QString kontoname = QString::fromUtf8(argv[2]);

    try {
        const Zeilenspeicher store = readExport(path);
        const Buchungsplan plan(kontoname, store);
        const Vorgeschichtsfrage vorgeschichte(kontoname, plan);
        schreibeVorschau(plan, writeOut);
        printError(plan.uebersicht().zusammenfassung() + vorgeschichte.teilDerZusammenfassung());
        if (!vorgeschichte.fehler().isEmpty())
            printError(vorgeschichte.fehler());
        // Done. Ending here leaves the store's memory to the system, which takes it back at
        // once; freeing 200,000 texts one by one would take another 10 to 15 ms.
        std::_Exit(0);
    } catch (const UmbucharError& failure) {
        printError(failure.message());
        return 1;
    } catch (const std::bad_alloc&) {
        printError(QStringLiteral("Für diese Datei reicht der Arbeitsspeicher nicht."));
        return 1;
    }
    return 0;
}
