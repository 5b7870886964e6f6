/*
 * Shows and edits the rows of TESTOPT one at a time, through a RowSet over the question bank's
 * default transaction. Each input widget is registered as a Binding of widget, field and kind.
 * showRow fills every binding from the current row while m_filling is set, and edited writes a
 * typed value back with setValue; signals that widgets raise while being filled therefore never
 * reach the row. The RowSet's reset, current-row and state signals drive showRow and updateState,
 * and updateState sets read-only state from the role and the editing state. selectClicked writes
 * the chosen row into the caller's TestingType before accepting.
 */
#include "testdesk/ui/TfmTestType.h"

#include "AppContext.h"
#include "MessageService.h"
#include "RowSet.h"
#include "RussianText.h"
#include "testdesk/core/TestTypeRules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

namespace testdesk {

namespace {

using Button = RecordNavigator::Button;

// These are the select, insert, update and delete statements the RowSet runs on TESTOPT, keyed on
// TESTCODE. Update and delete find the row by :OLD_TESTCODE, so the stored row is addressed even
// if the code value in the buffer differs.
RowSetSql testOptSql(TfmTestType::Role role) {
    return {
        role == TfmTestType::Role::Editor ? QStringLiteral("select * from TESTOpt ORDER BY TestCode")
                                          : QStringLiteral("select * from TestOpt ORDER BY TestCode"),
        QStringLiteral("insert into TESTOPT (TESTCODE, TESTNAME, TESTTYPE, CORRECT, WRONG, MISSED, EX, GOOD, "
                       "SATISF, TESTTIME, EXAMINER, KEEPQUEST, SHOWANSCNT, NEXTDATE, SHOWNEXTDATE) values "
                       "(:TESTCODE, :TESTNAME, :TESTTYPE, :CORRECT, :WRONG, :MISSED, :EX, :GOOD, :SATISF, "
                       ":TESTTIME, :EXAMINER, :KEEPQUEST, :SHOWANSCNT, :NEXTDATE, :SHOWNEXTDATE)"),
        QStringLiteral("update TESTOPT set TESTNAME = :TESTNAME, TESTTYPE = :TESTTYPE, CORRECT = :CORRECT, "
                       "WRONG = :WRONG, MISSED = :MISSED, EX = :EX, GOOD = :GOOD, SATISF = :SATISF, "
                       "TESTTIME = :TESTTIME, EXAMINER = :EXAMINER, KEEPQUEST = :KEEPQUEST, "
                       "SHOWANSCNT = :SHOWANSCNT, NEXTDATE = :NEXTDATE, SHOWNEXTDATE = :SHOWNEXTDATE "
                       "where TESTCODE = :OLD_TESTCODE"),
        QStringLiteral("delete from TESTOPT where TESTCODE = :OLD_TESTCODE"),
        {QStringLiteral("TESTCODE")},
        QStringLiteral("GN_TESTCODE"),
        QStringLiteral("TESTCODE")};
}

// Typed numbers take a point or a comma as the decimal separator.
QVariant parseNumber(const QString& text, bool integer) {
    // Blank or whitespace-only text gives a null QVariant, so a cleared field reaches the row as
    // null rather than 0.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    // QString::toInt accepts no separator at all, which matches the integer validator, since that
    // validator lets no point or comma through.
    if (integer) {
        const int v = t.toInt(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    // Text the validator lets through but that is no number, such as a lone "-" or "+", fails here
    // and gives null rather than 0.
    const double v = ru::parseNumber(t, &ok);
    return ok ? QVariant(v) : QVariant();
}

// Numbers are shown the Russian way, with a decimal comma ("0,9").
QString numberText(const QVariant& v, bool integer) {
    // A null field shows as empty text, so a missing value stays distinct from a stored 0.
    if (v.isNull())
        return {};
    return integer ? QString::number(v.toLongLong()) : ru::number(v.toDouble());
}

} // namespace

// The dialog deletes itself on close. The RowSet has to exist before buildControls, because the
// navigator is built over *m_rows.
TfmTestType::TfmTestType(AppContext& ctx, Role role, TestingType* choice, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_role(role), m_choice(choice) {
    setObjectName(QStringLiteral("TfmTestType"));
    setWindowTitle(QStringLiteral("Типы тестирования"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);

    // The bank connection is opened only if it is closed; a failure to open propagates as the
    // db::Error the header mentions.
    db::Connection& bank = ctx.DB_BTZ();
    if (!bank.isOpen())
        bank.open();
    m_rows = std::make_unique<RowSet>(bank.defaultTransaction(), testOptSql(role), &ctx.messages());
    // A new type starts with its flags cleared, as the table's defaults would have it.
    m_rows->afterInsert = [](db::Row& row) {
        for (const char* flag : {"KEEPQUEST", "SHOWANSCNT", "SHOWNEXTDATE"})
            row.set(QLatin1String(flag), 0);
    };
    // The RowSet gets the user's yes/no answer, asked with the row's TESTNAME, before it deletes a
    // row.
    m_rows->beforeDelete = [this](const db::Row& row) {
        return m_ctx.messages().ask(QStringLiteral("Внимание!"), QStringLiteral("Удалить \"") +
                                                                     row.text(QStringLiteral("TESTNAME")) +
                                                                     QStringLiteral("\"?"));
    };

    // buildControls creates the dialog's QVBoxLayout, and buildButtons casts layout() to a
    // QBoxLayout and appends to it, so the order of these two calls matters.
    buildControls();
    buildButtons();

    connect(m_rows.get(), &RowSet::rowsReset, this, &TfmTestType::showRow);
    connect(m_rows.get(), &RowSet::currentChanged, this, &TfmTestType::showRow);
    // A state change, such as edit, post, cancel or insert, both refills the widgets and switches
    // them between read-only and editable.
    connect(m_rows.get(), &RowSet::stateChanged, this, [this] {
        showRow();
        updateState();
    });

    // The editor empties the choice before anything else, so leaving with "Выход" hands back an
    // empty TestingType.
    if (m_role == Role::Editor && m_choice)
        *m_choice = TestingType{};
    // The rows open only after the signals are connected, so whatever opening emits already
    // reaches showRow; updateState then sets the first read-only state.
    m_rows->open();
    updateState();
}

TfmTestType::~TfmTestType() {
    // The navigator follows the rows until it is gone, and the rows go before the dialog's children.
    delete m_nav;
}

// The Number validator takes an optional sign, digits and at most one point or comma followed by
// digits, as in "-1,5" or "2."; Integer takes only a sign and digits. textEdited fires only on
// user typing, not on setText, so fill does not echo back through this handler.
QLineEdit* TfmTestType::addEdit(const QString& name, const QString& field, Kind kind) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    if (kind == Kind::Number)
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[-+]?\\d*([.,]\\d*)?")), edit));
    else if (kind == Kind::Integer)
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?\\d*")), edit));
    // A field may be bound to more than one widget: CORRECT and MISSED each have an edit in two
    // groups.
    m_bindings.append({edit, field, kind});
    connect(edit, &QLineEdit::textEdited, this, [this, edit, kind](const QString& text) {
        edited(edit, kind == Kind::Text ? QVariant(text) : parseNumber(text, kind == Kind::Integer));
    });
    return edit;
}

// Groups are appended to m_groups in the order they are built. showGroupOf maps group n to
// m_groups[n-1], so the mark scale, the two-value and the three-value group must be built in that
// order.
QGroupBox* TfmTestType::valueGroup(const QString& name, const QString& title,
                                   const QList<std::pair<QString, QLineEdit*>>& rows) {
    auto* box = new QGroupBox(title, this);
    box->setObjectName(name);
    auto* form = new QFormLayout(box);
    for (const auto& [label, edit] : rows)
        form->addRow(label, edit);
    m_groups.append(box);
    return box;
}

void TfmTestType::buildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* head = new QFormLayout;
    // The code edit is read-only from the start, and updateState skips TESTCODE, so it never
    // becomes editable.
    QLineEdit* code = addEdit(QStringLiteral("edTestCode"), QStringLiteral("TESTCODE"), Kind::Integer);
    code->setReadOnly(true);
    head->addRow(QStringLiteral("Код"), code);
    head->addRow(QStringLiteral("Наименование"),
                 addEdit(QStringLiteral("edTestName"), QStringLiteral("TESTNAME"), Kind::Text));
    layout->addLayout(head);

    auto* methods = new QGroupBox(QStringLiteral("Тип оценки"), this);
    methods->setObjectName(QStringLiteral("rgTestType"));
    auto* methodLayout = new QVBoxLayout(methods);
    m_testType = new QButtonGroup(this);
    const QString captions[] = {QStringLiteral("4-х балльная оценка"),
                                QStringLiteral("Сумма баллов за правильные ответы"),
                                QStringLiteral("Сумма баллов и штрафов")};
    // The button ids 1 to 3 are the TESTTYPE values written to the row, and the ids showRow
    // compares against.
    for (int id = 1; id <= 3; ++id) {
        auto* radio = new QRadioButton(captions[id - 1], methods);
        radio->setObjectName(QStringLiteral("rbTestType%1").arg(id));
        m_testType->addButton(radio, id);
        methodLayout->addWidget(radio);
    }
    connect(m_testType, &QButtonGroup::idClicked, this, [this](int id) {
        // By the time idClicked arrives the clicked radio is already checked, so showRow has to
        // restore the row's own choice.
        if (!m_rows->isEditing()) {
            showRow(); // a row that is not being edited keeps its method
            return;
        }
        m_rows->setValue(QStringLiteral("TESTTYPE"), id);
        // Choosing a method switches the visible value group at once, without waiting for a
        // refill.
        showGroupOf(id);
    });
    layout->addWidget(methods);

    const QString weight = QStringLiteral("\"Вес\" одного балла");
    auto* groups = new QHBoxLayout;
    groups->addWidget(valueGroup(
        QStringLiteral("gbMarks"), QStringLiteral("Шкала оценок (в относительных единицах)"),
        {{QStringLiteral("Отлично"), addEdit(QStringLiteral("edEx"), QStringLiteral("EX"), Kind::Number)},
         {QStringLiteral("Хорошо"), addEdit(QStringLiteral("edGood"), QStringLiteral("GOOD"), Kind::Number)},
         {QStringLiteral("Удовлетворительно"),
          addEdit(QStringLiteral("edSatisf"), QStringLiteral("SATISF"), Kind::Number)}}));
    groups->addWidget(
        valueGroup(QStringLiteral("gbWeight2"), weight,
                   {{QStringLiteral("Правильный ответ"),
                     addEdit(QStringLiteral("edCorrect2"), QStringLiteral("CORRECT"), Kind::Number)},
                    {QStringLiteral("Неточный ответ"),
                     addEdit(QStringLiteral("edMissed2"), QStringLiteral("MISSED"), Kind::Number)}}));
    groups->addWidget(
        valueGroup(QStringLiteral("gbWeight3"), weight,
                   {{QStringLiteral("Правильный ответ"),
                     addEdit(QStringLiteral("edCorrect3"), QStringLiteral("CORRECT"), Kind::Number)},
                    {QStringLiteral("Пропущенный ответ"),
                     addEdit(QStringLiteral("edMissed3"), QStringLiteral("MISSED"), Kind::Number)},
                    {QStringLiteral("Неправильный ответ"),
                     addEdit(QStringLiteral("edWrong3"), QStringLiteral("WRONG"), Kind::Number)}}));
    layout->addLayout(groups);
    // One group shows at a time; each is as wide as the widest, so the window keeps its width when
    // another row shows another group.
    int groupWidth = 0;
    // The size hints are read while all three groups are still shown, before showGroupOf first
    // hides any of them.
    for (QGroupBox* box : std::as_const(m_groups))
        groupWidth = std::max(groupWidth, box->sizeHint().width());
    for (QGroupBox* box : std::as_const(m_groups))
        box->setMinimumWidth(groupWidth);

    auto* other = new QGroupBox(QStringLiteral("Другие параметры"), this);
    other->setObjectName(QStringLiteral("gbOther"));
    auto* otherForm = new QFormLayout(other);
    otherForm->addRow(QStringLiteral("Время на тестирование (мин.)"),
                      addEdit(QStringLiteral("edTestTime"), QStringLiteral("TESTTIME"), Kind::Integer));
    // Flags are written as 1 or 0. QCheckBox::clicked fires only on user action, not on setChecked
    // from fill.
    auto addFlag = [this, other](const QString& name, const QString& caption, const QString& field) {
        auto* box = new QCheckBox(caption, other);
        box->setObjectName(name);
        m_bindings.append({box, field, Kind::Flag});
        connect(box, &QCheckBox::clicked, this, [this, box](bool checked) { edited(box, checked ? 1 : 0); });
        return box;
    };
    otherForm->addRow(addFlag(QStringLiteral("cbKeepQuest"), QStringLiteral("Сохранять пропущенные вопросы"),
                              QStringLiteral("KEEPQUEST")));
    otherForm->addRow(addFlag(QStringLiteral("cbShowAnsCnt"),
                              QStringLiteral("Показывать количество правильных ответов"),
                              QStringLiteral("SHOWANSCNT")));
    auto* next = new QHBoxLayout;
    next->addWidget(addFlag(QStringLiteral("cbShowNextDate"), QStringLiteral("Следующее тестирование"),
                            QStringLiteral("SHOWNEXTDATE")));
    next->addWidget(new QLabel(QStringLiteral("через"), other));
    next->addWidget(addEdit(QStringLiteral("edNextDate"), QStringLiteral("NEXTDATE"), Kind::Number));
    next->addWidget(new QLabel(QStringLiteral("года (лет)"), other));
    otherForm->addRow(next);
    layout->addWidget(other);

    layout->addWidget(new QLabel(QStringLiteral("Состав комиссии"), this));
    auto* examiner = new QPlainTextEdit(this);
    examiner->setObjectName(QStringLiteral("mExaminer"));
    m_bindings.append({examiner, QStringLiteral("EXAMINER"), Kind::Memo});
    // Unlike textEdited, textChanged also fires on setPlainText from fill, so this handler checks
    // m_filling itself.
    connect(examiner, &QPlainTextEdit::textChanged, this, [this, examiner] {
        if (!m_filling)
            edited(examiner, examiner->toPlainText());
    });
    layout->addWidget(examiner);

    m_nav = new RecordNavigator(*m_rows, this);
    m_nav->setObjectName(QStringLiteral("dbNav"));
    // After a deletion the cursor moves to the row before the deleted one.
    m_nav->afterDelete = RowSet::AfterDelete::Preceding;
    // The editor's navigator has insert, delete and cancel, but editing and posting go through
    // "Изменить" and "Сохранить". The picker's navigator only moves between rows.
    if (m_role == Role::Editor)
        m_nav->setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert,
                                  Button::Delete, Button::Cancel});
    else
        m_nav->setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last});
    layout->addWidget(m_nav);
}

