// The order of PayPal's euro balance where time leaves it open: each row a step from the
// balance before it to the balance after it, and a stretch of rows at one time a walk through
// all their steps. Tables of shapes PayPal writes, each in both file orders and at both edges
// of a file, and correct exports with their rows shuffled within each second.
#include "ExportReader.h"
#include "Guthabenkette.h"
#include "buchung_erzeugen.h"

#include <QBuffer>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>

#include <algorithm>

namespace {

struct Row
{
    qsizetype index;
    qint64 zeit;
    qint64 nachher;
    qint64 bucht;
    bool vielleichtOhneWirkung = false;
};

using Rows = QList<Row>;
using Indices = QList<qsizetype>;

struct Verlauf
{
    Indices brueche;
    Indices ohneWirkung;
    qint64 anfang = 0;
    qint64 schluss = 0;
};

Verlauf walk(const Rows& rows)
{
    Guthabenkette kette;
    for (const Row& row : rows)
        kette.glied(row.index, row.zeit, row.nachher, row.bucht, row.vielleichtOhneWirkung, false);
    const Guthabenkette::Ergebnis ergebnis = kette.pruefe();
    Verlauf verlauf{{}, ergebnis.ohneWirkung, ergebnis.anfang, ergebnis.schluss};
    for (const Kettenbruch& b : ergebnis.brueche)
        verlauf.brueche.append(b.index);
    return verlauf;
}

// The same rows listed the other way round, as a file listing the newest row first has them:
// indices stay with their rows.
Rows newestFirst(Rows rows)
{
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// A bank-funded purchase of 120,00: the top-up (+120) and the payment (-120) at one second,
// from and back to 10,00, listed payment first; PayPal booked the top-up first.
Rows roundListedTheOtherWay(qsizetype firstIndex, qint64 zeit)
{
    return {{firstIndex, zeit, 1000, -12000}, {firstIndex + 1, zeit, 13000, 12000}};
}

// A correct export of one of two layouts, made row by row as PayPal books it: every row's
// balance the one before it plus its Netto. Seconds hold the shapes that share one: a single
// payment, a bank-funded purchase (top-up, then payment, back at the same balance), a hold,
// its release and the payment, a mass payout of equal or different amounts, memo rows.
// The rows of each second are then shuffled, and the file listed oldest or newest first.
class KorrekterExport
{
public:
    enum Layout
    {
        Aktivitaeten, // with "Auswirkung auf Guthaben"
        Kontoauszug,  // without it, no status, the fee as "Entgelt"
        OhneUhrzeit,  // the activity download customised without "Uhrzeit": a day is a stretch
    };

    KorrekterExport(Layout layout, quint32 seed) : m_layout(layout), m_zufall(seed) {}

    QByteArray datei(int sekunden)
    {
        QList<QList<QByteArray>> sekundenzeilen;
        // The edges of the file hold a purchase and its top-up that return to one balance.
        for (int k = 0; k < sekunden; ++k) {
            m_zeilen.clear();
            if (k == 0 || k == sekunden - 1)
                kauf();
            else
                form();
            std::shuffle(m_zeilen.begin(), m_zeilen.end(), m_zufall);
            sekundenzeilen.append(m_zeilen);
            m_zeit = m_zeit.addSecs(1 + m_zufall.bounded(7200));
        }
        if (m_zufall.bounded(2) == 0)
            std::reverse(sekundenzeilen.begin(), sekundenzeilen.end());
        QByteArray text = m_layout == Kontoauszug
                              ? "Datum,Uhrzeit,Zeitzone,Beschreibung,Währung,Brutto,Entgelt,Netto,"
                                "Guthaben\r\n"
                              : "\xEF\xBB\xBF\"Datum\",\"Uhrzeit\",\"Zeitzone\",\"Name\",\"Typ\","
                                "\"Status\",\"Währung\",\"Brutto\",\"Gebühr\",\"Netto\","
                                "\"Guthaben\",\"Auswirkung auf Guthaben\"\r\n";
        if (m_layout == OhneUhrzeit)
            text.replace("\"Uhrzeit\"", "\"Ohne\"");
        for (const QList<QByteArray>& zeilen : std::as_const(sekundenzeilen))
            for (const QByteArray& zeile : zeilen)
                text += zeile;
        return text;
    }

    qsizetype buchungen = 0;
    qsizetype memo = 0;

private:
    void form()
    {
        switch (m_zufall.bounded(10)) {
        case 0:
        case 1:
            kauf();
            return;
        case 2:
            halten();
            return;
        case 3:
            auszahlung();
            return;
        case 4:
            if (m_layout != Kontoauszug) {
                zeile("Allgemeine Autorisierung", -betrag(), 0, true);
                zeile("Website-Zahlung", -betrag(), 0);
                return;
            }
            break;
        case 5:
            zeile("Zahlung erhalten", betrag(), -m_zufall.bounded(1, 200));
            return;
        default:
            break;
        }
        zeile(m_zufall.bounded(2) ? "Website-Zahlung" : "Zahlung erhalten",
              m_zufall.bounded(2) ? betrag() : -betrag(), 0);
    }

    qint64 betrag() { return m_zufall.bounded(1, 20000); }

    void kauf()
    {
        const qint64 preis = betrag();
        zeile("Bankgutschrift auf PayPal-Konto", preis, 0);
        zeile("Allgemeine Zahlung", -preis, 0);
    }

    void halten()
    {
        const qint64 preis = betrag();
        zeile("Einbehaltung für offene Autorisierung", -preis, 0);
        zeile("Rückbuchung allgemeiner Einbehaltung", preis, 0);
        zeile("Allgemeine Zahlung", -preis, 0);
    }

    // Every recipient of one payout at one second, after the top-up that funds them.
    void auszahlung()
    {
        const int empfaenger = m_zufall.bounded(2, 150);
        const bool gleich = m_zufall.bounded(2) == 0;
        const qint64 einzeln = betrag();
        QList<qint64> betraege;
        qint64 summe = 0;
        for (int k = 0; k < empfaenger; ++k) {
            betraege.append(gleich ? einzeln : betrag());
            summe += betraege.last();
        }
        zeile("Bankgutschrift auf PayPal-Konto", summe, 0);
        for (const qint64 b : std::as_const(betraege))
            zeile("Massenzahlung", -b, 0);
    }

    static QByteArray alsText(qint64 hundertstel)
    {
        const qint64 betrag = std::abs(hundertstel);
        return (hundertstel < 0 ? "-" : "") + QByteArray::number(betrag / 100) + ',' +
               QByteArray::number(betrag % 100).rightJustified(2, '0');
    }

    void zeile(const char* art, qint64 brutto, qint64 gebuehr, bool istMemo = false)
    {
        if (istMemo) {
            ++memo;
        } else {
            m_guthaben += brutto + gebuehr;
            buchungen += gebuehr != 0 ? 2 : 1;
        }
        const QByteArray datum = m_zeit.toString("dd.MM.yyyy").toLatin1();
        const QByteArray uhrzeit = m_zeit.toString("HH:mm:ss").toLatin1();
        const QList<QByteArray> werte = m_layout != Kontoauszug
                                            ? QList<QByteArray>{datum,
                                                                uhrzeit,
                                                                "MEZ",
                                                                "Jörg Müller",
                                                                art,
                                                                "Abgeschlossen",
                                                                "EUR",
                                                                alsText(brutto),
                                                                alsText(gebuehr),
                                                                alsText(brutto + gebuehr),
                                                                alsText(m_guthaben),
                                                                istMemo                ? "Memo"
                                                                : brutto + gebuehr < 0 ? "Soll"
                                                                                       : "Haben"}
                                            : QList<QByteArray>{datum,
                                                                uhrzeit,
                                                                "MEZ",
                                                                art,
                                                                "EUR",
                                                                alsText(brutto),
                                                                alsText(gebuehr),
                                                                alsText(brutto + gebuehr),
                                                                alsText(m_guthaben)};
        QByteArray text;
        for (const QByteArray& wert : werte)
            text += (text.isEmpty() ? "\"" : ",\"") + wert + '"';
        m_zeilen.append(text + "\r\n");
    }

    Layout m_layout;
    QRandomGenerator m_zufall;
    QDateTime m_zeit{QDate(2024, 3, 1), QTime(8, 0), Qt::UTC};
    qint64 m_guthaben = 10000;
    QList<QByteArray> m_zeilen;
};

Uebersicht sende(const QByteArray& datei, qsizetype& uebergeben)
{
    QBuffer puffer;
    puffer.setData(datei);
    puffer.open(QIODevice::ReadOnly);
    const Zeilenspeicher store = readExport(puffer, QStringLiteral("export.csv"));
    Uebersicht uebersicht;
    uebergeben = buchung_erzeugen(
        QStringLiteral("Girokonto"), store, [](const Buchungssatz&) {}, {},
        [&](const Uebersicht& u) {
            uebersicht = u;
            return true;
        });
    return uebersicht;
}

} // namespace

class TestGuthabenkette : public QObject
{
    Q_OBJECT

private slots:
    // Balances in hundredths. Each shape is given oldest first; the test also walks it listed
    // newest first, which must say the same.
    void ordersWhatTimeLeavesOpen_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Indices>("brueche");
        QTest::addColumn<Indices>("ohneWirkung");
        QTest::addColumn<qint64>("anfang");
        QTest::addColumn<qint64>("schluss");

