#pragma once
#include <QString>

class DataGrid;
class RecordNavigator;

// In-place editing of a list window's grid under its navigator. The grid takes input only while a
// row is being inserted or edited (the navigator's Insert and Edit, which open the cell of
// `field` for typing); Post, Cancel and Refresh, or a move to another row, leave it read-only
// again; what is typed in the open cell counts for Post and is dropped by Cancel. Insert first moves
// to the last row, so a new row is begun at the end of the list.
void bindInPlaceEditing(DataGrid* grid, RecordNavigator* nav, const QString& field);

// Ends the typing in the grid's open cell, keeping what was typed or dropping it. The navigator's
// buttons do not take the focus from the cell, so they end it themselves; so does a window's button
// that acts on the row being edited.
void closeOpenCell(DataGrid* grid, bool keep);
