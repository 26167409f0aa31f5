/*
 * Decides what each data row books and provides the helpers that build its bookings. befund and
 * mayBeWithoutEffect judge a row from its Zeilenfakten. gebuehrBetrag is the single source of a
 * row's fee, which hatGebuehr, bewegung, wouldBookSomething and the fee checks all go through.
 * setzeRichtung and alsGebuehr then fill a Buchungssatz.
 */
#include "Buchungsregeln.h"

#include "TextReuse.h"
#include "Trim.h"

const QString unbekanntesKonto = QStringLiteral("Unbekannt");
const QString artOhneAngabe = QStringLiteral("Sonstiges");

namespace {

const QString gebuehrArt = QStringLiteral("Gebühr");
const QString gebuehrName = QStringLiteral("PayPal");

// The types of PayPal's memo rows, which exports without the impact column still list.
constexpr const char16_t* memoArten[] = {u"Allgemeine Autorisierung", u"Autorisierung",
                                         u"Zahlungsanforderung", u"Warenkorbartikel"};

// A sum that overflowed never counts as zero, whatever its hundertstel hold, so an overflowing
// amount or fee still counts as something to book.
bool isZero(const Betragswert& betrag)
{
    return !betrag.zuGross && betrag.hundertstel == 0;
}

} // namespace

Zeilenbefund befund(const Zeilenfakten& fakten)
{
    // Memo is tested before the currency, so a memo row in a foreign currency is reported as Memo.
    // The placeholder balance only matters for a euro row that would move something.
    if (fakten.auswirkung == Auswirkung::Memo || fakten.memoArt)
        return Zeilenbefund::Memo;
    if (!fakten.euro)
        return Zeilenbefund::FremdeWaehrung;
    if (fakten.auswirkung == Auswirkung::OhneSpalte &&
        fakten.guthabenangabe == Guthabenangabe::Platzhalter && wouldBookSomething(fakten))
        return Zeilenbefund::OhneWirkung;
    return Zeilenbefund::Gebucht;
}

bool mayBeWithoutEffect(const Zeilenfakten& fakten)
{
    return fakten.auswirkung == Auswirkung::OhneSpalte && !fakten.bewegtLautStatus &&
           wouldBookSomething(fakten);
}

bool bewegtLautStatus(QStringView status, QStringView art)
{
    return trimmedView(status).compare(u"Abgeschlossen", Qt::CaseInsensitive) == 0 &&
           !art.contains(u"Autorisierung", Qt::CaseInsensitive);
}

bool wouldBookSomething(const Zeilenfakten& fakten)
{
    return !isZero(fakten.brutto) || hatGebuehr(fakten);
}

std::optional<Betragswert> gebuehrBetrag(const Zeilenfakten& fakten)
{
    Betragswert ausNetto;
    // Netto less Brutto wins when both are there and the difference fits: Brutto -10,00 and Netto
    // -10,35 give -35 hundredths. An overflowing difference falls back to the Gebühr column, which
    // may be empty.
    if (fakten.netto && !fakten.netto->zuGross && !fakten.brutto.zuGross &&
        !__builtin_sub_overflow(fakten.netto->hundertstel, fakten.brutto.hundertstel,
                                &ausNetto.hundertstel))
        return ausNetto;
    return fakten.gebuehr;
}

bool hatGebuehr(const Zeilenfakten& fakten)
{
    const std::optional<Betragswert> gebuehr = gebuehrBetrag(fakten);
    return gebuehr && !isZero(*gebuehr);
}

Betragswert bewegung(const Zeilenfakten& fakten)
{
    Betragswert summe = fakten.brutto;
    if (const std::optional<Betragswert> gebuehr = gebuehrBetrag(fakten))
        addiere(summe, *gebuehr);
    return summe;
}

