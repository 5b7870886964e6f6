/*
 * Builds a list grid from three parts: a RowSetModel over a RowSet, a sorting
 * QSortFilterProxyModel, and a QTableView with a FooterBar laid out below it. The current row is
 * kept in step both ways: the view's currentRowChanged updates the row set, and the row set's
 * currentChanged moves the view. m_syncing stops each direction from echoing the other, and while
 * the row set is editing the view is held on the edit row. An event filter on the table and its
 * doubleClicked signal emit rowChosen only while something is connected to that signal.
 * Content-sized columns are refitted on each model reset.
 */
#include "DataGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

// The footer row: one text under each column that has a footer, following the columns as they are
// resized, moved or scrolled.
class FooterBar : public QWidget {
public:
    // A footer kind with an optional formatter; an empty format falls back to the plain number.
    struct Item {
        DataGrid::Footer kind = DataGrid::Footer::None;
        std::function<QString(double)> format;
    };

    // The bar stays hidden until the first set(). It repaints on any header resize, move or
    // geometry change, on horizontal scrolling, and on a model reset or data change, so its boxes
    // stay under their columns and its numbers stay current.
    FooterBar(QTableView* view, RowSetModel* model, QWidget* parent) : QWidget(parent), m_view(view), m_model(model) {
        setFixedHeight(fontMetrics().height() + 8);
        setVisible(false);
        QHeaderView* h = view->horizontalHeader();
        connect(h, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
        connect(h, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
        connect(h, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
        connect(model, &QAbstractItemModel::modelReset, this, qOverload<>(&QWidget::update));
        connect(model, &QAbstractItemModel::dataChanged, this, qOverload<>(&QWidget::update));
    }

    // Items are keyed by model column index, so a second set() on the same column replaces the
    // earlier item.
    void set(int column, Item item) {
        m_items[column] = std::move(item);
        setVisible(!m_items.isEmpty());
        update();
    }

    // Computed on every paint from all rows of the row set. Count gives the row count; any other
    // kind adds up the column's field over the rows, and a row without the field adds 0. A column
    // with no item, including -1 for an unknown field, gives an empty string. With 'g' and 15
    // digits, a sum of 0.1 and 0.2 shows as 0.3.
    QString text(int column) const {
        const auto it = m_items.constFind(column);
        if (it == m_items.cend())
            return {};
        double value = 0;
        if (it->kind == DataGrid::Footer::Count) {
            value = m_model->rowSet().count();
        } else {
            const QString field = m_model->columns().at(column).field;
            for (const db::Row& r : m_model->rowSet().rows())
                value += r.has(field) ? r.value(field).toDouble() : 0.0;
        }
        return it->format ? it->format(value) : QString::number(value, 'g', 15);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QHeaderView* h = m_view->horizontalHeader();
        // The view is a sibling, not an ancestor: both are placed through their common window.
        const int offset =
            m_view->viewport()->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            // sectionViewportPosition takes the logical column and already allows for scrolling
            // and moved sections, so only the offset between the two widgets has to be added.
            const QRect r(offset + h->sectionViewportPosition(it.key()), 0, h->sectionSize(it.key()), height());
            p.drawRect(r.adjusted(0, 1, -1, -2));
            p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text(it.key()));
        }
    }

private:
    QTableView* m_view;
    RowSetModel* m_model;
    QMap<int, Item> m_items;
};

DataGrid::DataGrid(RowSet& rows, QList<GridColumn> columns, QWidget* parent)
    : QWidget(parent), m_model(new RowSetModel(rows, std::move(columns), this)),
      m_proxy(new QSortFilterProxyModel(this)), m_view(new QTableView(this)) {
    m_proxy->setSourceModel(m_model);
    // Sorting compares the model's EditRole values rather than the displayed text, and string
    // comparison follows the locale.
    m_proxy->setSortRole(Qt::EditRole);
    m_proxy->setSortLocaleAware(true);
    m_view->setModel(m_proxy);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->setWordWrap(true);
    // Tab moves on to the window's next control instead of walking the cells round and round.
    m_view->setTabKeyNavigation(false);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Until a header is clicked the rows keep the order of the select.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    // A width above 0 is applied once here; columns with width 0 are left to fitColumns.
    for (int i = 0; i < m_model->columns().size(); ++i)
        if (m_model->columns().at(i).width > 0)
            m_view->setColumnWidth(i, m_model->columns().at(i).width);
    // The filter sees Enter before the table handles it, so the key can choose the row.
    m_view->installEventFilter(this);
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double-click that starts editing a cell is the cell's, not a choice of the row.
        const bool edits = (index.flags() & Qt::ItemIsEditable) &&
                           (m_view->editTriggers() & QAbstractItemView::DoubleClicked);
        if (index.isValid() && !edits)
            chooseCurrent();
    });

    // Focus given to the grid goes to its table, so a window that opens on its list takes keys at once.
    setFocusProxy(m_view);
    // The footer sits directly under the table, with no margin or spacing, so its column boxes
    // line up below the cells.
    m_footer = new FooterBar(m_view, m_model, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    // The view-to-row-set and row-set-to-view links both run through m_syncing, so a change made
    // by one side does not bounce back.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { syncCurrentFromView(); });
    connect(&rows, &RowSet::currentChanged, this, [this] { syncCurrentToView(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        syncCurrentToView();
        fitColumns();
    });
    // Runs the first sync and fit for the rows already present when the grid is built.
    syncCurrentToView();
    fitColumns();
}

// The previously named column goes back to Interactive, so only one column stretches at a time. An
// unknown field gives -1 from columnOf, which hands the stretch back to the last section.
void DataGrid::setStretchColumn(const QString& field) {
    QHeaderView* h = m_view->horizontalHeader();
    if (m_stretch >= 0)
        h->setSectionResizeMode(m_stretch, QHeaderView::Interactive);
    m_stretch = m_model->columnOf(field);
    h->setStretchLastSection(m_stretch < 0);
    if (m_stretch >= 0)
        h->setSectionResizeMode(m_stretch, QHeaderView::Stretch);
    fitColumns();
}

// Example: with four columns and none named, column 3 stretches and is skipped, as is any column
// with a set width; the rest are resized to their content.
void DataGrid::fitColumns() {
    // The stretching column (the last one until another is named) takes what the others leave.
    const int stretch = m_stretch >= 0 ? m_stretch : int(m_model->columns().size()) - 1;
    for (int i = 0; i < m_model->columns().size(); ++i)
        if (i != stretch && m_model->columns().at(i).width == 0)
            m_view->resizeColumnToContents(i);
}

// True only while some receiver is connected to rowChosen; otherwise Enter is not consumed and
// reaches the window's default button.
bool DataGrid::choosing() const { return isSignalConnected(QMetaMethod::fromSignal(&DataGrid::rowChosen)); }

void DataGrid::chooseCurrent() {
    if (!choosing() || !m_view->currentIndex().isValid() || rowSet().isEditing())
        return;
    emit rowChosen(rowSet().currentIndex());
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, which is masked out so that key still counts as
        // plain; Shift+Enter or Ctrl+Enter does not choose.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // Keys typed into an open cell editor go to the editor, not here.
        if (enter && plain && choosing() && m_view->currentIndex().isValid() && !rowSet().isEditing()) {
            chooseCurrent();
            // Consumed so the key reaches neither the table nor the window.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A field with no column is ignored without error.
void DataGrid::setFooter(const QString& field, Footer kind, std::function<QString(double)> format) {
    const int column = m_model->columnOf(field);
    if (column >= 0)
        m_footer->set(column, {kind, std::move(format)});
}

QString DataGrid::footerText(const QString& field) const { return m_footer->text(m_model->columnOf(field)); }

void DataGrid::syncCurrentToView() {
    if (m_syncing)
        return;
    m_syncing = true;
    RowSet& rs = rowSet();
    // While editing, the view follows the edit row rather than the row set's current index.
    const int modelRow = rs.isEditing() ? rs.editIndex() : m_model->modelRowOf(rs.currentIndex());
    // The current column is kept; with no current index its column is -1, so column 0 is used
    // instead.
    const QModelIndex source = m_model->index(modelRow, qMax(0, m_view->currentIndex().column()));
    const QModelIndex proxy = m_proxy->mapFromSource(source);
    // A row hidden by the proxy, or a source row of -1, maps to an invalid index, and the view is
    // then left as it is.
    if (proxy.isValid()) {
        // setCurrentIndex emits currentRowChanged; because m_syncing is set, syncCurrentFromView
        // returns at once instead of writing the row back.
        m_view->selectionModel()->setCurrentIndex(proxy, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        m_view->scrollTo(proxy);
    }
    m_syncing = false;
}

void DataGrid::syncCurrentFromView() {
    if (m_syncing)
        return;
    const QModelIndex source = m_proxy->mapToSource(m_view->currentIndex());
    if (!source.isValid())
        return;
    RowSet& rs = rowSet();
    if (rs.isEditing()) {
        // Leaving the edited row keeps the focus on it until it is posted or cancelled.
        if (source.row() != rs.editIndex())
            syncCurrentToView();
        return;
    }
    m_syncing = true;
    // The model row is turned back into a row-set index with sourceIndex before it becomes
    // current. m_syncing keeps the resulting currentChanged from moving the view again.
    rs.setCurrentIndex(m_model->sourceIndex(source.row()));
    m_syncing = false;
}
