#include "Buchungsschluessel.h"

#include "Betrag.h"
#include "Buchungsregeln.h"
#include "Datum.h"
#include "RecordCutter.h"
#include "Trim.h"

#include <QHash>

namespace {

const QString gebuehrMarke = QStringLiteral(":Gebühr");

QString ohneCode(RecordCutter& cutter)
{
    QString datum;
    reformatDate(cutter.value(Spalte::Datum), datum);
    const std::optional<int> zeit = parseTimeOfDay(cutter.value(Spalte::Uhrzeit));
    const std::optional<Betragswert> brutto = amountValue(cutter.value(Spalte::Brutto));
    return QStringLiteral("Z:%1|%2|%3|%4|%5")
        .arg(datum)
        .arg(zeit ? QString::number(*zeit) : trimmedView(cutter.value(Spalte::Uhrzeit)).toString())
        .arg(brutto && !brutto->zuGross ? QString::number(brutto->hundertstel)
                                        : trimmedView(cutter.value(Spalte::Brutto)).toString())
        .arg(trimmedView(cutter.value(Spalte::Name)).toString(),
             trimmedView(cutter.value(Spalte::Art)).toString());
}

} // namespace

QStringList buchungsschluessel(RecordCutter& cutter, const Befunde& befunde)
{
    const Pass pass(cutter.spalten(), {Spalte::Transaktionscode, Spalte::Datum, Spalte::Uhrzeit,
                                       Spalte::Brutto, Spalte::Name, Spalte::Art});
    QHash<QString, qsizetype> gesehen;
    QStringList schluessel;
    for (qsizetype i = 1; i < befunde.merkmale.size(); ++i) {
        if (!befunde.hat(i, Gebucht))
            continue;
        cutter.cut(i, pass);
        const QStringView code = transaktionscode(cutter.value(Spalte::Transaktionscode));
        QString key = code.isEmpty() ? ohneCode(cutter) : QStringLiteral("T:") + code.toString();
        const qsizetype n = ++gesehen[key];
        if (code.isEmpty() || n > 1)
            key += QStringLiteral("#%1").arg(n);
        schluessel.append(key);
        if (befunde.hat(i, MitGebuehr))
            schluessel.append(key + gebuehrMarke);
    }
    return schluessel;
}
