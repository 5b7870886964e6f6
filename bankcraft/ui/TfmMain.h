#pragma once
#include "TfmMainBase.h"
#include "protocols/ModalRunner.h"

#include <QHash>
#include <functional>

class QMenu;

namespace bankcraft {

class Tdm;

// The designer's main window: the banner and picture, the button column ("Справочники" and
// "Правка программ" pop up their menus on the press itself and on a right click), the main menu
// ("Файл", "Настройки", "Администрирование", "?") and the windows and actions they start.
//
// Every button and menu item is known by its name and runs what is registered for it with
// setWindow or setAction; until something is registered it is disabled. Before it runs, the
// database it needs is made sure of (a failed check has shown its message and nothing runs).
class TfmMain : public TfmMainBase {
    Q_OBJECT
  public:
    // The database an item needs before it runs.
    enum class Needs { Nothing, Bank, Person, Prot };
    // Makes the window an item opens; shown modally, owned by this window, gone when it closes. A
    // db::Error while making it is reported and nothing opens.
    using WindowFactory = std::function<QDialog*()>;

    TfmMain(AppContext& ctx, Tdm& dm, QWidget* parent = nullptr);

    Tdm& dm() const { return m_dm; }
    // How the windows opened from here are shown modally; tests pass one that does not block.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }
    const ModalRunner& modalRunner() const { return m_runner; }

    // The hooks: the named button or menu item opens the window `make` builds, or runs `action`,
    // after making sure of `needs`; the item is enabled from then on.
    void setWindow(const QString& item, Needs needs, WindowFactory make);
    void setAction(const QString& item, Needs needs, std::function<void()> action);
    // Runs the named item as its button or menu entry would; false when nothing is registered for it.
    bool runItem(const QString& item);
    // Shows a window modally as the items do.
    void showWindow(const WindowFactory& make);

    QMenu* listsMenu() const { return m_lists; }
    QMenu* progMenu() const { return m_prog; }

  private:
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption);
    QPushButton* addItemButton(const QString& name, const QString& caption);
    QPushButton* addPopupButton(const QString& name, const QString& caption, QMenu* menu);
    void buildMenus();
    void setEnabledItem(const QString& item, bool enabled);
    void registerWindows();
    void showLevel();

    struct Handler {
        Needs needs = Needs::Nothing;
        std::function<void()> run;
    };

    Tdm& m_dm;
    ModalRunner m_runner;
    QMenu* m_lists = nullptr;
    QMenu* m_prog = nullptr;
    QHash<QString, Handler> m_handlers;
};

} // namespace bankcraft
