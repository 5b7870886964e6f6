/*
 * Builds a row of tool buttons from one table and drives a RowSet with them. A click goes through
 * press, which lets the window act first or instead of the row set, otherwise runs the row set's
 * own action, and then refreshes the buttons and emits clicked. The row set's own signals also
 * refresh the buttons, so their enabled state follows cursor moves made elsewhere.
 */
#include "RecordNavigator.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {
struct ButtonInfo {
    RecordNavigator::Button button;
    const char* name;
    const char* glyph;
    const char* hint;
};
// The order of this table is the order of the buttons on screen.
const ButtonInfo kButtons[] = {
    {RecordNavigator::Button::First, "nbFirst", "|◄", "Первая запись"},
    {RecordNavigator::Button::Prior, "nbPrior", "◄", "Предыдущая запись"},
    {RecordNavigator::Button::Next, "nbNext", "►", "Следующая запись"},
    {RecordNavigator::Button::Last, "nbLast", "►|", "Последняя запись"},
    {RecordNavigator::Button::Insert, "nbInsert", "+", "Вставить запись"},
    {RecordNavigator::Button::Delete, "nbDelete", "−", "Удалить запись"},
    {RecordNavigator::Button::Edit, "nbEdit", "▲", "Редактировать запись"},
    {RecordNavigator::Button::Post, "nbPost", "✓", "Подтвердить изменения"},
    {RecordNavigator::Button::Cancel, "nbCancel", "✗", "Отменить редактирование"},
    {RecordNavigator::Button::Refresh, "nbRefresh", "↻", "Обновить данные"},
};
const ButtonInfo& info(RecordNavigator::Button b) {
    for (const ButtonInfo& i : kButtons)
        if (i.button == b)
            return i;
    // All ten enumerators have an entry above, so this fallback is not reached for any declared
    // button.
    return kButtons[0];
}
} // namespace

RecordNavigator::RecordNavigator(RowSet& rows, QWidget* parent) : QWidget(parent), m_rs(rows) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const ButtonInfo& i : kButtons) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(i.name));
        b->setText(QString::fromUtf8(i.glyph));
        b->setToolTip(QString::fromUtf8(i.hint));
        b->setAutoRaise(true);
        b->setMinimumWidth(28);
        layout->addWidget(b);
        m_buttons.insert(i.button, b);
        // Every button starts visible until the window calls setVisibleButtons.
        m_visible.insert(i.button);
        const Button which = i.button;
        connect(b, &QToolButton::clicked, this, [this, which] { press(which); });
    }
    layout->addStretch();
    connect(&m_rs, &RowSet::currentChanged, this, &RecordNavigator::updateButtons);
    connect(&m_rs, &RowSet::stateChanged, this, &RecordNavigator::updateButtons);
    connect(&m_rs, &RowSet::rowsReset, this, &RecordNavigator::updateButtons);
    updateButtons();
}

QString RecordNavigator::objectNameOf(Button b) { return QString::fromLatin1(info(b).name); }
QString RecordNavigator::hintOf(Button b) { return QString::fromUtf8(info(b).hint); }

void RecordNavigator::setVisibleButtons(const QSet<Button>& buttons) {
    m_visible = buttons;
    updateButtons();
}

void RecordNavigator::press(Button b) {
    if (beforeAction)
        beforeAction(b);
    // When ownAction takes the button, the buttons are still refreshed and clicked is still
    // emitted, so listeners also run after the window's own work.
    if (ownAction && ownAction(b)) {
        updateButtons();
        emit clicked(b);
        return;
    }
    switch (b) {
    case Button::First:
        m_rs.first();
        break;
    case Button::Prior:
        m_rs.prior();
        break;
    case Button::Next:
        m_rs.next();
        break;
    case Button::Last:
        m_rs.last();
        break;
    case Button::Insert:
        m_rs.insert();
        break;
    case Button::Delete:
        m_rs.remove(afterDelete);
        break;
    case Button::Edit:
        m_rs.edit();
        break;
    case Button::Post:
        m_rs.post();
        break;
    case Button::Cancel:
        m_rs.cancel();
        break;
    case Button::Refresh:
        m_rs.refresh();
        break;
    }
    updateButtons();
    emit clicked(b);
}

void RecordNavigator::updateButtons() {
    const bool open = m_rs.isOpen();
    const bool browsing = m_rs.state() == RowSet::State::Browse;
    const bool editing = m_rs.isEditing();
    const int i = m_rs.currentIndex();
    const int n = m_rs.count();
    // With no focused row (an index below zero), or while a row is being edited, moving, deleting
    // and editing are all disabled.
    const bool hasRow = browsing && i >= 0;
    // Example with 5 rows: at index 0, First and Prior are off and Next and Last are on; at index
    // 4 it is the reverse. Post and Cancel are on only while editing, and Refresh whenever the set
    // is open.
    const QHash<Button, bool> enabled = {
        {Button::First, hasRow && i > 0},      {Button::Prior, hasRow && i > 0},
        {Button::Next, hasRow && i < n - 1},   {Button::Last, hasRow && i < n - 1},
        {Button::Insert, open && browsing},    {Button::Delete, hasRow},
        {Button::Edit, hasRow},                {Button::Post, editing},
        {Button::Cancel, editing},             {Button::Refresh, open},
    };
    // editAllowed is asked only about a focused row while browsing, and a refused row hides Edit
    // instead of just disabling it.
    const bool editHidden = hasRow && editAllowed && !editAllowed(m_rs.current());
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        it.value()->setEnabled(enabled.value(it.key()));
        it.value()->setVisible(m_visible.contains(it.key()) && !(it.key() == Button::Edit && editHidden));
    }
}
