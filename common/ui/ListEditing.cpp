/*
 * Ties a DataGrid's in-place cell editing to a RecordNavigator. Cells open for editing only while
 * the row set is in its editing state. Before Post, the editor open on the current cell is written
 * back; before Cancel and Refresh, it is reverted. After Insert or Edit, the given field's cell on
 * the edit row is opened. bindInPlaceEditing sets all of this up and overwrites any earlier
 * beforeAction of the navigator.
 */
#include "ListEditing.h"

#include "DataGrid.h"
#include "RecordNavigator.h"

#include <QAbstractProxyModel>
#include <QTableView>

namespace {

// Outside editing every trigger is off, so a keystroke cannot start a cell editor on a row that is
// not being edited.
void followState(DataGrid* grid) {
    grid->view()->setEditTriggers(grid->rowSet().isEditing()
                                      ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                      : QAbstractItemView::NoEditTriggers);
}

void openCell(DataGrid* grid, const QString& field) {
    RowSet& rows = grid->rowSet();
    const int column = grid->model()->columnOf(field);
    if (!rows.isEditing() || column < 0)
        return;
    QTableView* view = grid->view();
    // When the view's model is a proxy, the edit row is mapped from its source row to its sorted
    // position.
    auto* proxy = qobject_cast<QAbstractProxyModel*>(view->model());
    const QModelIndex source = grid->model()->index(rows.editIndex(), column);
    const QModelIndex index = proxy ? proxy->mapFromSource(source) : source;
    if (!index.isValid())
        return;
    view->setFocus();
    view->setCurrentIndex(index);
    view->edit(index);
}

} // namespace

void closeOpenCell(DataGrid* grid, bool keep) {
    QTableView* view = grid->view();
    const QModelIndex index = view->currentIndex();
    QWidget* editor = index.isValid() ? view->indexWidget(index) : nullptr;
    QAbstractItemDelegate* delegate = editor ? view->itemDelegateForIndex(index) : nullptr;
    if (!delegate)
        return;
    // commitData makes the view write the editor's value into the model before the editor closes,
    // so Post sees the last typed value.
    if (keep)
        emit delegate->commitData(editor);
    // RevertModelCache tells the view to drop the value that was not committed.
    emit delegate->closeEditor(editor, keep ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
}

void bindInPlaceEditing(DataGrid* grid, RecordNavigator* nav, const QString& field) {
    RowSet& rows = grid->rowSet();
    followState(grid);
    QObject::connect(&rows, &RowSet::stateChanged, grid, [grid] { followState(grid); });
    // Insert first moves the current row to the last one; Post keeps the open cell's value, while
    // Cancel and Refresh drop it.
    nav->beforeAction = [&rows, grid](RecordNavigator::Button b) {
        if (b == RecordNavigator::Button::Insert)
            rows.last();
        else if (b == RecordNavigator::Button::Post)
            closeOpenCell(grid, true);
        else if (b == RecordNavigator::Button::Cancel || b == RecordNavigator::Button::Refresh)
            closeOpenCell(grid, false);
    };
    // openCell does nothing unless the row set is editing and the field has a column in the grid.
    QObject::connect(nav, &RecordNavigator::clicked, grid, [grid, field](RecordNavigator::Button b) {
        if (b == RecordNavigator::Button::Insert || b == RecordNavigator::Button::Edit)
            openCell(grid, field);
    });
}
