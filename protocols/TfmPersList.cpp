/*
 * Shows the employees as one joined row set of person, enterprise and position, read through the
 * personnel database's default transaction, with a read-only grid, a record search and buttons
 * wired to it. New and edit both go through runEditor, which shows the single TfmEdPers editor and
 * afterwards closes and reopens the row set so the list shows what the editor wrote. The testdesk
 * variant writes the chosen employee into the caller's EmployeeChoice and chooses on Enter. The
 * bankcraft variant reports a failed deletion with its own text and opens the editor on Enter. The
 * constructor opens the row set last, after the grid and the search are connected to it.
 */
#include "protocols/TfmPersList.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DbError.h"
#include "MessageService.h"
#include "RecordSearch.h"
#include "RowSet.h"
#include "SearchButtons.h"
#include "SearchConfigs.h"
#include "protocols/PersonnelRules.h"
#include "protocols/TfmEdPers.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace protocols {

// Set at the end of the constructor; being a QPointer it reads null once the dialog is deleted,
// which WA_DeleteOnClose does when it closes.
QPointer<TfmPersList> TfmPersList::s_instance;

namespace {

QList<GridColumn> persColumns() {
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // The code and the name fit their content, the position wraps in a fixed width, and the
    // enterprise's name takes the rest.
    return {
        {QStringLiteral("PERSCODE"), QStringLiteral("Код"), 0, Qt::AlignRight | Qt::AlignVCenter, false, {}},
        {QStringLiteral("FIO"), QStringLiteral("ФИО"), 0, left, false, {}},
        {QStringLiteral("FIRMNAME"), QStringLiteral("Предприятие"), 200, left, false, {}},
        {QStringLiteral("POSTNAME"), QStringLiteral("Должность"), 220, left, false, {}}};
}

// Auto-default is off, so no button becomes the dialog's default and none is pressed by Enter from
// another widget.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfmPersList::TfmPersList(AppContext& ctx, EmployeeChoice* selection, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_selection(selection),
      m_testdesk(ctx.program() == ProgramKind::Testdesk) {
    setObjectName(QStringLiteral("TfmPersList"));
    setWindowTitle(QStringLiteral("Справочник сотрудников"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(980, 700);

    // The connection is opened only when closed, so a list shown while the personnel database is
    // already in use shares that connection.
    db::Connection& person = ctx.DB_Person();
    if (!person.isOpen())
        person.open();
    // The list's reads and its delete statement run in this transaction, the same one the editor's
    // data sets use.
    db::Transaction& tr = person.defaultTransaction();
    // Being an inner join, the list shows only employees that have both an enterprise and a position.
    m_rows = std::make_unique<RowSet>(
        tr,
        RowSetSql{QStringLiteral("Select * from Person pp, Firm f, Post p where p.PostCode=pp.PostCode AND "
                                 "f.FirmCode=pp.FirmCode ORDER BY PersCode"),
                  {},
                  {},
                  QStringLiteral("delete from Person where PERSCODE = :OLD_PERSCODE"),
                  {QStringLiteral("PERSCODE")},
                  {},
                  {}},
        &ctx.messages());
    // Runs for each row deletion: the user's answer to the question, which names the employee by
    // FIO, is returned as the verdict on that deletion.
    m_rows->beforeDelete = [this](const db::Row& row) {
        return m_ctx.messages().ask(QStringLiteral("Внимание!"), QStringLiteral("Удалить \"") +
                                                                     row.text(QStringLiteral("FIO")) +
                                                                     QStringLiteral("\"?"));
    };
    // testdesk leaves a failed deletion to the general error report with the database's message.
    if (!m_testdesk)
        m_rows->onWriteError = [this](const db::Error& error) {
            // The database's error code picks the text shown; the handler returns true once the
            // message is shown.
            m_ctx.messages().error(QStringLiteral("Ошибка"), failedDeletionText(error.code()));
            return true;
        };

    m_grid = new DataGrid(*m_rows, persColumns(), this);
    m_grid->setObjectName(QStringLiteral("sgPers"));
    // Rows are never edited in the grid itself: changes go only through the editor dialog.
    m_grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setStretchColumn(QStringLiteral("FIRMNAME"));

    auto* buttons = new QHBoxLayout;
    QPushButton* add = button(this, QStringLiteral("bNew"), QStringLiteral("Новый"));
    QPushButton* edit = button(this, QStringLiteral("bEdit"), QStringLiteral("Изменить"));
    QPushButton* remove = button(this, QStringLiteral("bDelete"), QStringLiteral("Удалить"));
    const SearchButtons search = SearchButtons::create(this);
    for (QWidget* w : std::initializer_list<QWidget*>{add, edit, remove, search.prev, search.find,
                                                      search.next, search.counter})
        buttons->addWidget(w);
    buttons->addStretch();
    // Only testdesk gets a choosing button; in bankcraft the same place only rejects the dialog.
    QPushButton* close = m_testdesk
                             ? button(this, QStringLiteral("bSelect"), QStringLiteral("Выбрать / Выход"))
                             : button(this, QStringLiteral("bExit"), QStringLiteral("Выход"));
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &TfmPersList::newClicked);
    connect(edit, &QPushButton::clicked, this, &TfmPersList::editClicked);
    connect(remove, &QPushButton::clicked, this, &TfmPersList::deleteClicked);
    if (m_testdesk)
        connect(close, &QPushButton::clicked, this, &TfmPersList::selectClicked);
    else
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Enter or a double-click on an employee: testdesk chooses, bankcraft opens the card to edit.
    connect(m_grid, &DataGrid::rowChosen, this, m_testdesk ? &TfmPersList::selectClicked : &TfmPersList::editClicked);

    // Each program has its own search configuration, which is where the two differ in how a code
    // is searched.
    m_search = new RecordSearch(
        searchConfig(m_testdesk ? SearchInstance::PersonnelTestdesk : SearchInstance::PersonnelBankcraft), tr,
        ctx.messages(), this);
    // Scans the loaded rows from the first and makes the first row matching the key current; false
    // tells the search that no loaded row matched.
    m_search->setLocators({[this](const QVariantMap& key) {
        for (int i = 0; i < m_rows->count(); ++i)
            if (rowMatchesKey(m_rows->rows().at(i), key)) {
                m_rows->setCurrentIndex(i);
                return true;
            }
        return false;
    }});
    SearchButtons::bind(this, *m_search);

    m_rows->open();
    s_instance = this;
}

TfmPersList::~TfmPersList() {
    // The grid reads the rows until it is gone, and the rows go before the dialog's children.
    delete m_grid;
}

TfmPersList* TfmPersList::instance() {
    return s_instance.data();
}

// At most one editor is kept: a live one is reused and repositioned rather than a second one made.
TfmEdPers* TfmPersList::editor() {
    if (TfmEdPers* existing = TfmEdPers::instance())
        return existing;
    return new TfmEdPers(m_ctx, this);
}

void TfmPersList::newClicked() {
    TfmEdPers* ed = editor();
    ed->setMode(TfmEdPers::Mode::New);
    // true: after a save the list moves to the new employee instead of the old row number.
    runEditor(ed, true);
}

void TfmPersList::editClicked() {
    if (m_rows->isEmpty())
        return;
    const db::Row row = m_rows->current();
    TfmEdPers* ed = editor();
    ed->position(row.value(QStringLiteral("PERSCODE")), row.value(QStringLiteral("FIRMCODE")),
                 row.value(QStringLiteral("POSTCODE")));
    ed->setMode(TfmEdPers::Mode::Edit);
    runEditor(ed, false);
}

// Example: the current row is 5 and the editor saves a new employee with code 42; after the
// reopen, locate looks for PERSCODE 42 and makes it current. If that row is not in the join, or
// nothing was saved so saved stays 0, row 5 is made current again.
void TfmPersList::runEditor(TfmEdPers* editor, bool toSaved) {
    // guard turns null if the editor was deleted during the run, so it is not deleted twice.
    QPointer<TfmEdPers> guard(editor);
    int saved = 0;
    connect(editor, &TfmEdPers::saved, this, [&saved](int code) { saved = code; });
    runModal(m_editorRunner, *editor);
    // The editor lives only while it is shown: one that a runner left behind goes now.
    if (guard) {
        guard->close();
        delete guard.data();
    }
    // A row number, not a key: after an edit the same position is current again even if the order
    // changed.
    const int at = m_rows->currentIndex();
    m_rows->close();
    m_rows->open();
    if (toSaved && saved > 0 && m_rows->locate({{QStringLiteral("PERSCODE"), saved}}))
        return;
    m_rows->setCurrentIndex(at);
}

void TfmPersList::deleteClicked() {
    if (m_rows->isEmpty())
        return;
    // After a deletion the preceding row becomes current.
    const bool deleted = m_rows->remove(RowSet::AfterDelete::Preceding);
    if (m_testdesk) {
        // The chosen employee may be the one deleted: no employee is chosen until one is chosen again.
        if (deleted && m_selection)
            m_selection->PersCode = 0;
    } else if (!deleted) {
        // bankcraft drops its cached changes, which leaves the first row current.
        m_rows->first();
    }
}

void TfmPersList::selectClicked() {
    if (m_selection) {
        if (m_rows->isEmpty()) {
            // -1 records that the list was empty when "Выбрать / Выход" was pressed, unlike the 0
            // a deletion leaves.
            m_selection->PersCode = -1;
        } else {
            const db::Row& row = m_rows->current();
            m_selection->PersCode = row.integer(QStringLiteral("PERSCODE"));
            m_selection->FIO = row.text(QStringLiteral("FIO"));
            m_selection->FirmName = row.text(QStringLiteral("FIRMNAME"));
            m_selection->PostName = row.text(QStringLiteral("POSTNAME"));
        }
    }
    accept();
}

// The search is closed before the rows; QDialog::closeEvent then lets the close proceed, and
// WA_DeleteOnClose deletes the dialog.
void TfmPersList::closeEvent(QCloseEvent* event) {
    m_search->close();
    m_rows->close();
    QDialog::closeEvent(event);
}

} // namespace protocols
