/*
 * Gives each booked row, and its fee, keys that survive a new download or a spreadsheet's re-save.
 * buchungsschluessel goes over the rows twice. The first pass cuts each booked record once, keeps
 * its code, its re-save-proof facts and, without a code, its earlier key, and counts each code.
 * The second pass, with all counts known, chooses each row's kind of key and numbers equal keys in
 * file order.
 */
#include "Buchungsschluessel.h"

#include "Betrag.h"
#include "Buchungsregeln.h"
#include "Datum.h"
#include "RecordCutter.h"
#include "Trim.h"

#include <QHash>

namespace {

const QString gebuehrMarke = QStringLiteral(":Gebühr");

// "-79,9" becomes -7990. Text that reads as no amount, or as one too large, is kept trimmed as
// written, so it still tells rows apart.
QString betragText(QStringView brutto)
{
    const std::optional<Betragswert> wert = amountValue(brutto);
    return wert && !wert->zuGross ? QString::number(wert->hundertstel)
                                  : trimmedView(brutto).toString();
}

// The facts of a row that a re-save leaves as they were.
QString fakten(RecordCutter& cutter)
{
    QString datum;
    if (!reformatDate(cutter.value(Spalte::Datum), datum))
        datum = trimmedView(cutter.value(Spalte::Datum)).toString();
    // The time goes in as whole minutes: "14:05:37" is 50737 seconds and gives 845, the same as a
    // re-saved "14:05".
    const std::optional<int> zeit = parseTimeOfDay(cutter.value(Spalte::Uhrzeit));
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(datum,
             zeit ? QString::number(*zeit / 60)
                  : trimmedView(cutter.value(Spalte::Uhrzeit)).toString(),
             betragText(cutter.value(Spalte::Brutto)),
             cutter.value(Spalte::Name)
                 .toString()
                 .normalized(QString::NormalizationForm_C)
                 .simplified(),
             trimmedView(cutter.value(Spalte::Art)).toString());
}

// The key that earlier versions gave a row without a code: the time to the second, the name
// and type only trimmed.
QString frueheresOhneCode(RecordCutter& cutter)
{
    QString datum;
    // Where the date does not read, datum stays empty here, whereas fakten keeps the trimmed text.
    reformatDate(cutter.value(Spalte::Datum), datum);
    const std::optional<int> zeit = parseTimeOfDay(cutter.value(Spalte::Uhrzeit));
    return QStringLiteral("Z:%1|%2|%3|%4|%5")
        .arg(datum)
        .arg(zeit ? QString::number(*zeit) : trimmedView(cutter.value(Spalte::Uhrzeit)).toString())
        .arg(betragText(cutter.value(Spalte::Brutto)))
        .arg(trimmedView(cutter.value(Spalte::Name)).toString(),
             trimmedView(cutter.value(Spalte::Art)).toString());
}

struct Zeile
{
    qsizetype index;
    QString code;
    QString fakten;
    QString frueher; // without a code: the key of earlier versions
};

} // namespace

QList<Schluessel> buchungsschluessel(RecordCutter& cutter, const Befunde& befunde)
{
    const Pass pass(cutter.spalten(), {Spalte::Transaktionscode, Spalte::Datum, Spalte::Uhrzeit,
                                       Spalte::Brutto, Spalte::Name, Spalte::Art});
    QList<Zeile> zeilen;
    QHash<QString, qsizetype> codes;
    QHash<QString, qsizetype> frueherGesehen;
    for (qsizetype i = 1; i < befunde.merkmale.size(); ++i) {
        if (!befunde.hat(i, Gebucht))
            continue;
        cutter.cut(i, pass);
        Zeile zeile{i,
                    transaktionscode(cutter.value(Spalte::Transaktionscode)).toString(),
                    fakten(cutter),
                    {}};
        if (zeile.code.isEmpty()) {
            const QString frueher = frueheresOhneCode(cutter);
            // Numbered per old key in file order, so two identical rows without a code get #1 and
            // #2.
            zeile.frueher = frueher + QStringLiteral("#%1").arg(++frueherGesehen[frueher]);
        } else {
            // Codes are counted only among booked rows, so a code that a skipped row shares still
            // counts as unique.
            ++codes[zeile.code];
        }
        zeilen.append(std::move(zeile));
    }

    QHash<QString, qsizetype> gesehen;
    QList<Schluessel> schluessel;
    schluessel.reserve(zeilen.size());
    for (const Zeile& zeile : std::as_const(zeilen)) {
        Schluessel s;
        const QString mitFakten = QStringLiteral("T:%1|%2").arg(zeile.code, zeile.fakten);
        if (zeile.code.isEmpty()) {
            const QString key = QStringLiteral("Z:") + zeile.fakten;
            s.schluessel = key + QStringLiteral("#%1").arg(++gesehen[key]);
            // auchAls is set only where the old key differs, for instance where the time had
            // seconds or the name had a double blank.
            if (s.schluessel != zeile.frueher)
                s.auchAls = zeile.frueher;
        } else if (const qsizetype n = codes.value(zeile.code); n == 1) {
            s.schluessel = QStringLiteral("T:") + zeile.code;
            s.auchAls = mitFakten + QStringLiteral("#1");
        } else {
            s.schluessel = mitFakten + QStringLiteral("#%1").arg(++gesehen[mitFakten]);
            s.gruppe.append(QStringLiteral("T:") + zeile.code);
            // With code X on three booked rows, each of them gets the group T:X, T:X#2, T:X#3.
            for (qsizetype k = 2; k <= n; ++k)
                s.gruppe.append(QStringLiteral("T:%1#%2").arg(zeile.code).arg(k));
        }
        if (befunde.hat(zeile.index, MitGebuehr)) {
            // The fee's keys are its row's keys with ":Gebühr" appended, and they are placed right
            // after the row's, so the list keeps hand-off order.
            Schluessel gebuehr{s.schluessel + gebuehrMarke,
                               s.auchAls.isEmpty() ? QString() : s.auchAls + gebuehrMarke,
                               {}};
            for (const QString& key : std::as_const(s.gruppe))
                gebuehr.gruppe.append(key + gebuehrMarke);
            schluessel.append(std::move(s));
            schluessel.append(std::move(gebuehr));
        } else {
            schluessel.append(std::move(s));
        }
    }
    return schluessel;
}

QString kontoschluessel(const QString& kontoname)
{
    // " Kasse " and "KASSE" give the same key.
    return kontoname.trimmed().normalized(QString::NormalizationForm_C).toCaseFolded();
}
