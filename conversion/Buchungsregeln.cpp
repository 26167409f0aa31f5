#include "Buchungsregeln.h"

#include "TextReuse.h"
#include "Trim.h"

const QString unbekanntesKonto = QStringLiteral("Unbekannt");
const QString artOhneAngabe = QStringLiteral("Sonstiges");

namespace {

const QString gebuehrArt = QStringLiteral("Gebühr");
const QString gebuehrName = QStringLiteral("PayPal");

} // namespace

Zeilenbefund befund(std::optional<QStringView> auswirkung, std::optional<QStringView> waehrung)
{
    if (auswirkung && trimmedView(*auswirkung) == u"Memo")
        return Zeilenbefund::Memo;
    if (waehrung && !istEuro(*waehrung))
        return Zeilenbefund::FremdeWaehrung;
    return Zeilenbefund::Gebucht;
}

bool istEuro(QStringView waehrung)
{
    return trimmedView(waehrung) == u"EUR";
}

bool istWaehrungsumrechnung(QStringView art)
{
    return art.contains(u"Währungsumrechnung");
}

QStringView transaktionscode(QStringView wert)
{
    return trimmedView(wert);
}

bool hatGebuehr(const std::optional<Betragswert>& gebuehr)
{
    return gebuehr && (gebuehr->zuGross || gebuehr->hundertstel != 0);
}

void setzeRichtung(Buchungssatz& satz, bool ausgehend, const QString& kontoname)
{
    share(satz.von_konto, ausgehend ? kontoname : unbekanntesKonto);
    share(satz.an_konto, ausgehend ? unbekanntesKonto : kontoname);
}

void alsGebuehr(Buchungssatz& satz, const Betrag& gebuehr, const QString& kontoname)
{
    overwrite(satz.betrag, gebuehr.hundertstel);
    setzeRichtung(satz, gebuehr.ausgehend, kontoname);
    overwrite(satz.art, gebuehrArt);
    overwrite(satz.name, gebuehrName);
}