bool gebuehrWidersprichtNetto(const Zeilenfakten& fakten)
{
    // Where Netto less Brutto overflowed, gebuehrBetrag returns the Gebühr value itself, so no
    // contradiction is found.
    if (!fakten.netto || !fakten.gebuehr)
        return false;
    const Betragswert gebuehr = *gebuehrBetrag(fakten);
    return gebuehr.zuGross != fakten.gebuehr->zuGross ||
           gebuehr.hundertstel != fakten.gebuehr->hundertstel;
}

Gebuehrschreibung gebuehrSchreibung(const Zeilenfakten& fakten)
{
    // Without a contradiction, only a non-zero negative Gebühr next to Netto shows the signed way.
    // A zero fee, or no Netto, says nothing about it.
    if (!gebuehrWidersprichtNetto(fakten))
        return fakten.netto && fakten.gebuehr && !isZero(*fakten.gebuehr) &&
                       fakten.gebuehr->hundertstel < 0
                   ? Gebuehrschreibung::MitVorzeichen
                   : Gebuehrschreibung::Passend;
    const Betragswert ausNetto = *gebuehrBetrag(fakten);
    qint64 ohneVorzeichen = 0;
    // Brutto 50,00 and Netto 48,35 give -165, so a Gebühr of 165 is the unsigned way. Any other
    // contradicting value is Widerspruch, as is the smallest qint64, whose negation overflows.
    if (!fakten.gebuehr->zuGross && ausNetto.hundertstel < 0 &&
        !__builtin_sub_overflow(qint64(0), ausNetto.hundertstel, &ohneVorzeichen) &&
        fakten.gebuehr->hundertstel == ohneVorzeichen)
        return Gebuehrschreibung::OhneVorzeichen;
    return Gebuehrschreibung::Widerspruch;
}

bool istMemo(QStringView auswirkung)
{
    return trimmedView(auswirkung) == u"Memo";
}

bool istMemo(QLatin1StringView auswirkung)
{
    return trimmedView(auswirkung) == QLatin1StringView("Memo");
}

bool istMemoArt(QStringView art)
{
    art = trimmedView(art);
    for (const char16_t* memoArt : memoArten)
        if (art.compare(QStringView(memoArt), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool istEuro(QStringView waehrung)
{
    return trimmedView(waehrung) == u"EUR";
}

bool istEuro(QLatin1StringView waehrung)
{
    return trimmedView(waehrung) == QLatin1StringView("EUR");
}

bool istWaehrungsumrechnung(QStringView art)
{
    return art.contains(u"Währungsumrechnung");
}

QStringView transaktionscode(QStringView wert)
{
    return trimmedView(wert);
}

QLatin1StringView transaktionscode(QLatin1StringView wert)
{
    return trimmedView(wert);
}

void addiere(Betragswert& sum, const Betragswert& summand)
{
    // Once zuGross, a sum stays so, and the short-circuit stops its hundertstel from being added
    // to again.
    sum.zuGross = sum.zuGross || summand.zuGross ||
                  __builtin_add_overflow(sum.hundertstel, summand.hundertstel, &sum.hundertstel);
}

void setzeRichtung(Buchungssatz& satz, bool ausgehend, const QString& kontoname)
{
    // An outgoing amount goes from kontoname to Unbekannt; an incoming one goes from Unbekannt to
    // kontoname.
    share(satz.von_konto, ausgehend ? kontoname : unbekanntesKonto);
    share(satz.an_konto, ausgehend ? unbekanntesKonto : kontoname);
}

void alsGebuehr(Buchungssatz& satz, const Betrag& gebuehr, const QString& kontoname)
{
    // Only the amount, accounts, type and name change. Date, datum2 and purpose stay as the row's
    // booking set them.
    overwrite(satz.betrag, gebuehr.hundertstel);
    setzeRichtung(satz, gebuehr.ausgehend, kontoname);
    overwrite(satz.art, gebuehrArt);
    overwrite(satz.name, gebuehrName);
}
