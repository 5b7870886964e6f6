#pragma once
#include "RowSetModel.h"

#include <QSize>
#include <QString>

class DataGrid;
class QDialog;
class QPushButton;
class QWidget;

namespace bankcraft {

// A list window of the designer: named, titled, modal, gone when closed, of the size given and, where
// `maximizable`, with the maximize button.
void setUpWindow(QDialog* window, const QString& name, const QString& caption, QSize size,
                 bool maximizable = true);
// A grid that is only looked at and chosen from: no typing in its cells, and Tab leaves it.
DataGrid* readOnlyGrid(RowSet& rows, QList<GridColumn> columns, const QString& name, QWidget* parent);
// A window's button; Enter in a list never presses it.
QPushButton* windowButton(const QString& name, const QString& caption, QWidget* parent);
// A footer's count or sum as a whole number.
QString countText(double n);

} // namespace bankcraft
