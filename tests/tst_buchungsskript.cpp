// Which booking script the build puts into the application bundle: the one BUCHUNGSSKRIPT
// names, byte for byte and with its permissions, or else the stand-in. The project is
// configured in a build folder of the test's own, and only the bundle's script is built.
#include "StandIn.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The result of one cmake call. It counts as succeeded only if cmake ended within the wait, exited
// normally and returned 0. Its merged stdout and stderr are kept with whitespace collapsed.
struct CMakeRun
{
    bool succeeded = false;
    QString output;
};

// Bytes that a copy through text would change: a NUL, bytes that are no UTF-8, CR LF, no
// final line end.
constexpr char rawScript[] = "#!/bin/sh\n\0\xff\xfe\r\nexit 0";
// The two-argument constructor keeps the embedded NUL that a C-string constructor would stop at.
// The -1 drops only the terminator the literal adds.
const QByteArray scriptBytes(rawScript, sizeof rawScript - 1);

// Owner rwx and group r-x, with nothing for others. This differs from what a new file usually
// gets, so a copy that resets permissions fails the comparison.
constexpr QFileDevice::Permissions unusualPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::ExeGroup;

// Returns empty bytes if the file cannot be opened, so a bundle script that never landed fails any
// compare against the non-empty script bytes.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestBuchungsskript : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole test case holds the written scripts, the fake HOME and the build
    // folder. Because the build folder is shared, each configure reuses the earlier CMake cache
    // and build state.
    QTemporaryDir m_work;

    QString buildFolder() const { return m_work.filePath("build"); }
    QString bundled() const
    {
        return buildFolder() + "/Umbuchar.app/Contents/Resources/buchungViaTZ2.scpt";
    }

    CMakeRun cmake(const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME and the working directory both point at the work folder, so "~/mein.scpt" and the
        // relative "mein.scpt" resolve to the same file writeFile put there.
        env.insert("HOME", m_work.path());
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_work.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(CMAKE_COMMAND_PATH), arguments);
        // Waits up to 300000 ms. If cmake is still running then, ended is false and the run counts
        // as failed.
        const bool ended = process.waitForFinished(300000);
        // CMake wraps long messages; one blank between words makes them searchable.
        const QString output = QString::fromUtf8(process.readAll()).simplified();
        return {ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                output};
    }

    // Configures the project in the test's build folder with BUCHUNGSSKRIPT=`script`, as the
    // build under test was configured, but without the tests and without optimising: only
    // the stand-in gets compiled, and that as fast as it goes.
    CMakeRun configure(const QString& script) const
    {
        return cmake({"-S", QStringLiteral(PROJECT_SOURCE_PATH), "-B", buildFolder(), "-G",
                      QStringLiteral(CMAKE_GENERATOR_NAME),
                      QStringLiteral("-DCMAKE_MAKE_PROGRAM=" CMAKE_MAKE_PROGRAM_PATH),
                      QStringLiteral("-DCMAKE_CXX_COMPILER=" CMAKE_CXX_COMPILER_PATH),
                      QStringLiteral("-DCMAKE_PREFIX_PATH=" QT_PREFIX_PATH),
                      QStringLiteral("-DQt6_DIR=" QT6_DIR_PATH),
                      "-DCMAKE_BUILD_TYPE=", "-DBUILD_TESTING=OFF", "-DBUCHUNGSSKRIPT=" + script});
    }

    CMakeRun buildBundleScript() const
    {
        // Builds only the bundle_script target, so the check covers the copy step and nothing
        // else.
        return cmake({"--build", buildFolder(), "--target", "bundle_script"});
    }

    // Returns the full path, or an empty string if opening, writing every byte or setting
    // permissions fails. Truncate keeps a shorter rewrite from leaving an old tail. The file is
    // closed before its permissions are set.
    QString writeFile(const QString& name, const QByteArray& bytes,
                      QFileDevice::Permissions permissions) const
    {
        QFile file(m_work.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            return {};
        file.close();
        return file.setPermissions(permissions) ? file.fileName() : QString();
    }

private slots:
    // Every test writes into m_work, so nothing can run without it.
    void initTestCase() { QVERIFY(m_work.isValid()); }

    void givenScriptLandsByteForByteWithItsPermissions_data()
    {
        QTest::addColumn<QString>("written");
        // Three spellings of the same file, each resolved through the work folder that cmake()
        // sets as the working directory and HOME.
        QTest::newRow("absolute path") << m_work.filePath("mein.scpt");
        QTest::newRow("relative to where the build is started") << "mein.scpt";
        QTest::newRow("~ for the home folder") << "~/mein.scpt";
    }

    void givenScriptLandsByteForByteWithItsPermissions()
    {
        QFETCH(QString, written);
        const QString script = writeFile("mein.scpt", scriptBytes, unusualPermissions);
        QVERIFY(!script.isEmpty());

        const CMakeRun configured = configure(written);
        QVERIFY2(configured.succeeded, qPrintable(configured.output));
        QFile::remove(bundled()); // so each way of writing the path is copied anew
        const CMakeRun built = buildBundleScript();
        QVERIFY2(built.succeeded, qPrintable(built.output));

        QCOMPARE(contents(bundled()), scriptBytes);
        QCOMPARE(QFile::permissions(bundled()), QFile::permissions(script));
    }

    // Configures once and later only rebuilds, so the build itself must notice the edited script.
    // The new owner-only rw permissions must then replace those of the first copy.
    void changedScriptLandsAgain()
    {
        const QString script = writeFile("geaendert.scpt", scriptBytes, unusualPermissions);
        QVERIFY(!script.isEmpty());
        const CMakeRun configured = configure(script);
        QVERIFY2(configured.succeeded, qPrintable(configured.output));
        QVERIFY(buildBundleScript().succeeded);
        QCOMPARE(contents(bundled()), scriptBytes);

        const QByteArray changed = scriptBytes + "\nexit 1\n";
        // Writing under the same name returns the same path, so the configured file is the one
        // that changed.
        QCOMPARE(
            writeFile("geaendert.scpt", changed, QFileDevice::ReadOwner | QFileDevice::WriteOwner),
            script);
        // Later than the first copy however coarse the file system's clock, as an edit would be.
        QFile edited(script);
        // setFileTime needs the file open. The time is set 60 s ahead so the script is newer than
        // the bundled copy.
        QVERIFY(edited.open(QIODevice::ReadWrite));
        QVERIFY(edited.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                   QFileDevice::FileModificationTime));
        edited.close();
        const CMakeRun built = buildBundleScript();
        QVERIFY2(built.succeeded, qPrintable(built.output));
        QCOMPARE(contents(bundled()), changed);
        QCOMPARE(QFile::permissions(bundled()), QFile::permissions(script));
    }

    void withoutScriptTheStandInLands()
    {
        const CMakeRun configured = configure(QString());
        QVERIFY2(configured.succeeded, qPrintable(configured.output));
        const CMakeRun built = buildBundleScript();
        QVERIFY2(built.succeeded, qPrintable(built.output));

        // Known by what it answers to a record of three values.
        QProcess standIn;
        const QStringList command = StandIn::command(bundled(), {"1", "2", "3"});
        standIn.start(command.first(), command.mid(1));
        QVERIFY(standIn.waitForFinished(60000));
        QCOMPARE(standIn.exitCode(), 1);
        const QString said = QString::fromUtf8(standIn.readAllStandardError());
        QVERIFY2(said.contains("buchungViaTZ2: Erwartet werden 8 Werte, übergeben wurden 3."),
                 qPrintable(said));
    }

    // The AppleScript source case is expected to fail only off macOS; on macOS such a source is
    // compiled, as appleScriptSourceIsCompiledIntoTheBundle checks.
    void refusesWhatIsNoScriptToPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "fehlt.scpt"
                                      << "ist keine Datei.";
        QTest::newRow("folder") << "ordner.scpt"
                                << "ist keine Datei.";
        QTest::newRow("other kind of file")
            << "skript.sh"
            << "ist weder ein übersetztes AppleScript (.scpt) noch AppleScript-Quelltext "
               "(.applescript).";