        // The round at the start: the row after it begins at 10,00, where the round must end.
        QTest::newRow("purchase and top-up, earliest second")
            << (roundListedTheOtherWay(1, 1) + Rows{{3, 2, 500, -500}}) << Indices{} << Indices{}
            << qint64(1000) << qint64(500);
        // The same round where the row after it is a memo row at 10,00.
        QTest::newRow("purchase and top-up, earliest second, memo row after it")
            << (roundListedTheOtherWay(1, 1) + Rows{{3, 2, 1000, 0}}) << Indices{} << Indices{}
            << qint64(1000) << qint64(1000);
        QTest::newRow("purchase and top-up, latest second")
            << (Rows{{1, 1, 1000, 500}} + roundListedTheOtherWay(2, 2)) << Indices{} << Indices{}
            << qint64(500) << qint64(1000);
        // 20,00 -> 15,00 and two rounds through 130,00, all at one second, listed so that the
        // file's order runs into a dead end at once; then -1,00.
        QTest::newRow("two rounds and a payment at one second")
            << Rows{{1, 1, 2000, 0},      {2, 2, 1500, -500},   {3, 2, 13000, 11000},
                    {4, 2, 2000, -11000}, {5, 2, 13000, 11000}, {6, 2, 2000, -11000},
                    {7, 3, 1400, -100}}
            << Indices{} << Indices{} << qint64(2000) << qint64(1400);
        // The same with the first payment's balance altered: a break remains a break, and the
        // row after it follows from it.
        QTest::newRow("an altered balance inside a stretch")
            << Rows{{1, 1, 2000, 0},      {2, 2, 1400, -500},   {3, 2, 13000, 11000},
                    {4, 2, 2000, -11000}, {5, 2, 13000, 11000}, {6, 2, 2000, -11000},
                    {7, 3, 1300, -100}}
            << Indices{2} << Indices{} << qint64(2000) << qint64(1300);
        // A row of -5,00 between two seconds filtered out.
        QTest::newRow("a filtered row before a stretch")
            << Rows{{1, 1, 10000, 0}, {2, 2, 8500, -500}, {3, 2, 9000, 500}} << Indices{2}
            << Indices{} << qint64(10000) << qint64(9000);
        // Without the impact column: a cancelled payment of -30,00 repeats the balance before
        // it, at the second of a top-up and a payment.
        QTest::newRow("a cancelled payment inside a stretch")
            << Rows{{1, 1, 10000, 0},
                    {2, 2, 5000, -5000, true},
                    {3, 2, 5000, -3000, true},
                    {4, 2, 10000, 5000, true}}
            << Indices{} << Indices{3} << qint64(10000) << qint64(10000);
        // Where every row may have moved nothing, each that can be a step is one.
        QTest::newRow("rows that may have moved nothing, all steps")
            << Rows{{1, 2, 1000, -12000, true}, {2, 2, 13000, 12000, true}, {3, 3, 500, -500, true}}
            << Indices{} << Indices{} << qint64(1000) << qint64(500);
    }

