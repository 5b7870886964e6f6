/*
 * Shows the list of knowledge checks that are due. The constructor reads every protocol once into
 * a DueList. Each change of a filter control then replaces the rows of a DueListModel with
 * DueList::filtered, and a sort proxy shows those rows in the grid. The model also keeps the
 * reference date and the day count, so texts, colours and sort keys are computed per cell when the
 * view asks. The buttons act on the model's rows: the current row opens its protocol, and the
 * shown rows go to the report preview or to a CSV file. A weak global pointer lets showList raise
 * an open dialog instead of creating a second one.
 */
#include "protocols/TfmDueList.h"

#include "AppContext.h"
#include "ConnectDB.h"
#include "Connection.h"
#include "DbError.h"
#include "ErrorText.h"
#include "MessageService.h"
#include "RussianText.h"
#include "protocols/CsvFile.h"
#include "protocols/DueListReport.h"
#include "protocols/ReportPreview.h"
#include "protocols/TfmProtView.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>
#include <limits>

namespace protocols {

// The rows shown, with their colours; sorted through a proxy by the values behind the texts.
class DueListModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // The whole list is replaced on every filter change, so the model is reset rather than told of
    // row changes. `today` and `days` are kept for the colour and days-left cells.
    void setRows(QList<DueRow> rows, const QDate& today, int days) {
        beginResetModel();
        m_rows = std::move(rows);
        m_today = today;
        m_days = days;
        endResetModel();
    }
    const QList<DueRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: only the invisible root has rows and columns.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(DueColumn::Count);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // Guards against an index left over from before a reset.
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const DueRow& r = m_rows.at(index.row());
        const auto column = DueColumn(index.column());
        switch (role) {
        case Qt::DisplayRole:
            return dueCell(r, column, m_today);
        case Qt::BackgroundRole: {
            // The colour depends only on the row, the date and the day count, so every cell of a
            // row gets the same background. An invalid colour gives no background role value, and
            // the cell stays plain.
            const QColor colour = dueRowColour(r, m_today, m_days);
            return colour.isValid() ? QVariant(colour) : QVariant();
        }
        case Qt::TextAlignmentRole:
            return column == DueColumn::DaysLeft || column == DueColumn::Result
                       ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                       : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
        // UserRole is the proxy's sort role, set in the constructor.
        case Qt::UserRole:
            return sortValue(r, column);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return dueCaptions().value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

  private:
    // Dates and figures sort as such, not as their texts.
    QVariant sortValue(const DueRow& r, DueColumn column) const {
        switch (column) {
        case DueColumn::LastDate:
            // Missing values get extreme keys. In ascending order, rows without a test date come
            // first by last date, and rows with no next date or no days left come last.
            return r.testedAt ? QVariant(*r.testedAt) : QVariant(std::numeric_limits<qint64>::min());
        case DueColumn::NextDate:
            return r.nextDate.isValid() ? QVariant(r.nextDate.toJulianDay())
                                        : QVariant(std::numeric_limits<qint64>::max());
        case DueColumn::DaysLeft: {
            const std::optional<int> left = r.daysLeft(m_today);
            return left ? *left : std::numeric_limits<int>::max();
        }
        case DueColumn::Result:
            // A row without a mark sorts below every real mark.
            return r.mark.isNull() ? QVariant(-std::numeric_limits<double>::max())
                                   : QVariant(r.mark.toDouble());
        default:
            // The other columns sort by their display text, which the proxy compares locale-aware.
            return dueCell(r, column, m_today);
        }
    }

    QList<DueRow> m_rows;
    QDate m_today;
    // Matches the spin box's starting value.
    int m_days = 30;
};

namespace {

// Weak pointer: it turns null when the dialog, created with WA_DeleteOnClose, is destroyed.
// showList then creates a new dialog instead of raising a dead one.
QPointer<TfmDueList> g_instance;

const QString kError = QStringLiteral("Ошибка");
const QString kCrLf = QStringLiteral("\r\n");

QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, Enter pressed in the dialog does not press one of these buttons.
    // Enter in the grid is handled by the event filter.
    b->setAutoDefault(false);
    return b;
}

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QComboBox* choice(const char* name, QWidget* parent) {
    auto* cb = named(new QComboBox(parent), name);
    cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The box is sized for 18 characters rather than its longest entry, so long enterprise names
    // do not widen the filter row.
    cb->setMinimumContentsLength(18);
    return cb;
}

// Refills a filter's choices and keeps the one chosen when it is still offered.
void setChoices(QComboBox* cb, const QStringList& values) {
    // Index 0 is always "Все", so only a real value is remembered.
    const QString chosen = cb->currentIndex() > 0 ? cb->currentText() : QString();
    // Signals are blocked so that clearing and refilling do not run applyFilter for each
    // intermediate index. Every caller applies the filter itself afterwards.
    const QSignalBlocker block(cb);
    cb->clear();
    cb->addItem(QStringLiteral("Все"));
    cb->addItems(values);
    // Example: with values [A, B, C] and B chosen before, indexOf gives 1 and the box shows index
    // 2. A value no longer offered gives -1 and therefore index 0.
    cb->setCurrentIndex(int(values.indexOf(chosen)) + 1); // "Все" when it is gone
}

QString chosenText(const QComboBox* cb) {
    // "Все" yields an empty string, the value the filter receives for no restriction.
    return cb->currentIndex() > 0 ? cb->currentText() : QString();
}

QString daysWord(int days) {
    return ru::plural(days, QStringLiteral("день"), QStringLiteral("дня"), QStringLiteral("дней"));
}

} // namespace

