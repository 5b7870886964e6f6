#pragma once
#include "protocols/ModalRunner.h"

#include <QDialog>
#include <QList>
#include <memory>

class AppContext;
class DataGrid;
class QCheckBox;
class RowSet;

namespace bankcraft {

// "Выгрузка базы данных": the bank's programmes with their numbers of questions; the marked ones
// (several rows at once) are unloaded into a new database with "Выгрузить", with all questions of
// the bank when "все вопросы" is ticked. The window is made once per owner and kept; its list is read
// when it is made.
class TfmDBCopy : public QDialog {
    Q_OBJECT
  public:
    // Throws db::Error when the programmes cannot be read.
    TfmDBCopy(AppContext& ctx, QWidget* parent = nullptr);
    ~TfmDBCopy() override;

    // Shows the owner's window modally, making it on first use.
    static void showWindow(AppContext& ctx, QWidget* owner, const ModalRunner& runner = {});

    DataGrid* grid() const { return m_grid; }
    // The codes of the marked programmes, in the grid's order.
    QList<int> markedCodes() const;

  private:
    void copyClicked();

    AppContext& m_ctx;
    std::unique_ptr<RowSet> m_rows;
    DataGrid* m_grid = nullptr;
    QCheckBox* m_allQuestions = nullptr;
};

} // namespace bankcraft
