/*
 * One dialog class over a list of saved tests, in two roles. As Editor it works on the caller's
 * RowSet with a navigator, in-place editing of TASKNAME, and "Изменить", which opens TfmLessons on
 * the current test. As Picker it owns a RowSet over Task. "Выбрать", or activating a row, creates
 * the composition window, loads the saved test into the TestContext and accepts. build sets up
 * what both roles share, each constructor then adds its own button and opens the rows last, and
 * m_rows points at the caller's rows or at m_own.
 */
#include "testdesk/ui/TfmTaskList.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "ListEditing.h"
#include "RecordNavigator.h"
#include "RecordSearch.h"
#include "SearchButtons.h"
#include "SearchConfigs.h"
#include "testdesk/core/SavedTestLoader.h"
#include "testdesk/ui/TfmLessons.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace testdesk {

// The after-delete handler goes to the navigator. "Изменить" is re-enabled on every rows reset and
// stays off while the list is empty.
TfmTaskList::TfmTaskList(AppContext& ctx, RowSet& tasks, RowSet::AfterDelete afterDelete, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_role(Role::Editor), m_rows(&tasks) {
    setWindowTitle(QStringLiteral("Справочник тестов"));
    build();
    m_nav = new RecordNavigator(tasks, this);
    m_nav->setObjectName(QStringLiteral("navTask"));
    m_nav->afterDelete = afterDelete;
    // layout() is the QVBoxLayout made in build, and index 0 puts the navigator above the grid.
    qobject_cast<QVBoxLayout*>(layout())->insertWidget(0, m_nav);
    bindInPlaceEditing(m_grid, m_nav, QStringLiteral("TASKNAME"));
    QPushButton* edit = addButton(QStringLiteral("bEdit"), QStringLiteral("Изменить"));
    connect(edit, &QPushButton::clicked, this, &TfmTaskList::editClicked);
    const auto enable = [this, edit] { edit->setEnabled(!m_rows->isEmpty()); };
    connect(m_rows, &RowSet::rowsReset, edit, enable);
    m_rows->open();
}

TfmTaskList::TfmTaskList(AppContext& ctx, TestContext& tc, CompositionWindow composition, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_role(Role::Picker),
      m_own(std::make_unique<RowSet>(ctx.DB_BTZ().defaultTransaction(),
                                     RowSetSql{QStringLiteral("Select * from Task ORDER BY TaskCode"),
                                               {},
                                               {},
                                               {},
                                               {QStringLiteral("TASKCODE")},
                                               {},
                                               {}},
                                     &ctx.messages())),
      m_rows(m_own.get()), m_tc(&tc), m_composition(std::move(composition)) {
    setWindowTitle(QStringLiteral("Список тестов"));
    build();
    // The picker's list is read-only, and build already makes TASKNAME editable only for Editor.
    m_grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPushButton* select = addButton(QStringLiteral("bSelect"), QStringLiteral("Выбрать"));
    connect(select, &QPushButton::clicked, this, &TfmTaskList::selectClicked);
    connect(m_grid->view(), &QAbstractItemView::activated, this, &TfmTaskList::selectClicked);
    // "Выбрать" follows the rows in the same way: off while the list is empty.
    connect(m_rows, &RowSet::rowsReset, select, [this, select] { select->setEnabled(!m_rows->isEmpty()); });
    m_rows->open();
}

// m_nav stays null in the Picker role, and deleting null does nothing.
TfmTaskList::~TfmTaskList() {
    // The grid and the navigator follow the rows, and the window's own rows go before its children.
    delete m_grid;
    delete m_nav;
}

// Both constructors call this after m_role and m_rows are set, since it reads both.
void TfmTaskList::build() {
    setObjectName(QStringLiteral("TfmTaskList"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 460);

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    m_grid = new DataGrid(*m_rows,
                          {{QStringLiteral("TASKCODE"), QStringLiteral("Код"), 60, right, false, {}},
                           {QStringLiteral("TASKNAME"), QStringLiteral("Тест"), 0, Qt::AlignLeft | Qt::AlignVCenter,
                            m_role == Role::Editor, {}}},
                          this);
    m_grid->setObjectName(QStringLiteral("dxTaskList"));

    m_buttons = new QHBoxLayout;
    const SearchButtons search = SearchButtons::create(this);
    for (QWidget* w : std::initializer_list<QWidget*>{search.find, search.prev, search.counter, search.next})
        m_buttons->addWidget(w);
    m_buttons->addStretch();
    // m_exit is still null when it is added, so it goes to the end of the row.
    m_exit = addButton(QStringLiteral("bExit"), QStringLiteral("Выход"));
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(m_buttons);

    // The search configuration depends on the role.
    m_search = new RecordSearch(searchConfig(m_role == Role::Editor ? SearchInstance::SavedTestsBankcraft
                                                                     : SearchInstance::SavedTestsTestdesk),
                                m_rows->transaction(), m_ctx.messages(), this);
    m_search->setLocators({[this](const QVariantMap& key) { return m_rows->locate(key); }});
    SearchButtons::bind(this, *m_search);
}

// Inserts before "Выход". For example, the row find, prev, counter, next, stretch, Exit has Exit
// at index 5, so a new button goes to 5 and Exit moves to 6.
QPushButton* TfmTaskList::addButton(const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // "Выход" stays last.
    m_buttons->insertWidget(m_exit ? m_buttons->indexOf(m_exit) : m_buttons->count(), b);
    return b;
}

void TfmTaskList::editClicked() {
    if (m_role != Role::Editor)
        return;
    // Any open cell is closed and a pending edit posted first. If posting fails, the editor does
    // not open.
    closeOpenCell(m_grid, true);
    if (m_rows->isEditing() && !m_rows->post())
        return;
    if (m_rows->isEmpty())
        return;
    const db::Row& row = m_rows->current();
    // The saved test's code, name, testing type, programme code and level are taken from the
    // current row.
    const TfmLessons::SavedTest test{row.integer(QStringLiteral("TASKCODE")), row.text(QStringLiteral("TASKNAME")),
                                     row.integer(QStringLiteral("TESTCODE")), row.integer(QStringLiteral("PROGCODE")),
                                     row.integer(QStringLiteral("PROGLEVEL"))};
    showCreated(m_runner, m_ctx.messages(), [&] {
        auto* editor = new TfmLessons(m_ctx, test, this);
        editor->setModalRunner(m_runner);
        // Each save in the editor refreshes this list.
        connect(editor, &TfmLessons::saved, this, [this] { m_rows->refresh(); });
        return editor;
    });
}

// Acts only in the Picker role, with a row present and a composition factory set.
void TfmTaskList::selectClicked() {
    if (m_role != Role::Picker || m_rows->isEmpty() || !m_composition)
        return;
    QCoreApplication::processEvents();
    // The row is copied before the composition window is created.
    const db::Row row = m_rows->current();
    const bool shown = showCreated(m_runner, m_ctx.messages(), [&]() -> QDialog* {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor on every exit from the lambda, the rethrow included.
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        TfmLessons* window = m_composition();
        window->setWindowTitle(QStringLiteral("Формирование теста - ") + row.text(QStringLiteral("TASKNAME")));
        try {
            loadSavedTest(m_ctx.DB_BTZ().defaultTransaction(), row.integer(QStringLiteral("TASKCODE")), *m_tc);
        } catch (const db::Error&) {
            // A failed load deletes the new window before the error is passed on.
            delete window;
            throw;
        }
        return window;
    });
    // The list is accepted only when the composition window was shown.
    if (shown)
        accept();
}

void TfmTaskList::closeEvent(QCloseEvent* event) {
    // A pending edit is cancelled before the search and the rows are closed.
    m_rows->cancel();
    m_search->close();
    m_rows->close();
    QDialog::closeEvent(event);
}

} // namespace testdesk
