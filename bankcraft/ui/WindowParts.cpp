#include "bankcraft/ui/WindowParts.h"

#include "DataGrid.h"

#include <QPushButton>
#include <QTableView>

namespace bankcraft {

DataGrid* readOnlyGrid(RowSet& rows, QList<GridColumn> columns, const QString& name, QWidget* parent) {
    auto* grid = new DataGrid(rows, std::move(columns), parent);
    grid->setObjectName(name);
    grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->view()->setTabKeyNavigation(false);
    return grid;
}

QPushButton* windowButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QString countText(double n) {
    return QString::number(qint64(n));
}

} // namespace bankcraft
