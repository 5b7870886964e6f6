/*
 * Shows per-question answer statistics for a chosen period, programme and testing type, computed
 * from the protocol and bank databases. The constructor reads the filter choices, and "Рассчитать"
 * loads `m_stats` through two read-only transactions. `fillLists` then turns `m_stats` into rows
 * of `CellTableModel`, keeping the list order, so a grid's model row is also the index into
 * `m_stats`. The statistics grid's current row drives `showOptions`, which reads the option texts,
 * and `updateButtons` after every tab, row or data change. `g_instance` keeps one window open at a
 * time.
 */
#include "bankcraft/ui/TfmQuestStat.h"

#include "AppContext.h"
#include "ConnectDB.h"
#include "Connection.h"
#include "DbError.h"
#include "ErrorText.h"
#include "MessageService.h"
#include "RussianText.h"
#include "Transaction.h"
#include "bankcraft/core/QuestStatsReport.h"
#include "bankcraft/core/QuestionEditor.h"
#include "bankcraft/ui/TfmQuest.h"
#include "bankcraft/ui/WindowParts.h"
#include "protocols/CsvFile.h"
#include "protocols/ReportPreview.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

namespace bankcraft {

// Rows of texts with what they sort by and their colour; the rows keep their positions, the grid
// sorts through a proxy.
class CellTableModel : public QAbstractTableModel {
  public:
    // One grid line: `cells` is shown column by column, `sort` gives the values the proxy sorts
    // by, and an invalid `colour` leaves the default background.
    struct Row {
        QStringList cells;
        QVariantList sort; // empty: by the texts
        QColor colour;
    };

    // The number of captions fixes the column count; `rightAligned` holds the indexes of the
    // columns drawn right-aligned.
    CellTableModel(QStringList captions, QList<int> rightAligned, QObject* parent)
        : QAbstractTableModel(parent), m_captions(std::move(captions)), m_right(std::move(rightAligned)) {}

    // Resetting the model makes the attached views, and the proxy behind them, lose their current
    // row, so callers set it again afterwards.
    void setRows(QList<Row> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // Hints are matched to columns by index; a missing or empty hint gives that header no tooltip.
    void setHints(QStringList hints) { m_hints = std::move(hints); }

    // A flat table, so no valid parent has child rows.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_captions.size());
    }

    // The bound check returns nothing for a row that is out of range instead of reading past
    // `m_rows`.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const Row& r = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return r.cells.value(index.column());
        case Qt::ToolTipRole:
            // Only texts longer than 40 characters get themselves as a tooltip; a 40-character
            // text gets none.
            return r.cells.value(index.column()).size() > 40 ? r.cells.value(index.column()) : QVariant();
        case Qt::BackgroundRole:
            return r.colour.isValid() ? QVariant(r.colour) : QVariant();
        case Qt::TextAlignmentRole:
            return int((m_right.contains(index.column()) ? Qt::AlignRight : Qt::AlignLeft) |
                       Qt::AlignVCenter);
        case Qt::UserRole:
            // `UserRole` is the proxy's sort role. Columns past the end of `sort` fall back to the
            // text, so the never-asked rows, which carry two sort values, sort columns 0 and 1 by
            // those values and the rest by text.
            return index.column() < r.sort.size() ? r.sort.at(index.column()) : r.cells.value(index.column());
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_captions.value(section);
        // The header tooltip comes only from a non-empty hint; otherwise the base class answers.
        if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && !m_hints.value(section).isEmpty())
            return m_hints.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

  private:
    QStringList m_captions;
    QList<int> m_right;
    QStringList m_hints;
    QList<Row> m_rows;
};

namespace {

// A `QPointer` clears itself when the window is destroyed, so `instance()` returns null again
// after the window is freed.
QPointer<TfmQuestStat> g_instance;

const QString kError = QStringLiteral("Ошибка");
const QString kAttention = QStringLiteral("Внимание!");
const QString kCrLf = QStringLiteral("\r\n");
const QString kAll = QStringLiteral("Все");

// Returns the same pointer, so a widget can be created and named in one expression.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QDateEdit* dateEdit(const char* name, QWidget* parent) {
    auto* dt = named(new QDateEdit(parent), name);
    dt->setLocale(ru::locale());
    dt->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dt->setCalendarPopup(true);
    return dt;
}

