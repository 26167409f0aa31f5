#pragma once

#include <QWidget>

#include <memory>

class Buchungsliste;
class Buchungsplan;
class QLabel;
class QTableView;
class Zeilenspeicher;

// The window "Buchungen": every data row of the loaded export with what the send would do
// with it, beside the main window and never in its way. It only shows: no key in it sends.
class Buchungsfenster : public QWidget
{
    Q_OBJECT

public:
    explicit Buchungsfenster(QWidget* parent = nullptr);

    // Shows the plan of `store` for `kontoname`, with what the record knows of it for that
    // account. An export that a send would refuse shows why, instead of rows. The store must
    // stay as it is until the next call of zeigen or leeren.
    void zeigen(const Zeilenspeicher& store, const QString& kontoname);
    // Shows nothing: the store it showed is about to change.
    void leeren();

    // The account name the list was made for.
    const QString& kontoname() const { return m_kontoname; }

    Buchungsliste* liste() const { return m_liste; }
    QTableView* tabelle() const { return m_tabelle; }
    QLabel* zusammenfassung() const { return m_zusammenfassung; }

protected:
    // Space ticks and unticks the selected rows; Return does nothing in the list.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_kontoname;
    Buchungsliste* m_liste;
    QTableView* m_tabelle;
    QLabel* m_zusammenfassung;
};
