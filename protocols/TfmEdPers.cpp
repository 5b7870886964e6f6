/*
 * Edits one employee record. A name field sits above two grids, one of enterprises and one of
 * positions. All three tables are read through RowSets that share the personnel connection's
 * default transaction. The current employee row fills the name field. Saving writes the name and
 * the codes of the enterprise and position rows currently selected into that employee and posts
 * it. In New mode the dialog inserts an empty employee when it is first shown. Deleting an
 * enterprise or a position asks first, and a deletion the database refuses is reported through
 * refusedDeletionText.
 */
#include "protocols/TfmEdPers.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "MessageService.h"
#include "RecordNavigator.h"
#include "RecordSearch.h"
#include "RowSet.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace protocols {

QPointer<TfmEdPers> TfmEdPers::s_instance;

namespace {

// Updates and deletes find a row by its :OLD_ key value, so an edit may change the code itself.
const RowSetSql kPersSql{
    QStringLiteral("select * from Person ORDER BY PersCode"),
    QStringLiteral(
        "insert into PERSON (PERSCODE, FIO, FIRMCODE, POSTCODE) values (:PERSCODE, :FIO, :FIRMCODE, "
        ":POSTCODE)"),
    QStringLiteral(
        "update PERSON set PERSCODE = :PERSCODE, FIO = :FIO, FIRMCODE = :FIRMCODE, POSTCODE = :POSTCODE "
        "where PERSCODE = :OLD_PERSCODE"),
    QStringLiteral("delete from PERSON where PERSCODE = :OLD_PERSCODE"),
    {QStringLiteral("PERSCODE")},
    QStringLiteral("GN_PERSCODE"),
    QStringLiteral("PERSCODE")};

const RowSetSql kFirmSql{
    QStringLiteral("select * from FIRM ORDER BY FirmCode"),
    QStringLiteral("insert into FIRM (FIRMCODE, FIRMNAME) values (:FIRMCODE, :FIRMNAME)"),
    QStringLiteral("update FIRM set FIRMCODE = :FIRMCODE, FIRMNAME = :FIRMNAME where FIRMCODE = "
                   ":OLD_FIRMCODE"),
    QStringLiteral("delete from FIRM where FIRMCODE = :OLD_FIRMCODE"),
    {QStringLiteral("FIRMCODE")},
    QStringLiteral("GN_FIRMCODE"),
    QStringLiteral("FIRMCODE")};

const RowSetSql kPostSql{
    QStringLiteral("select * from POST ORDER BY PostCode"),
    QStringLiteral("insert into POST (POSTName, POSTCODE) values (:POSTName, :POSTCODE)"),
    QStringLiteral("update POST set POSTCODE = :POSTCODE, POSTNAME = :POSTNAME where POSTCODE = "
                   ":OLD_POSTCODE"),
    QStringLiteral("delete from POST where POSTCODE = :OLD_POSTCODE"),
    {QStringLiteral("POSTCODE")},
    QStringLiteral("GN_POSTCODE"),
    QStringLiteral("POSTCODE")};

QString codeField(Directory d) {
    // Every directory other than Firm is taken as Post.
    return d == Directory::Firm ? QStringLiteral("FIRMCODE") : QStringLiteral("POSTCODE");
}

// Makes the row whose `field` equals `value` current; the row set stays where it was without one.
void locateBy(RowSet& rows, const QString& field, const QVariant& value) {
    // Linear scan; if codes repeat, the first match wins.
    for (int i = 0; i < rows.count(); ++i)
        if (rowMatchesKey(rows.rows().at(i), {{field, value}})) {
            rows.setCurrentIndex(i);
            return;
        }
}

// A value of the current row, or null when the list has no row.
QVariant currentValue(const RowSet& rows, const QString& field) {
    const db::Row& row = rows.current();
    return row.has(field) ? row.value(field) : QVariant();
}

} // namespace