// "Все" is always item 0, ahead of the values read from the protocols; `chosenText` relies on that
// position.
QComboBox* choice(const char* name, const QStringList& values, QWidget* parent) {
    auto* cb = named(new QComboBox(parent), name);
    cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cb->setMinimumContentsLength(20);
    cb->addItem(kAll);
    cb->addItems(values);
    return cb;
}

// Index 0 ("Все"), or -1 when nothing is chosen, gives an empty string. A value spelled like "Все"
// further down the list is still returned as text.
QString chosenText(const QComboBox* cb) {
    return cb->currentIndex() > 0 ? cb->currentText() : QString();
}

// A sortable grid wraps the model in a proxy that sorts by `UserRole`, locale-aware. The sort
// indicator starts at -1, so rows appear in model order until a header is clicked. A grid that is
// not sortable shows the model directly, so its rows are the model's rows.
QTableView* grid(const char* name, QAbstractItemModel* model, QWidget* parent, bool sortable) {
    auto* view = named(new QTableView(parent), name);
    if (sortable) {
        auto* proxy = new QSortFilterProxyModel(view);
        proxy->setSourceModel(model);
        proxy->setSortRole(Qt::UserRole);
        proxy->setSortLocaleAware(true);
        view->setModel(proxy);
        view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        view->setSortingEnabled(true);
    } else {
        view->setModel(model);
    }
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of one text line plus 6 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    return view;
}

// Widths are applied from column 0 onwards; columns beyond the list keep their default width.
void setWidths(QTableView* view, const QList<int>& widths) {
    for (int i = 0; i < widths.size(); ++i)
        view->setColumnWidth(i, widths[i]);
}

// The row of the model behind the grid's current row; -1 without one.
int sourceRow(const QTableView* view) {
    const QModelIndex index = view->currentIndex();
    if (!index.isValid())
        return -1;
    const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(view->model());
    // The proxy row is mapped back to the model row, which equals the index into `m_stats` because
    // `fillLists` builds the rows in list order.
    return proxy ? proxy->mapToSource(index).row() : index.row();
}

// Turns the enum columns into the plain indexes `CellTableModel` uses for right alignment.
QList<int> columns(std::initializer_list<StatColumn> list) {
    QList<int> out;
    for (StatColumn c : list)
        out << int(c);
    return out;
}

} // namespace

// `buildFilters` reads the database first, so a `db::Error` leaves the constructor before
// `g_instance` is set, and `showStat` catches it.
TfmQuestStat::TfmQuestStat(AppContext& ctx, Tdm& dm, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_dm(dm) {
    setUpWindow(this, QStringLiteral("TfmQuestStat"), QStringLiteral("Статистика вопросов"), {1200, 720});

    QWidget* filters = buildFilters();
    m_tabs = named(new QTabWidget(this), "pcStat");
    m_tabs->addTab(buildStatPage(), QStringLiteral("Статистика"));
    m_tabs->addTab(buildNeverPage(), QStringLiteral("Не задававшиеся"));
    // The button states depend on the tab shown, so they are re-checked on every tab change.
    connect(m_tabs, &QTabWidget::currentChanged, this, &TfmQuestStat::updateButtons);

    m_lbTotal = named(new QLabel(QStringLiteral("Выберите период и нажмите «Рассчитать»"), this), "lbTotal");
    m_bQuest = windowButton(QStringLiteral("bQuest"), QStringLiteral("Открыть вопрос"), this);
    m_bPrint = windowButton(QStringLiteral("bPrint"), QStringLiteral("Печать"), this);
    m_bCsv = windowButton(QStringLiteral("bCsv"), QStringLiteral("В CSV"), this);
    QPushButton* exit = windowButton(QStringLiteral("bExit"), QStringLiteral("Выход"), this);
    connect(m_bQuest, &QPushButton::clicked, this, &TfmQuestStat::openQuestion);
    connect(m_bPrint, &QPushButton::clicked, this, &TfmQuestStat::print);
    connect(m_bCsv, &QPushButton::clicked, this, &TfmQuestStat::exportCsv);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_lbTotal);
    buttons->addStretch();
    buttons->addWidget(m_bQuest);
    buttons->addWidget(m_bPrint);
    buttons->addWidget(m_bCsv);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    // Nothing has been calculated yet, so print and CSV start disabled.
    updateButtons();
    g_instance = this;
}