#ifndef Q_OS_MACOS
        QTest::newRow("AppleScript source off macOS")
            << "quelle.applescript"
            << "ist AppleScript-Quelltext; übersetzen kann ihn nur osacompile auf macOS.";
#endif
    }

    void refusesWhatIsNoScriptToPlace()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // The folder case makes a directory under the script's name. The missing case writes
        // nothing. Every other case writes a small file with that name.
        if (name == u"ordner.scpt")
            QVERIFY(QDir(m_work.path()).mkpath(name));
        else if (name != u"fehlt.scpt")
            QVERIFY(!writeFile(name, "on run\nend run\n", unusualPermissions).isEmpty());

        const CMakeRun configured = configure(m_work.filePath(name));
        // Configure itself must fail. Its collapsed output must name the path inside German quotes
        // followed by the reason, even where CMake wrapped the message.
        QVERIFY(!configured.succeeded);
        QVERIFY2(configured.output.contains("BUCHUNGSSKRIPT: „") &&
                     configured.output.contains(name + "“ " + reason),
                 qPrintable(configured.output));
    }

#ifdef Q_OS_MACOS
    // The bundled file must differ from the source, showing it was compiled. Run through osascript
    // with two arguments, it must report 2 values.
    void appleScriptSourceIsCompiledIntoTheBundle()
    {
        const QString source = writeFile(
            "quelle.applescript",
            "on run argv\n\treturn \"übersetzt mit \" & (count of argv) & \" Werten\"\nend run\n",
            unusualPermissions);
        const CMakeRun configured = configure(source);
        QVERIFY2(configured.succeeded, qPrintable(configured.output));
        const CMakeRun built = buildBundleScript();
        QVERIFY2(built.succeeded, qPrintable(built.output));
        QVERIFY(contents(bundled()) != contents(source));

        QProcess osascript;
        osascript.start("/usr/bin/osascript", {bundled(), "a", "b"});
        QVERIFY(osascript.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(osascript.readAllStandardOutput()).trimmed(),
                 "übersetzt mit 2 Werten");
    }
#endif
};

QTEST_GUILESS_MAIN(TestBuchungsskript)
#include "tst_buchungsskript.moc"
