// Files that reach the main window otherwise than through "Datei auswählen": dropped on the
// window (or on the account name in it), or handed over by the system as a file-open event
// (a drop on the Dock icon, "Öffnen mit" in the Finder). One file is loaded exactly as the
// button loads it, with the same messages; several are refused; during a send nothing happens.

#include "App.h"
#include "Fenster1.h"
#include "FileTypes.h"
#include "FreshDataFolder.h"
#include "RecordingDialogs.h"

#include <QDir>
#include <QDropEvent>
#include <QFileOpenEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <optional>

namespace {

const QString aktuell = QStringLiteral(FIXTURE_DIR "/aktuelles-format.csv");
const QString altesFormat = QStringLiteral(FIXTURE_DIR "/altes-format.csv");

enum class Weg
{
    Knopf,
    AufsFenster,
    AufsKontonamenfeld,
    Dateioeffnen,
};

QMimeData* urlsOf(const QStringList& files)
{
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls.append(QUrl::fromLocalFile(file));
    mime->setUrls(urls);
    // What file managers put beside the addresses, which the text field would take as typing.
    mime->setText(files.join(u'\n'));
    return mime;
}

// Drags `mime` over `target` and drops it there, as the platform does; whether the target
// took the drag when it entered.
bool dragAndDrop(QWidget* target, const QMimeData* mime)
{
    const QPoint middle = target->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(middle), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return true;
}

// The system's requests, one per file, as the Finder sends them for files opened together.
void openWithUmbuchar(const QStringList& files)
{
    for (const QString& file : files) {
        QFileOpenEvent event(file);
        QCoreApplication::sendEvent(qApp, &event);
    }
    // They reach the window once the event loop comes round.
    QCoreApplication::processEvents();
}

// Hands `files` to `window` the way `weg` names.
void bringe(Fenster1& window, RecordingDialogs& dialogs, Weg weg, const QStringList& files)
{
    switch (weg) {
    case Weg::Knopf:
        dialogs.nextFiles = files;
        window.btn_datei_Action();
        return;
    case Weg::AufsFenster: {
        std::unique_ptr<QMimeData> mime(urlsOf(files));
        QVERIFY(dragAndDrop(&window, mime.get()));
        return;
    }
    case Weg::AufsKontonamenfeld: {
        std::unique_ptr<QMimeData> mime(urlsOf(files));
        QVERIFY(dragAndDrop(window.ed_Kontoname(), mime.get()));
        return;
    }
    case Weg::Dateioeffnen:
        openWithUmbuchar(files);
        return;
    }
}

} // namespace

Q_DECLARE_METATYPE(Weg)