TfmQuestStat::~TfmQuestStat() = default;

TfmQuestStat* TfmQuestStat::instance() {
    return g_instance.data();
}

// A window that is already open is raised and activated instead of a second one being made.
void TfmQuestStat::showStat(AppContext& ctx, Tdm& dm, QWidget* parent, const ModalRunner& runner) {
    if (TfmQuestStat* open = instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    // The protocols give the figures, the bank the topics, documents and texts.
    if (!ensureConnected(ctx, DbKind::Prot) || !ensureConnected(ctx, DbKind::Bank))
        return;
    // A failed construction is reported inside the factory, which then returns null.
    showCreated(runner, ctx.messages(), [&]() -> QDialog* {
        try {
            auto* window = new TfmQuestStat(ctx, dm, parent);
            window->setModalRunner(runner);
            return window;
        } catch (const db::Error& e) {
            ctx.messages().error(kError, QStringLiteral("Не удается прочитать протоколы") + kCrLf +
                                             errortext::describe(e));
            return nullptr;
        }
    });
}

QWidget* TfmQuestStat::buildFilters() {
    // One read-only transaction serves both lists and is committed before any widget is built.
    db::Transaction tr(m_ctx.DB_Prot(), db::TransactionParams::readOnlyCommitted());
    const QStringList programmes = QuestStatsDb::programmes(tr);
    const QStringList tests = QuestStatsDb::testNames(tr);
    tr.commit();

    auto* box = new QWidget(this);
    const QDate today = QDate::currentDate();
    m_dtFrom = dateEdit("dtFrom", box);
    m_dtTo = dateEdit("dtTo", box);
    // The default period runs from one year back up to today.
    m_dtFrom->setDate(today.addYears(-1));
    m_dtTo->setDate(today);
    m_cbProg = choice("cbProg", programmes, box);
    m_cbTest = choice("cbTestName", tests, box);
    QPushButton* calc = windowButton(QStringLiteral("bCalc"), QStringLiteral("Рассчитать"), box);
    connect(calc, &QPushButton::clicked, this, &TfmQuestStat::calculate);

    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // Each label is the buddy of its field, so the `&` mnemonic in the caption moves focus to the
    // field.
    const auto add = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, box);
        label->setBuddy(field);
        row->addWidget(label);
        row->addWidget(field);
        row->addSpacing(8);
    };
    add(QStringLiteral("Период &с"), m_dtFrom);
    add(QStringLiteral("п&о"), m_dtTo);
    add(QStringLiteral("П&рограмма:"), m_cbProg);
    add(QStringLiteral("&Тип тестирования:"), m_cbTest);
    row->addWidget(calc);
    row->addStretch();
    return box;
}

