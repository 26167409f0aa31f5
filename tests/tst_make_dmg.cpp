// scripts/make-dmg.sh against stand-ins for the macOS tools it calls (macdeployqt, otool, xattr,
// codesign, hdiutil, ...), so that what it decides runs anywhere: it refuses a bundle that still
// loads libraries from Homebrew, clears extended attributes before it signs, and tries hdiutil
// again when it fails. The stand-ins write each call to a log; otool reads the libraries a
// "Mach-O file" loads from the file itself, one a line after the marker line MACHO.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// name, body (after "#!/bin/sh")
const QList<std::pair<QString, QByteArray>> standIns = {
    {"uname", "echo Darwin"},
    {"brew", "echo \"$FAKE_BREW_PREFIX\""},
    {"ditto", "echo \"ditto $*\" >> \"$STUB_LOG\"; cp -R \"$1\" \"$2\""},
    {"macdeployqt", "echo \"macdeployqt $*\" >> \"$STUB_LOG\""},
    {"xattr", "echo \"xattr $*\" >> \"$STUB_LOG\""},
    {"codesign", "echo \"codesign $*\" >> \"$STUB_LOG\""},
    {"sleep", "echo \"sleep $*\" >> \"$STUB_LOG\""},
    {"file", "case \"$(head -c 5 \"$2\")\" in MACHO) echo 'Mach-O 64-bit executable arm64' ;;"
             " *) echo data ;; esac"},
    {"otool",
     "echo \"$2:\"\n"
     "tail -n +2 \"$2\" | while IFS= read -r lib; do\n"
     "    printf '\\t%s (compatibility version 1.0.0, current version 1.0.0)\\n' \"$lib\"\n"
     "done"},
    // Fails as often as HDIUTIL_FAILURES says, then writes the image, its last argument.
    {"hdiutil", "echo \"hdiutil $*\" >> \"$STUB_LOG\"\n"
                "if [ \"$(grep -c '^hdiutil ' \"$STUB_LOG\")\" -le \"$HDIUTIL_FAILURES\" ]; then\n"
                "    echo 'hdiutil: create failed - Resource busy' >&2; exit 1\n"
                "fi\n"
                "for image; do :; done\n"
                "echo image > \"$image\""},
};

struct Result
{
    int exitCode = -1;
    QString err;
    QStringList calls; // each stand-in's name and arguments, in order
};

// A built bundle with a main executable and one framework, Qt's German texts, and the
// stand-ins on PATH.
class DmgFixture
{
public:
    QTemporaryDir dir;
    QString prefix = dir.filePath("homebrew");

    DmgFixture()
    {
        QDir(dir.path()).mkpath("bin");
        for (const auto& [name, body] : standIns)
            write("bin/" + name, "#!/bin/sh\n" + body + "\n", true);
        write("Umbuchar.app/Contents/Info.plist", "<plist/>\n");
        write("qtbase_de.qm", "qm\n");
        // Not a Mach-O file: a path into Homebrew in it loads nothing.
        write("Umbuchar.app/Contents/Resources/hinweis.txt",
              "Hinweis\n" + prefix.toUtf8() + "/lib/libx.dylib\n");
        machO("MacOS/Umbuchar",
              {"@rpath/QtCore.framework/Versions/A/QtCore", "/usr/lib/libSystem.B.dylib"});
        machO("Frameworks/QtCore.framework/Versions/A/QtCore",
              {"@executable_path/../Frameworks/libicuuc.78.dylib"});
    }

    // A Mach-O file at Contents/`path` that loads `libraries`.
    void machO(const QString& path, const QStringList& libraries)
    {
        write("Umbuchar.app/Contents/" + path, "MACHO\n" + libraries.join('\n').toUtf8() + "\n");
    }

    QString image() const { return dir.filePath("out/Umbuchar.dmg"); }

    Result run(int hdiutilFailures) const
    {
        QDir(dir.path()).mkpath("out");
        const QString log = dir.filePath("calls.log");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", dir.filePath("bin") + ":" + env.value("PATH"));
        env.insert("STUB_LOG", log);
        env.insert("FAKE_BREW_PREFIX", prefix);
        env.insert("HDIUTIL_FAILURES", QString::number(hdiutilFailures));
        process.setProcessEnvironment(env);
        process.start("bash",
                      {QStringLiteral(MAKE_DMG_SCRIPT), dir.filePath("Umbuchar.app"),
                       dir.filePath("bin/macdeployqt"), dir.filePath("qtbase_de.qm"), image()});
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return {};
        QFile calls(log);
        QStringList lines;
        if (calls.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(calls.readAll()).split('\n', Qt::SkipEmptyParts);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()), lines};
    }

private:
    void write(const QString& path, const QByteArray& bytes, bool executable = false) const
    {
        QFile file(dir.filePath(path));
        QDir().mkpath(QFileInfo(file).path());
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(bytes);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
};