TfmDueList::TfmDueList(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_today(QDate::currentDate()) {
    setObjectName(QStringLiteral("TfmDueList"));
    setWindowTitle(QStringLiteral("Сроки проверки знаний"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1320, 680);

    db::Connection& prot = ctx.DB_Prot();
    // A db::Error thrown while reading the protocols leaves the constructor. showList catches it.
    if (!prot.isOpen())
        prot.open();
    // The card sets of the bank, when it is open, tell a set's name from its card's for certain.
    QStringList cardSets;
    if (ctx.DB_BTZ().isOpen()) {
        try {
            // The bank is optional here: it is read only when its connection is already open.
            cardSets = DueDb::readCardSets(ctx.DB_BTZ().defaultTransaction());
        } catch (const db::Error&) {
            // Without them the card's name is cut off at its last ". ", which is right for the usual names.
        }
    }
    // All protocols are read once. Later filtering works on this list in memory.
    m_list = std::make_unique<DueList>(DueDb::readProtocols(prot.defaultTransaction()), cardSets);

    // Must run before anything uses this->layout(): it creates the dialog's vertical layout, which
    // the code below fetches and fills.
    buildFilters();

    m_model = new DueListModel(this);
    auto* proxy = new QSortFilterProxyModel(this);
    proxy->setSourceModel(m_model);
    // The proxy sorts by the model's UserRole values, so dates and numbers sort as values.
    proxy->setSortRole(Qt::UserRole);
    proxy->setSortLocaleAware(true);
    m_sgDue = named(new QTableView(this), "sgDue");
    m_sgDue->setModel(proxy);
    m_sgDue->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sgDue->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sgDue->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sgDue->setTabKeyNavigation(false);
    m_sgDue->setWordWrap(false);
    m_sgDue->verticalHeader()->hide();
    // Rows of one line: the list may hold tens of thousands of them.
    m_sgDue->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_sgDue->verticalHeader()->setDefaultSectionSize(m_sgDue->fontMetrics().height() + 6);
    QHeaderView* header = m_sgDue->horizontalHeader();
    header->setSectionsMovable(true);
    // No sort column at first, so the grid keeps the order DueList::filtered gives until a header
    // is clicked. Enabling sorting with a real column would sort at once.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_sgDue->setSortingEnabled(true);
    // Names and programmes get room to be read; every column at least shows its whole caption.
    const QList<int> widths = {200, 120, 120, 170, 0, 0, 0, 0, 0};
    const QFontMetrics captions(header->font());
    for (int i = 0; i < widths.size(); ++i)
        m_sgDue->setColumnWidth(i, std::max(widths[i], captions.horizontalAdvance(dueCaptions().at(i)) + 24));
    // Routes the grid's key presses through eventFilter, where Enter opens the current protocol.
    m_sgDue->installEventFilter(this);
    connect(m_sgDue, &QAbstractItemView::doubleClicked, this, [this] { openCurrent(); });
    // The Open button depends on the current row, so it is updated whenever that row changes.
    connect(m_sgDue->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateButtons(); });

    m_lbCount = named(new QLabel(this), "lbCount");
    m_bOpen = button("bOpen", QStringLiteral("Протокол"), this);
    m_bPrint = button("bPrint", QStringLiteral("Печать"), this);
    m_bCsv = button("bCsv", QStringLiteral("В CSV"), this);
    QPushButton* exit = button("bExit", QStringLiteral("Выход"), this);
    connect(m_bOpen, &QPushButton::clicked, this, &TfmDueList::openCurrent);
    connect(m_bPrint, &QPushButton::clicked, this, &TfmDueList::print);
    connect(m_bCsv, &QPushButton::clicked, this, &TfmDueList::exportCsv);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_lbCount);
    buttons->addStretch();
    buttons->addWidget(m_bOpen);
    buttons->addWidget(m_bPrint);
    buttons->addWidget(m_bCsv);
    buttons->addWidget(exit);
    // This is the layout buildFilters set on the dialog. The grid takes the remaining height with
    // stretch 1.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(m_sgDue, 1);
    layout->addLayout(buttons);

    // Choices come before the filter because applyFilter reads the combo boxes. The filter also
    // sets the first current row before focus moves to the grid.
    fillChoices();
    applyFilter();
    m_sgDue->setFocus();
    // Registered last, so a constructor that throws leaves no instance behind.
    g_instance = this;
}

