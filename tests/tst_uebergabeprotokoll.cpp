// The record of what was handed over, on a real SQLite file in a temporary data folder.
#include "Datenordner.h"
#include "Uebergabeprotokoll.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <optional>

namespace {

using Stand = QList<Uebergabestand>;
constexpr auto neu = Uebergabestand::Neu;
constexpr auto uebergeben = Uebergabestand::Uebergeben;
constexpr auto ungewiss = Uebergabestand::Ungewiss;
constexpr auto laufend = Uebergabestand::Laufend;

// A connection of another program to the record, as the sqlite3 tool would make one.
class Fremd
{
public:
    explicit Fremd(const QString& pfad)
    {
        sqlite3_open(QFile::encodeName(pfad).constData(), &m_db);
    }
    ~Fremd() { sqlite3_close(m_db); }
    Fremd(const Fremd&) = delete;
    Fremd& operator=(const Fremd&) = delete;

    bool exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == 0; }
    QString text(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        QString value;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
};

// A process that has ended, for a note left by a program that died; its id is not given
// anew for long.
qint64 endedProcess()
{
    QProcess p;
    p.start("true", {});
    p.waitForFinished();
    return p.processId() > 0 ? p.processId() : 0;
}

QList<Schluessel> keys(const QStringList& k)
{
    QList<Schluessel> s;
    for (const QString& key : k)
        s.append({key, {}, {}});
    return s;
}

// Sets or unsets one environment variable for as long as it lives.
class Umgebung
{
public:
    Umgebung(const char* name, const std::optional<QByteArray>& wert)
        : m_name(name),
          m_vorher(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        setzen(wert);
    }
    ~Umgebung() { setzen(m_vorher); }
    Umgebung(const Umgebung&) = delete;
    Umgebung& operator=(const Umgebung&) = delete;

private:
    void setzen(const std::optional<QByteArray>& wert) const
    {
        if (wert)
            qputenv(m_name, *wert);
        else
            qunsetenv(m_name);
    }

    const char* m_name;
    std::optional<QByteArray> m_vorher;
};

} // namespace