// The calls whose text starts with `start`.
QStringList callsStartingWith(const QStringList& calls, const QString& start)
{
    QStringList found;
    for (const QString& call : calls) {
        if (call.startsWith(start))
            found.append(call);
    }
    return found;
}

// Each call's position in `calls`, by the start of its text; -1 for one that is missing.
QList<int> positions(const QStringList& calls, const QStringList& starts)
{
    QList<int> result;
    for (const QString& start : starts) {
        const auto found = std::find_if(calls.begin(), calls.end(), [&](const QString& call) {
            return call.startsWith(start);
        });
        result.append(found == calls.end() ? -1 : int(found - calls.begin()));
    }
    return result;
}

} // namespace

class TestMakeDmg : public QObject
{
    Q_OBJECT

private slots:
    void clearsAttributesOfTheDeployedCopyBeforeSigningIt()
    {
        DmgFixture fixture;
        const Result result = fixture.run(0);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        QVERIFY(QFile::exists(fixture.image()));

        const QStringList order = {"ditto ",
                                   "macdeployqt ",
                                   "xattr -cr ",
                                   "codesign --force ",
                                   "codesign --verify ",
                                   "hdiutil create "};
        const QList<int> at = positions(result.calls, order);
        QVERIFY2(!at.contains(-1), qPrintable(result.calls.join('\n')));
        QVERIFY2(std::is_sorted(at.begin(), at.end()), qPrintable(result.calls.join('\n')));
        // The copy in the image is cleared, not the built bundle.
        const QString cleared = callsStartingWith(result.calls, "xattr -cr ").value(0);
        QVERIFY(cleared.endsWith("/Umbuchar.app"));
        QVERIFY(!cleared.contains(fixture.dir.path()));
    }

    void refusesABundleThatStillLoadsFromHomebrew_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("library"); // below Homebrew's prefix
        QTest::addColumn<bool>("refused");
        QTest::newRow("framework loads from opt") << "Frameworks/QtCore.framework/Versions/A/QtCore"
                                                  << "/opt/icu4c@78/lib/libicuuc.78.dylib" << true;
        QTest::newRow("executable loads from the Cellar")
            << "MacOS/Umbuchar"
            << "/Cellar/qtbase/6.11.0/lib/QtGui.framework/Versions/A/QtGui" << true;
        QTest::newRow("plug-in loads from lib") << "PlugIns/platforms/libqcocoa.dylib"
                                                << "/lib/libfreetype.6.dylib" << true;
        // A folder beside the prefix whose name merely begins like it.
        QTest::newRow("beside the prefix") << "Frameworks/QtCore.framework/Versions/A/QtCore"
                                           << "-alt/lib/libicuuc.78.dylib" << false;
    }

    void refusesABundleThatStillLoadsFromHomebrew()
    {
        QFETCH(QString, file);
        QFETCH(QString, library);
        QFETCH(bool, refused);
        DmgFixture fixture;
        fixture.machO(file, {"/usr/lib/libc++.1.dylib", fixture.prefix + library});

        const Result result = fixture.run(0);
        if (!refused) {
            QCOMPARE(result.err, QString());
            QCOMPARE(result.exitCode, 0);
            return;
        }
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.err, "Umbuchar lädt noch Bibliotheken aus Homebrew (" + fixture.prefix +
                                 ") und startet so auf keinem Mac ohne Homebrew; das Disk-Image "
                                 "wird nicht gebaut:\n  Contents/" +
                                 file + ": " + fixture.prefix + library + "\n");
        QCOMPARE(callsStartingWith(result.calls, "codesign"), QStringList());
        QCOMPARE(callsStartingWith(result.calls, "hdiutil"), QStringList());
        QVERIFY(!QFile::exists(fixture.image()));
    }

    void triesHdiutilFiveTimesWithAPauseBetween_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("built");
        QTest::newRow("first attempt") << 0 << 1 << true;
        QTest::newRow("busy twice") << 2 << 3 << true;
        QTest::newRow("the fifth attempt") << 4 << 5 << true;
        QTest::newRow("busy five times") << 5 << 5 << false;
    }

    void triesHdiutilFiveTimesWithAPauseBetween()
    {
        QFETCH(int, failures);
        QFETCH(int, attempts);
        QFETCH(bool, built);
        DmgFixture fixture;

        const Result result = fixture.run(failures);
        QCOMPARE(callsStartingWith(result.calls, "hdiutil create ").size(), attempts);
        QCOMPARE(callsStartingWith(result.calls, "sleep ").size(), attempts - 1);
        QCOMPARE(QFile::exists(fixture.image()), built);
        QCOMPARE(result.exitCode, built ? 0 : 1);
        QCOMPARE(result.err.contains("Das Disk-Image ließ sich auch nach 5 Versuchen nicht "
                                     "anlegen.\n"),
                 !built);
        QCOMPARE(result.err.count("hdiutil: create failed - Resource busy"), failures);
    }
};

QTEST_GUILESS_MAIN(TestMakeDmg)
#include "tst_make_dmg.moc"
