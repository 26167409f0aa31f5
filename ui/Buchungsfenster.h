#pragma once

#include <QWidget>

#include <memory>

class Buchungsliste;
class Dialogs;
class QPushButton;
class Buchungsplan;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class QTableView;
class Zeilenspeicher;

// The window "Buchungen": every data row of the loaded export with what the send would do
// with it, beside the main window and never in its way. It only shows: no key in it sends.
class Buchungsfenster : public QWidget
{
    Q_OBJECT

public:
    // Its questions go through `dialogs`, which must outlive it.
    explicit Buchungsfenster(Dialogs& dialogs, QWidget* parent = nullptr);

    // Shows the plan of `store` for `kontoname`, with what the record knows of it for that
    // account. An export that a send would refuse shows why, instead of rows. The store must
    // stay as it is until the next call of zeigen or leeren.
    // `datei` is the export's path, for the name "Liste sichern…" proposes.
    void zeigen(const Zeilenspeicher& store, const QString& kontoname, const QString& datei = {});
    // Shows nothing: the store it showed is about to change.
    void leeren();

    // The account name the list was made for.
    const QString& kontoname() const { return m_kontoname; }

    // During a send no tick and no note changes.
    void sperren(bool gesperrt);

    // "Als übergeben vermerken" and "Vermerk entfernen" for the selected rows: each asks once,
    // naming how many bookings and which account, and writes the record of what was handed
    // over without handing anything over; the list then shows the new marks.
    void alsUebergebenVermerken();
    void vermerkEntfernen();
    // "Liste sichern…": writes what the preview writes (umbuchar-vorschau) to a file chosen in
    // the save dialog: the bookings of the plan as CSV.
    void listeSichern();
    // The selected rows as text, one line each, the columns separated by tabs; a tab or line
    // break inside a value becomes a blank. ⌘C in the list puts it on the clipboard.
    QString auswahlAlsText() const;

    QPushButton* vermerkenKnopf() const { return m_vermerken; }
    QPushButton* entfernenKnopf() const { return m_entfernen; }
    QPushButton* sichernKnopf() const { return m_sichern; }
    // "Alle (7)", "Neu (4)", "Auffällig (1)", "Nicht gebucht (2)".
    QComboBox* filterwahl() const { return m_filterwahl; }
    // What is typed here narrows the list, once the typing pauses.
    QLineEdit* suchfeld() const { return m_suche; }
    Buchungsliste* liste() const { return m_liste; }
    QTableView* tabelle() const { return m_tabelle; }
    QLabel* zusammenfassung() const { return m_zusammenfassung; }

protected:
    // Space ticks and unticks the selected rows; Return does nothing in the list.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The keys of the bookings of the selected rows, a fee's with its booking's; empty after
    // a message that says why there are none.
    QStringList gewaehlteSchluessel(bool auchAuchAls);
    void vermerkAendern(bool vermerken);
    void filterAnwenden();
    void filterZaehlen();

    Dialogs& m_dialogs;
    const Zeilenspeicher* m_store = nullptr;
    QString m_kontoname;
    QString m_datei;
    QPushButton* m_vermerken;
    QPushButton* m_entfernen;
    QPushButton* m_sichern;
    QComboBox* m_filterwahl;
    QLineEdit* m_suche;
    QTimer* m_sucheGetippt;
    Buchungsliste* m_liste;
    QTableView* m_tabelle;
    QLabel* m_zusammenfassung;
};
