#pragma once
#include "protocols/PersonnelRules.h"

#include <QDialog>
#include <QPointer>
#include <memory>
#include <optional>

class AppContext;
class DataGrid;
class QLineEdit;
class RecordNavigator;
class RowSet;

namespace protocols {

// "Сотрудники -- редактирование ": one employee's name, and beside it the whole lists of enterprises
// and positions, edited row by row. "Сохранить" gives the employee the enterprise and position rows
// that are current in the two grids. Every data set shares the personnel database's transaction.
class TfmEdPers : public QDialog {
    Q_OBJECT
  public:
    // Edit: an existing employee is current. New: the first activation appends a new employee.
    enum class Mode { Edit, New };

    // Opens the three data sets; throws db::Error when the personnel database cannot be read.
    explicit TfmEdPers(AppContext& ctx, QWidget* parent = nullptr);
    ~TfmEdPers() override;

    // The live editor, if any.
    static TfmEdPers* instance();

    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }
    // Makes the employee, the enterprise and the position with these codes current.
    void position(const QVariant& persCode, const QVariant& firmCode, const QVariant& postCode);
    // What activating the window does: in new mode it appends the new employee (its code drawn at
    // once) and switches to edit mode, so later activations append nothing.
    void activate();

    RowSet& persons() const { return *m_pers; }
    RowSet& firms() const { return *m_firm; }
    RowSet& posts() const { return *m_post; }
    // Code of the employee the last "Сохранить" wrote; 0 while none was written.
    int savedCode() const { return m_savedCode; }

  signals:
    // "Сохранить" wrote the employee with this code; the editor closes next.
    void saved(int persCode);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // One of the two directory lists with its deletion state.
    struct DirectoryList {
        Directory directory;
        RowSet* rows;
        RecordNavigator* nav = nullptr;
        std::optional<bool> answer; // the user's answer to the delete question
        QVariant code;              // code of the row being deleted
        bool refused = false;       // the database refused the deletion
    };

    QWidget* directoryPane(DirectoryList& list, const QString& gridName, const QString& navName,
                           const QString& nameField, const QString& caption);
    void wireDeletion(DirectoryList& list, const QString& nameField);
    void afterDelete(DirectoryList& list);
    void showPerson();
    void saveClicked();

    AppContext& m_ctx;
    std::unique_ptr<RowSet> m_pers;
    std::unique_ptr<RowSet> m_firm;
    std::unique_ptr<RowSet> m_post;
    DirectoryList m_firms;
    DirectoryList m_posts;
    QLineEdit* m_fio = nullptr;
    Mode m_mode = Mode::Edit;
    int m_savedCode = 0;
    bool m_showing = false;

    static QPointer<TfmEdPers> s_instance;
};

} // namespace protocols
