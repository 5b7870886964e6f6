#pragma once
#include "protocols/ModalRunner.h"

#include <QString>
#include <QVariantMap>
#include <functional>

class AppContext;
class DataGrid;
class QAbstractButton;
class QDialog;
class QPushButton;
class QWidget;
class RowSet;
namespace db {
class Row;
}

// What the windows of the self-study program share.
namespace studywindows {

// A button of a window's own row; it does not take Enter from the grids.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption);

// A grid that is only read: typing searches the focused column and Tab leaves the grid.
void readOnlyGrid(DataGrid* grid);

// Enter on the grid or a double-click on one of its rows presses `choose`, as in every picker.
void chooseOnActivation(DataGrid* grid, QAbstractButton* choose);

// Locates `rows` on the row whose fields equal the key; false (and no move) when none does.
bool locateRow(RowSet& rows, const QVariantMap& key);

// A field of a row as text; empty when the row lacks it (a list without a current row).
QString fieldText(const db::Row& row, const QString& field);

// Creates a window, shows it modally through `runner` and makes sure it is gone afterwards. A
// database failure while creating it is reported ("Ошибка" and the server's text) and shows nothing;
// the result says whether the window was shown.
bool runWindow(AppContext& ctx, const ModalRunner& runner, const std::function<QDialog*()>& make);

} // namespace studywindows