    void ordersWhatTimeLeavesOpen()
    {
        QFETCH(Rows, rows);
        QFETCH(Indices, brueche);
        QFETCH(Indices, ohneWirkung);
        QFETCH(qint64, anfang);
        QFETCH(qint64, schluss);
        for (const Rows& liste : {rows, newestFirst(rows)}) {
            const Verlauf verlauf = walk(liste);
            QCOMPARE(verlauf.brueche, brueche);
            QCOMPARE(verlauf.ohneWirkung, ohneWirkung);
            QCOMPARE(verlauf.anfang, anfang);
            QCOMPARE(verlauf.schluss, schluss);
        }
    }

    // A file of one second alone: the round may start at either of its balances, and
    // returns there.
    void aFileThatIsOneRound()
    {
        const Rows rows = roundListedTheOtherWay(1, 1);
        for (const Rows& liste : {rows, newestFirst(rows)}) {
            const Verlauf verlauf = walk(liste);
            QCOMPARE(verlauf.brueche, Indices{});
            QCOMPARE(verlauf.schluss, verlauf.anfang);
        }
    }

    // A mass payout: a top-up of n euros and n payouts of one euro each at one second, listed
    // in a shuffled order, then one more row. Every row follows, at either edge of the file.
    void aMassPayoutInAnyOrder_data()
    {
        QTest::addColumn<int>("empfaenger");
        QTest::addColumn<bool>("amAnfang");
        for (const int n : {65, 96, 500})
            for (const bool amAnfang : {true, false})
                QTest::addRow("%d recipients, %s", n, amAnfang ? "first second" : "last second")
                    << n << amAnfang;
    }

