#include "Uebersicht.h"

#include <QStringList>

namespace {

QString zahl(qsizetype n, const char* einzahl, const char* mehrzahl)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? einzahl : mehrzahl));
}

QString summeText(const Uebersicht& u)
{
    return u.summeZuGross ? QStringLiteral("zu groß zum Addieren") : alsBetrag(u.summe);
}

QString waehrungssummen(const QList<Waehrungssumme>& summen)
{
    QStringList teile;
    for (const Waehrungssumme& s : summen)
        teile.append(s.zuGross ? QStringLiteral("zu viel %1").arg(s.waehrung)
                               : alsBetrag(s.hundertstel, s.waehrung));
    return teile.join(QStringLiteral(", "));
}

// What is wrong at a break: "bucht -129,00 €, das Guthaben ändert sich dort um 0,00 €".
QString bruchKern(const Bruchstelle& b)
{
    if (b.gebuehrWidersprichtNetto)
        return QStringLiteral("die Gebühr ist nicht Netto weniger Brutto");
    const QString schritt = b.schritt ? alsBetrag(*b.schritt) : QStringLiteral("zu viel");
    return QStringLiteral("bucht %1, das Guthaben ändert sich dort um %2")
        .arg(alsBetrag(b.bucht), schritt);
}

QString bruchText(const Bruchstelle& b)
{
    return QStringLiteral("Zeile %1%2 %3")
        .arg(b.zeile)
        .arg(b.gebuehrWidersprichtNetto ? QStringLiteral(":") : QString(), bruchKern(b));
}

QString unlesbarText(const Unlesbar& u)
{
    switch (u.was) {
    case Unlesbar::Uhrzeit:
        return QStringLiteral("Zeile %1 hat keine lesbare Uhrzeit").arg(u.zeile);
    case Unlesbar::Guthaben:
        return QStringLiteral("Zeile %1 hat kein lesbares Guthaben").arg(u.zeile);
    case Unlesbar::Zeitumstellung:
        return QStringLiteral("Zeile %1 liegt in der Stunde, die die Zeitumstellung doppelt "
                              "zeigt, und das Guthaben sagt nicht, in welcher Reihenfolge")
            .arg(u.zeile);
    case Unlesbar::KeinGuthaben:
        break;
    }
    return QStringLiteral("Zeile %1 nennt kein Guthaben").arg(u.zeile);
}

// The first places, and how many more there are.
template <typename Stelle, typename Text>
QString stellen(const QList<Stelle>& erste, qsizetype alle, Text text)
{
    QStringList teile;
    for (const Stelle& s : erste)
        teile.append(text(s));
    QString satz = teile.join(QStringLiteral("; "));
    if (const qsizetype weitere = alle - erste.size(); weitere > 0)
        satz += QStringLiteral(" (und %1)").arg(zahl(weitere, "weitere Stelle", "weitere Stellen"));
    return satz;
}

// Where the bookings and the balance part, for the summary: the first place, or the sums.
QString abweichungKurz(const Uebersicht& u)
{
    if (u.bruchzahl == 0)
        return QStringLiteral("weicht ab, das Euro-Guthaben ändert sich um %1")
            .arg(alsBetrag(u.guthabenAenderung));
    QString text = QStringLiteral("weicht ab ab Zeile %1: %2")
                       .arg(u.brueche.first().zeile)
                       .arg(bruchKern(u.brueche.first()));
    if (u.bruchzahl > 1)
        text += QStringLiteral(" (und %1)")
                    .arg(zahl(u.bruchzahl - 1, "weitere Stelle", "weitere Stellen"));
    return text;
}

QString nichtPruefbarGrund(const Uebersicht& u)
{
    if (u.unlesbarZahl > 0)
        return stellen(u.unlesbar, u.unlesbarZahl, unlesbarText);
    return QStringLiteral("die Beträge sind zu groß zum Addieren");
}

QString abgleichText(const Uebersicht& u)
{
    switch (u.abgleich) {
    case Abgleich::OhneGuthaben:
        return QStringLiteral("ohne Spalte „Guthaben“ nicht möglich");
    case Abgleich::NichtPruefbar:
        return QStringLiteral("nicht prüfbar, %1").arg(nichtPruefbarGrund(u));
    case Abgleich::Stimmt:
        return QStringLiteral("stimmt");
    case Abgleich::WeichtAb:
        return abweichungKurz(u);
    }
    return {};
}

