// The record of what was handed over, on a real SQLite file in a temporary data folder.
#include "Datenordner.h"
#include "Uebergabeprotokoll.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

using Stand = QList<Uebergabestand>;
constexpr auto neu = Uebergabestand::Neu;
constexpr auto uebergeben = Uebergabestand::Uebergeben;
constexpr auto ungewiss = Uebergabestand::Ungewiss;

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
