/*
 * A modal list window that deletes itself when closed. It binds a grid, a navigator and a record
 * search to one RowSet owned by the data module. The constructor wires every part, opening the
 * rows last. closeEvent undoes that in order: a pending edit is dropped, then the search is
 * closed, then the rows.
 */
#include "bankcraft/ui/BankList.h"

#include "DataGrid.h"
#include "ListEditing.h"
#include "RecordNavigator.h"
#include "RecordSearch.h"
#include "SearchButtons.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/LevelRule.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace bankcraft {

BankList::BankList(Tdm& dm, RowSet& rows, const Design& design, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_rows(rows) {
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 520);

    m_grid = new DataGrid(rows, design.columns, this);
    m_grid->setObjectName(design.gridName);
    m_grid->setFooter(design.nameField, DataGrid::Footer::Count);
    m_grid->setFooter(QStringLiteral("QCNT"), DataGrid::Footer::Sum);
    m_nav = new RecordNavigator(rows, this);
    m_nav->setObjectName(design.navName);
    // Sets, from the data module, where the cursor lands after a deletion in this particular list.
    m_nav->afterDelete = dm.afterDelete(rows);
    bindInPlaceEditing(m_grid, m_nav, design.nameField);
    bindLevelRule(dm, m_grid, m_nav, design.levelField);

    m_buttons = new QHBoxLayout;
    const SearchButtons search = SearchButtons::create(this);
    for (QWidget* w : std::initializer_list<QWidget*>{search.find, search.prev, search.counter, search.next})
        m_buttons->addWidget(w);
    m_buttons->addStretch();
    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    exit->setObjectName(QStringLiteral("bExit"));
    // With auto-default off, Enter in the grid does not press Выход.
    exit->setAutoDefault(false);
    m_buttons->addWidget(exit);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_nav);
    layout->addWidget(m_grid, 1);
    layout->addLayout(m_buttons);

    // Searches run on the reference-list transaction and find their row through the list's own
    // locate.
    m_search = new RecordSearch(searchConfig(design.search), dm.IBTransaction1(), dm.messages(), this);
    m_search->setLocators({[this](const QVariantMap& key) { return m_rows.locate(key); }});
    SearchButtons::bind(this, *m_search);

    // The rows are opened only once every part is bound. A read error raised here leaves the
    // constructor, as the header states.
    rows.open();
}

BankList::~BankList() = default;

QPushButton* BankList::addButton(const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // The bottom row holds the search buttons, a stretch and Выход, so a new button lands after
    // the stretch, right before Выход.
    m_buttons->insertWidget(m_buttons->count() - 1, b);
    return b;
}

void BankList::closeEvent(QCloseEvent* event) {
    // The pending edit is cancelled before the rows are closed, so a half-typed row is dropped
    // rather than written.
    m_rows.cancel();
    m_search->close();
    m_rows.close();
    QDialog::closeEvent(event);
}

} // namespace bankcraft
