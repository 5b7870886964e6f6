#pragma once
#include <QString>

class DataGrid;
class RecordNavigator;

namespace bankcraft {

class Tdm;

// The level rule in a list of the bank: a row below the current level is drawn on the darker
// background and can be neither edited in place nor through the navigator (its Edit button is
// hidden while it is focused); the focused row is light green. A new level is applied at once.
void bindLevelRule(Tdm& dm, DataGrid* grid, RecordNavigator* nav, const QString& levelField);

} // namespace bankcraft
