#include "bankcraft/ui/WindowParts.h"

#include "DataGrid.h"

#include <QDialog>
#include <QPushButton>
#include <QTableView>

namespace bankcraft {

void setUpWindow(QDialog* window, const QString& name, const QString& caption, QSize size, bool maximizable) {
    window->setObjectName(name);
    window->setWindowTitle(caption);
    window->setModal(true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, maximizable);
    window->resize(size);
}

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
