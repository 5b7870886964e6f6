#include "ListEditing.h"

#include "DataGrid.h"
#include "RecordNavigator.h"

#include <QAbstractProxyModel>
#include <QTableView>

namespace {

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

void bindInPlaceEditing(DataGrid* grid, RecordNavigator* nav, const QString& field) {
    RowSet& rows = grid->rowSet();
    followState(grid);
    QObject::connect(&rows, &RowSet::stateChanged, grid, [grid] { followState(grid); });
    nav->beforeAction = [&rows](RecordNavigator::Button b) {
        if (b == RecordNavigator::Button::Insert)
            rows.last();
    };
    QObject::connect(nav, &RecordNavigator::clicked, grid, [grid, field](RecordNavigator::Button b) {
        if (b == RecordNavigator::Button::Insert || b == RecordNavigator::Button::Edit)
            openCell(grid, field);
    });
}