class TestUebergabeprotokoll : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_pfad = m_dir->filePath("Umbuchar/uebergaben.sqlite");
    }

    // A restart between two sends: what the first recorded, the second finds.
    void findsWhatWasRecordedAfterARestart()
    {
        const QDateTime vorher = QDateTime::currentDateTime().addSecs(-1);
        {
            Uebergabeprotokoll protokoll(m_pfad);
            protokoll.vermerken("Girokonto", "T:A1", uebergeben);
            protokoll.vermerken("Girokonto", "T:B2", ungewiss);
        }
        const Uebergabeprotokoll wieder(m_pfad);
        const Vorgeschichte v = wieder.nachschlagen("Girokonto", {"T:A1", "T:B2", "T:C3"});
        QCOMPARE(v.stand, (Stand{uebergeben, ungewiss, neu}));
        QVERIFY(v.zuletzt >= vorher);
        QVERIFY(v.zuletzt <= QDateTime::currentDateTime());
    }

    void keepsEachAccountApart()
    {
        Uebergabeprotokoll protokoll(m_pfad);
        protokoll.vermerken("Girokonto", "T:A1", uebergeben);
        const Vorgeschichte v = protokoll.nachschlagen("Tagesgeld", {"T:A1"});
        QCOMPARE(v.stand, Stand{neu});
        QVERIFY(v.zuletzt.isNull());
    }

    // Sent again after an uncertain run, the booking is handed over; a stopped run of one
    // handed over before does not make it uncertain.
    void aHandedOverBookingStaysHandedOver_data()
    {
        QTest::addColumn<Stand>("vermerke");
        QTest::addColumn<Uebergabestand>("stand");
        QTest::newRow("uncertain, then handed over") << Stand{ungewiss, uebergeben} << uebergeben;
        QTest::newRow("handed over, then uncertain") << Stand{uebergeben, ungewiss} << uebergeben;
        QTest::newRow("uncertain twice") << Stand{ungewiss, ungewiss} << ungewiss;
    }

    void aHandedOverBookingStaysHandedOver()
    {
        QFETCH(Stand, vermerke);
        QFETCH(Uebergabestand, stand);
        Uebergabeprotokoll protokoll(m_pfad);
        for (const Uebergabestand s : vermerke)
            protokoll.vermerken("Girokonto", "T:A1", s);
        QCOMPARE(protokoll.nachschlagen("Girokonto", {"T:A1"}).stand, Stand{stand});
    }

    // Two instances at once: each sees what the other wrote, and neither waits in vain.
    void twoInstancesShareTheRecord()
    {
        Uebergabeprotokoll erstes(m_pfad);
        Uebergabeprotokoll zweites(m_pfad);
        QStringList schluessel;
        for (int k = 0; k < 200; ++k) {
            schluessel.append(QStringLiteral("T:%1").arg(k));
            (k % 2 ? erstes : zweites).vermerken("Girokonto", schluessel.last(), uebergeben);
        }
        const Uebergabeprotokoll leser(m_pfad, Uebergabeprotokoll::Zugriff::NurLesen);
        for (const Uebergabeprotokoll* p :
             std::initializer_list<const Uebergabeprotokoll*>{&erstes, &zweites, &leser})
            QCOMPARE(p->nachschlagen("Girokonto", schluessel).anzahl(uebergeben), 200);
    }

    void readingNeverMakesAFile()
    {
        const Uebergabeprotokoll leser(m_pfad, Uebergabeprotokoll::Zugriff::NurLesen);
        QCOMPARE(leser.nachschlagen("Girokonto", {"T:A1"}).stand, Stand{neu});
        QVERIFY(!QFile::exists(m_pfad));
        QVERIFY(!QFile::exists(QFileInfo(m_pfad).absolutePath()));
    }

    // A damaged file is named with what to do, for writing and for reading alike.
    void aDamagedFileGetsASentence_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<Uebergabeprotokoll::Zugriff>("zugriff");
        const QByteArray muell(8192, 'x');
        QTest::newRow("garbage, writing") << muell << Uebergabeprotokoll::Zugriff::Schreiben;
        QTest::newRow("garbage, reading") << muell << Uebergabeprotokoll::Zugriff::NurLesen;
        QByteArray kopf("SQLite format 3");
        kopf.append('\0');
        QTest::newRow("a torn header") << kopf + muell << Uebergabeprotokoll::Zugriff::Schreiben;
    }

    void aDamagedFileGetsASentence()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(Uebergabeprotokoll::Zugriff, zugriff);
        QVERIFY(QDir().mkpath(QFileInfo(m_pfad).absolutePath()));
        QFile datei(m_pfad);
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.write(inhalt);
        datei.close();
        try {
            Uebergabeprotokoll protokoll(m_pfad, zugriff);
            QFAIL("a damaged record was taken");
        } catch (const ProtokollFehler& fehler) {
            QVERIFY2(fehler.message().startsWith("Die Aufzeichnung der Übergaben „" + m_pfad +
                                                 "“ lässt sich nicht "),
                     qPrintable(fehler.message()));
            QVERIFY2(fehler.message().contains("beschädigt"), qPrintable(fehler.message()));
            QVERIFY(fehler.message().endsWith("löscht die Datei; dann gilt keine Buchung als "
                                              "übergeben."));
        }
    }

    // The settings a second program relies on: WAL, so that reading never waits for a send,
    // and five seconds of waiting for another program's write before giving up.
    void pinsWalModeAndTheWaitForALock()
    {
        const Uebergabeprotokoll protokoll(m_pfad);
        QCOMPARE(Fremd(m_pfad).text("PRAGMA journal_mode"), "wal");
        sqlite3_stmt* s = nullptr;
        QCOMPARE(sqlite3_prepare_v2(protokoll.verbindung(), "PRAGMA busy_timeout", -1, &s, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(s), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(s, 0), 5000);
        sqlite3_finalize(s);
    }

    // Another program holds the record: a lock let go within the wait is waited for; one held
    // longer stops the note with a sentence of its own, in German.
    void waitsForALockThenSaysSo_data()
    {
        QTest::addColumn<int>("gehaltenMs");
        QTest::addColumn<bool>("notiert");
        QTest::newRow("let go after 1 s") << 1000 << true;
        QTest::newRow("held for 6 s") << 6000 << false;
    }

    void waitsForALockThenSaysSo()
    {
        QFETCH(int, gehaltenMs);
        QFETCH(bool, notiert);
        Uebergabeprotokoll protokoll(m_pfad);
        QThread* halter = QThread::create([this, gehaltenMs] {
            Fremd fremd(m_pfad);
            fremd.exec("BEGIN IMMEDIATE");
            QThread::msleep(gehaltenMs);
            fremd.exec("ROLLBACK");
        });
        halter->start();
        // Until the other connection holds the lock.
        QTRY_VERIFY(!Fremd(m_pfad).exec("BEGIN IMMEDIATE; ROLLBACK"));
        QElapsedTimer waited;
        waited.start();
        try {
            QCOMPARE(protokoll.beginnen("Girokonto", keys({"T:A1"}), false), Anspruch::Notiert);
            QVERIFY(notiert);
        } catch (const ProtokollFehler& fehler) {
            QVERIFY2(!notiert, qPrintable(fehler.message()));
            QVERIFY(waited.elapsed() >= 4900);
            QCOMPARE(fehler.message(),
                     "Die Aufzeichnung der Übergaben „" + m_pfad +
                         "“ lässt sich nicht schreiben: ein anderes Programm, etwa ein zweites "
                         "Umbuchar, hält sie länger als 5 Sekunden gesperrt. Bitte warten, bis "
                         "es fertig ist, und dann erneut senden.");
        }
        halter->wait();
        delete halter;
        QCOMPARE(protokoll.nachschlagen("Girokonto", {"T:A1"}).stand,
                 Stand{notiert ? ungewiss : neu});
    }

    // A full disk: SQLite's max_page_count makes the file full where it stands.
    void aFullRecordSaysTheDiskIsFull()
    {
        Uebergabeprotokoll protokoll(m_pfad);
        protokoll.vermerken("Girokonto", "T:A1", uebergeben);
        QVERIFY(sqlite3_exec(protokoll.verbindung(),
                             "PRAGMA max_page_count = 1; PRAGMA max_page_count", nullptr, nullptr,
                             nullptr) == SQLITE_OK);
        QStringList viele;
        for (int k = 0; k < 400; ++k)
            viele.append(QStringLiteral("T:%1-ein-langer-Schluessel-der-Platz-braucht").arg(k));
        try {
            protokoll.beginnen("Girokonto", keys(viele), false);
            QFAIL("a full record took the note");
        } catch (const ProtokollFehler& fehler) {
            QVERIFY2(fehler.message().endsWith("lässt sich nicht schreiben: der Datenträger ist "
                                               "voll. Bitte Platz schaffen und dann erneut "
                                               "senden."),
                     qPrintable(fehler.message()));
            QVERIFY(!fehler.message().contains("löscht"));
        }
        QCOMPARE(protokoll
                     .nachschlagen("Girokonto", QStringList{"T:A1", "T:0-ein-langer-Schluessel-der-"
                                                                    "Platz-braucht"})
                     .stand,
                 (Stand{uebergeben, neu}));
    }

    // Noting a booking as begun claims it: not again while its program runs; uncertain once
    // that program is gone; taken back, it is new.
    void aBegunBookingIsClaimedUntilItsProgramEnds()
    {
        Uebergabeprotokoll protokoll(m_pfad);
        QCOMPARE(protokoll.beginnen("Girokonto", keys({"T:A1", "T:A1:Gebühr"}), false),
                 Anspruch::Notiert);
        QCOMPARE(protokoll.beginnen("Girokonto", keys({"T:B2"}), false), Anspruch::Notiert);
        protokoll.vermerken("Girokonto", "T:A1", uebergeben);
        protokoll.zuruecknehmen("Girokonto", "T:B2");
        // This program's own note of a run that is not running is stale.
        QCOMPARE(
            protokoll.nachschlagen("Girokonto", QStringList{"T:A1", "T:A1:Gebühr", "T:B2"}).stand,
            (Stand{uebergeben, ungewiss, neu}));

        QProcess anderes;
        anderes.start("sleep", {"30"});
        QVERIFY(anderes.waitForStarted());
        Fremd fremd(m_pfad);
        QVERIFY(fremd.exec(qPrintable(
            QStringLiteral("INSERT INTO uebergaben VALUES ('girokonto', 'T:C3', 'begonnen', "
                           "'2026-12-01T10:00:00.000Z', %1), ('girokonto', 'T:D4', 'begonnen', "
                           "'2026-12-01T10:00:00.000Z', %2)")
                .arg(anderes.processId())
                .arg(endedProcess()))));
        QCOMPARE(protokoll.nachschlagen("Girokonto", QStringList{"T:C3", "T:D4"}).stand,
                 (Stand{laufend, ungewiss}));
        // Even when all are to go again, a running program's booking is left to it.
        QCOMPARE(protokoll.beginnen("Girokonto", keys({"T:C3"}), true), Anspruch::AnderesUmbuchar);
        QCOMPARE(protokoll.beginnen("Girokonto", keys({"T:D4"}), false), Anspruch::SchonBekannt);
        QCOMPARE(protokoll.beginnen("Girokonto", keys({"T:D4"}), true), Anspruch::Notiert);
        anderes.kill();
        anderes.waitForFinished();
        QCOMPARE(protokoll.nachschlagen("Girokonto", {"T:C3"}).stand, Stand{ungewiss});
    }

    // The account is trimmed and without case, also for what earlier versions noted as typed.
    void findsTheAccountWithoutBlanksAroundAndCase()
    {
        Uebergabeprotokoll protokoll(m_pfad);
        protokoll.vermerken("Girokonto", "T:A1", uebergeben);
        for (const QString konto : {"Girokonto ", "girokonto", " GIROKONTO"})
            QCOMPARE(protokoll.nachschlagen(konto, {"T:A1"}).stand, Stand{uebergeben});
        QCOMPARE(protokoll.nachschlagen("Giro konto", {"T:A1"}).stand, Stand{neu});
    }

    // A file of the earlier version, with its own schema and keys: read as it is, and taken
    // on when written, every row kept; its bookings are found under their earlier keys.
    void takesOnARecordOfTheEarlierVersion()
    {
        QVERIFY(QDir().mkpath(QFileInfo(m_pfad).absolutePath()));
        {
            Fremd alt(m_pfad);
            QVERIFY(
                alt.exec("PRAGMA journal_mode=WAL;"
                         "CREATE TABLE uebergaben (konto TEXT NOT NULL, schluessel TEXT NOT NULL,"
                         " stand TEXT NOT NULL CHECK (stand IN ('uebergeben', 'ungewiss')),"
                         " zeitpunkt TEXT NOT NULL, PRIMARY KEY (konto, schluessel));"
                         "INSERT INTO uebergaben VALUES"
                         " ('Girokonto ', 'Z:01.01.2024|36000|-500|Anna|Zahlung#1', 'uebergeben',"
                         "  '2026-12-01T10:00:00.000Z'),"
                         " ('Girokonto', 'T:B2', 'ungewiss', '2026-12-01T10:00:00.000Z')"));
        }
        const QList<Schluessel> buchungen{
            {"Z:01.01.2024|600|-500|Anna|Zahlung#1", "Z:01.01.2024|36000|-500|Anna|Zahlung#1", {}},
            {"T:B2", {}, {}},
            {"T:C3", {}, {}}};
        const Stand erwartet{uebergeben, ungewiss, neu};
        {
            const Uebergabeprotokoll leser(m_pfad, Uebergabeprotokoll::Zugriff::NurLesen);
            QCOMPARE(leser.nachschlagen("girokonto", buchungen).stand, erwartet);
        }
        Uebergabeprotokoll protokoll(m_pfad);
        QCOMPARE(protokoll.nachschlagen("Girokonto", buchungen).stand, erwartet);
        QCOMPARE(protokoll.beginnen("Girokonto", {buchungen.at(2)}, false), Anspruch::Notiert);
        QCOMPARE(Fremd(m_pfad).text("SELECT count(*) FROM uebergaben"), "3");
    }

    // Two rows under one code, "a" and "b": each is known by its own key; where only the keys
    // that earlier versions counted in the file's order are there, all of them mean both
    // went, one of them that nobody knows which: both are uncertain, neither new.
    void aRepeatedCodeIsKnownByItsRowsOrByAllOfItsEarlierKeys_data()
    {
        QTest::addColumn<QStringList>("vermerkt");
        QTest::addColumn<Stand>("stand");
        QTest::addColumn<Uebergabestand>("allein"); // b's code alone in another export
        QTest::newRow("nothing") << QStringList() << Stand{neu, neu} << neu;
        QTest::newRow("the own key of b")
            << QStringList{"T:X|b#1"} << Stand{neu, uebergeben} << uebergeben;
        QTest::newRow("one earlier key")
            << QStringList{"T:X"} << Stand{ungewiss, ungewiss} << uebergeben;
        QTest::newRow("the other earlier key")
            << QStringList{"T:X#2"} << Stand{ungewiss, ungewiss} << neu;
        QTest::newRow("both earlier keys")
            << QStringList{"T:X", "T:X#2"} << Stand{uebergeben, uebergeben} << uebergeben;
    }

    void aRepeatedCodeIsKnownByItsRowsOrByAllOfItsEarlierKeys()
    {
        QFETCH(QStringList, vermerkt);
        QFETCH(Stand, stand);
        QFETCH(Uebergabestand, allein);
        Uebergabeprotokoll protokoll(m_pfad);
        for (const QString& key : vermerkt)
            protokoll.vermerken("Girokonto", key, uebergeben);
        const QStringList gruppe{"T:X", "T:X#2"};
        QCOMPARE(protokoll
                     .nachschlagen("Girokonto", QList<Schluessel>{{"T:X|a#1", {}, gruppe},
                                                                  {"T:X|b#1", {}, gruppe}})
                     .stand,
                 stand);
        // The code alone in another export: found under the key it had beside its twin.
        QCOMPARE(
            protokoll.nachschlagen("Girokonto", QList<Schluessel>{{"T:X", "T:X|b#1", {}}}).stand,
            Stand{allein});
    }

    // UMBUCHAR_DATENORDNER names the folder on every platform, and keeps the tests off the
    // user's record; a relative one counts from the working directory, an empty one as unset.
    // Without it the system's place: on macOS ~/Library/Application Support whatever
    // XDG_DATA_HOME says, elsewhere by the XDG rules an absolute XDG_DATA_HOME, else
    // ~/.local/share.
    void keepsItsFolderWhereTheSystemSays_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("eigener");
        QTest::addColumn<QByteArray>("xdgDataHome");
        QTest::addColumn<QString>("ordner");
#ifdef Q_OS_MACOS
        const QString systemOrdner = QDir::homePath() + "/Library/Application Support/Umbuchar";
        const QString xdgOrdner = systemOrdner;
        const QString xdgIgnoriert = systemOrdner;
#else
        const QString xdgOrdner = "/tmp/daten/Umbuchar";
        const QString xdgIgnoriert = QDir::homePath() + "/.local/share/Umbuchar";
#endif
        using Wert = std::optional<QByteArray>;
        QTest::newRow("own, absolute")
            << Wert("/tmp/eigener") << QByteArray("/tmp/daten") << "/tmp/eigener";
        QTest::newRow("own, absolute, cleaned")
            << Wert("/tmp/eigener/../anderer/") << QByteArray("/tmp/daten") << "/tmp/anderer";
        QTest::newRow("own, relative, from the working directory")
            << Wert("eigener/ordner") << QByteArray("/tmp/daten")
            << QDir::currentPath() + "/eigener/ordner";
        QTest::newRow("own, relative with dots")
            << Wert("./eigener/../daten") << QByteArray() << QDir::currentPath() + "/daten";
        QTest::newRow("own, empty: as unset")
            << Wert(QByteArray()) << QByteArray("/tmp/daten") << xdgOrdner;
        QTest::newRow("unset, XDG absolute") << Wert() << QByteArray("/tmp/daten") << xdgOrdner;
        QTest::newRow("unset, XDG relative, ignored")
            << Wert() << QByteArray("daten") << xdgIgnoriert;
        QTest::newRow("unset, XDG empty") << Wert() << QByteArray() << xdgIgnoriert;
    }

    void keepsItsFolderWhereTheSystemSays()
    {
        QFETCH(std::optional<QByteArray>, eigener);
        QFETCH(QByteArray, xdgDataHome);
        QFETCH(QString, ordner);
        const Umgebung eigenerOrdner("UMBUCHAR_DATENORDNER", eigener);
        const Umgebung xdg("XDG_DATA_HOME", xdgDataHome);
        QCOMPARE(datenordner(), ordner);
        QCOMPARE(Uebergabeprotokoll::standardPfad(), ordner + "/uebergaben.sqlite");
    }

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_pfad;
};

QTEST_GUILESS_MAIN(TestUebergabeprotokoll)
#include "tst_uebergabeprotokoll.moc"
