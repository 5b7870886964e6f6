#pragma once
#include "RecordNavigator.h"
#include "testdesk/core/Choices.h"

#include <QDialog>
#include <QList>
#include <memory>

class AppContext;
class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RowSet;

namespace testdesk {

// "Типы тестирования": the testing types of TESTOPT, one row at a time, in two roles from one design.
// The editor (bankcraft) changes rows only after "Изменить" or the navigator, writes each change at
// once, and "Выбрать" remembers the row's code and name. The picker (testdesk) changes nothing and
// "Выбрать / Выход" hands the whole row on. Only the value group of the row's scoring method shows.
class TfmTestType : public QDialog {
    Q_OBJECT
  public:
    enum class Role { Editor, Picker };

    // `choice` receives the chosen type: the editor empties it at once and fills code and name on
    // "Выбрать"; the picker fills it on "Выбрать / Выход" only. Throws db::Error when the question
    // bank cannot be read.
    TfmTestType(AppContext& ctx, Role role, TestingType* choice, QWidget* parent = nullptr);
    ~TfmTestType() override;

    Role role() const { return m_role; }
    RowSet& rows() const { return *m_rows; }
    RecordNavigator* navigator() const { return m_nav; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    enum class Kind { Text, Number, Integer, Flag, Memo };
    struct Binding {
        QWidget* widget;
        QString field;
        Kind kind;
    };

    void buildControls();
    QLineEdit* addEdit(const QString& name, const QString& field, Kind kind);
    QGroupBox* valueGroup(const QString& name, const QString& title,
                          const QList<std::pair<QString, QLineEdit*>>& rows);
    void buildButtons();

    void showRow();
    void fill(const Binding& b);
    void showGroupOf(const QVariant& testType);
    void updateState();
    void edited(QWidget* source, const QVariant& value);
    QVariant valueOf(const Binding& b) const;

    void editClicked();
    void saveClicked();
    void selectClicked();

    AppContext& m_ctx;
    Role m_role;
    TestingType* m_choice;
    std::unique_ptr<RowSet> m_rows;
    QList<Binding> m_bindings;
    QButtonGroup* m_testType = nullptr;
    QList<QGroupBox*> m_groups; // the mark scale, the two-value and the three-value group
    RecordNavigator* m_nav = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_save = nullptr;
    bool m_filling = false;
};

} // namespace testdesk
