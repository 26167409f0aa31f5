#include "Fenster1.h"

#include "Buchungsfenster.h"
#include "Buchungsliste.h"
#include "DeliveryError.h"
#include "Dialogs.h"
#include "Einstellungen.h"
#include "ExportReader.h"
#include "FileType.h"
#include "Hilfe.h"
#include "Laufsteuerung.h"
#include "Menue.h"
#include "Points.h"
#include "QtDialogs.h"
#include "SendRecord.h"
#include "Uebergabeprotokoll.h"
#include "buchungViaTZ2.h"
#include "buchung_erzeugen.h"
#include "wBestaetigung.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>

#include <limits>

namespace {

QPointer<Fenster1> sharedWindow;

const QString hilfetext = QStringLiteral(
    "Die Daten müssen aus PayPal im csv-Format exportiert werden und diese Datei dann mit "
    "\"Datei auswählen\" ausgewählt werden. Danach den Kontonamen so eingeben, wie er in der "
    "Kontenmappe in Saldora angelegt wurde und auf \"An Saldora senden\" klicken.");

const QString dateityp = QStringLiteral("special/any");

template <typename Widget> Widget* place(Widget* widget, const QString& name, const QRect& geometry)
{
    widget->setObjectName(name);
    widget->setGeometry(inPixels(geometry));
    return widget;
}

QPushButton* pushButton(QWidget* parent, const QString& name, const QRect& geometry,
                        const QString& text)
{
    auto* button = place(new QPushButton(text, parent), name, geometry);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(12);
    button->setFont(font);
    // Return and Escape press none of the buttons.
    button->setAutoDefault(false);
    button->setDefault(false);
    // A click leaves the focus where it was, as buttons do on macOS: otherwise the space bar
    // would press "An Saldora senden" again after every click on it and start a whole send.
    // Only the user's own Tab brings a button into the reach of the keys.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QLabel* label(QWidget* parent, const QString& name, const QRect& geometry, const QString& text)
{
    return place(new QLabel(text, parent), name, geometry);
}

// The dragged files: every item must be a local file, or nothing here is for the window.
QStringList abgelegteDateien(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    QStringList dateien;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            return {};
        dateien.append(url.toLocalFile());
    }
    return dateien;
}

} // namespace

Fenster1* Fenster1::shared()
{
    static QtDialogs dialogs;
    if (!sharedWindow) {
        sharedWindow = new Fenster1(dialogs);
        // Closing the window releases the file and the line store with it.
        sharedWindow->setAttribute(Qt::WA_DeleteOnClose);
        sharedWindow->show();
    }
    return sharedWindow;
}

Fenster1::Fenster1(Dialogs& dialogs, Lieferung lieferung)
    : m_dialogs(dialogs), m_lieferung(std::move(lieferung))
{
    Layout();
    erzeugeSteuerelemente();
    setAcceptDrops(true);
    ed_Kontoname()->installEventFilter(this);
    // The main window is the one there is: files opened from the Finder or the Dock go to it.
    if (!sharedWindow)
        sharedWindow = this;
    // The help items open their windows through this window's dialogs; only the main window
    // answers them, should a second window exist.
    const Menü* menu = Menü::shared();
    connect(menu->findChild<QAction*>(QStringLiteral("HelpUmbuchar")), &QAction::triggered, this,
            [this] {
                if (sharedWindow == this)
                    hilfeZeigen();
            });
    connect(menu->findChild<QAction*>(QStringLiteral("HelpAbout")), &QAction::triggered, this,
            [this] {
                if (sharedWindow == this)
                    ueberZeigen();
            });
    connect(menu->findChild<QAction*>(QStringLiteral("FileBuchungen")), &QAction::triggered, this,
            [this] {
                if (sharedWindow == this)
                    buchungenZeigen();
            });
    // The marks in the list are per account: once the typing pauses, the list follows the
    // name. Planning a large export on every key would make typing stall.
    m_kontonameGetippt = new QTimer(this);
    m_kontonameGetippt->setSingleShot(true);
    m_kontonameGetippt->setInterval(300);
    connect(m_kontonameGetippt, &QTimer::timeout, this, &Fenster1::kontonameNachziehen);
    connect(ed_Kontoname(), &QLineEdit::textChanged, m_kontonameGetippt,
            qOverload<>(&QTimer::start));
}