TfmEdPers::TfmEdPers(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_firms{Directory::Firm, nullptr, nullptr, {}, {}, false},
      m_posts{Directory::Post, nullptr, nullptr, {}, {}, false} {
    setObjectName(QStringLiteral("TfmEdPers"));
    setWindowTitle(QStringLiteral("Сотрудники -- редактирование "));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 600);

    db::Connection& person = ctx.DB_Person();
    if (!person.isOpen())
        person.open();
    // All three row sets share one transaction on the personnel connection.
    db::Transaction& tr = person.defaultTransaction();
    m_pers = std::make_unique<RowSet>(tr, kPersSql, &ctx.messages());
    m_firm = std::make_unique<RowSet>(tr, kFirmSql, &ctx.messages());
    m_post = std::make_unique<RowSet>(tr, kPostSql, &ctx.messages());
    m_firms.rows = m_firm.get();
    m_posts.rows = m_post.get();

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("ФИО:"), this));
    m_fio = new QLineEdit(this);
    m_fio->setObjectName(QStringLiteral("edFio"));
    top->addWidget(m_fio);
    layout->addLayout(top);
    layout->addWidget(directoryPane(m_firms, QStringLiteral("sgFirm"), QStringLiteral("navFirm"),
                                    QStringLiteral("FIRMNAME"), QStringLiteral("Предприятие")));
    layout->addWidget(directoryPane(m_posts, QStringLiteral("sgPost"), QStringLiteral("navPost"),
                                    QStringLiteral("POSTNAME"), QStringLiteral("Должность")));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* save = new QPushButton(QStringLiteral("Сохранить"), this);
    save->setObjectName(QStringLiteral("bSave"));
    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    exit->setObjectName(QStringLiteral("bExit"));
    for (QPushButton* b : {save, exit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &TfmEdPers::saveClicked);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    connect(m_fio, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited comes only from typing. m_showing also stays set while showPerson fills the
        // field, so refreshing the field does not write back into the row.
        if (!m_showing)
            m_pers->setValue(QStringLiteral("FIO"), text);
    });
    // Moving to another employee and reloading the rows both refresh the name field.
    connect(m_pers.get(), &RowSet::currentChanged, this, &TfmEdPers::showPerson);
    connect(m_pers.get(), &RowSet::rowsReset, this, &TfmEdPers::showPerson);

    m_pers->open();
    m_firm->open();
    m_post->open();
    // testdesk shows the enterprises by name, bankcraft in the order of their codes.
    if (ctx.program() == ProgramKind::Testdesk)
        findChild<DataGrid*>(QStringLiteral("sgFirm"))->view()->sortByColumn(1, Qt::AscendingOrder);
    // Registered only after the row sets have opened, so a failing constructor leaves no instance.
    s_instance = this;
}

TfmEdPers::~TfmEdPers() {
    // The grids and navigators follow the rows until they are gone, and the rows go before the
    // dialog's children.
    qDeleteAll(findChildren<DataGrid*>());
    qDeleteAll(findChildren<RecordNavigator*>());
}

TfmEdPers* TfmEdPers::instance() {
    return s_instance.data();
}

QWidget* TfmEdPers::directoryPane(DirectoryList& list, const QString& gridName, const QString& navName,
                                  const QString& nameField, const QString& caption) {
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    auto* grid = new DataGrid(*list.rows,
                              {{codeField(list.directory), QStringLiteral("Код"), 60, right, false, {}},
                               {nameField, caption, 0, Qt::AlignLeft | Qt::AlignVCenter, true, {}}},
                              pane);
    grid->setObjectName(gridName);
    list.nav = new RecordNavigator(*list.rows, pane);
    list.nav->setObjectName(navName);
    // After a deletion, the preceding row becomes current.
    list.nav->afterDelete = RowSet::AfterDelete::Preceding;
    layout->addWidget(list.nav);
    layout->addWidget(grid);
    // Must follow the creation of the navigator, because wireDeletion connects to list.nav.
    wireDeletion(list, nameField);
    return pane;
}