    void aMassPayoutInAnyOrder()
    {
        QFETCH(int, empfaenger);
        QFETCH(bool, amAnfang);
        // 50,00; top-up to 50 + n; the payouts bring it back to 50,00; a payment of 5,00.
        const qint64 zeit = amAnfang ? 1 : 2;
        Rows auszahlung{{1, zeit, 5000 + empfaenger * 100, empfaenger * 100}};
        for (int k = 0; k < empfaenger; ++k)
            auszahlung.append({k + 2, zeit, 5000 + (empfaenger - 1 - k) * 100, -100});
        QRandomGenerator zufall{quint32(empfaenger)};
        std::shuffle(auszahlung.begin(), auszahlung.end(), zufall);
        for (qsizetype k = 0; k < auszahlung.size(); ++k)
            auszahlung[k].index = k + 1;
        const qsizetype letzte = auszahlung.size() + 1;
        const Rows rows = amAnfang ? auszahlung + Rows{{letzte, 2, 4500, -500}}
                                   : Rows{{letzte, 1, 5000, -500}} + auszahlung;
        for (const Rows& liste : {rows, newestFirst(rows)}) {
            const Verlauf verlauf = walk(liste);
            QCOMPARE(verlauf.brueche, Indices{});
            QCOMPARE(verlauf.ohneWirkung, Indices{});
            QCOMPARE(verlauf.anfang, amAnfang ? 5000 : 5500);
            QCOMPARE(verlauf.schluss, amAnfang ? 4500 : 5000);
        }
    }

