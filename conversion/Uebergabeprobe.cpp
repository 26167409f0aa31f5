#include "Uebergabeprobe.h"

#include "Buchungsregeln.h"
#include "ExportRefused.h"
#include "RecordCutter.h"
#include "Satzbau.h"

#include <array>

namespace {

// A value's name in a sentence, by its place in the Buchungssatz.
constexpr const char* wertnamen[8] = {"Das Datum", "Das Datum",           "Der Betrag",
                                      "Das Konto", "Das Konto",           "Die Art",
                                      "Der Name",  "Der Verwendungszweck"};

void requireFits(qint64 zeile, const Buchungssatz& satz, const Uebergabegrenzen& grenzen)
{
    const std::array<QStringView, 8> werte = satz.alsAnsichten();
    for (qsizetype k = 0; k < 8; ++k)
        if (werte[k].contains(QChar(u'\0')))
            throw ExportRefused(zeile, QStringLiteral("%1 enthält ein Nullzeichen, das sich "
                                                      "nicht an das Buchungsskript übergeben "
                                                      "lässt.")
                                           .arg(QString::fromUtf8(wertnamen[k])));
    for (qsizetype k = 0; k < 8; ++k)
        if (const qsizetype bytes = wertBytes(werte[k]); bytes > grenzen.wertBytes)
            throw ExportRefused(zeile, QStringLiteral("%1 ist mit %2 Byte zu lang für einen "
                                                      "Lauf des Buchungsskripts (höchstens %3 "
                                                      "Byte).")
                                           .arg(QString::fromUtf8(wertnamen[k]))
                                           .arg(bytes - 1)
                                           .arg(grenzen.wertBytes - 1));
    if (const qsizetype bytes = satzBytes(werte); bytes > grenzen.satzBytes)
        throw ExportRefused(zeile, QStringLiteral("Die Werte der Buchung sind zusammen zu lang "
                                                  "für einen Lauf des Buchungsskripts (%1 von "
                                                  "höchstens %2 Byte).")
                                       .arg(bytes)
                                       .arg(grenzen.satzBytes));
}

} // namespace

void requireKontonameFits(const QString& kontoname, const Uebergabegrenzen& grenzen)
{
    if (kontoname.contains(QChar(u'\0')))
        throw UmbucharError(QStringLiteral("Der Kontoname enthält ein Nullzeichen, das sich "
                                           "nicht an das Buchungsskript übergeben lässt."));
    // The shortest booking the name can go out in.
    const std::array<QStringView, 8> kuerzeste = {
        u"01.01.2000", u"01.01.2000", u"000", kontoname, unbekanntesKonto, artOhneAngabe, u"", u""};
    if (wertBytes(kontoname) > grenzen.wertBytes || satzBytes(kuerzeste) > grenzen.satzBytes)
        throw UmbucharError(QStringLiteral("Der Kontoname ist zu lang, um ihn an das "
                                           "Buchungsskript zu übergeben."));
}

qsizetype immerPassend(const QString& kontoname, const Uebergabegrenzen& grenzen)
{
    const qsizetype fest = 2 * wertBytes(kontoname) + 256;
    return (std::min(grenzen.wertBytes, grenzen.satzBytes) - fest) / 3;
}

void requireEveryBookingFits(Satzbau& satzbau, const Befunde& befunde, const RecordCutter& cutter,
                             const Uebergabegrenzen& grenzen)
{
    for (qsizetype i = 1; i < befunde.merkmale.size(); ++i) {
        if (!befunde.hat(i, Gebucht) || !befunde.hat(i, GenauPruefen))
            continue;
        requireFits(cutter.line(i), satzbau.build(i), grenzen);
        if (befunde.hat(i, MitGebuehr))
            requireFits(cutter.line(i), satzbau.buildFee(i), grenzen);
    }
}
