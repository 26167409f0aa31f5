// The dialogs as a user meets them: Qt's message box, file dialog and progress dialog, with
// Qt's German texts loaded as at start-up.

#include "BookingProgress.h"
#include "Fenster1.h"
#include "FileTypes.h"
#include "FreshDataFolder.h"
#include "GermanTranslations.h"
#include "QtDialogs.h"
#include "RecordingDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <QTimer>
#include <optional>

namespace {

// Runs `whileShown` on the modal dialog that `show` opens. A dialog still open after five
// seconds is rejected, and the failure is noted in `stuck`.
void answerModal(const std::function<void()>& show, const std::function<void(QWidget*)>& whileShown,
                 bool& stuck)
{
    stuck = false;
    QTimer answer;
    answer.setSingleShot(true);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget())
            whileShown(modal);
        else
            answer.start(10);
    });
    answer.start(0);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stuck = true;
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    watchdog.start(5000);
    show();
}

// A question is Qt's own dialog, which keeps its default and escape buttons on every
// platform. Qt before 6.6 has no option to ask (and none to set).
void checkIsQtsOwn([[maybe_unused]] const QMessageBox& box)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    QVERIFY(box.testOption(QMessageBox::Option::DontUseNativeDialog));
#endif
}

QString withoutMnemonic(QString text)
{
    return text.remove(u'&');
}

// Everything answered at once, but the question before a send, which is Qt's message box.
class RealQuestion : public RecordingDialogs
{
public:
    bool askToSend(QWidget* parent, const QString& question) override
    {
        questions.append(question);
        return QtDialogs().askToSend(parent, question);
    }
};

} // namespace

class TestQtDialogs : public QObject
{
    Q_OBJECT

private slots:
    // A record of what was handed over of each test's own, empty at its start.
    void init()
    {
        m_daten.reset();
        m_daten.emplace();
    }

    void initTestCase()
    {
        FileTypes::registrieren();
        loadGermanTranslations(*QCoreApplication::instance());
    }

    void qtsOwnTextsAreGerman()
    {
        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        QCOMPARE(withoutMnemonic(buttons.button(QDialogButtonBox::Cancel)->text()), "Abbrechen");
        QCOMPARE(withoutMnemonic(buttons.button(QDialogButtonBox::Open)->text()), "Öffnen");
    }

    // Messages quote file names and values from the export, which may look like markup.
    void messageBoxShowsTheTextAsItIsWithOneButton()
    {
        QWidget parent;
        parent.show();
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        QStringList buttons;
        bool stuck = false;
        const QString message = "Datei /tmp/<b>fett</b>.csv ist nicht vorhanden";
        answerModal([&] { QtDialogs().showMessage(&parent, message); },
                    [&](QWidget* modal) {
                        auto* box = qobject_cast<QMessageBox*>(modal);
                        QVERIFY(box);
                        text = box->text();
                        format = box->textFormat();
                        for (QAbstractButton* button : box->buttons())
                            buttons.append(withoutMnemonic(button->text()));
                        box->buttons().first()->click();
                    },
                    stuck);
        QVERIFY(!stuck);
        QCOMPARE(text, message);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(buttons, QStringList{"OK"});
    }

