/*
 * Presents a RowSet as a Qt table model. When the row set is in Insert state, the row being
 * inserted takes its own model row at the row set's edit index, and the stored rows from there on
 * move down by one. Signals from the row set drive the view: a reset or a state change rebuilds
 * the whole model, a changed row is repainted, and a new current row repaints only the backgrounds
 * of the old and new rows. Display, flags and writes all go through rowAt and the focused-row
 * rule, so only the focused row's editable columns take input, and setData writes into the row set
 * by field name.
 */
#include "RowSetModel.h"

RowSetModel::RowSetModel(RowSet& rows, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_rs(rows), m_columns(std::move(columns)) {
    connect(&m_rs, &RowSet::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // A state change can add or remove the insertion row, which shifts every later model row, so
    // the model is reset rather than patched.
    connect(&m_rs, &RowSet::stateChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&m_rs, &RowSet::rowChanged, this, [this](int i) {
        if (i >= 0 && i < rowCount())
            emit dataChanged(index(i, 0), index(i, columnCount() - 1));
    });
    connect(&m_rs, &RowSet::currentChanged, this, [this](int i) {
        // The focused row changes colour: repaint the old and the new one.
        for (int r : {modelRowOf(m_lastCurrent), modelRowOf(i)})
            if (r >= 0 && r < rowCount())
                emit dataChanged(index(r, 0), index(r, columnCount() - 1), {Qt::BackgroundRole});
        // Kept so that the next change repaints this row too; the starting -1 maps to -1 in
        // modelRowOf, so nothing is repainted for it.
        m_lastCurrent = i;
    });
}

// Field names match regardless of case; the first matching column wins, and -1 means the field has
// no column.
int RowSetModel::columnOf(const QString& field) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void RowSetModel::setCaption(const QString& field, const QString& caption) {
    const int column = columnOf(field);
    // An unknown field or an unchanged caption emits nothing, so views are not asked to repaint
    // the header for no change.
    if (column < 0 || m_columns.at(column).caption == caption)
        return;
    m_columns[column].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int RowSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // In Insert state the new row is not yet among the row set's rows, hence the one extra model
    // row.
    return m_rs.count() + (m_rs.state() == RowSet::State::Insert ? 1 : 0);
}

int RowSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

// Example in Insert state with edit index 2: model rows 0 and 1 give 0 and 1, row 2 is the new row
// (-1), and row 3 gives stored row 2. Outside Insert, every model row is its own row set index.
int RowSetModel::sourceIndex(int row) const {
    const int edit = m_rs.editIndex();
    if (m_rs.state() != RowSet::State::Insert)
        return row;
    if (row == edit)
        return -1;
    return row > edit ? row - 1 : row;
}

// Inverse of sourceIndex: in Insert state with edit index 2, stored row 2 sits at model row 3 and
// row 1 stays at 1; a negative index stays -1.
int RowSetModel::modelRowOf(int rowSetIndex) const {
    if (rowSetIndex < 0)
        return -1;
    if (m_rs.state() == RowSet::State::Insert && rowSetIndex >= m_rs.editIndex())
        return rowSetIndex + 1;
    return rowSetIndex;
}

const db::Row& RowSetModel::rowAt(int row) const {
    // While editing, the row at the edit index shows the row set's current, edited values instead
    // of the stored ones.
    if (m_rs.isEditing() && row == m_rs.editIndex())
        return m_rs.current();
    return m_rs.rows().at(sourceIndex(row));
}

QVariant RowSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GridColumn& col = m_columns.at(index.column());
    const db::Row& row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // A field missing from the row gives a null value, which the column's format receives like
        // any other value.
        const QVariant v = row.has(col.field) ? row.value(col.field) : QVariant();
        return col.format ? col.format(v) : v.toString();
    }
    case Qt::EditRole:
        return row.has(col.field) ? row.value(col.field) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(col.alignment);
    case Qt::BackgroundRole: {
        if (!rowColour)
            return {};
        // While editing, the focused row is the model row at the edit index; otherwise the model
        // row is mapped back to the row set and compared with its current index.
        const bool current = m_rs.isEditing() ? index.row() == m_rs.editIndex()
                                              : sourceIndex(index.row()) == m_rs.currentIndex();
        return rowColour(row, current);
    }
    default:
        return {};
    }
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RowSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || !m_columns.at(index.column()).editable)
        return f;
    const bool focused = m_rs.isEditing() ? index.row() == m_rs.editIndex()
                                          : sourceIndex(index.row()) == m_rs.currentIndex();
    // A row being inserted may always be edited; otherwise an unset editAllowed allows every row,
    // and a set one decides for each row.
    const bool allowed = m_rs.state() == RowSet::State::Insert || !editAllowed || editAllowed(rowAt(index.row()));
    if (focused && allowed)
        f |= Qt::ItemIsEditable;
    return f;
}

bool RowSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Checking flags first means a write succeeds only where the view itself allows editing: the
    // focused row's editable columns.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    m_rs.setValue(m_columns.at(index.column()).field, value);
    return true;
}

namespace LevelColours {
std::function<QColor(const db::Row&, bool)> byLevel(const QString& levelField, std::function<int()> curLevel) {
    // The current level is read through curLevel each time a row is painted, so a new level shows
    // at the next repaint without building a new function.
    return [levelField, curLevel = std::move(curLevel)](const db::Row& row, bool current) {
        // The focused colour wins over the level, so the current row looks the same at every
        // level.
        if (current)
            return Focused;
        const QVariant level = row.has(levelField) ? row.value(levelField) : QVariant();
        // A row being inserted has its level from the start; a row without one is treated as new.
        return !level.isNull() && !isEditableLevel(level.toInt(), curLevel()) ? BelowLevel : Editable;
    };
}
} // namespace LevelColours
