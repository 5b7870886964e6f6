#pragma once
#include "RowSetModel.h"
#include "SearchConfigs.h"

#include <QDialog>

class DataGrid;
class QHBoxLayout;
class QPushButton;
class RecordNavigator;
class RecordSearch;

namespace bankcraft {

class Tdm;

// A list window over one of the data module's level lists (topics, documents, programmes): the grid
// with its footer (the number of rows and the sum of the questions), the navigator with in-place
// editing of the name, the record search and "Выход". The list is opened with the window and
// closed with it; a row still being edited is dropped then.
class BankList : public QDialog {
    Q_OBJECT
  public:
    ~BankList() override;

    RowSet& rows() const { return m_rows; }
    DataGrid* grid() const { return m_grid; }
    RecordNavigator* navigator() const { return m_nav; }
    RecordSearch& search() const { return *m_search; }

  protected:
    struct Design {
        QString objectName;
        QString caption;
        QString gridName;
        QString navName;
        QList<GridColumn> columns;
        QString nameField;  // opened for typing by Insert and Edit; its footer counts the rows
        QString levelField;
        SearchInstance search;
    };

    // Throws db::Error when the list cannot be read.
    BankList(Tdm& dm, RowSet& rows, const Design& design, QWidget* parent);

    // Adds a button to the bottom row, before "Выход".
    QPushButton* addButton(const QString& name, const QString& caption);
    void closeEvent(QCloseEvent* event) override;

    Tdm& m_dm;

  private:
    RowSet& m_rows;
    DataGrid* m_grid = nullptr;
    RecordNavigator* m_nav = nullptr;
    RecordSearch* m_search = nullptr;
    QHBoxLayout* m_buttons = nullptr;
};

} // namespace bankcraft
