#include "Buchungsfenster.h"

#include "Buchungsliste.h"
#include "Buchungsplan.h"
#include "Uebergabeprotokoll.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

Buchungsfenster::Buchungsfenster(QWidget* parent)
    : QWidget(parent, Qt::Window), m_liste(new Buchungsliste(this)),
      m_tabelle(new QTableView(this)), m_zusammenfassung(new QLabel(this))
{
    setObjectName(QStringLiteral("Buchungsfenster"));
    setWindowTitle(QStringLiteral("Buchungen"));
    // Only the main window keeps the program running: with it closed, an open list does not.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_tabelle->setObjectName(QStringLiteral("tabelle"));
    m_tabelle->setModel(m_liste);
    m_tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabelle->setWordWrap(false);
    m_tabelle->verticalHeader()->hide();
    // Rows of one height: the view need not ask every row for its size, so a list of 200,000
    // rows opens as fast as one of twenty.
    m_tabelle->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tabelle->horizontalHeader()->setStretchLastSection(true);
    const int zeichen = fontMetrics().averageCharWidth();
    const int breiten[] = {6, 18, 16, 18, 13, 30, 22, 30};
    for (int s = 0; s < Buchungsliste::Spaltenzahl; ++s)
        m_tabelle->setColumnWidth(s, breiten[s] * zeichen);
    m_tabelle->installEventFilter(this);
    m_zusammenfassung->setObjectName(QStringLiteral("zusammenfassung"));
    m_zusammenfassung->setWordWrap(true);
    m_zusammenfassung->setTextFormat(Qt::PlainText);
    m_zusammenfassung->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabelle, 1);
    layout->addWidget(m_zusammenfassung);
    resize(170 * zeichen, 480);
}

bool Buchungsfenster::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tabelle && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Space: {
            QList<int> zeilen;
            for (const QModelIndex& index : m_tabelle->selectionModel()->selectedRows())
                zeilen.append(index.row());
            std::sort(zeilen.begin(), zeilen.end());
            m_liste->umschalten(zeilen);
            return true;
        }
        // No key in the list reaches the send; Return would otherwise go on to a default
        // button.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Buchungsfenster::leeren()
{
    m_liste->zeige(nullptr);
    m_zusammenfassung->clear();
}

void Buchungsfenster::zeigen(const Zeilenspeicher& store, const QString& kontoname)
{
    leeren();
    m_kontoname = kontoname;
    std::shared_ptr<const Buchungsplan> plan;
    try {
        plan = std::make_shared<const Buchungsplan>(kontoname, store);
    } catch (const UmbucharError& refused) {
        // The send would refuse the file with this sentence: the list says it in its place.
        m_zusammenfassung->setText(refused.message());
        return;
    }
    QList<Uebergabestand> stand;
    QString protokollFehler;
    // Only read: without a record file nothing was handed over, and no keys need be made.
    if (!kontoname.isEmpty() && QFileInfo::exists(Uebergabeprotokoll::standardPfad())) {
        try {
            const Uebergabeprotokoll protokoll(Uebergabeprotokoll::standardPfad(),
                                               Uebergabeprotokoll::Zugriff::NurLesen);
            stand = protokoll.nachschlagen(kontoname, plan->schluessel()).stand;
        } catch (const ProtokollFehler& fehler) {
            protokollFehler = fehler.message();
        }
    }
    m_liste->zeige(std::move(plan), stand);
    QString text = m_liste->zusammenfassung();
    if (!protokollFehler.isEmpty())
        text += QStringLiteral("; schon übergeben an dieses Konto: unbekannt. ") + protokollFehler;
    m_zusammenfassung->setText(text);
}
