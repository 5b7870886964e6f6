#pragma once
#include "RowSetModel.h"

#include <QString>

class DataGrid;
class QPushButton;
class QWidget;

namespace bankcraft {

// A grid that is only looked at and chosen from: no typing in its cells, and Tab leaves it.
DataGrid* readOnlyGrid(RowSet& rows, QList<GridColumn> columns, const QString& name, QWidget* parent);
// A window's button; Enter in a list never presses it.
QPushButton* windowButton(const QString& name, const QString& caption, QWidget* parent);
// A footer's count or sum as a whole number.
QString countText(double n);

} // namespace bankcraft