QWidget* TfmQuestStat::buildStatPage() {
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);

    m_statModel = new CellTableModel(
        statCaptions(),
        columns({StatColumn::Code, StatColumn::Level, StatColumn::Asked, StatColumn::Facility,
                 StatColumn::Partial, StatColumn::PointBiserial, StatColumn::Discrimination}),
        this);
    // One hint per statistics column, in column order, to match `setHints`' indexing.
    QStringList hints;
    for (int c = 0; c < int(StatColumn::Count); ++c)
        hints << statHint(StatColumn(c));
    m_statModel->setHints(hints);
    m_sgStat = grid("sgStat", m_statModel, split, true);
    setWidths(m_sgStat, {60, 60, 150, 170, 330, 50, 50, 70, 50, 50, 200});
    // Watched so that Enter opens the question; see `eventFilter`.
    m_sgStat->installEventFilter(this);
    connect(m_sgStat, &QAbstractItemView::doubleClicked, this, &TfmQuestStat::openQuestion);
    // The selection model belongs to the proxy, so this fires on every current-row change,
    // including those after a header click. Each change re-reads the option texts.
    connect(m_sgStat->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        showOptions();
        updateButtons();
    });

    auto* lower = new QWidget(split);
    m_edText = named(new QPlainTextEdit(lower), "edText");
    m_edText->setReadOnly(true);
    // Sized for about four lines of text.
    m_edText->setMaximumHeight(m_edText->fontMetrics().height() * 4 + 12);
    m_ansModel = new CellTableModel(optionCaptions(),
                                    {int(OptionColumn::Code), int(OptionColumn::Overall),
                                     int(OptionColumn::Top), int(OptionColumn::Bottom)},
                                    this);
    // Not sortable, so option rows stay in the order of `s->options`.
    m_sgAns = grid("sgAns", m_ansModel, lower, false);
    setWidths(m_sgAns, {50, 560, 70, 80, 90, 90});
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(new QLabel(QStringLiteral("Варианты ответов текущего вопроса:"), lower));
    lowerLayout->addWidget(m_edText);
    lowerLayout->addWidget(m_sgAns, 1);

    split->addWidget(m_sgStat);
    split->addWidget(lower);
    // The statistics grid gets three parts of the height and the options two.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    return split;
}

QWidget* TfmQuestStat::buildNeverPage() {
    m_neverModel =
        new CellTableModel(neverCaptions(), {int(NeverColumn::Code), int(NeverColumn::Level)}, this);
    // Added as the second tab, which is why `neverShown` tests index 1.
    m_sgNever = grid("sgNever", m_neverModel, this, true);
    setWidths(m_sgNever, {60, 60, 200, 250, 600});
    m_sgNever->installEventFilter(this);
    connect(m_sgNever, &QAbstractItemView::doubleClicked, this, &TfmQuestStat::openQuestion);
    connect(m_sgNever->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfmQuestStat::updateButtons);
    return m_sgNever;
}

// "Все" in either combo box becomes an empty programme or testing type in the filter.
QuestStatsFilter TfmQuestStat::filter() const {
    return {m_dtFrom->date(), m_dtTo->date(), chosenText(m_cbProg), chosenText(m_cbTest)};
}

void TfmQuestStat::setPeriod(const QDate& from, const QDate& to) {
    m_dtFrom->setDate(from);
    m_dtTo->setDate(to);
}

bool TfmQuestStat::calculate() {
    const QuestStatsFilter f = filter();
    // A start after the end is refused; equal dates pass as a one-day period.
    if (f.from > f.to) {
        m_ctx.messages().information(kAttention, QStringLiteral("Начало периода позже его конца"));
        return false;
    }
    // On a `db::Error` the cursor is restored before the message box appears, so the box is not
    // shown under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        db::Transaction prot(m_ctx.DB_Prot(), db::TransactionParams::readOnlyCommitted());
        db::Transaction bank(m_ctx.DB_BTZ(), db::TransactionParams::readOnlyCommitted());
        // `m_stats` is replaced only when `compute` returns. A failure keeps the previous figures,
        // `m_calculated` and lists as they were.
        m_stats = QuestStatsDb::compute(prot, bank, f);
        prot.commit();
        bank.commit();
    } catch (const db::Error& e) {
        QApplication::restoreOverrideCursor();
        m_ctx.messages().error(kError, QStringLiteral("Не удается рассчитать статистику вопросов") + kCrLf +
                                           errortext::describe(e));
        return false;
    }
    QApplication::restoreOverrideCursor();
    // Print titles use this filter, because the filter widgets can be changed later without
    // recalculating.
    m_calculated = f;
    m_hasStats = true;
    fillLists();
    return true;
}