QString ohneEuroSeiteSatz(const Uebersicht& u)
{
    const qsizetype n = u.ohneEuroSeiteZeilen();
    return QStringLiteral("%1 in fremder Währung (%2) %3 keine Euro-Gegenbuchung und %4 nicht "
                          "gebucht; das Geld bleibt im PayPal-Guthaben dieser Währung")
        .arg(zahl(n, "Zeile", "Zeilen"), waehrungssummen(u.ohneEuroSeite),
             n == 1 ? QStringLiteral("hat") : QStringLiteral("haben"),
             n == 1 ? QStringLiteral("wird") : QStringLiteral("werden"));
}

QString abweichungSatz(const Uebersicht& u)
{
    if (u.bruchzahl > 0)
        return QStringLiteral("die Buchungen folgen nicht dem Euro-Guthaben der Datei: %1")
            .arg(stellen(u.brueche, u.bruchzahl, bruchText));
    return QStringLiteral("%1 zusammen %2, das Euro-Guthaben in der Datei ändert sich aber um %3")
        .arg(u.buchungen == 1 ? QStringLiteral("die Buchung ergibt")
                              : QStringLiteral("die %1 Buchungen ergeben").arg(u.buchungen),
             alsBetrag(u.summe), alsBetrag(u.guthabenAenderung));
}

QString nichtPruefbarSatz(const Uebersicht& u)
{
    return QStringLiteral("ob die Buchungen zum Euro-Guthaben der Datei passen, lässt sich nicht "
                          "prüfen: %1")
        .arg(nichtPruefbarGrund(u));
}

QString mitGrossemAnfang(QString satz)
{
    if (!satz.isEmpty())
        satz[0] = satz[0].toUpper();
    return satz;
}

} // namespace

QString bruchSatz(const Bruchstelle& bruch)
{
    return mitGrossemAnfang(bruchKern(bruch));
}

QString alsBetrag(qint64 hundertstel, const QString& waehrung)
{
    const bool negativ = hundertstel < 0;
    // As unsigned, so that the most negative value has a magnitude too.
    const quint64 betrag = negativ ? 0 - quint64(hundertstel) : quint64(hundertstel);
    const QString ganz = QString::number(betrag / 100);
    QString text = negativ ? QStringLiteral("-") : QString();
    for (qsizetype i = 0; i < ganz.size(); ++i) {
        if (i > 0 && (ganz.size() - i) % 3 == 0)
            text += u'.';
        text += ganz[i];
    }
    return text + QStringLiteral(",%1 ").arg(betrag % 100, 2, 10, QChar(u'0')) + waehrung;
}

qsizetype Uebersicht::ohneEuroSeiteZeilen() const
{
    qsizetype n = 0;
    for (const Waehrungssumme& s : ohneEuroSeite)
        n += s.zeilen;
    return n;
}

bool Uebersicht::istUeberraschend() const
{
    return !ohneEuroSeite.isEmpty() || abgleich == Abgleich::WeichtAb ||
           abgleich == Abgleich::NichtPruefbar;
}

QString Uebersicht::frage() const
{
    QStringList teile;
    if (!ohneEuroSeite.isEmpty())
        teile.append(ohneEuroSeiteSatz(*this));
    if (abgleich == Abgleich::WeichtAb)
        teile.append(abweichungSatz(*this));
    if (abgleich == Abgleich::NichtPruefbar)
        teile.append(nichtPruefbarSatz(*this));
    if (teile.isEmpty())
        return summeZuGross
                   ? QStringLiteral("%1 senden?").arg(zahl(buchungen, "Buchung", "Buchungen"))
                   : QStringLiteral("%1 über zusammen %2 senden?")
                         .arg(zahl(buchungen, "Buchung", "Buchungen"), alsBetrag(summe));
    for (QString& teil : teile)
        teil = mitGrossemAnfang(teil);
    return teile.join(QStringLiteral(". ")) + QStringLiteral(". Trotzdem senden?");
}

QString Uebersicht::zusammenfassung() const
{
    QString fremd = QString::number(fremdeWaehrung);
    if (!ohneEuroSeite.isEmpty())
        fremd += QStringLiteral(" (davon ohne Euro-Gegenbuchung %1: %2)")
                     .arg(ohneEuroSeiteZeilen())
                     .arg(waehrungssummen(ohneEuroSeite));
    QString davon = QString::number(gebuehren);
    if (ohneBewegung > 0)
        davon += QStringLiteral(", ohne Bewegung des Guthabens: %1").arg(ohneBewegung);
    return QStringLiteral("Buchungen: %1 (davon Gebühren: %2); übersprungen: Memo %3, ohne "
                          "Wirkung auf das Guthaben %4, fremde Währung %5; Summe: %6; "
                          "Guthabenabgleich: %7")
        .arg(buchungen)
        .arg(davon)
        .arg(memo)
        .arg(ohneWirkung)
        .arg(fremd, summeText(*this), abgleichText(*this));
}
