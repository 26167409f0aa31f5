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

QString abgleichText(const Uebersicht& u)
{
    switch (u.abgleich) {
    case Abgleich::OhneGuthaben:
        return QStringLiteral("ohne Spalte „Guthaben“ nicht möglich");
    case Abgleich::NichtPruefbar:
        return QStringLiteral("nicht prüfbar");
    case Abgleich::Stimmt:
        return QStringLiteral("stimmt");
    case Abgleich::WeichtAb:
        return QStringLiteral("weicht ab, das Euro-Guthaben ändert sich um %1")
            .arg(alsBetrag(u.guthabenAenderung));
    }
    return {};
}

QString ohneEuroSeiteSatz(const Uebersicht& u)
{
    const qsizetype n = u.ohneEuroSeiteZeilen();
    return QStringLiteral("%1 in fremder Währung (%2) %3 keine Euro-Gegenbuchung und %4 nicht "
                          "gebucht")
        .arg(zahl(n, "Zeile", "Zeilen"), waehrungssummen(u.ohneEuroSeite),
             n == 1 ? QStringLiteral("hat") : QStringLiteral("haben"),
             n == 1 ? QStringLiteral("wird") : QStringLiteral("werden"));
}

QString abweichungSatz(const Uebersicht& u)
{
    return QStringLiteral("%1 zusammen %2, das Euro-Guthaben in der Datei ändert sich aber um %3")
        .arg(u.buchungen == 1 ? QStringLiteral("die Buchung ergibt")
                              : QStringLiteral("die %1 Buchungen ergeben").arg(u.buchungen),
             alsBetrag(u.summe), alsBetrag(u.guthabenAenderung));
}

QString mitGrossemAnfang(QString satz)
{
    if (!satz.isEmpty())
        satz[0] = satz[0].toUpper();
    return satz;
}

} // namespace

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
    return !ohneEuroSeite.isEmpty() || abgleich == Abgleich::WeichtAb;
}

QString Uebersicht::frage() const
{
    QStringList teile;
    if (!ohneEuroSeite.isEmpty())
        teile.append(ohneEuroSeiteSatz(*this));
    if (abgleich == Abgleich::WeichtAb)
        teile.append(abweichungSatz(*this));
    if (teile.isEmpty())
        return summeZuGross
                   ? QStringLiteral("%1 senden?").arg(zahl(buchungen, "Buchung", "Buchungen"))
                   : QStringLiteral("%1 über zusammen %2 senden?")
                         .arg(zahl(buchungen, "Buchung", "Buchungen"), alsBetrag(summe));
    return mitGrossemAnfang(teile.join(QStringLiteral(", und ")) +
                            QStringLiteral(" – trotzdem senden?"));
}

QString Uebersicht::zusammenfassung() const
{
    QString fremd = QString::number(fremdeWaehrung);
    if (!ohneEuroSeite.isEmpty())
        fremd += QStringLiteral(" (davon ohne Euro-Gegenbuchung %1: %2)")
                     .arg(ohneEuroSeiteZeilen())
                     .arg(waehrungssummen(ohneEuroSeite));
    return QStringLiteral("Buchungen: %1 (davon Gebühren: %2); übersprungen: Memo %3, fremde "
                          "Währung %4; Summe: %5; Guthabenabgleich: %6")
        .arg(buchungen)
        .arg(gebuehren)
        .arg(memo)
        .arg(fremd, summeText(*this), abgleichText(*this));
}