// Rows follow the order of `m_stats`, which `currentStat`/`currentNever` rely on through
// `sourceRow`.
void TfmQuestStat::fillLists() {
    QList<CellTableModel::Row> rows;
    for (const QuestionStat& s : m_stats.questions) {
        CellTableModel::Row r;
        for (int c = 0; c < int(StatColumn::Count); ++c) {
            r.cells << statCell(s, StatColumn(c));
            r.sort << statSortValue(s, StatColumn(c));
        }
        r.colour = statRowColour(s);
        rows << r;
    }
    m_statModel->setRows(rows);
    rows.clear();
    for (const BankQuestion& q : m_stats.neverAsked) {
        CellTableModel::Row r;
        for (int c = 0; c < int(NeverColumn::Count); ++c)
            r.cells << neverCell(q, NeverColumn(c));
        // Code and level sort the first two columns; the other columns sort by text.
        r.sort = {q.key.code, q.key.level};
        rows << r;
    }
    m_neverModel->setRows(rows);
    // With 12 never-asked questions, for example, the tab reads "Не задававшиеся (12)".
    m_tabs->setTabText(1, QStringLiteral("Не задававшиеся (") + QString::number(m_stats.neverAsked.size()) +
                              u')');
    m_lbTotal->setText(statTotals(m_stats));
    // `setRows` cleared the current rows, so the first row is made current again wherever a list
    // has one.
    for (QTableView* view : {m_sgStat, m_sgNever})
        if (view->model()->rowCount() > 0)
            view->setCurrentIndex(view->model()->index(0, 0));
    // An empty list sets no current row and fires no signal, so the options and buttons are
    // refreshed here as well.
    showOptions();
    updateButtons();
}

const QuestionStat* TfmQuestStat::currentStat() const {
    const int row = sourceRow(m_sgStat);
    // Null when there is no current row or the row lies outside `m_stats.questions`.
    return row >= 0 && row < m_stats.questions.size() ? &m_stats.questions.at(row) : nullptr;
}

const BankQuestion* TfmQuestStat::currentNever() const {
    const int row = sourceRow(m_sgNever);
    return row >= 0 && row < m_stats.neverAsked.size() ? &m_stats.neverAsked.at(row) : nullptr;
}

bool TfmQuestStat::neverShown() const {
    return m_tabs->currentIndex() == 1;
}

// The options with their texts as the question's latest protocol showed them.
void TfmQuestStat::showOptions() {
    const QuestionStat* s = currentStat();
    QList<CellTableModel::Row> rows;
    // With no current question, the text and the options grid are both emptied.
    if (!s) {
        m_edText->clear();
        m_ansModel->setRows(rows);
        return;
    }
    m_edText->setPlainText(s->text);
    std::map<int, QString> texts;
    // A read failure is reported, but the options are still listed. `texts[o.ansCode]` inserts an
    // empty string for any code that was not read, so those option texts come out blank.
    try {
        db::Transaction tr(m_ctx.DB_Prot(), db::TransactionParams::readOnlyCommitted());
        texts = QuestStatsDb::optionTexts(tr, s->lastProtCode, s->key);
        tr.commit();
    } catch (const db::Error& e) {
        m_ctx.messages().error(kError, QStringLiteral("Не удается прочитать варианты ответов") + kCrLf +
                                           errortext::describe(e));
    }
    for (const OptionStat& o : s->options) {
        CellTableModel::Row r;
        for (int c = 0; c < int(OptionColumn::Count); ++c)
            r.cells << optionCell(o, texts[o.ansCode], OptionColumn(c));
        if (o.keyed)
            r.colour = QColor(0xC0, 0xDC, 0xC0); // the key, as a checked answer is drawn
        rows << r;
    }
    m_ansModel->setRows(rows);
}

