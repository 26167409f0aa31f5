#include "Waehrungsumrechnung.h"

#include "Buchungsregeln.h"
#include "RecordCutter.h"
#include "Trim.h"

#include <QSet>

#include <algorithm>

namespace {

// The foreign rows by their code and by the code they name, each in file order. A code may
// stand on several rows: a cart item carries its payment's code.
struct FremdeCodes
{
    QHash<QString, QList<qsizetype>> nachCode;
    QHash<QString, QList<qsizetype>> nachBezug;
    QSet<size_t> hashes; // of both, to pass over most related codes without a text of each
};

FremdeCodes sammleCodes(RecordCutter& cutter, const QList<FremdeZeile>& fremdeZeilen,
                        const Pass& codes)
{
    FremdeCodes fremd;
    for (const FremdeZeile& f : fremdeZeilen) {
        cutter.cut(f.index, codes);
        if (const QStringView code = transaktionscode(cutter.value(Spalte::Transaktionscode));
            !code.isEmpty())
            fremd.nachCode[code.toString()].append(f.index);
        if (const QStringView bezug = transaktionscode(cutter.value(Spalte::ZugehoerigerCode));
            !bezug.isEmpty())
            fremd.nachBezug[bezug.toString()].append(f.index);
    }
    for (const auto* codesOf : {&fremd.nachCode, &fremd.nachBezug})
        for (auto it = codesOf->cbegin(); it != codesOf->cend(); ++it)
            fremd.hashes.insert(qHash(QStringView(it.key())));
    return fremd;
}

void zaehleOhneEuroSeite(RecordCutter& cutter, const FremdeZeile& f, const Pass& codes,
                         QList<Waehrungssumme>& summen)
{
    cutter.cut(f.index, codes);
    const QString waehrung = trimmedView(cutter.value(Spalte::Waehrung)).toString();
    auto summe = std::find_if(summen.begin(), summen.end(),
                              [&](const Waehrungssumme& s) { return s.waehrung == waehrung; });
    if (summe == summen.end()) {
        summen.append(Waehrungssumme{waehrung});
        summe = summen.end() - 1;
    }
    ++summe->zeilen;
    Betragswert sum{summe->hundertstel, summe->zuGross};
    addiere(sum, f.netto);
    summe->hundertstel = sum.hundertstel;
    summe->zuGross = sum.zuGross;
}

} // namespace

void verknuepfeFremdeZeilen(RecordCutter& cutter, const QList<FremdeZeile>& fremdeZeilen,
                            Befunde& befunde)
{
    if (fremdeZeilen.isEmpty())
        return;
    const Pass codes(cutter.spalten(), {Spalte::Art, Spalte::Waehrung, Spalte::Transaktionscode,
                                        Spalte::ZugehoerigerCode});
    const Pass bezugPass(cutter.spalten(), {Spalte::ZugehoerigerCode});
    const FremdeCodes fremd = sammleCodes(cutter, fremdeZeilen, codes);

    QSet<qsizetype> gedeckt;
    for (qsizetype i = 1; i < befunde.merkmale.size(); ++i) {
        if (!befunde.hat(i, MitBezug))
            continue;
        cutter.cut(i, bezugPass);
        if (!fremd.hashes.contains(qHash(transaktionscode(cutter.value(Spalte::ZugehoerigerCode)))))
            continue;
        cutter.cut(i, codes);
        const QString bezug = transaktionscode(cutter.value(Spalte::ZugehoerigerCode)).toString();
        const QList<qsizetype> genannt = fremd.nachCode.value(bezug);
        for (const qsizetype f : genannt)
            gedeckt.insert(f);
        for (const qsizetype f : fremd.nachBezug.value(bezug))
            gedeckt.insert(f);
        if (!genannt.isEmpty() && istWaehrungsumrechnung(cutter.value(Spalte::Art))) {
            befunde.herkunft.insert(i, genannt.first());
            befunde.setze(i, Gefaltet | GenauPruefen);
        }
    }

    QList<Waehrungssumme> summen;
    for (const FremdeZeile& f : fremdeZeilen)
        if (!gedeckt.contains(f.index))
            zaehleOhneEuroSeite(cutter, f, codes, summen);
    // Money that came and went in the same currency stays nowhere.
    for (const Waehrungssumme& s : std::as_const(summen))
        if (s.zuGross || s.hundertstel != 0)
            befunde.uebersicht.ohneEuroSeite.append(s);
}