void TfmTestType::buildButtons() {
    auto* row = new QHBoxLayout;
    row->addStretch();
    // autoDefault is off so that Enter in a field presses no button.
    auto add = [this, row](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    if (m_role == Role::Editor) {
        m_edit = add(QStringLiteral("bEdit"), QStringLiteral("Изменить"));
        m_save = add(QStringLiteral("bSave"), QStringLiteral("Сохранить"));
        connect(m_edit, &QPushButton::clicked, this, &TfmTestType::editClicked);
        connect(m_save, &QPushButton::clicked, this, &TfmTestType::saveClicked);
        connect(add(QStringLiteral("bSelect"), QStringLiteral("Выбрать")), &QPushButton::clicked, this,
                &TfmTestType::selectClicked);
        connect(add(QStringLiteral("bExit"), QStringLiteral("Выход")), &QPushButton::clicked, this,
                &QDialog::reject);
    } else {
        // In the picker role a single button both chooses and closes.
        connect(add(QStringLiteral("bSelect"), QStringLiteral("Выбрать / Выход")), &QPushButton::clicked,
                this, &TfmTestType::selectClicked);
    }
    qobject_cast<QBoxLayout*>(layout())->addLayout(row);
}

// Every widget, and the method radios through showRow, reads its value through
// testtype::shownValue for the current row and the binding's field.
QVariant TfmTestType::valueOf(const Binding& b) const {
    return testtype::shownValue(m_rows->current(), b.field);
}

// The static_casts rely on the kind matching the widget each binding was made with: line edits for
// Text, Number and Integer, check boxes for Flag, and the plain text edit for Memo.
void TfmTestType::fill(const Binding& b) {
    const QVariant v = valueOf(b);
    switch (b.kind) {
    case Kind::Text:
        static_cast<QLineEdit*>(b.widget)->setText(v.toString());
        break;
    case Kind::Number:
    case Kind::Integer:
        static_cast<QLineEdit*>(b.widget)->setText(numberText(v, b.kind == Kind::Integer));
        break;
    case Kind::Flag:
        static_cast<QCheckBox*>(b.widget)->setChecked(testtype::flagSet(v));
        break;
    case Kind::Memo:
        static_cast<QPlainTextEdit*>(b.widget)->setPlainText(v.toString());
        break;
    }
}

// m_filling stays set for the whole refill, so no widget signal raised here writes to the row.
void TfmTestType::showRow() {
    m_filling = true;
    for (const Binding& b : m_bindings)
        fill(b);
    // A binding with no widget reads TESTTYPE through the same path as the widgets do.
    const QVariant method = valueOf({nullptr, QStringLiteral("TESTTYPE"), Kind::Integer});
    // An exclusive group cannot uncheck its checked button. Exclusivity is lifted so that a null
    // method, or one outside 1 to 3, leaves every radio unchecked; for example, null gives toInt()
    // 0, and no id matches.
    m_testType->setExclusive(false);
    for (QAbstractButton* radio : m_testType->buttons())
        radio->setChecked(m_testType->id(radio) == method.toInt() && !method.isNull());
    m_testType->setExclusive(true);
    showGroupOf(method);
    m_filling = false;
}

// When visibleGroup gives no group, the groups stay as they were. A group number outside 1 to
// m_groups.size() hides all of them.
void TfmTestType::showGroupOf(const QVariant& testType) {
    const std::optional<int> group = testtype::visibleGroup(testType);
    if (!group)
        return;
    // The others are hidden before the group shows: two shown at once, even for a moment, would
    // widen the window for good.
    for (int i = 0; i < m_groups.size(); ++i)
        if (i + 1 != *group)
            m_groups.at(i)->hide();
    if (*group >= 1 && *group <= m_groups.size())
        m_groups.at(*group - 1)->show();
}

void TfmTestType::updateState() {
    // The picker never becomes editable, whatever state the rows are in.
    const bool editing = m_role == Role::Editor && m_rows->isEditing();
    for (const Binding& b : m_bindings) {
        if (b.field == QLatin1String("TESTCODE"))
            continue;
        // Line edits and the memo become read-only rather than disabled, while check boxes are
        // disabled.
        if (auto* edit = qobject_cast<QLineEdit*>(b.widget))
            edit->setReadOnly(!editing);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(b.widget))
            memo->setReadOnly(!editing);
        else
            b.widget->setEnabled(editing);
    }
    for (QAbstractButton* radio : m_testType->buttons())
        radio->setEnabled(editing);
    // m_edit and m_save exist only in the editor role. Exactly one of the two is enabled at a
    // time.
    if (m_edit)
        m_edit->setEnabled(!m_rows->isEditing());
    if (m_save)
        m_save->setEnabled(m_rows->isEditing());
}