TfmDueList::~TfmDueList() = default;

TfmDueList* TfmDueList::instance() {
    return g_instance.data();
}

void TfmDueList::showList(AppContext& ctx, QWidget* parent, const ModalRunner& runner) {
    // A second request only brings the existing dialog to the front.
    if (TfmDueList* open = instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    if (!ensureConnected(ctx, DbKind::Prot))
        return;
    // A db::Error from the constructor is turned into a message and a null dialog, so the
    // exception does not leave showList.
    showCreated(runner, ctx.messages(), [&]() -> QDialog* {
        try {
            auto* list = new TfmDueList(ctx, parent);
            // Set before the dialog is shown, so the protocol viewer and the preview opened from
            // it use the same runner.
            list->setModalRunner(runner);
            return list;
        } catch (const db::Error& e) {
            ctx.messages().error(kError, QStringLiteral("Не удается прочитать протоколы") + kCrLf +
                                             errortext::describe(e));
            return nullptr;
        }
    });
}

void TfmDueList::buildFilters() {
    m_rbOverdue = named(new QRadioButton(QStringLiteral("Просрочено"), this), "rbOverdue");
    m_rbSoon = named(new QRadioButton(QStringLiteral("В ближайшие"), this), "rbSoon");
    m_rbAll = named(new QRadioButton(QStringLiteral("Все"), this), "rbAll");
    m_seDays = named(new QSpinBox(this), "seDays");
    // Up to 3650 days for the "В ближайшие" period.
    m_seDays->setRange(1, 3650);
    m_seDays->setValue(30);
    // Values are set before any signal is connected, so no filter runs while the model does not
    // yet exist. For the same reason the label is written by hand here.
    m_lbDays = named(new QLabel(daysWord(30), this), "lbDays");
    m_rbSoon->setChecked(true);
    m_cbUntested = named(new QCheckBox(QStringLiteral("Показывать не проверявшихся"), this), "cbUntested");

    m_cbFirm = choice("cbFirm", this);
    m_cbPost = choice("cbPost", this);
    m_cbProg = choice("cbProg", this);
    m_edName = named(new QLineEdit(this), "edName");
    m_edName->setClearButtonEnabled(true);
    m_edName->setPlaceholderText(QStringLiteral("часть фамилии, имени или отчества"));

    auto* period = new QHBoxLayout;
    period->addWidget(m_rbOverdue);
    period->addSpacing(12);
    period->addWidget(m_rbSoon);
    period->addWidget(m_seDays);
    period->addWidget(m_lbDays);
    period->addSpacing(12);
    period->addWidget(m_rbAll);
    period->addStretch();
    period->addWidget(m_cbUntested);

    auto* choices = new QGridLayout;
    const auto add = [this, choices](int row, int column, const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        // A field in column c sits in grid column 2c+1, with its label at 2c. The buddy makes the
        // label's & shortcut focus the field.
        choices->addWidget(label, row, column * 2);
        choices->addWidget(field, row, column * 2 + 1);
    };
    add(0, 0, QStringLiteral("&Предприятие:"), m_cbFirm);
    add(0, 1, QStringLiteral("&Должность:"), m_cbPost);
    add(0, 2, QStringLiteral("П&рограмма:"), m_cbProg);
    add(1, 0, QStringLiteral("&ФИО:"), m_edName);
    // Only the field columns stretch; the labels keep their natural width.
    for (int c : {1, 3, 5})
        choices->setColumnStretch(c, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addLayout(choices);

    for (QRadioButton* rb : {m_rbOverdue, m_rbSoon, m_rbAll})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            // toggled fires for the button turned off as well as the one turned on. Acting on `on`
            // only runs the filter once per change.
            if (on)
                applyFilter();
        });
    connect(m_seDays, &QSpinBox::valueChanged, this, [this](int days) {
        m_lbDays->setText(daysWord(days));
        applyFilter();
    });
    for (QComboBox* cb : {m_cbFirm, m_cbPost, m_cbProg})
        connect(cb, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    connect(m_edName, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(m_cbUntested, &QCheckBox::toggled, this, &TfmDueList::untestedToggled);
}

DueFilter TfmDueList::filter() const {
    DueFilter f;
    // "В ближайшие" is the fallback when neither of the other two buttons is checked. The day
    // count is passed whatever the period.
    f.period = m_rbOverdue->isChecked() ? DuePeriod::Overdue
               : m_rbAll->isChecked()   ? DuePeriod::All
                                        : DuePeriod::Soon;
    f.days = m_seDays->value();
    f.firmName = chosenText(m_cbFirm);
    f.postName = chosenText(m_cbPost);
    f.programme = chosenText(m_cbProg);
    f.name = m_edName->text();
    f.untested = m_cbUntested->isChecked();
    return f;
}

const QList<DueRow>& TfmDueList::shownRows() const {
    // The model's own order; the proxy's sorting is not applied here.
    return m_model->rows();
}

void TfmDueList::fillChoices() {
    setChoices(m_cbFirm, m_list->firms());
    setChoices(m_cbPost, m_list->posts());
    setChoices(m_cbProg, m_list->programmes());
}

void TfmDueList::applyFilter() {
    const DueFilter f = filter();
    // The model also receives f.days, so row colours follow the spin box.
    m_model->setRows(m_list->filtered(f, m_today), m_today, f.days);
    // Example: "Строк: 12 из 340", the rows passing the filter against all rows in the list.
    m_lbCount->setText(QStringLiteral("Строк: ") + QString::number(m_model->rowCount()) +
                       QStringLiteral(" из ") + QString::number(m_list->rows().size()));
    if (m_model->rowCount() > 0)
        m_sgDue->setCurrentIndex(m_sgDue->model()->index(0, 0));
    // Called explicitly because an empty result sets no current row and so emits no
    // currentRowChanged.
    updateButtons();
}

void TfmDueList::untestedToggled(bool on) {
    // Staff are read only the first time the box is checked. Later toggles just filter again.
    if (on && !m_list->hasUntested()) {
        bool read = ensureConnected(m_ctx, DbKind::Person);
        if (read) {
            try {
                m_list->addUntested(DueDb::readStaff(m_ctx.DB_Person().defaultTransaction()));
            } catch (const db::Error& e) {
                m_ctx.messages().error(kError, QStringLiteral("Не удается прочитать список сотрудников") +
                                                   kCrLf + errortext::describe(e));
                read = false;
            }
        }
        // On failure the box is unchecked with its signals blocked, so this slot does not run
        // again and the shown rows stay as they were.
        if (!read) {
            const QSignalBlocker block(m_cbUntested);
            m_cbUntested->setChecked(false);
            return;
        }
        // The added employees may bring enterprises, positions or programmes the choices did not
        // offer yet.
        fillChoices();
    }
    applyFilter();
}

const DueRow* TfmDueList::currentRow() const {
    const QModelIndex index = m_sgDue->currentIndex();
    if (!index.isValid())
        return nullptr;
    // The view's model is the proxy set in the constructor. Mapping back gives the index into the
    // model's list.
    const auto* proxy = static_cast<const QSortFilterProxyModel*>(m_sgDue->model());
    const int row = proxy->mapToSource(index).row();
    return row >= 0 && row < m_model->rows().size() ? &m_model->rows().at(row) : nullptr;
}

void TfmDueList::updateButtons() {
    const DueRow* row = currentRow();
    // Open is enabled only for rows with a test behind them. Printing and CSV need at least one
    // shown row.
    m_bOpen->setEnabled(row && row->tested);
    m_bPrint->setEnabled(m_model->rowCount() > 0);
    m_bCsv->setEnabled(m_model->rowCount() > 0);
}

bool TfmDueList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_sgDue && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is consumed so that neither the view nor the dialog also handles it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmDueList::openCurrent() {
    const DueRow* row = currentRow();
    // A row of someone never tested has no protocol to open, which matches the Open button's
    // state.
    if (!row || !row->tested)
        return;
    // The viewer is shown through the dialog's runner, with this dialog as parent.
    TfmProtView::showProtocol(m_ctx, row->protCode, TfmProtView::Mode::Full, this, m_runner);
}

void TfmDueList::print() {
    if (m_model->rowCount() == 0)
        return;
    showCreated(m_runner, m_ctx.messages(), [this] {
        // The report takes the model's rows in list order, not the grid's sort order, together
        // with the current filter and the fixed date.
        auto* preview = new ReportPreview(m_ctx, buildDueReport(m_model->rows(), filter(), m_today), this);
        // Nine columns read best across the sheet.
        preview->printer().setPageOrientation(QPageLayout::Landscape);
        // Called after the orientation is changed directly on the preview's printer.
        preview->pageLayoutChanged();
        // The same title names the CSV file in exportCsv.
        preview->setFileName(dueTitle(m_today));
        return preview;
    });
}

void TfmDueList::exportCsv() {
    if (m_model->rowCount() > 0)
        saveCsvAs(m_ctx.messages(), this, m_ctx.StartDir, dueTitle(m_today), dueCsv(m_model->rows(), m_today));
}

bool TfmDueList::writeCsv(const QString& file) {
    // Unlike exportCsv, this writes even when no row is shown.
    return writeCsvFile(m_ctx.messages(), file, dueCsv(m_model->rows(), m_today));
}

} // namespace protocols