void Fenster1::buchungenZeigen()
{
    meldeFehler([this] {
        zeigeBuchungen();
        m_buchungen->show();
        m_buchungen->raise();
        m_buchungen->activateWindow();
    });
}

void Fenster1::zeigeBuchungen()
{
    if (!m_buchungen)
        m_buchungen = std::make_unique<Buchungsfenster>(m_dialogs);
    if (m_f.isEmpty())
        m_buchungen->leeren();
    else
        m_buchungen->zeigen(m_zeilen, ed_Kontoname()->text(), m_f);
}

void Fenster1::kontonameNachziehen()
{
    if (!m_sendetGerade)
        listeFuerKontoname();
}

void Fenster1::listeFuerKontoname()
{
    if (!m_buchungen)
        return;
    meldeFehler([this] {
        // The same file, so the same bookings in the same order: what the user ticked means
        // the same bookings for the other account.
        const Buchungsliste& liste = *m_buchungen->liste();
        const QList<bool> haken = liste.hakenGeaendert() ? liste.haken() : QList<bool>();
        zeigeBuchungen();
        if (!haken.isEmpty())
            m_buchungen->liste()->uebernimmHaken(haken);
    });
}

void Fenster1::buchungenNachziehen()
{
    if (!m_buchungen || !m_buchungen->isVisible() || m_sendetGerade)
        return;
    meldeFehler([this] {
        if (m_f.isEmpty())
            m_buchungen->leeren();
        else
            m_buchungen->zeigen(m_zeilen, ed_Kontoname()->text(), m_f);
    });
}

void Fenster1::hilfeZeigen()
{
    meldeFehler([this] {
        m_dialogs.showHelp(this, QStringLiteral("Umbuchar-Hilfe"),
                           anleitung(QDir::toNativeSeparators(Uebergabeprotokoll::standardPfad())));
    });
}

void Fenster1::ueberZeigen()
{
    meldeFehler(
        [this] { m_dialogs.showAbout(this, QStringLiteral("Über Umbuchar"), ueberUmbuchar()); });
}

Fenster1::~Fenster1()
{
    Menü::shared()->releaseFrom(*this);
}

