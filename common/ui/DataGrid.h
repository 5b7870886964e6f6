#pragma once
#include "RowSetModel.h"

#include <QWidget>

class QSortFilterProxyModel;
class QTableView;
class FooterBar;

// A list window's grid over a RowSet: columns sortable by a header click (the select's order until
// then), the focused row kept in step with the row set, incremental search by typing in the focused
// column, rows that grow to fit wrapped text, and an optional footer under chosen columns (the row
// count or a sum).
//
// Keyboard and mouse work alike in every grid: Tab and Shift+Tab leave the grid for the next or
// previous control (they do not walk its cells), and Enter or a double-click on a row that is not
// being edited emits rowChosen, which a picker connects to its "Выбрать" and a list to "open".
// While nothing is connected to rowChosen, Enter goes on to the window (its default button).
//
// Columns: a column whose GridColumn::width is 0 fits its content (caption included) each time
// the rows are read; a width > 0 is the column's starting width. One column takes the width the
// others leave and wraps its text: the last until setStretchColumn names another (the name or text).
class DataGrid : public QWidget {
    Q_OBJECT
public:
    enum class Footer { None, Count, Sum };

    DataGrid(RowSet& rows, QList<GridColumn> columns, QWidget* parent = nullptr);

    // The column that takes the spare width and gives it back when the grid narrows; the last
    // column does so until one is named.
    void setStretchColumn(const QString& field);
    // Fits the content-sized columns to the rows shown now (done by itself when the rows change).
    void fitColumns();

    QTableView* view() const { return m_view; }
    RowSetModel* model() const { return m_model; }
    RowSet& rowSet() const { return m_model->rowSet(); }
    // `format` gets the number and returns the text, e.g. the plain number for "#####".
    void setFooter(const QString& field, Footer kind, std::function<QString(double)> format = {});
    QString footerText(const QString& field) const;

signals:
    // Enter or a double-click chose the current row; `row` is its index in the row set.
    void rowChosen(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseCurrent();
    bool choosing() const;
    void syncCurrentToView();
    void syncCurrentFromView();

    RowSetModel* m_model;
    QSortFilterProxyModel* m_proxy;
    QTableView* m_view;
    FooterBar* m_footer;
    bool m_syncing = false;
    int m_stretch = -1;
};
