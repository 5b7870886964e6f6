/*
 * Binds a grid and its record navigator to the data module's current level: rows are coloured by
 * level, editing in both follows Tdm::isEditableRow, and each levelChanged repaints the grid and
 * refreshes the navigator's buttons.
 */
#include "bankcraft/ui/LevelRule.h"

#include "DataGrid.h"
#include "RecordNavigator.h"
#include "bankcraft/core/Tdm.h"

#include <QTableView>

namespace bankcraft {

void bindLevelRule(Tdm& dm, DataGrid* grid, RecordNavigator* nav, const QString& levelField) {
    grid->model()->rowColour = LevelColours::byLevel(levelField, [&dm] { return dm.curLevel(); });
    const auto editable = [&dm, levelField](const db::Row& row) { return dm.isEditableRow(row, levelField); };
    grid->model()->editAllowed = editable;
    nav->editAllowed = editable;
    nav->updateButtons();
    QObject::connect(&dm, &Tdm::levelChanged, grid, [grid, nav] {
        grid->view()->viewport()->update();
        nav->updateButtons();
    });
}

} // namespace bankcraft