void TfmEdPers::wireDeletion(DirectoryList& list, const QString& nameField) {
    // The lambdas keep a reference to `list`, which is m_firms or m_posts and lives as long as the
    // dialog. The code and the answer are stored for onWriteError and afterDelete.
    list.rows->beforeDelete = [this, &list, nameField](const db::Row& row) {
        list.code = row.value(codeField(list.directory));
        list.answer =
            m_ctx.messages().ask(QStringLiteral("Внимание!"),
                                 QStringLiteral("Удалить \"") + row.text(nameField) + QStringLiteral("\"?"));
        return *list.answer;
    };
    list.rows->onWriteError = [this, &list](const db::Error& error) {
        if (!list.answer)
            return false; // not a deletion: the general report
        // An answer being set marks the error as coming from a deletion. The message names the
        // code stored in beforeDelete, and true tells the row set it was reported here.
        list.refused = true;
        m_ctx.messages().error(
            QStringLiteral("Ошибка"),
            refusedDeletionText(list.rows->transaction(), list.directory, list.code, error));
        return true;
    };
    connect(list.nav, &RecordNavigator::clicked, this, [this, &list](RecordNavigator::Button b) {
        // Runs once the navigator's Delete action has finished, to settle the state of that
        // deletion.
        if (b == RecordNavigator::Button::Delete)
            afterDelete(list);
    });
}

void TfmEdPers::afterDelete(DirectoryList& list) {
    // A declined or refused deletion brings the row back and leaves the first row current.
    if (list.answer && (!*list.answer || list.refused))
        list.rows->first();
    // Reset in every case, so that a later write error is not taken for a deletion.
    list.answer.reset();
    list.code = QVariant();
    list.refused = false;
}

void TfmEdPers::position(const QVariant& persCode, const QVariant& firmCode, const QVariant& postCode) {
    // Each list is located on its own. A code not found leaves that list where it was.
    locateBy(*m_pers, QStringLiteral("PERSCODE"), persCode);
    locateBy(*m_firm, QStringLiteral("FIRMCODE"), firmCode);
    locateBy(*m_post, QStringLiteral("POSTCODE"), postCode);
}

void TfmEdPers::activate() {
    // Runs on every show but inserts only once, because New switches to Edit after the first
    // insert.
    if (m_mode != Mode::New)
        return;
    m_pers->insert();
    // Called explicitly so the name field shows the empty new row at once.
    showPerson();
    m_mode = Mode::Edit;
}

void TfmEdPers::showPerson() {
    m_showing = true;
    m_fio->setText(currentValue(*m_pers, QStringLiteral("FIO")).toString());
    m_showing = false;
}

void TfmEdPers::saveClicked() {
    RowSet& pers = *m_pers;
    // A row already being inserted or edited is kept as it is; otherwise edit() is tried. If it is
    // still not editing, there is no current employee.
    if (!pers.isEditing())
        pers.edit();
    if (!pers.isEditing())
        return; // no employee to save
    // The employee takes whichever enterprise and position rows are current in the two grids.
    pers.setValue(QStringLiteral("FIO"), m_fio->text());
    pers.setValue(QStringLiteral("FIRMCODE"), currentValue(*m_firm, QStringLiteral("FIRMCODE")));
    pers.setValue(QStringLiteral("POSTCODE"), currentValue(*m_post, QStringLiteral("POSTCODE")));
    // Read before posting. This is the code stored in m_savedCode and emitted after a successful
    // post.
    const int code = pers.value(QStringLiteral("PERSCODE")).toInt();
    if (!pers.post())
        return; // the refusal has been shown; the editor stays open
    m_savedCode = code;
    // The signal goes out before accept(), while the dialog and its rows still exist.
    emit saved(code);
    accept();
}

void TfmEdPers::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // After the base class has shown the dialog, so the inserted row appears in a visible editor.
    activate();
}

void TfmEdPers::closeEvent(QCloseEvent* event) {
    // Whatever was not saved is dropped with the data sets.
    m_pers->close();
    m_firm->close();
    m_post->close();
    QDialog::closeEvent(event);
}

} // namespace protocols
