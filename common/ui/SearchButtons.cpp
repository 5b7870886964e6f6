/*
 * Connects one search's controls to a RecordSearch. The controls are either created with their
 * standard names and captions, or found by name among a window's existing children. bind sends
 * clicks on "Найти", "<" and ">" to the search through a wrapper that turns a db::Error into an
 * error message. It also copies the counter text and the enabling of "<" and ">" into the
 * controls: once at bind time and again on every stateChanged. Names can take a suffix, so one
 * window can hold two independent sets.
 */
#include "SearchButtons.h"

#include "DbError.h"
#include "MessageService.h"
#include "RecordSearch.h"
#include "TfmFind.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// Runs one action of the search; a failing query must not escape into the event loop.
void guarded(RecordSearch& search, void (RecordSearch::*action)()) {
    try {
        (search.*action)();
    } catch (const db::Error& e) {
        search.messages().error(QStringLiteral("Ошибка"), e.message());
    }
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Enter in a list chooses or opens its row; it never starts a search or steps through hits.
void neverDefault(QAbstractButton* button) {
    // Only push buttons have default and auto-default states; other button types are left
    // unchanged.
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        push->setAutoDefault(false);
        push->setDefault(false);
    }
}

} // namespace

// Starts from the default names, so the suffix F gives bFindF, bPrevF, bNextF and lbFoundCntF.
SearchButtonNames SearchButtonNames::withSuffix(const QString& suffix) {
    SearchButtonNames n;
    n.find += suffix;
    n.prev += suffix;
    n.next += suffix;
    n.counter += suffix;
    return n;
}

SearchButtons SearchButtons::create(QWidget* parent, const SearchButtonNames& names) {
    SearchButtons b;
    b.find = makeButton(parent, names.find, QStringLiteral("Найти"));
    b.prev = makeButton(parent, names.prev, QStringLiteral("<"));
    b.next = makeButton(parent, names.next, QStringLiteral(">"));
    b.counter = new QLabel(parent);
    b.counter->setObjectName(names.counter);
    return b;
}

SearchButtons SearchButtons::bind(QWidget* window, RecordSearch& search, const SearchButtonNames& names) {
    SearchButtons b;
    b.find = window->findChild<QAbstractButton*>(names.find);
    b.prev = window->findChild<QAbstractButton*>(names.prev);
    b.next = window->findChild<QAbstractButton*>(names.next);
    b.counter = window->findChild<QLabel*>(names.counter);
    Q_ASSERT_X(b.find && b.prev && b.next && b.counter, "SearchButtons::bind", "a search control is missing");

    // An asker set by the window is kept. The default one holds the window through a QPointer,
    // which becomes null once the window is destroyed.
    if (!search.hasAskText())
        search.setAskText([w = QPointer<QWidget>(window)] { return TfmFind::ask(w); });

    for (QAbstractButton* button : {b.find, b.prev, b.next})
        neverDefault(button);
    b.find->setToolTip(QStringLiteral("Найти запись"));
    b.prev->setToolTip(QStringLiteral("Предыдущая найденная запись"));
    b.next->setToolTip(QStringLiteral("Следующая найденная запись"));

    // Guarded pointers let the update skip any control destroyed before the search emits again.
    QPointer<QAbstractButton> prev = b.prev;
    QPointer<QAbstractButton> next = b.next;
    QPointer<QLabel> counter = b.counter;
    auto show = [&search, prev, next, counter] {
        if (prev)
            prev->setEnabled(search.prevEnabled());
        if (next)
            next->setEnabled(search.nextEnabled());
        if (counter)
            counter->setText(search.counterText());
    };
    // Applied once now, so the controls match the search's state before its first signal.
    show();
    // With the window as context, the update is disconnected when the window is destroyed.
    QObject::connect(&search, &RecordSearch::stateChanged, window, show);
    // With the search as context, the click handlers are disconnected when the search object is
    // destroyed.
    QObject::connect(b.find, &QAbstractButton::clicked, &search,
                     [&search] { guarded(search, &RecordSearch::find); });
    QObject::connect(b.prev, &QAbstractButton::clicked, &search,
                     [&search] { guarded(search, &RecordSearch::prev); });
    QObject::connect(b.next, &QAbstractButton::clicked, &search,
                     [&search] { guarded(search, &RecordSearch::next); });
    return b;
}