void Fenster1::Layout()
{
    Menü::shared()->installOn(*this);
    setWindowTitle(QStringLiteral("Umbuchar 1.0.0"));
    // Close and minimize, but neither zoom nor full screen.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    // The content area has a fixed size; the window takes what the menu bar needs on top
    // of it and cannot be resized.
    auto* content = new QWidget(this);
    content->setFixedSize(inPixels(QSize(393, 300)));
    setCentralWidget(content);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void Fenster1::erzeugeSteuerelemente()
{
    QWidget* content = centralWidget();

    // Made in tab order, so the focus chain runs in this order too.
    auto* quit =
        pushButton(content, QStringLiteral("btn_quit"), {303, 260, 69, 20}, QStringLiteral("Ende"));
    auto* save = pushButton(content, QStringLiteral("btn_save"), {19, 260, 127, 20},
                            QStringLiteral("An Saldora senden"));
    auto* datei = pushButton(content, QStringLiteral("btn_datei"), {19, 207, 127, 20},
                             QStringLiteral("Datei auswählen"));
    label(content, QStringLiteral("StaticText1"), {20, 14, 353, 20},
          QStringLiteral("Import von Buchungen nach Saldora"));

    auto* kontoname =
        place(new QLineEdit(content), QStringLiteral("ed_Kontoname"), {159, 106, 214, 22});
    kontoname->setMaxLength(std::numeric_limits<int>::max());
    // The name of last month's send, selected: mostly it is right, and where it is not, the
    // first key typed replaces it.
    kontoname->setText(gemerkterKontoname());
    kontoname->selectAll();

    label(content, QStringLiteral("StaticText2"), {20, 106, 112, 20},
          QStringLiteral("Name des Kontos:"));
    // The chosen file's name, shown as it is: a name like "<b>x.csv" is no markup.
    label(content, QStringLiteral("StaticText3"), {159, 165, 212, 20}, QString())
        ->setTextFormat(Qt::PlainText);
    label(content, QStringLiteral("StaticText4"), {20, 133, 167, 20},
          QStringLiteral("(in Saldora-Kontenmappe)"));
    auto* hilfe = label(content, QStringLiteral("StaticText5"), {19, 36, 352, 53}, hilfetext);
    hilfe->setWordWrap(true);
    hilfe->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Typing the account name is what comes first; a key press on a button could end the
    // program or start a send.
    kontoname->setFocus();

    connect(quit, &QPushButton::clicked, this, &Fenster1::btn_quit_Action);
    connect(save, &QPushButton::clicked, this, &Fenster1::btn_save_Action);
    connect(datei, &QPushButton::clicked, this, &Fenster1::btn_datei_Action);
}

QPushButton* Fenster1::btn_quit() const
{
    return findChild<QPushButton*>(QStringLiteral("btn_quit"));
}

QPushButton* Fenster1::btn_save() const
{
    return findChild<QPushButton*>(QStringLiteral("btn_save"));
}

QPushButton* Fenster1::btn_datei() const
{
    return findChild<QPushButton*>(QStringLiteral("btn_datei"));
}

QLabel* Fenster1::StaticText1() const
{
    return findChild<QLabel*>(QStringLiteral("StaticText1"));
}

QLineEdit* Fenster1::ed_Kontoname() const
{
    return findChild<QLineEdit*>(QStringLiteral("ed_Kontoname"));
}

QLabel* Fenster1::StaticText2() const
{
    return findChild<QLabel*>(QStringLiteral("StaticText2"));
}

QLabel* Fenster1::StaticText3() const
{
    return findChild<QLabel*>(QStringLiteral("StaticText3"));
}

QLabel* Fenster1::StaticText4() const
{
    return findChild<QLabel*>(QStringLiteral("StaticText4"));
}

QLabel* Fenster1::StaticText5() const
{
    return findChild<QLabel*>(QStringLiteral("StaticText5"));
}

void Fenster1::melde(const QString& text)
{
    m_dialogs.showMessage(this, text);
}

// Every handler runs inside this: whatever goes wrong below it ends the handler with one
// message box, and nothing reaches Qt's event loop.
template <typename Handler> void Fenster1::meldeFehler(Handler&& handler)
{
    try {
        handler();
    } catch (const UmbucharError& failure) {
        melde(failure.message());
    } catch (const std::bad_alloc&) {
        melde(QStringLiteral("Dafür reicht der Arbeitsspeicher nicht."));
    } catch (const std::exception& failure) {
        melde(
            QStringLiteral("Unerwarteter Fehler: %1").arg(QString::fromLocal8Bit(failure.what())));
    } catch (...) {
        melde(QStringLiteral("Ein unerwarteter Fehler ist aufgetreten."));
    }
}

void Fenster1::btn_quit_Action()
{
    if (m_sendetGerade) {
        sendenAnhalten(NachDemSenden::Beenden);
        return;
    }
    QCoreApplication::exit(0);
}

void Fenster1::closeEvent(QCloseEvent* event)
{
    if (!m_sendetGerade) {
        QMainWindow::closeEvent(event);
        // The list belongs to this window's file; it goes with it.
        if (event->isAccepted() && m_buchungen)
            m_buchungen->close();
        return;
    }
    // Qt's quit command comes here too, by closing every window: the send stops first, the
    // user learns how far it got, and then the window closes.
    event->ignore();
    sendenAnhalten(m_nachDemSenden == NachDemSenden::Beenden ? NachDemSenden::Beenden
                                                             : NachDemSenden::Schliessen);
}

void Fenster1::sendenAnhalten(NachDemSenden danach)
{
    m_nachDemSenden = danach;
    m_anhaltenVerlangt = true;
    if (m_laufsteuerung)
        m_laufsteuerung->stoppen();
}

void Fenster1::btn_save_Action()
{
    // A click that waited while a send ran must not start a second send inside the first.
    if (m_sendetGerade)
        return;
    m_sendetGerade = true;
    m_anhaltenVerlangt = false;
    // The ticks chose what goes; while it goes, they stay as they were.
    if (m_buchungen)
        m_buchungen->sperren(true);
    meldeFehler([this] { senden(); });
    if (m_buchungen)
        m_buchungen->sperren(false);
    m_sendetGerade = false;
    // What was handed over is marked so in the list now.
    buchungenNachziehen();
    erledigeWasWaehrendDesSendensVerlangtWurde();
}

void Fenster1::senden()
{
    if (ed_Kontoname()->text().isEmpty()) {
        melde(QStringLiteral("Zuerst Kontonamen eingeben!"));
        return;
    }
    if (m_f.isEmpty() || !QFileInfo::exists(m_f)) {
        melde(QStringLiteral("Zuerst Datei auswählen"));
        return;
    }

    if (m_buchungen) {
        // The list shows the marks of the account typed, and its ticks are meant for that one.
        if (m_buchungen->kontoname() != ed_Kontoname()->text()) {
            m_kontonameGetippt->stop();
            m_buchungen->sperren(false);
            listeFuerKontoname();
            m_buchungen->sperren(true);
        }
        const Buchungsliste& liste = *m_buchungen->liste();
        if (liste.plan() && liste.hakenGeaendert() && liste.angehakteBuchungen() == 0) {
            melde(QStringLiteral("In der Liste „Buchungen“ ist keine Buchung angehakt; es wurde "
                                 "nichts übergeben."));
            return;
        }
    }

    Sendung sendung;
    try {
        sendung = buchung_erzeugen();
    } catch (const ExportRefused& refused) {
        melde(refused.message() + QStringLiteral(" Es wurde keine Buchung übergeben."));
        return;
    }
    if (sendung.nichtGewollt)
        return;
    // Told from what the file holds, not from how many went: a send stopped before its first
    // booking, or one that leaves out what went before, also hands over none.
    if (sendung.inDerDatei == 0) {
        melde(QStringLiteral("Die Datei enthält keine Buchungen; es wurde nichts übergeben."));
        return;
    }
    if (!sendung.schreibfehler.isEmpty()) {
        const QString letzte =
            sendung.unvermerkt > 1
                ? QStringLiteral("die letzten %1 ließen sich aber nicht als übergeben "
                                 "aufzeichnen und gelten beim nächsten Senden als ungewiss. ")
                      .arg(sendung.unvermerkt)
                : QStringLiteral("die letzte ließ sich aber nicht als übergeben aufzeichnen "
                                 "und gilt beim nächsten Senden als ungewiss. ");
        melde((sendung.uebergeben == sendung.gesamt
                   ? QStringLiteral("Alle %1 Buchungen wurden übergeben, ").arg(sendung.gesamt)
                   : QStringLiteral("Angehalten: %1 von %2 Buchungen wurden übergeben, ")
                         .arg(sendung.uebergeben)
                         .arg(sendung.gesamt)) +
              letzte + sendung.schreibfehler);
        return;
    }
    if (sendung.anderswo > 0 && sendung.uebergeben + sendung.anderswo == sendung.gesamt) {
        melde(QStringLiteral("%1 von %2 Buchungen wurden übergeben. %3 davon hatte ein anderes "
                             "Umbuchar schon für sich aufgezeichnet; %4 hier nicht übergeben.")
                  .arg(sendung.uebergeben)
                  .arg(sendung.gesamt)
                  .arg(sendung.anderswo == 1 ? QStringLiteral("Eine")
                                             : QString::number(sendung.anderswo))
                  .arg(sendung.anderswo == 1 ? QStringLiteral("sie wurde")
                                             : QStringLiteral("sie wurden")));
        return;
    }
    if (sendung.abgebrochen()) {
        melde(QStringLiteral("Abgebrochen: %1 von %2 Buchungen wurden übergeben.")
                  .arg(sendung.uebergeben)
                  .arg(sendung.gesamt));
        return;
    }
    m_dialogs.showModally(*wBestaetigung::shared());
}

void Fenster1::erledigeWasWaehrendDesSendensVerlangtWurde()
{
    const NachDemSenden danach = std::exchange(m_nachDemSenden, NachDemSenden::Nichts);
    if (danach == NachDemSenden::Beenden)
        QCoreApplication::exit(0);
    else if (danach == NachDemSenden::Schliessen)
        close();
}

void Fenster1::btn_datei_Action()
{
    // The send reads the line store; a new file must not replace it under the send.
    if (m_sendetGerade)
        return;
    meldeFehler([this] {
        const std::optional<FileType> typ = registeredFileType(dateityp);
        // A cancelled dialog leaves no file chosen, but the name of the former one stays.
        m_f = m_dialogs.openFile(this, typ ? typ->nameFilter() : QString(), startordner());
        if (m_f.isEmpty())
            return;
        dateiUebernehmen();
    });
}

// Where last month's export was found; the first time, where a browser puts its downloads.
QString Fenster1::startordner() const
{
    const QString gemerkt = gemerkterOrdner();
    if (!gemerkt.isEmpty() && QFileInfo(gemerkt).isDir())
        return gemerkt;
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void Fenster1::dateienOeffnen(const QStringList& dateien)
{
    if (m_sendetGerade || dateien.isEmpty())
        return;
    meldeFehler([&] {
        if (dateien.size() > 1)
            throw UmbucharError(
                QStringLiteral("Umbuchar lädt immer nur eine Datei auf einmal; bitte nur eine "
                               "Exportdatei ablegen oder öffnen (es waren %1).")
                    .arg(dateien.size()));
        m_f = QFileInfo(dateien.first()).absoluteFilePath();
        dateiUebernehmen();
    });
}

void Fenster1::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_sendetGerade || abgelegteDateien(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void Fenster1::dropEvent(QDropEvent* event)
{
    const QStringList dateien = abgelegteDateien(event->mimeData());
    if (m_sendetGerade || dateien.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dateienOeffnen(dateien);
}

bool Fenster1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ed_Kontoname()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (abgelegteDateien(drop->mimeData()).isEmpty())
                break; // text for the field
            if (event->type() == QEvent::Drop)
                dropEvent(drop);
            else if (m_sendetGerade)
                drop->ignore();
            else
                drop->acceptProposedAction();
            return true;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Fenster1::dateiUebernehmen()
{
    merkeOrdner(QFileInfo(m_f).absolutePath());
    StaticText3()->setText(QFileInfo(m_f).fileName());
    Laden();
    if (m_f.isEmpty())
        return;
    // The list opens beside the window without taking the keys from it: the user may be about
    // to type the account name, and a key meant for the main window must reach it.
    meldeFehler([this] {
        zeigeBuchungen();
        if (!m_buchungen->isVisible()) {
            m_buchungen->setAttribute(Qt::WA_ShowWithoutActivating);
            m_buchungen->show();
            m_buchungen->setAttribute(Qt::WA_ShowWithoutActivating, false);
        }
    });
}

void Fenster1::Laden()
{
    meldeFehler([this] {
        if (m_f.isEmpty())
            throw UmbucharError(QStringLiteral("Zuerst Datei auswählen"));
        // A large export takes a few seconds; the cursor says that something is happening.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        // The list reads the store it shows: it lets go before the store changes.
        if (m_buchungen)
            m_buchungen->leeren();
        try {
            m_zeilen = readExport(m_f);
        } catch (...) {
            // The store keeps the former file's lines; with no file chosen a send cannot
            // hand them over under the name of the file that failed, and no name is shown.
            m_f.clear();
            StaticText3()->clear();
            throw;
        }
    });
}

Fenster1::Sendung Fenster1::buchung_erzeugen()
{
    // Each script run has a control of its own while it runs: a stop between two runs ends
    // the send after the booking (and its fee) before, a stop during a run ends that run.
    const Lieferung anSkript = [this](const Buchungssatz& satz) {
        Laufsteuerung laufsteuerung;
        m_laufsteuerung = &laufsteuerung;
        const auto forget = qScopeGuard([this] { m_laufsteuerung = nullptr; });
        buchungViaTZ2(satz.alsListe(), &laufsteuerung);
    };
    const Lieferung liefern = m_lieferung ? m_lieferung : anSkript;

    Sendung sendung;
    const QString kontoname = ed_Kontoname()->text();
    // Remembered once a booking has gone, also when the send ends early: the name reached
    // Saldora's account, which is what makes it worth offering next time.
    bool etwasUebergeben = false;
    const auto merken = qScopeGuard([&] {
        if (etwasUebergeben)
            merkeKontoname(kontoname);
    });
    SendRecord aufzeichnung(kontoname);
    // Once the user changed a tick in the list, the ticks choose the bookings; otherwise all
    // are meant, as ever, and the question before sending again chooses.
    QList<bool> angehakt;
    if (m_buchungen && m_buchungen->liste()->plan() && m_buchungen->liste()->hakenGeaendert())
        angehakt = m_buchungen->liste()->haken();
    // Made only once every question is answered: Qt's progress dialog starts its own timer
    // when it is made, and would appear over a question still open and block it.
    std::unique_ptr<SendProgress> progress;
    const auto nachfrage = [&](const Uebersicht& uebersicht) {
        sendung.inDerDatei = uebersicht.buchungen;
        sendung.gesamt = uebersicht.buchungen;
        if (!fragenVorDemSenden(uebersicht)) {
            sendung.nichtGewollt = true;
            return false;
        }
        return true;
    };
    Auswahl auswahl;
    auswahl.waehle = [&](const QList<Schluessel>& schluessel) {
        const std::optional<QList<bool>> gewaehlt =
            aufzeichnung.waehle(schluessel, m_dialogs, this, angehakt);
        if (!gewaehlt) {
            sendung.nichtGewollt = true;
            return QList<bool>(schluessel.size(), false);
        }
        sendung.gesamt = aufzeichnung.gewaehlt();
        progress = m_dialogs.startProgress(this, [this] { sendenAnhalten(m_nachDemSenden); });
        return *gewaehlt;
    };
    auswahl.notieren = [&](const QList<qsizetype>& nummern) {
        return aufzeichnung.notieren(nummern);
    };
    auswahl.beginnt = [&](qsizetype nummer) { aufzeichnung.beginnt(nummer); };
    auswahl.uebergeben = [&](qsizetype nummer) { aufzeichnung.uebergeben(nummer); };
    // A run ended part-way is noted as such: whether it reached Saldora, only Saldora knows.
    // A run that failed or never started takes its note back.
    const Lieferung mitVermerk = [&](const Buchungssatz& satz) {
        try {
            liefern(satz);
            etwasUebergeben = true;
        } catch (const BookingStopped& stopped) {
            if (stopped.stand() == BookingStopped::Stand::Unterbrochen)
                aufzeichnung.ungewiss();
            else
                aufzeichnung.nichtUebergeben();
            throw;
        } catch (const BookingTimedOut&) {
            aufzeichnung.ungewiss();
            throw;
        } catch (...) {
            aufzeichnung.nichtUebergeben();
            throw;
        }
    };
    try {
        sendung.uebergeben = ::buchung_erzeugen(
            kontoname, m_zeilen, mitVermerk,
            [&](qsizetype uebergeben, qsizetype gesamt) {
                // A stop asked for while the file was checked or the last script ran may still
                // wait among the events (a key, a signal): it is taken before the next run
                // starts, never after.
                QCoreApplication::processEvents();
                // There is no progress only when no question was answered; nothing may go
                // then. A booking that could not be noted stops the send after it.
                return progress && !m_anhaltenVerlangt && progress->proceed(uebergeben, gesamt) &&
                       !m_anhaltenVerlangt && aufzeichnung.schreibfehler().isEmpty();
            },
            nachfrage, uebergabegrenzen(), auswahl);
    } catch (const SendAborted& aborted) {
        if (aufzeichnung.schreibfehler().isEmpty())
            throw;
        throw UmbucharError(aborted.message() + u' ' + aufzeichnung.schreibfehler());
    }
    sendung.schreibfehler = aufzeichnung.schreibfehler();
    sendung.unvermerkt = aufzeichnung.unvermerkt();
    sendung.anderswo = aufzeichnung.anderswo();
    return sendung;
}

bool Fenster1::fragenVorDemSenden(const Uebersicht& uebersicht)
{
    // Each question is a modal window of its own and waits for its answer before the next
    // one is asked, so no window ever opens over a question that is still open.
    return !uebersicht.istUeberraschend() || m_dialogs.askToSend(this, uebersicht.frage());
}
