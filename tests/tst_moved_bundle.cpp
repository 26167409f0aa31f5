// The bridge finds the booking script from where the program is at the moment of each
// hand-off: a bundle renamed while the program runs still has its script found, in the new
// place.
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
        const QString contents = root.filePath("Umbuchar.app/Contents");
        QVERIFY(QDir().mkpath(contents + "/MacOS"));
        QVERIFY(QDir().mkpath(contents + "/Resources"));
        const QString probe = contents + "/MacOS/moving-probe";
        QVERIFY(QFile::copy(QStringLiteral(MOVING_PROBE_PATH), probe));
        QVERIFY(QFile::setPermissions(probe, QFile::permissions(probe) | QFileDevice::ExeOwner));
        QVERIFY(RecordingScript::installAt(contents + "/Resources/buchungViaTZ2.scpt"));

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
