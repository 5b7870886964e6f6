/*
 * Provides the helpers that the self-study program's windows use in common. These cover buttons
 * that leave Enter to the grids, read-only grids whose activation presses a chosen button,
 * locating a row by key, and reading a field safely. It also runs a window modally, reporting a
 * database failure raised while creating it.
 */
#include "studydesk/ui/StudyWindows.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DbError.h"
#include "MessageService.h"
#include "RecordSearch.h"
#include "RowSet.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace studywindows {

namespace {

// Takes Enter from the grid before the dialog can give it to a default button.
class EnterChooses : public QObject {
  public:
    EnterChooses(QAbstractButton* choose, QObject* parent) : QObject(parent), m_choose(choose) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // A disabled or already destroyed button lets the key pass on; the QPointer becomes
            // null when the button is deleted.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_choose && m_choose->isEnabled()) {
                m_choose->click();
                // Consuming the event keeps the dialog from also pressing its default button.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QPointer<QAbstractButton> m_choose;
};

} // namespace

QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Without this, a focused button would become the default and take Enter meant for the grid.
    b->setAutoDefault(false);
    return b;
}

void readOnlyGrid(DataGrid* grid) {
    grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->view()->setTabKeyNavigation(false);
}

void chooseOnActivation(DataGrid* grid, QAbstractButton* choose) {
    QTableView* view = grid->view();
    // The filter is a child of the view and is deleted with it.
    view->installEventFilter(new EnterChooses(choose, view));
    QObject::connect(view, &QAbstractItemView::doubleClicked, choose, [choose](const QModelIndex& index) {
        // A double-click outside any row gives an invalid index and is ignored.
        if (index.isValid() && choose->isEnabled())
            choose->click();
    });
}

bool locateRow(RowSet& rows, const QVariantMap& key) {
    // A linear scan in which the first matching row wins, so duplicate keys always land on the
    // earliest one.
    for (int i = 0; i < rows.count(); ++i)
        if (rowMatchesKey(rows.rows().at(i), key)) {
            rows.setCurrentIndex(i);
            return true;
        }
    return false;
}

QString fieldText(const db::Row& row, const QString& field) {
    return row.has(field) ? row.text(field) : QString();
}

bool runWindow(AppContext& ctx, const ModalRunner& runner, const std::function<QDialog*()>& make) {
    QPointer<QDialog> window;
    try {
        // The QPointer becomes null if the window is destroyed while it is shown, for example by
        // closing itself.
        window = make();
    } catch (const db::Error& e) {
        // Nothing was created, so there is nothing to run or delete.
        ctx.messages().error(QStringLiteral("Ошибка"), e.message());
        return false;
    }
    runModal(runner, *window);
    // A window that is already gone is skipped; one still alive is closed and then destroyed here.
    if (window) {
        window->close();
        delete window.data();
    }
    return true;
}

} // namespace studywindows