    void questionBeforeASendSendsOnlyOnSenden_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("sends");
        QTest::newRow("Senden clicked") << "Senden" << true;
        QTest::newRow("Abbrechen clicked") << "Abbrechen" << false;
        QTest::newRow("Return") << "Return" << false;
        QTest::newRow("Escape") << "Escape" << false;
    }

    void questionBeforeASendSendsOnlyOnSenden()
    {
        QFETCH(QString, answer);
        QFETCH(bool, sends);
        QWidget parent;
        parent.show();
        bool sent = !sends;
        QStringList buttons;
        Qt::TextFormat format = Qt::AutoText;
        bool stuck = false;
        answerModal([&] { sent = QtDialogs().askToSend(&parent, "Trotzdem <i>senden</i>?"); },
                    [&](QWidget* modal) {
                        auto* box = qobject_cast<QMessageBox*>(modal);
                        QVERIFY(box);
                        checkIsQtsOwn(*box);
                        format = box->textFormat();
                        for (QAbstractButton* button : box->buttons()) {
                            buttons.append(withoutMnemonic(button->text()));
                            if (withoutMnemonic(button->text()) == answer)
                                button->click();
                        }
                        if (answer == u"Return")
                            QTest::keyClick(box, Qt::Key_Return);
                        if (answer == u"Escape")
                            QTest::keyClick(box, Qt::Key_Escape);
                    },
                    stuck);
        QVERIFY(!stuck);
        QCOMPARE(sent, sends);
        QCOMPARE(format, Qt::PlainText);
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Abbrechen", "Senden"}));
    }

    // The question before sending again: only "Alle senden" books what went before once more,
    // and never on a key; where nothing is new there is nothing to choose but all or nothing.
    void questionBeforeSendingAgain_data()
    {
        QTest::addColumn<qsizetype>("neue");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<NochEinmal>("chosen");
        QTest::addColumn<QStringList>("buttons");
        const QStringList drei{"Abbrechen", "Alle 19 senden", "Nur die 7 neuen senden"};
        const QStringList zwei{"Abbrechen", "Alle 19 senden"};
        QTest::newRow("Return") << qsizetype(7) << "Return" << NochEinmal::NurNeue << drei;
        QTest::newRow("Escape") << qsizetype(7) << "Escape" << NochEinmal::Abbrechen << drei;
        QTest::newRow("Alle") << qsizetype(7) << "Alle 19 senden" << NochEinmal::Alle << drei;
        QTest::newRow("Nur die neuen")
            << qsizetype(7) << "Nur die 7 neuen senden" << NochEinmal::NurNeue << drei;
        QTest::newRow("nothing new, Return")
            << qsizetype(0) << "Return" << NochEinmal::Abbrechen << zwei;
        QTest::newRow("nothing new, Alle")
            << qsizetype(0) << "Alle 19 senden" << NochEinmal::Alle << zwei;
    }

    void questionBeforeSendingAgain()
    {
        QFETCH(qsizetype, neue);
        QFETCH(QString, answer);
        QFETCH(NochEinmal, chosen);
        QFETCH(QStringList, buttons);
        QWidget parent;
        parent.show();
        NochEinmal got = chosen == NochEinmal::Alle ? NochEinmal::Abbrechen : NochEinmal::Alle;
        QStringList shown;
        bool stuck = false;
        answerModal(
            [&] { got = QtDialogs().askToSendAgain(&parent, "Schon übergeben.", neue, 19); },
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                checkIsQtsOwn(*box);
                QAbstractButton* press = nullptr;
                for (QAbstractButton* button : box->buttons()) {
                    shown.append(withoutMnemonic(button->text()));
                    if (withoutMnemonic(button->text()) == answer)
                        press = button;
                }
                if (press)
                    press->click();
                else
                    QTest::keyClick(box, answer == u"Return" ? Qt::Key_Return : Qt::Key_Escape);
            },
            stuck);
        QVERIFY(!stuck);
        QCOMPARE(got, chosen);
        shown.sort();
        QCOMPARE(shown, buttons);
    }

    void fileDialogFiltersBySpecialAnyAndTakesAnyFile()
    {
        QTemporaryDir folder;
        const QString odd = folder.filePath("kontoauszug.ohne-bekannte-endung");
        QFile file(odd);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QWidget parent;
        parent.show();
        QStringList filters;
        QString title;
        QString openedIn;
        QString chosen;
        bool stuck = false;
        answerModal(
            [&] {
                chosen = QtDialogs().openFile(
                    &parent, registeredFileType("special/any")->nameFilter(), folder.path());
            },
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                filters = dialog->nameFilters();
                openedIn = dialog->directory().absolutePath();
                title = dialog->windowTitle();
                dialog->selectFile(odd);
                static_cast<QDialog*>(dialog)->accept(); // public in QDialog
            },
            stuck);
        QVERIFY(!stuck);
        QCOMPARE(filters, QStringList{"special/any (*)"});
        QCOMPARE(openedIn, QDir(folder.path()).absolutePath());
        QCOMPARE(title, "Öffnen");
        QCOMPARE(chosen, odd);
    }

    void cancelledFileDialogGivesNothing()
    {
        QWidget parent;
        parent.show();
        QString chosen = "unverändert";
        bool stuck = false;
        answerModal([&] { chosen = QtDialogs().openFile(&parent, "special/any (*)", QString()); },
                    [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); }, stuck);
        QVERIFY(!stuck);
        QCOMPARE(chosen, QString());
    }

    // The guide stays open beside the main window, which can still be used; asked for again,
    // it is the same window, and it goes with the main window.
    void guideOpensBesideTheWindowOnce()
    {
        auto parent = std::make_unique<QWidget>();
        parent->show();
        const QString guide = "<h2>Umbuchar-Hilfe</h2><p>Aktivitätsdownload als „CSV“</p>";
        QtDialogs().showHelp(parent.get(), "Umbuchar-Hilfe", guide);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        auto* shown = parent->findChild<QDialog*>("Hilfe");
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QVERIFY(shown->isWindow());
        QCOMPARE(shown->windowTitle(), "Umbuchar-Hilfe");
        auto* text = shown->findChild<QTextBrowser*>("Hilfetext");
        QVERIFY(text);
        QVERIFY(text->toPlainText().contains("Aktivitätsdownload als „CSV“"));
        QVERIFY(!text->toPlainText().contains("<h2>"));

        QtDialogs().showHelp(parent.get(), "Umbuchar-Hilfe", guide);
        QCOMPARE(parent->findChildren<QDialog*>("Hilfe").size(), 1);
        QPointer<QDialog> same = shown;
        parent.reset();
        QVERIFY(!same);
    }

    void aboutBoxShowsTheVersionWithOneButton()
    {
        QWidget parent;
        parent.show();
        QString title;
        QString text;
        int buttons = 0;
        bool stuck = false;
        answerModal([&] { QtDialogs().showAbout(&parent, "Über Umbuchar", "Umbuchar 1.0.0"); },
                    [&](QWidget* modal) {
                        auto* box = qobject_cast<QMessageBox*>(modal);
                        QVERIFY(box);
                        title = box->windowTitle();
                        text = box->text();
                        buttons = int(box->buttons().size());
                        box->buttons().first()->click();
                    },
                    stuck);
        QVERIFY(!stuck);
        QCOMPARE(title, "Über Umbuchar");
        QCOMPARE(text, "Umbuchar 1.0.0");
        QCOMPARE(buttons, 1);
    }

    void quickSendShowsNoProgress()
    {
        QWidget parent;
        parent.show();
        BookingProgress progress(&parent);
        QVERIFY(progress.proceed(0, 3));
        QVERIFY(progress.proceed(1, 3));
        QVERIFY(!progress.dialog().isVisible());
    }

    void longSendShowsWindowModalProgressThatCanBeCancelled()
    {
        QWidget parent;
        parent.show();
        BookingProgress progress(&parent, {}, std::chrono::milliseconds(0));
        QVERIFY(progress.proceed(0, 3));
        QVERIFY(progress.proceed(1, 3));

        const QProgressDialog& dialog = progress.dialog();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.windowModality(), Qt::WindowModal);
        QCOMPARE(dialog.parentWidget(), &parent);
        QCOMPARE(dialog.labelText(), "Buchung 2 von 3");
        QCOMPARE(dialog.maximum(), 3);
        QCOMPARE(dialog.value(), 1);

        auto* cancel = dialog.findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), "Abbrechen");
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!progress.proceed(2, 3));
    }

    // Return and the space bar, pressed to dismiss whatever comes up, leave the send running
    // (each used to press "Abbrechen" and end a script in the middle of its booking); Escape
    // and a click stop it.
    void onlyEscapeOrAClickStopsTheSend_data()
    {
        QTest::addColumn<int>("taste"); // 0: a click on "Abbrechen"
        QTest::addColumn<bool>("gestoppt");
        QTest::newRow("Return") << int(Qt::Key_Return) << false;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << false;
        QTest::newRow("space bar") << int(Qt::Key_Space) << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
        QTest::newRow("a click") << 0 << true;
    }

    void onlyEscapeOrAClickStopsTheSend()
    {
        QFETCH(int, taste);
        QFETCH(bool, gestoppt);
        QWidget parent;
        parent.show();
        int abgebrochen = 0;
        BookingProgress progress(
            &parent, [&] { ++abgebrochen; }, std::chrono::milliseconds(0));
        QVERIFY(progress.proceed(0, 3));
        QVERIFY(progress.proceed(1, 3));
        auto& dialog = const_cast<QProgressDialog&>(progress.dialog());
        QVERIFY(dialog.isVisible());
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* cancel = dialog.findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), "Abbrechen");
        if (taste == 0) {
            QTest::mouseClick(cancel, Qt::LeftButton);
        } else {
            // Where the keyboard's keys go: the focus, or the dialog when nothing in it has one.
            QWidget* ziel = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
            QTest::keyClick(ziel, Qt::Key(taste));
        }
        QCOMPARE(abgebrochen, gestoppt ? 1 : 0);
        QCOMPARE(progress.proceed(2, 3), !gestoppt);
        if (!gestoppt)
            QVERIFY(dialog.isVisible()); // not dismissed while the send goes on
    }

    // A user who reads the question before a surprising send for a while must find it still
    // there and answerable: the progress window once came up over it after about four seconds
    // and blocked it. The question is Qt's own message box; the progress window the one a
    // user sees, after a second of sending.
    void aQuestionWaitsWithNoOtherWindowOverIt()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("dollar.csv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Datum,Uhrzeit,Name,Typ,Währung,Brutto,Gebühr,Transaktionscode,"
                   "Zugehöriger Transaktionscode,Guthaben\n"
                   "1.1.2024,10:00:00,A,Zahlung,EUR,\"-5,00\",0,A1,,\"95,00\"\n"
                   "2.1.2024,09:00:00,B,Verkauf,USD,\"20,00\",0,U1,,\"20,00\"\n");
        file.close();

        RealQuestion dialogs;
        dialogs.realProgress = true;
        dialogs.progressDelay = std::chrono::seconds(1);
        qsizetype delivered = 0;
        Fenster1 window(dialogs, [&](const Buchungssatz&) { ++delivered; });
        window.show();
        dialogs.nextFiles = {path};
        window.btn_datei_Action();
        window.ed_Kontoname()->setText("Girokonto");

        // Windows open beside the main window before the send (the list of its bookings) are
        // not over the question; a window that appears while it waits is.
        QWidgetList schonOffen;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                schonOffen.append(widget);
        QStringList othersShown;
        QPointer<QMessageBox> question;
        QElapsedTimer reading;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (!question)
                question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question)
                return;
            if (!reading.isValid())
                reading.start();
            const auto note = [&](QWidget* widget) {
                if (widget && widget != &window && widget != question &&
                    !schonOffen.contains(widget) &&
                    !othersShown.contains(widget->metaObject()->className()))
                    othersShown.append(widget->metaObject()->className());
            };
            note(QApplication::activeModalWidget());
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible())
                    note(widget);
            }
            if (reading.elapsed() < 6000)
                return;
            user.stop();
            // Clicked even when something covers the question, so that the test ends.
            for (QAbstractButton* button : question->buttons()) {
                if (withoutMnemonic(button->text()) == u"Senden")
                    button->click();
            }
        });
        user.start(50);
        window.btn_save_Action();

        QVERIFY(reading.isValid() && !user.isActive()); // asked, and answered after 6 s
        QVERIFY2(othersShown.isEmpty(), qPrintable("shown over it: " + othersShown.join(", ")));
        QCOMPARE(dialogs.questions.size(), 1);
        QCOMPARE(delivered, 1);
        QCOMPARE(dialogs.confirmations.size(), 1);
    }

    void abbrechenDuringASendStopsAfterTheCurrentBooking()
    {
        RecordingDialogs dialogs;
        dialogs.realProgress = true;
        qsizetype delivered = 0;
        Fenster1* windowSeen = nullptr;
        Fenster1 window(dialogs, [&](const Buchungssatz&) {
            ++delivered;
            // The user presses "Abbrechen" while the second booking is handed over.
            if (delivered == 2) {
                auto* progress = windowSeen->findChild<QProgressDialog*>();
                QVERIFY(progress && progress->isVisible());
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
            }
        });
        windowSeen = &window;
        window.show();
        dialogs.nextFiles = {QStringLiteral(FIXTURE_DIR "/aktuelles-format.csv")};
        window.btn_datei_Action();
        window.ed_Kontoname()->setText("Girokonto");
        window.btn_save_Action();

        QCOMPARE(delivered, 2);
        QCOMPARE(dialogs.shownMessages,
                 QStringList{"Abgebrochen: 2 von 4 Buchungen wurden übergeben."});
        QVERIFY(dialogs.confirmations.isEmpty());
        QVERIFY(!window.findChild<QProgressDialog*>()); // gone with the send
    }

private:
    std::optional<FreshDataFolder> m_daten;
};

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