class TestAblegen : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_daten.reset();
        m_daten.emplace();
    }

    void loadsAsTheButtonDoes_data()
    {
        QTest::addColumn<Weg>("weg");
        QTest::addColumn<QString>("file"); // in the test's folder, "" for the fixture
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<int>("handedOverBySend");

        const QList<QPair<const char*, Weg>> wege = {
            {"button", Weg::Knopf},
            {"dropped on the window", Weg::AufsFenster},
            {"dropped on the account name", Weg::AufsKontonamenfeld},
            {"file-open event", Weg::Dateioeffnen}};
        for (const auto& [name, weg] : wege) {
            QTest::addRow("%s, an export", name)
                << weg << QString() << QStringList() << "aktuelles-format.csv" << 4;
            QTest::addRow("%s, a file that is gone", name)
                << weg << "fehlt.csv" << QStringList{"Datei %1 ist nicht vorhanden"} << "" << 0;
            QTest::addRow("%s, a folder", name)
                << weg << "ordner" << QStringList{"„%1“ ist ein Ordner und keine Exportdatei."}
                << "" << 0;
        }
    }

    void loadsAsTheButtonDoes()
    {
        QFETCH(Weg, weg);
        QFETCH(QString, file);
        QFETCH(QStringList, messages);
        QFETCH(QString, shownName);
        QFETCH(int, handedOverBySend);

        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("ordner"));
        const QString path = file.isEmpty() ? aktuell : folder.filePath(file);
        for (QString& message : messages)
            message = message.arg(QDir::toNativeSeparators(path));

        RecordingDialogs dialogs;
        int handedOver = 0;
        Fenster1 window(dialogs, [&](const Buchungssatz&) { ++handedOver; });
        window.show();
        bringe(window, dialogs, weg, {path});
        QCOMPARE(dialogs.shownMessages, messages);
        QCOMPARE(window.StaticText3()->text(), shownName);
        QCOMPARE(window.f(), shownName.isEmpty() ? QString() : path);
        // A drop leaves the account name as it was: the path is no name.
        QCOMPARE(window.ed_Kontoname()->text(), QString());
        QCOMPARE(dialogs.fileFilters.size(), weg == Weg::Knopf ? 1 : 0);

        dialogs.shownMessages.clear();
        window.ed_Kontoname()->setText("Girokonto");
        window.btn_save_Action();
        QCOMPARE(handedOver, handedOverBySend);
        QCOMPARE(dialogs.confirmations.size(), handedOverBySend > 0 ? 1 : 0);
        if (handedOverBySend == 0)
            QCOMPARE(dialogs.shownMessages, QStringList{"Zuerst Datei auswählen"});
    }

    // The next dialog opens where a dropped file lay, as after choosing it.
    void aDroppedFileIsRememberedLikeAChosenOne()
    {
        QTemporaryDir folder;
        const QString copy = folder.filePath("Download.CSV");
        QVERIFY(QFile::copy(aktuell, copy));
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        std::unique_ptr<QMimeData> mime(urlsOf({copy}));
        QVERIFY(dragAndDrop(&window, mime.get()));
        QCOMPARE(window.StaticText3()->text(), "Download.CSV");
        window.btn_datei_Action();
        QCOMPARE(dialogs.fileFolders, QStringList{folder.path()});
    }

    void severalFilesAreRefusedAndTheChosenOneStays_data()
    {
        QTest::addColumn<Weg>("weg");
        QTest::newRow("dropped on the window") << Weg::AufsFenster;
        QTest::newRow("dropped on the account name") << Weg::AufsKontonamenfeld;
        QTest::newRow("opened together from the Finder") << Weg::Dateioeffnen;
    }

    void severalFilesAreRefusedAndTheChosenOneStays()
    {
        QFETCH(Weg, weg);

        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        window.show();
        bringe(window, dialogs, Weg::Knopf, {aktuell});
        const qsizetype zeilen = window.zeilen().anz_zeilen();

        bringe(window, dialogs, weg, {altesFormat, aktuell});
        QCOMPARE(dialogs.shownMessages,
                 QStringList{"Umbuchar lädt immer nur eine Datei auf einmal; bitte nur eine "
                             "Exportdatei ablegen oder öffnen (es waren 2)."});
        QCOMPARE(window.f(), aktuell);
        QCOMPARE(window.StaticText3()->text(), "aktuelles-format.csv");
        QCOMPARE(window.zeilen().anz_zeilen(), zeilen);
    }

    // A web address is nothing the window could load, and the field may take it as text.
    void aDragOfSomethingElseThanFilesIsNotTaken()
    {
        RecordingDialogs dialogs;
        Fenster1 window(dialogs);
        QMimeData web;
        web.setUrls({QUrl("https://www.paypal.com/download.csv")});
        QVERIFY(!dragAndDrop(&window, &web));
        QMimeData mixed;
        mixed.setUrls({QUrl::fromLocalFile(aktuell), QUrl("https://www.paypal.com/x.csv")});
        QVERIFY(!dragAndDrop(&window, &mixed));
        QCOMPARE(window.f(), QString());
        QVERIFY(dialogs.shownMessages.isEmpty());
    }

    // As with "Datei auswählen" during a send: the send goes on with its lines, nothing is
    // loaded, nothing is said, and the window does not even take the drag.
    void duringASendNothingHappens_data()
    {
        QTest::addColumn<Weg>("weg");
        QTest::newRow("dropped on the window") << Weg::AufsFenster;
        QTest::newRow("dropped on the account name") << Weg::AufsKontonamenfeld;
        QTest::newRow("file-open event") << Weg::Dateioeffnen;
    }

    void duringASendNothingHappens()
    {
        QFETCH(Weg, weg);

        RecordingDialogs dialogs;
        Fenster1* window = nullptr;
        int handedOver = 0;
        bool taken = true;
        Fenster1 fenster(dialogs, [&](const Buchungssatz&) {
            if (++handedOver != 2)
                return;
            QVERIFY(window->sendetGerade());
            if (weg == Weg::Dateioeffnen) {
                openWithUmbuchar({altesFormat});
                return;
            }
            std::unique_ptr<QMimeData> mime(urlsOf({altesFormat}));
            QWidget* target =
                weg == Weg::AufsFenster ? static_cast<QWidget*>(window) : window->ed_Kontoname();
            taken = dragAndDrop(target, mime.get());
            // Dropped all the same, as a platform might after the drag was refused.
            QDropEvent drop(QPointF(target->rect().center()), Qt::CopyAction, mime.get(),
                            Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &drop);
            QVERIFY(!drop.isAccepted());
        });
        window = &fenster;
        fenster.show();
        bringe(fenster, dialogs, Weg::Knopf, {aktuell});
        fenster.ed_Kontoname()->setText("Girokonto");
        fenster.btn_save_Action();

        QCOMPARE(handedOver, 4);
        QCOMPARE(dialogs.confirmations.size(), 1);
        QCOMPARE(dialogs.shownMessages, QStringList());
        QCOMPARE(fenster.f(), aktuell);
        QCOMPARE(fenster.StaticText3()->text(), "aktuelles-format.csv");
        QCOMPARE(fenster.zeilen().anz_zeilen(), 4);
        QCOMPARE(fenster.ed_Kontoname()->text(), "Girokonto");
        if (weg != Weg::Dateioeffnen)
            QVERIFY(!taken);

        // Afterwards the same way loads again.
        bringe(fenster, dialogs, weg, {altesFormat});
        QCOMPARE(fenster.f(), altesFormat);
    }

private:
    std::optional<FreshDataFolder> m_daten;
};

int main(int argc, char** argv)
{
    FileTypes::registrieren();
    App app(argc, argv);
    TestAblegen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ablegen.moc"