void TfmTestType::edited(QWidget* source, const QVariant& value) {
    // Typing while the rows are not in edit state changes only the widget, never the row.
    if (m_filling || !m_rows->isEditing())
        return;
    QString field;
    // The field is found by the widget that sent the change; each widget is bound once.
    for (const Binding& b : m_bindings)
        if (b.widget == source)
            field = b.field;
    m_rows->setValue(field, value);
    // CORRECT and MISSED are shown in two groups; the other edit follows the one typed in.
    m_filling = true;
    for (const Binding& b : m_bindings)
        if (b.field == field && b.widget != source)
            fill(b);
    m_filling = false;
}

void TfmTestType::editClicked() {
    m_rows->edit();
}

void TfmTestType::saveClicked() {
    m_rows->post();
}

// With no current row, as on an empty table, row.count() is zero and the editor's choice becomes
// code 0 with an empty name. With a null m_choice, nothing is written in either role.
void TfmTestType::selectClicked() {
    if (m_role == Role::Editor) {
        // An unsaved change is dropped first, so the choice names a row that exists.
        m_rows->cancel();
        if (m_choice) {
            const db::Row& row = m_rows->current();
            m_choice->TestCode = row.count() ? row.integer(QStringLiteral("TESTCODE")) : 0;
            m_choice->TestName = row.count() ? row.text(QStringLiteral("TESTNAME")) : QString();
        }
    } else if (m_choice) {
        *m_choice = testtype::testingTypeOf(m_rows->current());
    }
    accept();
}

void TfmTestType::closeEvent(QCloseEvent* event) {
    // Leaving the window drops a row that is being edited or inserted, as the navigator's cancel would.
    m_rows->cancel();
    // The rows are closed only after the cancel, so an open edit is dropped rather than left
    // pending when the dialog goes.
    m_rows->close();
    QDialog::closeEvent(event);
}

} // namespace testdesk
