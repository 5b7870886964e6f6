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
class DataGrid : public QWidget {
    Q_OBJECT
public:
    enum class Footer { None, Count, Sum };

    DataGrid(RowSet& rows, QList<GridColumn> columns, QWidget* parent = nullptr);

    QTableView* view() const { return m_view; }
    RowSetModel* model() const { return m_model; }
    RowSet& rowSet() const { return m_model->rowSet(); }
    // `format` gets the number and returns the text, e.g. the plain number for "#####".
    void setFooter(const QString& field, Footer kind, std::function<QString(double)> format = {});
    QString footerText(const QString& field) const;

private:
    void syncCurrentToView();
    void syncCurrentFromView();

    RowSetModel* m_model;
    QSortFilterProxyModel* m_proxy;
    QTableView* m_view;
    FooterBar* m_footer;
    bool m_syncing = false;
};
