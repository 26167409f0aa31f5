// Qt's German texts inside the bundle, Contents/Resources/translations, where the disk image
// puts them for a Mac without Qt. This program runs from a bundle-shaped folder whose qt.conf
// sends Qt's own search for translations to an empty folder, as on such a Mac.
#include "GermanTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTest>

class TestUebersetzungen : public QObject
{
    Q_OBJECT

private:
    QString bundleTranslations() const
    {
        return QCoreApplication::applicationDirPath() + "/../Resources/translations";
    }

    static QString cancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

private slots:
    void initTestCase()
    {
        if (!QFile::exists(QStringLiteral(QT_GERMAN_TRANSLATIONS)))
            QSKIP("Qt's German translations (" QT_GERMAN_TRANSLATIONS ") are not installed here.");
        QVERIFY(QDir(bundleTranslations()).removeRecursively());
        QCOMPARE(QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                 QStringLiteral(NO_TRANSLATIONS_FOLDER));
    }

    void findsQtsGermanTextsInTheBundle()
    {
        loadGermanTranslations(*QCoreApplication::instance());
        QCOMPARE(cancel(), "Cancel");

        QVERIFY(QDir().mkpath(bundleTranslations()));
        QVERIFY(QFile::copy(QStringLiteral(QT_GERMAN_TRANSLATIONS),
                            bundleTranslations() + "/qtbase_de.qm"));
        loadGermanTranslations(*QCoreApplication::instance());
        QCOMPARE(cancel(), "Abbrechen");
    }

    void cleanupTestCase() { QDir(bundleTranslations() + "/..").removeRecursively(); }
};

QTEST_GUILESS_MAIN(TestUebersetzungen)
#include "tst_uebersetzungen.moc"
