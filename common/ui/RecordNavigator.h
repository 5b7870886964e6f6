#pragma once
#include "RowSet.h"

#include <QSet>
#include <QWidget>
#include <functional>

class QToolButton;

// The record navigator of the list windows: first, prior, next, last, insert, delete, edit, post,
// cancel and refresh over a RowSet, each shown or hidden per window and enabled by the row set's
// state. The edit button is hidden while the focused row may not be edited (the level rule).
class RecordNavigator : public QWidget {
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    explicit RecordNavigator(RowSet& rows, QWidget* parent = nullptr);

    void setVisibleButtons(const QSet<Button>& buttons);
    QToolButton* button(Button b) const { return m_buttons.value(b); }
    static QString objectNameOf(Button b);
    static QString hintOf(Button b);

    // Whether the focused row may be edited; none: every row may.
    std::function<bool(const db::Row& row)> editAllowed;
    // Runs before a button's own action (a list that inserts at its end moves to the last row here).
    std::function<void(Button button)> beforeAction;
    // A window that runs a button's work its own way (checks before a post, lists read again after
    // it): when this returns true the row set's own action is skipped.
    std::function<bool(Button button)> ownAction;
    // Where the cursor goes after a delete.
    RowSet::AfterDelete afterDelete = RowSet::AfterDelete::Following;

    void updateButtons();

signals:
    // After the button's own action on the row set; windows add their part here.
    void clicked(RecordNavigator::Button button);

private:
    void press(Button b);

    RowSet& m_rs;
    QHash<Button, QToolButton*> m_buttons;
    QSet<Button> m_visible;
};
