// The bridge finds the booking script from where the program is at the moment of each
// hand-off: a bundle renamed while the program runs still has its script found, in the new
// place.
#include "ProbeBundle.h"
#include "RecordingScript.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestMovedBundle : public QObject
{
    Q_OBJECT

private slots:
    void theScriptIsFoundWhereTheBundleIsNow()
    {
        QTemporaryDir root;
        const QString probe = copyIntoBundle(root.path(), QStringLiteral(MOVING_PROBE_PATH));
        QVERIFY(!probe.isEmpty());
        QVERIFY(RecordingScript::installAt(
            root.filePath("Umbuchar.app/Contents/Resources/buchungViaTZ2.scpt")));

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RECORD_FILE", root.filePath("aufzeichnung"));
        process.setProcessEnvironment(env);
        process.start(probe, {root.filePath("Umgezogen.app"), "Wert", "über"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
        QCOMPARE(process.readAllStandardOutput(), "2\n");
        QCOMPARE(process.exitCode(), 0);

        QVERIFY(!QFile::exists(root.filePath("Umbuchar.app")));
        const QStringList oneRun{"Wert", "über"};
        QCOMPARE(RecordingScript::runsIn(root.filePath("aufzeichnung")),
                 (QList<QStringList>{oneRun, oneRun}));
    }
};

QTEST_GUILESS_MAIN(TestMovedBundle)
#include "tst_moved_bundle.moc"