// "Открыть вопрос" on the statistics tab needs a current question that is still in the bank; print
// needs any successful calculation. CSV also needs the shown list to be non-empty: with no
// never-asked questions, CSV is disabled on the second tab while print stays enabled.
void TfmQuestStat::updateButtons() {
    const bool never = neverShown();
    const QuestionStat* s = never ? nullptr : currentStat();
    m_bQuest->setEnabled(never ? currentNever() != nullptr : s && s->inBank);
    m_bPrint->setEnabled(m_hasStats);
    m_bCsv->setEnabled(m_hasStats && (never ? !m_stats.neverAsked.isEmpty() : !m_stats.questions.isEmpty()));
}

bool TfmQuestStat::eventFilter(QObject* watched, QEvent* event) {
    // Return and Enter on either grid open the question, and the key is consumed so the dialog
    // does not handle it as well.
    if ((watched == m_sgStat || watched == m_sgNever) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openQuestion();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Never-asked questions come from the bank, so they open directly. A statistics row first checks
// `inBank` and reports its code and level when the question is missing.
void TfmQuestStat::openQuestion() {
    if (neverShown()) {
        if (const BankQuestion* q = currentNever())
            openInEditor(q->key);
        return;
    }
    const QuestionStat* s = currentStat();
    if (!s)
        return;
    if (!s->inBank) {
        m_ctx.messages().information(
            kAttention, QStringLiteral("Тестового задания с кодом ") + QString::number(s->key.code) +
                            QStringLiteral(" (уровень ") + QString::number(s->key.level) +
                            QStringLiteral(") нет в базе тестовых заданий"));
        return;
    }
    openInEditor(s->key);
}

// The editor is deleted when `locateQuestion` throws or finds nothing; a `db::Error` is rethrown
// to `showCreated`. When the question is not found, a message naming its code and level is shown
// and null is returned.
void TfmQuestStat::openInEditor(const QuestKey& key) {
    showCreated(m_runner, m_ctx.messages(), [&]() -> QDialog* {
        auto* editor = new TfmQuest(m_dm, this);
        editor->setModalRunner(m_runner);
        bool found = false;
        try {
            found = editor->editor().locateQuestion(key);
        } catch (const db::Error&) {
            delete editor;
            throw;
        }
        if (found)
            return editor;
        delete editor;
        m_ctx.messages().information(kAttention,
                                     QStringLiteral("Тестовое задание с кодом ") + QString::number(key.code) +
                                         QStringLiteral(" (уровень ") + QString::number(key.level) +
                                         QStringLiteral(") не найдено в базе тестовых заданий"));
        return nullptr;
    });
}

void TfmQuestStat::print() {
    if (!m_hasStats)
        return;
    // The report and the file name use `m_stats` and `m_calculated`, so they describe the last
    // calculation, not the current filter widgets.
    showCreated(m_runner, m_ctx.messages(), [this] {
        auto* preview = new protocols::ReportPreview(m_ctx, buildStatReport(m_stats, m_calculated), this);
        // Eleven columns read best across the sheet.
        preview->printer().setPageOrientation(QPageLayout::Landscape);
        // Called after the orientation is changed on the preview's printer.
        preview->pageLayoutChanged();
        preview->setFileName(QStringLiteral("Статистика вопросов ") + ru::date(m_calculated.from) +
                             QStringLiteral(" - ") + ru::date(m_calculated.to));
        return preview;
    });
}

// Bound to the button's state, so a direct call does nothing while the button is disabled. The
// suggested name follows the tab shown.
void TfmQuestStat::exportCsv() {
    if (!m_bCsv->isEnabled())
        return;
    const QString name =
        neverShown() ? QStringLiteral("Не задававшиеся вопросы") : QStringLiteral("Статистика вопросов");
    protocols::saveCsvAs(m_ctx.messages(), this, m_ctx.StartDir, name, shownCsv());
}

// Writes the same content as "В CSV", straight to `file` without a save dialog.
bool TfmQuestStat::writeCsv(const QString& file) {
    return protocols::writeCsvFile(m_ctx.messages(), file, shownCsv());
}

QByteArray TfmQuestStat::shownCsv() const {
    return neverShown() ? neverCsv(m_stats.neverAsked) : statCsv(m_stats.questions);
}

} // namespace bankcraft