    // Correct exports whose rows PayPal listed in any order within each second: every one
    // agrees with its balance and books every row.
    void aShuffledCorrectExportAgrees_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 100; ++seed) {
            QTest::addRow("activity download %u", seed)
                << int(KorrekterExport::Aktivitaeten) << seed;
            QTest::addRow("statement %u", seed) << int(KorrekterExport::Kontoauszug) << seed;
            if (seed <= 20)
                QTest::addRow("without time %u", seed) << int(KorrekterExport::OhneUhrzeit) << seed;
        }
    }

    void aShuffledCorrectExportAgrees()
    {
        QFETCH(int, layout);
        QFETCH(quint32, seed);
        KorrekterExport erzeugt(KorrekterExport::Layout(layout), seed);
        const QByteArray datei = erzeugt.datei(40);
        qsizetype uebergeben = 0;
        const Uebersicht u = sende(datei, uebergeben);
        QCOMPARE(u.abgleich, Abgleich::Stimmt);
        QCOMPARE(u.ohneWirkung, 0);
        QCOMPARE(u.memo, erzeugt.memo);
        QCOMPARE(u.buchungen, erzeugt.buchungen);
        QCOMPARE(uebergeben, erzeugt.buchungen);
    }

    // The same exports with one row filtered out, or one balance changed by a cent, between
    // their first and last second: the check never says that they agree. (A statement says
    // neither impact nor status: without the top-up of a purchase, the payment's balance
    // repeats the one before it, as a cancelled payment's does, so a row filtered out of a
    // statement can pass for a payment without effect; only the altered statement is here.)
    void aFilteredOrAlteredExportDoesNotAgree_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("gefiltert");
        for (quint32 seed = 1; seed <= 40; ++seed) {
            QTest::addRow("activity download %u, filtered", seed)
                << int(KorrekterExport::Aktivitaeten) << seed << true;
            QTest::addRow("activity download %u, altered", seed)
                << int(KorrekterExport::Aktivitaeten) << seed << false;
            QTest::addRow("statement %u, altered", seed)
                << int(KorrekterExport::Kontoauszug) << seed << false;
        }
    }

    void aFilteredOrAlteredExportDoesNotAgree()
    {
        QFETCH(int, layout);
        QFETCH(quint32, seed);
        QFETCH(bool, gefiltert);
        KorrekterExport erzeugt(KorrekterExport::Layout(layout), seed);
        QList<QByteArray> zeilen = erzeugt.datei(40).split('\n');
        zeilen.removeLast(); // after the last line break
        // Date and time, the first two values, tell a row's second.
        const auto sekunde = [](const QByteArray& zeile) {
            return zeile.left(zeile.indexOf(',', zeile.indexOf(',') + 1));
        };
        const QByteArray erste = sekunde(zeilen[1]);
        const QByteArray letzte = sekunde(zeilen.last());
        QList<qsizetype> kandidaten;
        for (qsizetype k = 1; k < zeilen.size(); ++k)
            if (!zeilen[k].contains("\"Memo\"") && sekunde(zeilen[k]) != erste &&
                sekunde(zeilen[k]) != letzte)
                kandidaten.append(k);
        QVERIFY(!kandidaten.isEmpty());
        const qsizetype k = kandidaten[QRandomGenerator(seed).bounded(int(kandidaten.size()))];
        if (gefiltert) {
            zeilen.removeAt(k);
        } else {
            // The balance is the last value: "…,\"123,45\"\r" or "…,\"123,45\",\"Soll\"\r".
            QByteArray& zeile = zeilen[k];
            const qsizetype ende = layout == KorrekterExport::Kontoauszug
                                       ? zeile.lastIndexOf('"')
                                       : zeile.lastIndexOf("\",\"");
            const qsizetype cent = ende - 1;
            zeile[cent] = zeile[cent] == '9' ? '8' : char(zeile[cent] + 1);
        }
        qsizetype uebergeben = 0;
        const Uebersicht u = sende(zeilen.join('\n') + '\n', uebergeben);
        QVERIFY2(u.abgleich == Abgleich::WeichtAb, qPrintable(u.zusammenfassung()));
    }

    // Without the impact column, a row whose status says it is completed moved money: its
    // balance standing still is a surprise, asked about and counted apart. Rows the status
    // does not vouch for may still have moved nothing.
    void aCompletedPaymentAtAStepOfNothing_data()
    {
        QTest::addColumn<QByteArray>("art");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("zusammenfassung");
        QTest::addColumn<QString>("frage");

        const QString bruch =
            QStringLiteral("bucht -10,00 €, das Guthaben ändert sich dort um 0,00 €");
        QTest::newRow("completed payments")
            << QByteArray("Website-Zahlung") << QByteArray("Abgeschlossen")
            << "Buchungen: 5 (davon Gebühren: 0, ohne Bewegung des Guthabens: 4); übersprungen: "
               "Memo 0, ohne Wirkung auf das Guthaben 0, fremde Währung 0; Summe: -50,00 €; "
               "Guthabenabgleich: weicht ab ab Zeile 3: " +
                   bruch + " (und 3 weitere Stellen)"
            << "Die Buchungen folgen nicht dem Euro-Guthaben der Datei: Zeile 3 " + bruch +
                   "; Zeile 4 " + bruch + "; Zeile 5 " + bruch +
                   " (und 1 weitere Stelle). Trotzdem senden?";
        const QString stimmt = QStringLiteral(
            "Buchungen: 1 (davon Gebühren: 0); übersprungen: Memo 0, ohne Wirkung auf das "
            "Guthaben 4, fremde Währung 0; Summe: -10,00 €; Guthabenabgleich: stimmt");
        const QString senden = QStringLiteral("1 Buchung über zusammen -10,00 € senden?");
        QTest::newRow("cancelled payments")
            << QByteArray("Website-Zahlung") << QByteArray("Storniert") << stimmt << senden;
        QTest::newRow("pending payments")
            << QByteArray("Website-Zahlung") << QByteArray("Ausstehend") << stimmt << senden;
        QTest::newRow("voids of an authorisation")
            << QByteArray("Storno einer Autorisierung") << QByteArray("Abgeschlossen") << stimmt
            << senden;
    }

    void aCompletedPaymentAtAStepOfNothing()
    {
        QFETCH(QByteArray, art);
        QFETCH(QByteArray, status);
        QFETCH(QString, zusammenfassung);
        QFETCH(QString, frage);
        QByteArray datei = "Datum,Uhrzeit,Name,Typ,Status,Währung,Brutto,Gebühr,Netto,Guthaben\n";
        for (int k = 0; k < 5; ++k)
            datei += "01.03.2025,1" + QByteArray::number(k) + ":00:00,Kiosk," + art + ',' + status +
                     ",EUR,\"-10,00\",\"0,00\",\"-10,00\",\"100,00\"\n";
        qsizetype uebergeben = 0;
        const Uebersicht u = sende(datei, uebergeben);
        QCOMPARE(u.zusammenfassung(), zusammenfassung);
        QCOMPARE(u.frage(), frage);
    }

    // Fees written without their sign are the way of the whole file, decided once for it by
    // the way more fee rows take (the sign where as many take each); a fee that takes the
    // other way, or fits neither, is still named. Each row receives its Brutto, and its Netto
    // is what the balance moved; only the fees differ from case to case.
    void decidesOncePerFileHowFeesAreWritten_data()
    {
        QTest::addColumn<QList<QByteArray>>("gebuehren"); // the fee of each row as written
        QTest::addColumn<QString>("abgleich");

        const QString nichtNetto = QStringLiteral("die Gebühr ist nicht Netto weniger Brutto");
        QTest::newRow("every fee without its sign")
            << QList<QByteArray>{"1,50", "0,50", "0,40", "1,00"} << "stimmt";
        QTest::newRow("every fee with its sign")
            << QList<QByteArray>{"-1,50", "-0,50", "-0,40", "-1,00"} << "stimmt";
        QTest::newRow("without their sign, one with it")
            << QList<QByteArray>{"1,50", "0,50", "0,40", "-1,00"}
            << "weicht ab ab Zeile 5: " + nichtNetto;
        QTest::newRow("without their sign, one that fits neither way")
            << QList<QByteArray>{"1,50", "0,50", "0,40", "0,90"}
            << "weicht ab ab Zeile 5: " + nichtNetto;
        QTest::newRow("with their sign, one without it")
            << QList<QByteArray>{"-1,50", "-0,50", "-0,40", "1,00"}
            << "weicht ab ab Zeile 5: " + nichtNetto;
        QTest::newRow("as many each way")
            << QList<QByteArray>{"-1,50", "-0,50", "0,40", "1,00"}
            << "weicht ab ab Zeile 4: " + nichtNetto + " (und 1 weitere Stelle)";
    }

    void decidesOncePerFileHowFeesAreWritten()
    {
        QFETCH(QList<QByteArray>, gebuehren);
        QFETCH(QString, abgleich);
        // Brutto 25,00, 10,00, 20,00 and 30,00; Netto 1,50, 0,50, 0,40 and 1,00 below it; the
        // balance from 100,00.
        const QList<QByteArray> brutto{"25,00", "10,00", "20,00", "30,00"};
        const QList<QByteArray> netto{"23,50", "9,50", "19,60", "29,00"};
        const QList<QByteArray> guthaben{"123,50", "133,00", "152,60", "181,60"};
        QByteArray datei = "Datum,Uhrzeit,Name,Typ,Währung,Brutto,Gebühr,Netto,Guthaben\n";
        for (int k = 0; k < 4; ++k)
            datei += "01.03.2025,1" + QByteArray::number(k) +
                     ":00:00,Kiosk,Zahlung erhalten,EUR,\"" + brutto[k] + "\",\"" + gebuehren[k] +
                     "\",\"" + netto[k] + "\",\"" + guthaben[k] + "\"\n";
        qsizetype uebergeben = 0;
        const Uebersicht u = sende(datei, uebergeben);
        QVERIFY2(u.zusammenfassung().endsWith("Guthabenabgleich: " + abgleich),
                 qPrintable(u.zusammenfassung()));
    }

    // The night the clocks go back, the wall clock shows an hour twice. A zone word tells the
    // two apart; with a region name the balances order the doubled hour, and where they
    // cannot, it is not to be checked rather than a deviation. Each file is read oldest
    // first and newest first.
    void putsZonesOnOneClock_data()
    {
        QTest::addColumn<QList<QByteArray>>("zeilen"); // date, time, zone, Brutto, Guthaben
        QTest::addColumn<QString>("abgleichAlteZuerst");
        QTest::addColumn<QString>("abgleichNeueZuerst");

        // 100,00; +50 the day before; -10 in the first 02:30, -20 at 02:10 an hour later in
        // real time; -5 in the morning.
        const auto nacht = [](QByteArray sommer, QByteArray winter, qint64 zweite = 12000) {
            return QList<QByteArray>{
                "26.10.2024,12:00:00," + sommer + ",50,150",
                "27.10.2024,02:30:00," + sommer + ",-10,140",
                "27.10.2024,02:10:00," + winter + ",-20," + QByteArray::number(zweite / 100),
                "27.10.2024,09:00:00," + winter + ",-5," + QByteArray::number(zweite / 100 - 5)};
        };
        QTest::newRow("MESZ and MEZ") << nacht("MESZ", "MEZ") << "stimmt"
                                      << "stimmt";
        QTest::newRow("CEST and CET") << nacht("CEST", "CET") << "stimmt"
                                      << "stimmt";
        QTest::newRow("BST and GMT") << nacht("BST", "GMT") << "stimmt"
                                     << "stimmt";
        QTest::newRow("region name") << nacht("Europe/Berlin", "Europe/Berlin") << "stimmt"
                                     << "stimmt";
        // A row of -10 filtered out of the doubled hour: with zone words a deviation named at
        // its line, with a region name an hour whose order cannot be told.
        QTest::newRow("zone words, a row missing")
            << nacht("MESZ", "MEZ", 11000)
            << "weicht ab ab Zeile 4: bucht -20,00 €, das Guthaben ändert sich dort um -30,00 €"
            << "weicht ab ab Zeile 3: bucht -20,00 €, das Guthaben ändert sich dort um -30,00 €";
        QTest::newRow("region name, a row missing")
            << nacht("Europe/Berlin", "Europe/Berlin", 11000)
            << "nicht prüfbar, Zeile 4 liegt in der Stunde, die die Zeitumstellung doppelt "
               "zeigt, und das Guthaben sagt nicht, in welcher Reihenfolge"
            << "nicht prüfbar, Zeile 3 liegt in der Stunde, die die Zeitumstellung doppelt "
               "zeigt, und das Guthaben sagt nicht, in welcher Reihenfolge";
        // An account set to the Pacific zone: the clocks go back a week later.
        QTest::newRow("PDT and PST") << QList<QByteArray>{"02.11.2024,12:00:00,PDT,50,150",
                                                          "03.11.2024,01:30:00,PDT,-10,140",
                                                          "03.11.2024,01:10:00,PST,-20,120",
                                                          "03.11.2024,09:00:00,PST,-5,115"}
                                     << "stimmt"
                                     << "stimmt";
    }

    void putsZonesOnOneClock()
    {
        QFETCH(QList<QByteArray>, zeilen);
        QFETCH(QString, abgleichAlteZuerst);
        QFETCH(QString, abgleichNeueZuerst);
        for (const bool neueZuerst : {false, true}) {
            QByteArray datei = "Datum,Uhrzeit,Zeitzone,Brutto,Guthaben\n";
            for (qsizetype k = 0; k < zeilen.size(); ++k)
                datei += zeilen[neueZuerst ? zeilen.size() - 1 - k : k] + '\n';
            qsizetype uebergeben = 0;
            const Uebersicht u = sende(datei, uebergeben);
            const QString abgleich = neueZuerst ? abgleichNeueZuerst : abgleichAlteZuerst;
            QVERIFY2(u.zusammenfassung().endsWith("Guthabenabgleich: " + abgleich),
                     qPrintable(u.zusammenfassung()));
        }
    }

    // Where the export says that a row moved money, a step of nothing inside a stretch is
    // named at that row, and the walk goes on from where it stood.
    void aMovingRowAtAStepOfNothingInsideAStretch()
    {
        const Rows rows{{1, 1, 1000, 0},
                        {2, 2, 1000, -12000},
                        {3, 2, 1000, -500},
                        {4, 2, 13000, 12000},
                        {5, 3, 500, -500}};
        for (const Rows& liste : {rows, newestFirst(rows)}) {
            const Verlauf verlauf = walk(liste);
            QCOMPARE(verlauf.brueche, Indices{3});
            QCOMPARE(verlauf.schluss, 500);
        }
    }

    // A mass payout with one recipient's row filtered out: the gap is named, once.
    void aMassPayoutWithARowMissing()
    {
        Rows rows{{1, 1, 10000, 0}, {2, 2, 10000 + 200 * 100, 200 * 100}};
        for (int k = 0; k < 200; ++k)
            if (k != 100)
                rows.append({k + 3, 2, 10000 + (199 - k) * 100, -100});
        rows.append({300, 3, 9900, -100});
        const Verlauf verlauf = walk(rows);
        QCOMPARE(verlauf.brueche.size(), 1);
        QCOMPARE(verlauf.ohneWirkung, Indices{});
    }
};

QTEST_APPLESS_MAIN(TestGuthabenkette)
#include "tst_guthabenkette.moc"
