// scripts/make-dmg.sh against stand-ins for the macOS tools it calls (macdeployqt, otool, plutil,
// xattr, codesign, hdiutil, ...), so that what it decides runs anywhere: it refuses a bundle that
// loads a library from outside macOS and itself, searches for libraries outside itself, needs a
// newer macOS than it names, or that macdeployqt reported errors for; it clears extended
// attributes before it signs, and tries hdiutil again when it fails. The stand-ins write each
// call to a log. A "Mach-O file" is a text file whose first line is MACHO; each further line is
// a library it loads, or a load command: "minos V" (LC_BUILD_VERSION), "vmin V"
// (LC_VERSION_MIN_MACOSX) or "rpath P" (LC_RPATH), which the stand-in otool prints as the real
// one does.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// name, body (after "#!/bin/sh")
const QList<std::pair<QString, QByteArray>> standIns = {
    {"uname", "echo Darwin"},
    {"ditto", "echo \"ditto $*\" >> \"$STUB_LOG\"; cp -R \"$1\" \"$2\""},
    {"macdeployqt", "echo \"macdeployqt $*\" >> \"$STUB_LOG\"\n"
                    "[ -z \"$MACDEPLOYQT_SAYS\" ] || printf '%s\\n' \"$MACDEPLOYQT_SAYS\" >&2"},
    {"xattr", "echo \"xattr $*\" >> \"$STUB_LOG\""},
    {"codesign", "echo \"codesign $*\" >> \"$STUB_LOG\""},
    {"sleep", "echo \"sleep $*\" >> \"$STUB_LOG\""},
    {"file", "case \"$(head -c 5 \"$2\")\" in MACHO) echo 'Mach-O 64-bit executable arm64' ;;"
             " *) echo data ;; esac"},
    // plutil -extract KEY raw -o - FILE, for the one key the script asks for.
    {"plutil",
     "for plist; do :; done\n"
     "sed -n '/<key>LSMinimumSystemVersion<\\/key>/{n;s/.*<string>\\(.*\\)<\\/string>.*/\\1/p;}'"
     " \"$plist\""},
    {"otool",
     "echo \"$2:\"\n"
     "if [ \"$1\" = -L ]; then\n"
     "    tail -n +2 \"$2\" | grep -v -e '^minos ' -e '^vmin ' -e '^rpath ' |\n"
     "    while IFS= read -r lib; do\n"
     "        printf '\\t%s (compatibility version 1.0.0, current version 1.0.0)\\n' \"$lib\"\n"
     "    done\n"
     "    exit 0\n"
     "fi\n"
     // Load commands as otool -l prints them, with a few that carry fields of the same names.
     "printf 'Load command 0\\n      cmd LC_SOURCE_VERSION\\n  cmdsize 16\\n  version 0.0\\n'\n"
     "printf 'Load command 1\\n          cmd LC_LOAD_DYLIB\\n      cmdsize 56\\n"
     "         name /usr/lib/libSystem.B.dylib (offset 24)\\n'\n"
     "tail -n +2 \"$2\" | while IFS= read -r line; do\n"
     "    case \"$line\" in\n"
     "    'minos '*) printf '      cmd LC_BUILD_VERSION\\n  cmdsize 32\\n platform 1\\n"
     "    minos %s\\n      sdk 26.0\\n   ntools 0\\n' \"${line#minos }\" ;;\n"
     "    'vmin '*) printf '      cmd LC_VERSION_MIN_MACOSX\\n  cmdsize 16\\n  version %s\\n"
     "      sdk 10.14\\n' \"${line#vmin }\" ;;\n"
     "    'rpath '*) printf '          cmd LC_RPATH\\n      cmdsize 48\\n"
     "         path %s (offset 12)\\n' \"${line#rpath }\" ;;\n"
     "    esac\n"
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

// A built bundle that names macOS 14.0 as its oldest, with a main executable, Qt's core framework
// and a library from Homebrew as macdeployqt leaves them, Qt's German texts, and the stand-ins
// on PATH.
class DmgFixture
{
public:
    QTemporaryDir dir;
    QString prefix = dir.filePath("homebrew"); // where Homebrew's libraries would lie
    QString macdeployqtSays;

    DmgFixture()
    {
        QDir(dir.path()).mkpath("bin");
        for (const auto& [name, body] : standIns)
            write("bin/" + name, "#!/bin/sh\n" + body + "\n", true);
        write("Umbuchar.app/Contents/Info.plist",
              "<plist version=\"1.0\">\n<dict>\n\t<key>LSMinimumSystemVersion</key>\n"
              "\t<string>14.0</string>\n</dict>\n</plist>\n");
        write("qtbase_de.qm", "qm\n");
        // Not a Mach-O file: a path into Homebrew in it loads nothing.
        write("Umbuchar.app/Contents/Resources/hinweis.txt",
              "Hinweis\n" + prefix.toUtf8() + "/lib/libx.dylib\n");
        machO("MacOS/Umbuchar",
              {"@rpath/QtCore.framework/Versions/A/QtCore", "/usr/lib/libSystem.B.dylib",
               "rpath @executable_path/../Frameworks", "minos 14.0"});
        machO("Frameworks/QtCore.framework/Versions/A/QtCore",
              {"@rpath/QtCore.framework/Versions/A/QtCore",
               "@executable_path/../Frameworks/libicuuc.78.dylib",
               "/System/Library/Frameworks/Foundation.framework/Versions/C/Foundation",
               "minos 13.0"});
        machO("Frameworks/libicuuc.78.dylib",
              {"@executable_path/../Frameworks/libicuuc.78.dylib", "vmin 11.0"});
    }

    // A Mach-O file at Contents/`path` with `lines`: the libraries it loads and its load commands.
    void machO(const QString& path, const QStringList& lines)
    {
        write("Umbuchar.app/Contents/" + path, "MACHO\n" + lines.join('\n').toUtf8() + "\n");
    }

    // `lines` added to the Mach-O file at Contents/`path`, which is made when it is not there.
    void addTo(const QString& path, const QStringList& lines)
    {
        QFile file(dir.filePath("Umbuchar.app/Contents/" + path));
        if (!file.exists()) {
            machO(path, lines);
            return;
        }
        if (file.open(QIODevice::Append))
            file.write(lines.join('\n').toUtf8() + "\n");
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
        env.insert("HDIUTIL_FAILURES", QString::number(hdiutilFailures));
        env.insert("MACDEPLOYQT_SAYS", macdeployqtSays);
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

    // Only what macOS brings (/System, /usr/lib) and what the bundle holds is there on every
    // Mac; {brew} stands for Homebrew's prefix.
    void refusesALibraryFromOutsideMacOSAndTheBundle_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("refused");
        const QString qtCore = "Frameworks/QtCore.framework/Versions/A/QtCore";
        QTest::newRow("framework loads from opt")
            << qtCore << "{brew}/opt/icu4c@78/lib/libicuuc.78.dylib" << true;
        QTest::newRow("executable loads from the Cellar")
            << "MacOS/Umbuchar"
            << "{brew}/Cellar/qtbase/6.11.0/lib/QtGui.framework/Versions/A/QtGui" << true;
        QTest::newRow("plug-in loads from lib") << "PlugIns/platforms/libqcocoa.dylib"
                                                << "{brew}/lib/libfreetype.6.dylib" << true;
        QTest::newRow("from /usr/local, not Homebrew's here")
            << "MacOS/Umbuchar"
            << "/usr/local/lib/libpng16.16.dylib" << true;
        QTest::newRow("beside /usr/lib") << qtCore << "/usr/library/libz.1.dylib" << true;
        QTest::newRow("a bare name, looked up wherever dyld looks")
            << qtCore << "libpcre2-16.0.dylib" << true;
        QTest::newRow("@loader_path out of the bundle")
            << qtCore << "@loader_path/../../../../../../lib/libz.1.dylib" << true;
        QTest::newRow("@executable_path to a library the bundle lacks")
            << "MacOS/Umbuchar"
            << "@executable_path/../Frameworks/libzstd.1.dylib" << true;
        QTest::newRow("@rpath to a library the bundle lacks")
            << qtCore << "@rpath/libglib-2.0.0.dylib" << true;
        QTest::newRow("/System") << "MacOS/Umbuchar"
                                 << "/System/Library/Frameworks/AppKit.framework/Versions/C/AppKit"
                                 << false;
        QTest::newRow("/usr/lib") << qtCore << "/usr/lib/libc++.1.dylib" << false;
        QTest::newRow("@loader_path within the bundle")
            << qtCore << "@loader_path/../../../libicuuc.78.dylib" << false;
        QTest::newRow("@rpath through the executable's search path")
            << "PlugIns/platforms/libqcocoa.dylib"
            << "@rpath/QtCore.framework/Versions/A/QtCore" << false;
    }

    void refusesALibraryFromOutsideMacOSAndTheBundle()
    {
        QFETCH(QString, file);
        QFETCH(QString, library);
        QFETCH(bool, refused);
        DmgFixture fixture;
        library.replace("{brew}", fixture.prefix);
        fixture.addTo(file, {"/usr/lib/libc++.1.dylib", library});

        const Result result = fixture.run(0);
        if (!refused) {
            QCOMPARE(result.err, QString());
            QCOMPARE(result.exitCode, 0);
            return;
        }
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.err, "Umbuchar lädt Bibliotheken, die nicht im Paket liegen und einem "
                             "anderen Mac fehlen können (erlaubt sind nur /System, /usr/lib und "
                             "das Paket selbst):\n  Contents/" +
                                 file + ": " + library + "\nDas Disk-Image wird nicht gebaut.\n");
        QCOMPARE(callsStartingWith(result.calls, "codesign"), QStringList());
        QCOMPARE(callsStartingWith(result.calls, "hdiutil"), QStringList());
        QVERIFY(!QFile::exists(fixture.image()));
    }

    // A search path outside the bundle finds nothing on another Mac, or another program's copy.
    void refusesASearchPathOutsideTheBundle_data()
    {
        QTest::addColumn<QString>("rpath");
        QTest::addColumn<bool>("refused");
        QTest::newRow("Homebrew's lib") << "{brew}/lib" << true;
        QTest::newRow("/usr/lib") << "/usr/lib" << true;
        QTest::newRow("@loader_path out of the bundle") << "@loader_path/../../.." << true;
        QTest::newRow("@executable_path out of the bundle")
            << "@executable_path/../../../Frameworks" << true;
        QTest::newRow("the bundle's Frameworks") << "@loader_path/../Frameworks" << false;
        QTest::newRow("the bundle itself") << "@executable_path/../.." << false;
    }

    void refusesASearchPathOutsideTheBundle()
    {
        QFETCH(QString, rpath);
        QFETCH(bool, refused);
        DmgFixture fixture;
        rpath.replace("{brew}", fixture.prefix);
        fixture.addTo("MacOS/Umbuchar", {"rpath " + rpath});

        const Result result = fixture.run(0);
        if (!refused) {
            QCOMPARE(result.err, QString());
            QCOMPARE(result.exitCode, 0);
            return;
        }
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.err, "Umbuchar sucht Bibliotheken auch außerhalb des Pakets (LC_RPATH) "
                             "und lüde auf einem anderen Mac dort Fremdes:\n"
                             "  Contents/MacOS/Umbuchar: " +
                                 rpath + "\nDas Disk-Image wird nicht gebaut.\n");
        QCOMPARE(callsStartingWith(result.calls, "hdiutil"), QStringList());
    }

    // The bundle names macOS 14.0; a file built for a later one would not load there.
    void refusesAFileForANewerMacOSThanTheBundleNames_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("needs"); // empty: accepted
        QTest::newRow("the same") << QStringList{"minos 14.0"} << QString();
        QTest::newRow("older") << QStringList{"minos 13.0"} << QString();
        QTest::newRow("a patch later") << QStringList{"minos 14.0.1"} << "14.0.1";
        QTest::newRow("a minor later") << QStringList{"minos 14.1"} << "14.1";
        QTest::newRow("a major later") << QStringList{"minos 15.0"} << "15.0";
        QTest::newRow("the older load command") << QStringList{"vmin 10.13"} << QString();
        QTest::newRow("the older load command, later") << QStringList{"vmin 14.2"} << "14.2";
        QTest::newRow("two architectures, one later")
            << QStringList{"minos 11.0", "minos 15.1"} << "15.1";
        QTest::newRow("none") << QStringList{} << QString();
    }

    void refusesAFileForANewerMacOSThanTheBundleNames()
    {
        QFETCH(QStringList, commands);
        QFETCH(QString, needs);
        DmgFixture fixture;
        fixture.machO("Frameworks/libzstd.1.dylib",
                      QStringList{"@executable_path/../Frameworks/libzstd.1.dylib"} + commands);

        const Result result = fixture.run(0);
        if (needs.isEmpty()) {
            QCOMPARE(result.err, QString());
            QCOMPARE(result.exitCode, 0);
            return;
        }
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.err, "Diese Dateien brauchen ein neueres macOS als 14.0, die älteste "
                             "Version, die das Paket nennt (LSMinimumSystemVersion); mit "
                             "MACOSX_DEPLOYMENT_TARGET=<Version> make dmg nennt es die wahre:\n"
                             "  Contents/Frameworks/libzstd.1.dylib: macOS " +
                                 needs + "\nDas Disk-Image wird nicht gebaut.\n");
        QCOMPARE(callsStartingWith(result.calls, "hdiutil"), QStringList());
    }

    // macdeployqt ends with 0 even when it could not deploy a library; it says so on lines that
    // begin with "ERROR:". Its warnings pass.
    void refusesWhatMacdeployqtReportedAsAnError_data()
    {
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("errors"); // empty: accepted
        QTest::newRow("an error") << "Log: deploying\nERROR: no file at \"/opt/x/libfoo.dylib\""
                                  << "  ERROR: no file at \"/opt/x/libfoo.dylib\"\n";
        QTest::newRow("a warning")
            << "WARNING: Plugin \"libqsqlodbc.dylib\" uses private API" << QString();
        QTest::newRow("ERROR: within a line") << "Log: no ERROR: here" << QString();
    }

    void refusesWhatMacdeployqtReportedAsAnError()
    {
        QFETCH(QString, says);
        QFETCH(QString, errors);
        DmgFixture fixture;
        fixture.macdeployqtSays = says;

        const Result result = fixture.run(0);
        if (errors.isEmpty()) {
            QCOMPARE(result.exitCode, 0);
            return;
        }
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.endsWith("macdeployqt meldete Fehler; das Disk-Image wird nicht "
                                     "gebaut:\n" +
                                     errors),
                 qPrintable(result.err));
        QCOMPARE(callsStartingWith(result.calls, "codesign"), QStringList());
        QCOMPARE(callsStartingWith(result.calls, "hdiutil"), QStringList());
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
