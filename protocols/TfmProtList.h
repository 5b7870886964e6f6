#pragma once
#include "protocols/ModalRunner.h"

#include <QDialog>
#include <QList>
#include <memory>

class AppContext;
class DataGrid;
class QPushButton;
class RowSet;

namespace protocols {

// "Протоколы": every protocol of the protocol database, newest last, with its mark rounded to
// hundredths. "Выбрать" opens the protocol in the viewer. In bankcraft several rows can be selected
// and "Удалить" removes the selected protocols; testdesk only reads. One at a time, freed when closed.
class TfmProtList : public QDialog {
    Q_OBJECT
  public:
    // The variant follows the program of `ctx`. Throws db::Error when the list cannot be read.
    explicit TfmProtList(AppContext& ctx, QWidget* parent = nullptr);
    ~TfmProtList() override;

    // The open list, if any.
    static TfmProtList* instance();
    // What the main windows' "Протоколы" does once their own check has passed: makes sure of the
    // protocol database, then shows the list modally over `parent` (through `runner` when given).
    // An open list is only raised. A database error is reported ("Ошибка").
    static void showList(AppContext& ctx, QWidget* parent, const ModalRunner& runner = {});

    // bankcraft: several rows can be selected and protocols deleted.
    bool canDelete() const { return m_bankcraft; }
    // How the viewer is shown; modal by default.
    void setViewerRunner(ModalRunner runner) { m_viewerRunner = std::move(runner); }

    RowSet& rows() const { return *m_rows; }
    DataGrid* grid() const { return m_grid; }
    // The codes of the selected rows in list order.
    QList<int> selectedCodes() const;

    // The buttons' actions.
    void selectClicked();
    void deleteClicked();
    // Enter or a double-click in the list: the protocol of the current row.
    void openCurrent();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Reads the list and makes its last row, the newest protocol, current.
    void openList();

    AppContext& m_ctx;
    bool m_bankcraft;
    std::unique_ptr<RowSet> m_rows;
    DataGrid* m_grid = nullptr;
    QPushButton* m_bSelect = nullptr;
    QPushButton* m_bDel = nullptr;
    QPushButton* m_bExit = nullptr;
    ModalRunner m_viewerRunner;
};

} // namespace protocols
