#pragma once

#include "Buchungssatz.h"
#include "Zeilenspeicher.h"

#include <QMainWindow>

#include <memory>

class Buchungsfenster;
class Dialogs;
class Laufsteuerung;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
struct Uebersicht;

// The working window: choose the export, type the account name, send. It keeps the chosen
// file `f` and the line store that Laden fills when the file is chosen; the send builds the
// bookings from that store and hands them over one after another.
class Fenster1 : public QMainWindow
{
    Q_OBJECT

public:
    // How the bookings of a send end up: the file holds `inDerDatei`, `gesamt` of them were
    // to go, `uebergeben` went; fewer when the user cancelled, none when the user chose not
    // to send when asked.
    struct Sendung
    {
        qsizetype uebergeben = 0;
        qsizetype gesamt = 0;
        qsizetype inDerDatei = 0;
        bool nichtGewollt = false;
        qsizetype anderswo = 0;   // passed over: another Umbuchar had noted them first
        QString schreibfehler;    // why the last booking handed over could not be noted
        qsizetype unvermerkt = 0; // handed over, but not noted so
        bool abgebrochen() const { return uebergeben + anderswo < gesamt; }
    };

    // Whether a send is running: its hand-offs wait in an event loop, so the window's
    // handlers can be reached meanwhile.
    bool sendetGerade() const { return m_sendetGerade; }

    // The shared instance: the open main window, or a new one, shown at once.
    static Fenster1* shared();

    // `dialogs` must outlive the window; `lieferung` takes every record of a send. Without
    // one, each record goes to the booking script of the application bundle, and stopping a
    // send also ends the script run in progress.
    explicit Fenster1(Dialogs& dialogs, Lieferung lieferung = {});
    ~Fenster1() override;

    QPushButton* btn_quit() const;
    QPushButton* btn_save() const;
    QPushButton* btn_datei() const;
    QLabel* StaticText1() const;
    QLineEdit* ed_Kontoname() const;
    QLabel* StaticText2() const;
    QLabel* StaticText3() const;
    QLabel* StaticText4() const;
    QLabel* StaticText5() const;

    void btn_quit_Action();
    void btn_save_Action();
    void btn_datei_Action();

    // Files handed to the window otherwise than through its dialog: dropped on it, on the
    // Dock icon or opened with it from the Finder. One file is taken exactly as if chosen
    // with "Datei auswählen"; several are refused with a message, since one export is loaded
    // at a time. During a send nothing happens, as with the button.
    void dateienOeffnen(const QStringList& dateien);

    // Reads the file `f` into the line store; a file that cannot be read is reported and
    // leaves the store as it was.
    void Laden();
    // Hands the bookings of the line store over, for the account name typed; when what the
    // export holds would surprise (money in a foreign currency that no booking carries, or
    // bookings that do not add up to PayPal's balance), asks first. Throws what the
    // construction and the delivery throw.
    Sendung buchung_erzeugen();

    // The window "Buchungen" with the plan of the loaded export for the account name typed,
    // made and shown; it opens by itself once a file has been loaded. Without a file it
    // shows nothing.
    void buchungenZeigen();
    // The window "Buchungen", if it was ever opened.
    Buchungsfenster* buchungsfenster() const { return m_buchungen.get(); }

    // The chosen export file, empty when none is chosen.
    const QString& f() const { return m_f; }
    const Zeilenspeicher& zeilen() const { return m_zeilen; }

protected:
    // Closing the window during a send stops the send first and closes afterwards.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A file dropped on the account name is meant for the window, not typed as its path.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the user asked for while a send ran; done once it has stopped.
    enum class NachDemSenden
    {
        Nichts,
        Schliessen,
        Beenden
    };

    void Layout();
    void erzeugeSteuerelemente();
    void melde(const QString& text);
    template <typename Handler> void meldeFehler(Handler&& handler);
    void senden();
    void hilfeZeigen();
    void ueberZeigen();
    QString startordner() const;
    // Shows and loads the file `f`, which is set: what choosing a file does after the dialog.
    void dateiUebernehmen();
    // Asks what the user must decide before a send; false when it must not start.
    bool fragenVorDemSenden(const Uebersicht& uebersicht);
    void sendenAnhalten(NachDemSenden danach);
    void erledigeWasWaehrendDesSendensVerlangtWurde();
    // Shows the plan anew in the window "Buchungen", if it is open: the account or the record
    // changed.
    void buchungenNachziehen();
    // Shows the list anew for the account name typed, but not during a send; the ticks the
    // user chose stay.
    void kontonameNachziehen();
    void listeFuerKontoname();
    // Makes the window "Buchungen" where needed and shows the plan in it, without showing it.
    void zeigeBuchungen();

    Dialogs& m_dialogs;
    Lieferung m_lieferung;
    QString m_f;
    Zeilenspeicher m_zeilen;
    bool m_sendetGerade = false;
    bool m_anhaltenVerlangt = false;
    Laufsteuerung* m_laufsteuerung = nullptr; // the running script run's, while there is one
    NachDemSenden m_nachDemSenden = NachDemSenden::Nichts;
    // A window of its own, not a child of this one: activating it must not count as
    // activating this one, whose keys are its own.
    std::unique_ptr<Buchungsfenster> m_buchungen;
    QTimer* m_kontonameGetippt = nullptr; // a pause in typing the name refreshes the list
};
