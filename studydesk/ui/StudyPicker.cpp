/*
 * Builds the dialog shared by both choosers. The grid, navigator and search all work on the same
 * list from the data module. A subclass supplies choose, which "Выбрать", Enter and a double-click
 * all reach. A search hit is found in the list by its key and made current. Destruction closes the
 * search and then the list.
 */
#include "studydesk/ui/StudyPicker.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "RecordNavigator.h"
#include "RecordSearch.h"
#include "RowSet.h"
#include "SearchButtons.h"
#include "studydesk/core/Tdm.h"
#include "studydesk/ui/StudyWindows.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace studydesk {

StudyPicker::StudyPicker(Tdm& dm, RowSet& rows, const Names& names, QList<GridColumn> columns,
                         SearchInstance search, ModalRunner runner, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_rows(rows), m_runner(std::move(runner)),
      m_grid(new DataGrid(rows, std::move(columns), this)) {
    setObjectName(names.window);
    setWindowTitle(names.caption);
    setModal(true);
    // Closing by any means destroys the dialog, so the destructor's cleanup always runs.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(680, 440);

    m_grid->setObjectName(names.grid);
    studywindows::readOnlyGrid(m_grid);
    auto* nav = new RecordNavigator(rows, this);
    nav->setObjectName(names.navigator);
    // Only moving is offered; the list is never edited from here.
    nav->setVisibleButtons({RecordNavigator::Button::First, RecordNavigator::Button::Prior,
                            RecordNavigator::Button::Next, RecordNavigator::Button::Last});
    const SearchButtons searchButtons = SearchButtons::create(this);
    QPushButton* select = studywindows::button(this, QStringLiteral("bSelect"), QStringLiteral("Выбрать"));
    QPushButton* exit = studywindows::button(this, QStringLiteral("bExit"), QStringLiteral("Выход"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(nav);
    for (QWidget* w : std::initializer_list<QWidget*>{searchButtons.find, searchButtons.prev,
                                                      searchButtons.counter, searchButtons.next})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(select);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);

    // The lambda calls the virtual choose when the button is clicked, after the subclass is fully
    // built.
    connect(select, &QPushButton::clicked, this, [this] { choose(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    // Enter on the grid and a double-click on a row both press "Выбрать".
    studywindows::chooseOnActivation(m_grid, select);

    m_search = new RecordSearch(searchConfig(search), rows.transaction(), dm.app().messages(), this);
    // A search hit's key is matched against the rows already loaded in the list; a key not among
    // them makes no move.
    m_search->setLocators({[&rows](const QVariantMap& key) { return studywindows::locateRow(rows, key); }});
    SearchButtons::bind(this, *m_search);
}

// The list belongs to the data module and outlives the dialog; only its open state ends here.
StudyPicker::~StudyPicker() {
    m_search->close();
    m_rows.close();
}

} // namespace studydesk
