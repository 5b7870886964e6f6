#pragma once
#include "RowSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <functional>

// One column of a list: the field it shows, its caption, and how it is shown and edited.
struct GridColumn {
    QString field;
    QString caption;
    int width = 0; // 0: as wide as its content
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool editable = false;
    std::function<QString(const QVariant&)> format; // display text; default: the value as text
};

// The rows of a RowSet as a table: the row being inserted appears where it will go, the row being
// edited shows its edited values, and editable cells write into the row set.
class RowSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    RowSetModel(RowSet& rows, QList<GridColumn> columns, QObject* parent = nullptr);

    RowSet& rowSet() const { return m_rs; }
    const QList<GridColumn>& columns() const { return m_columns; }
    int columnOf(const QString& field) const;
    // Retitles the column of `field` (a window whose columns mean something else in another mode).
    void setCaption(const QString& field, const QString& caption);
    // The row shown at a model row, including an inserted one.
    const db::Row& rowAt(int row) const;
    // Which row set row a model row stands for (-1 for a row being inserted).
    int sourceIndex(int row) const;
    int modelRowOf(int rowSetIndex) const;

    // Background of a row; `current` is true for the focused row.
    std::function<QColor(const db::Row& row, bool current)> rowColour;
    // Whether the focused row may be edited at all (the level rule, for example).
    std::function<bool(const db::Row& row)> editAllowed;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    RowSet& m_rs;
    QList<GridColumn> m_columns;
    int m_lastCurrent = -1;
};

// The colours of the bank's lists: a row below the current level on the darker background, an
// editable row on the normal one, and the focused row light green whatever its level.
namespace LevelColours {
inline const QColor Focused = QColor(0xC0, 0xDC, 0xC0); // 12639424 as a Windows colour value
inline const QColor BelowLevel = QColor(0xA0, 0xA0, 0xA0);
inline const QColor Editable = QColor(0xF0, 0xF0, 0xF0);
std::function<QColor(const db::Row&, bool)> byLevel(const QString& levelField, std::function<int()> curLevel);
} // namespace LevelColours
