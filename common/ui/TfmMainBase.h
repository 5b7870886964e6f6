#pragma once
#include "DbKind.h"

#include <QList>
#include <QMainWindow>

class AppContext;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

// What the three main windows share: caption, title banner, the button column on the right with
// "Выход" at its foot, the menus "Файл", "Настройки" and "?", the "Библиотека" button's action and
// the close handler that empties the picture cache and closes the question bank.
class TfmMainBase : public QMainWindow {
    Q_OBJECT
  public:
    // The entries a program offers under "Настройки", in menu order.
    enum class Setting { DbBank, DbPerson, DbProt, Library, Pictures, Parameters };

    AppContext& context() const { return m_ctx; }
    QMenu* settingsMenu() const { return m_settings; }

  protected:
    TfmMainBase(AppContext& ctx, const QList<Setting>& settings, QWidget* parent);

    // A button of the right-hand column, placed below the ones added before it.
    QPushButton* addButton(const QString& name, const QString& caption);
    // A main-menu entry placed before "Настройки".
    QMenu* addMenuBeforeSettings(const QString& name, const QString& title);
    QAction* addMenuAction(QMenu* menu, const QString& name, const QString& caption);

    // The "Библиотека" button: the library browser on the catalogue, or the message that it is missing.
    void openLibrary();

    void closeEvent(QCloseEvent* event) override;

  private:
    void addSetting(Setting setting);
    void showAbout();

    AppContext& m_ctx;
    QVBoxLayout* m_buttons;
    QMenu* m_settings;
};
