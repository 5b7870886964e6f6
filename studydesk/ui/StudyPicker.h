#pragma once
#include "RowSetModel.h"
#include "SearchConfigs.h"
#include "protocols/ModalRunner.h"

#include <QDialog>

class DataGrid;
class RecordSearch;

namespace studydesk {

class Tdm;

// What the two choosers of the program share: a grid over one of the data module's lists, its
// navigator (first, prior, next, last), the record search, "Выбрать" (also Enter on the grid and a
// double-click on a row) and "Выход". Closed by any means, a chooser is destroyed and closes its
// search and its list.
class StudyPicker : public QDialog {
    Q_OBJECT
  public:
    ~StudyPicker() override;

    DataGrid* grid() const { return m_grid; }
    RecordSearch& search() const { return *m_search; }

  protected:
    struct Names {
        QString window, caption, grid, navigator;
    };
    // `runner` shows the window that "Выбрать" opens.
    StudyPicker(Tdm& dm, RowSet& rows, const Names& names, QList<GridColumn> columns, SearchInstance search,
                ModalRunner runner, QWidget* parent);

    Tdm& dm() const { return m_dm; }
    RowSet& rows() const { return m_rows; }
    const ModalRunner& runner() const { return m_runner; }

  private:
    // "Выбрать".
    virtual void choose() = 0;

    Tdm& m_dm;
    RowSet& m_rows;
    ModalRunner m_runner;
    DataGrid* m_grid;
    RecordSearch* m_search;
};

} // namespace studydesk
