/*
 * Shows one protocol: a header read through ProtocolDb::readHeader and, in full mode, the
 * protocol's questions with the answers given to the current question, plus on demand every answer
 * variant of that question. The three row sets share the protocol database's default transaction;
 * a change of the current question reopens the open answer sets with that question's key. Short
 * mode hides the question pane and shows the commission memo instead. showProtocol is the way in:
 * it reuses a live viewer, fills it through openProtocol before showing it, and deletes it after
 * the modal run, with applyMode applied again at every show. Printing builds a QTextDocument
 * report while a progress bar in the button row shows its progress, then shows it in
 * ReportPreview.
 */
#include "protocols/TfmProtView.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DbError.h"
#include "MessageService.h"
#include "QuestionPicture.h"
#include "RowSet.h"
#include "RussianText.h"
#include "TfmViewLib.h"
#include "Transaction.h"
#include "protocols/ProtocolReport.h"
#include "protocols/ReportPreview.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <cmath>
#include <QTextDocument>
#include <QVBoxLayout>

namespace protocols {

namespace {

// Set in the constructor, so instance() finds the viewer while showProtocol is still filling it.
QPointer<TfmProtView> g_instance;

// Lime, yellow, orange and red colour the marks "5" to "2"; green and red colour the "верно"
// column.
const QColor kLime(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kOrange(255, 128, 0);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);

// Defaults give a left-aligned column that shows its value without a formatter.
GridColumn column(const char* field, const QString& caption, int width,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                  std::function<QString(const QVariant&)> format = {}) {
    return {QString::fromLatin1(field), caption, width, align, false, std::move(format)};
}

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// The "верно" column: the cell is filled by the mark and shows its word centred and wrapped.
class AnswerMarkDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only the values "1" and "0" get a fill; any other value falls back to ordinary painting. The
    // word is drawn centred and wrapped, inset by 2 pixels at the sides and 1 at the top and
    // bottom.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QVariant value = index.data(Qt::EditRole);
        const QColor fill = TfmProtView::answerMarkColour(value);
        if (!fill.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        painter->fillRect(option.rect, fill);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(option.rect.adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextWordWrap,
                          TfmProtView::answerMarkText(value));
        painter->restore();
    }
};

// The data's lines end in CR LF; a memo shows them as lines.
QString memoText(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A field that shows and is not typed into looks so: it takes the window's face instead of the white
// of an edit.
void looksReadOnly(QWidget* w) {
    QPalette p = w->palette();
    // Base is the background of an edit; giving it the Window colour makes the field look like the
    // window around it.
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    w->setPalette(p);
}

QLineEdit* readOnlyEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    looksReadOnly(e);
    return e;
}

QPlainTextEdit* readOnlyMemo(const char* name, int lines, QWidget* parent) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    looksReadOnly(m);
    // Example: with a line spacing of 16 pixels a five-line memo is 16 * 5 + 10 = 90 pixels high.
    m->setFixedHeight(m->fontMetrics().lineSpacing() * lines + 10);
    return m;
}

QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfmProtView::TfmProtView(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TfmProtView"));
    setWindowTitle(QStringLiteral("Протокол"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(820, 680);
    g_instance = this;

    // All three row sets read in the same transaction, so header, questions and answers come from
    // one view of the data.
    db::Transaction& tr = ctx.DB_Prot().defaultTransaction();
    m_quest =
        std::make_unique<RowSet>(tr,
                                 RowSetSql{ProtocolSql::Questions,
                                           {},
                                           {},
                                           {},
                                           {QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")},
                                           {},
                                           {}},
                                 &ctx.messages());
    m_ans = std::make_unique<RowSet>(
        tr, RowSetSql{ProtocolSql::SelectedAnswers, {}, {}, {}, {QStringLiteral("ANSCODE")}, {}, {}},
        &ctx.messages());
    m_allAns = std::make_unique<RowSet>(
        tr, RowSetSql{ProtocolSql::AllAnswers, {}, {}, {}, {QStringLiteral("ANSCODE")}, {}, {}},
        &ctx.messages());

    auto* layout = new QVBoxLayout(this);
    buildHeaderPane();
    buildAllAnswersPane();
    m_p2 = new QWidget(this);
    m_p2->setObjectName(QStringLiteral("p2"));
    {
        auto* l = new QVBoxLayout(m_p2);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(label(QStringLiteral("Комиссия:"), m_p2));
        // The memo keeps the five-line height as its minimum and its maximum is then released, so
        // it can grow with the stretch it gets in the layout.
        m_memEx = readOnlyMemo("memEx", 5, m_p2);
        m_memEx->setMinimumHeight(m_memEx->height());
        m_memEx->setMaximumHeight(QWIDGETSIZE_MAX);
        l->addWidget(m_memEx, 1);
    }
    buildQuestionPane();
    // From top to bottom: header, all answers (hidden at first), commission memo, questions; the
    // last three share the spare height in the ratio 1:1:2.
    layout->addWidget(m_p1);
    layout->addWidget(m_p4, 1);
    layout->addWidget(m_p2, 1);
    layout->addWidget(m_p3, 2);
    // buildButtons appends its row to the layout made above, so it must run after that layout is
    // installed.
    buildButtons();
    m_p4->hide();

    // A new current question reloads the answers; a reset of the question set only updates the
    // "Библиотека" and "Рисунок" buttons.
    connect(m_quest.get(), &RowSet::currentChanged, this, [this] { questionChanged(); });
    connect(m_quest.get(), &RowSet::rowsReset, this, [this] { updateQuestionButtons(); });
}

TfmProtView::~TfmProtView() {
    // The grids read their row sets until they are gone: they go first.
    delete m_sgQuest;
    delete m_sgAns;
    delete m_sgAllAns;
}

TfmProtView* TfmProtView::instance() {
    return g_instance.data();
}

void TfmProtView::buildHeaderPane() {
    m_p1 = new QWidget(this);
    m_p1->setObjectName(QStringLiteral("p1"));
    auto* g = new QGridLayout(m_p1);
    g->setContentsMargins(0, 0, 0, 0);
    m_edFio = readOnlyEdit("edFio", m_p1);
    m_edDate = readOnlyEdit("edDate", m_p1);
    // Wide enough for a full date and time, measured on a sample string, plus 16 pixels.
    m_edDate->setMinimumWidth(
        m_edDate->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 16);
    m_edFirm = readOnlyEdit("edFirm", m_p1);
    m_edPost = readOnlyEdit("edPost", m_p1);
    m_lbProg = label(QStringLiteral("Программа"), m_p1, "lbProg");
    m_edProg = readOnlyMemo("edProg", 2, m_p1);
    m_edTema = readOnlyMemo("edTema", 3, m_p1);
    m_lbMark = label(QStringLiteral("Результат:"), m_p1, "lbMark");
    m_edMark = readOnlyEdit("edMark", m_p1);
    m_edMarkText = readOnlyEdit("edMarkText", m_p1);
    m_edTestName = readOnlyEdit("edTestName", m_p1);
    m_edTestTime = readOnlyEdit("edTestTime", m_p1);
    m_lbNextDate = label(QStringLiteral("Следующее тестирование"), m_p1, "lbNextDate");
    m_edNextDate = readOnlyEdit("edNextDate", m_p1);
    // The palettes are taken before any colouring, so setMarkColour(QColor()) can bring back the
    // ordinary look.
    m_markPalette = m_edMark->palette();
    m_markLabelPalette = m_lbMark->palette();
    // Every change of the mark's text colours it again through markChanged.
    connect(m_edMark, &QLineEdit::textChanged, this, &TfmProtView::markChanged);

    g->addWidget(label(QStringLiteral("ФИО:"), m_p1), 0, 0);
    g->addWidget(m_edFio, 0, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Дата:"), m_p1), 0, 4);
    g->addWidget(m_edDate, 0, 5);
    g->addWidget(label(QStringLiteral("Предприятие"), m_p1), 1, 0);
    g->addWidget(m_edFirm, 1, 1, 1, 5);
    g->addWidget(label(QStringLiteral("Должность"), m_p1), 2, 0);
    g->addWidget(m_edPost, 2, 1, 1, 5);
    g->addWidget(m_lbProg, 3, 0, 1, 6);
    g->addWidget(m_edProg, 4, 0, 1, 6);
    g->addWidget(label(QStringLiteral("Темы"), m_p1), 5, 0, 1, 6);
    g->addWidget(m_edTema, 6, 0, 1, 6);
    g->addWidget(m_lbMark, 7, 0);
    g->addWidget(m_edMark, 7, 1);
    g->addWidget(m_edMarkText, 7, 2);
    g->addWidget(m_edTestName, 7, 3, 1, 3);
    auto* time = new QHBoxLayout;
    time->addWidget(label(QStringLiteral("Время тестирования"), m_p1));
    time->addWidget(m_edTestTime);
    m_lbMinutes = label(QStringLiteral("минут"), m_p1);
    m_lbMinutes->setObjectName(QStringLiteral("lbMinutes"));
    time->addWidget(m_lbMinutes);
    time->addStretch();
    time->addWidget(m_lbNextDate);
    time->addWidget(m_edNextDate);
    g->addLayout(time, 8, 0, 1, 6);
    g->setColumnStretch(3, 1);
}

void TfmProtView::buildAllAnswersPane() {
    m_p4 = new QWidget(this);
    m_p4->setObjectName(QStringLiteral("p4"));
    auto* l = new QVBoxLayout(m_p4);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(label(QStringLiteral("Все варианты ответов:"), m_p4));
    m_sgAllAns = new DataGrid(
        *m_allAns,
        {column("ANSCODE", QStringLiteral("Код"), 50, kRight), column("ANSTEXT", QStringLiteral("Ответ"), 0)},
        m_p4);
    m_sgAllAns->setObjectName(QStringLiteral("sgAllAns"));
    m_sgAllAns->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(m_sgAllAns);
}

void TfmProtView::buildQuestionPane() {
    m_p3 = new QWidget(this);
    m_p3->setObjectName(QStringLiteral("p3"));
    auto* l = new QVBoxLayout(m_p3);
    l->setContentsMargins(0, 0, 0, 0);
    m_sgQuest = new DataGrid(*m_quest,
                             {column("SYSQUESTCODE", QStringLiteral("Код"), 50, kRight),
                              column("QUESTTEXT", QStringLiteral("Вопрос"), 480),
                              column("ANSCNT", QStringLiteral("ответов"), 60, kRight),
                              column("SELANS", QStringLiteral("выбрано"), 60, kRight),
                              column("CORRANS", QStringLiteral("верных"), 60, kRight)},
                             m_p3);
    m_sgQuest->setObjectName(QStringLiteral("sgQuest"));
    m_sgQuest->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sgAns = new DataGrid(*m_ans,
                           {column("ANSCODE", QStringLiteral("Код"), 50, kRight),
                            column("ANSTEXT", QStringLiteral("Ответ"), 560),
                            column("CORANS", QStringLiteral("верно"), 80, Qt::AlignCenter,
                                   [](const QVariant& v) { return answerMarkText(v); })},
                           m_p3);
    m_sgAns->setObjectName(QStringLiteral("sgAns"));
    m_sgAns->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 2 is CORANS, the third of the columns above; the formatter gives its text, the
    // delegate adds the fill.
    m_sgAns->view()->setItemDelegateForColumn(2, new AnswerMarkDelegate(m_sgAns->view()));
    l->addWidget(m_sgQuest, 3);
    l->addWidget(m_sgAns, 2);
}

void TfmProtView::buildButtons() {
    auto* row = new QHBoxLayout;
    m_bAllAns = button("bAllAns", QStringLiteral("Все ответы"), this);
    m_bPrint = button("bPrint", QStringLiteral("Печать"), this);
    m_bExit = button("bExit", QStringLiteral("Выход"), this);
    m_bLib = button("bLib", QStringLiteral("Библиотека"), this);
    m_cbAllQuest = new QCheckBox(QStringLiteral("Все вопросы"), this);
    m_cbAllQuest->setObjectName(QStringLiteral("cbAllQuest"));
    // Checked by default, so a report includes every question unless the user unchecks it.
    m_cbAllQuest->setChecked(true);
    m_bPicture = button("bPicture", QStringLiteral("Рисунок"), this);
    // Shown only while buildReport assembles the report.
    m_pb = new QProgressBar(this);
    m_pb->setObjectName(QStringLiteral("pb"));
    m_pb->hide();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_bAllAns, m_bPrint, m_bExit, m_bLib, m_cbAllQuest, m_bPicture})
        row->addWidget(w);
    row->addWidget(m_pb, 1);
    row->addStretch();
    // layout() is the QVBoxLayout the constructor installed on the dialog.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);

    connect(m_bAllAns, &QPushButton::clicked, this, &TfmProtView::toggleAllAnswers);
    connect(m_bPrint, &QPushButton::clicked, this, &TfmProtView::print);
    connect(m_bExit, &QPushButton::clicked, this, &QDialog::close);
    connect(m_bLib, &QPushButton::clicked, this, &TfmProtView::openLibrary);
    connect(m_bPicture, &QPushButton::clicked, this, &TfmProtView::showPicture);
}

void TfmProtView::showProtocol(AppContext& ctx, int protCode, Mode mode, QWidget* parent,
                               const ModalRunner& runner) {
    // A viewer that is already live is reused; the QPointer turns null if the viewer deletes
    // itself during the run.
    QPointer<TfmProtView> viewer = instance();
    if (!viewer)
        viewer = new TfmProtView(ctx, parent);
    try {
        viewer->openProtocol(protCode, mode);
    } catch (const db::Error& e) {
        ctx.messages().error(QStringLiteral("Ошибка"), e.message());
        // When the protocol cannot be read the viewer is closed and the modal run never starts.
        viewer->close();
        return;
    }
    runModal(runner, *viewer);
    if (viewer) {
        viewer->close();
        delete viewer.data();
    }
}

// The three sets are closed first so their parameters can change, and the header starts from
// defaults: when readHeader finds no row, the fields show defaults and only the code is kept.
// Short mode leaves the question and answer sets closed.
void TfmProtView::openProtocol(int protCode, Mode mode) {
    m_mode = mode;
    m_protCode = protCode;
    m_ans->close();
    m_quest->close();
    m_allAns->close();
    m_p4->hide();
    m_p1->show();
    m_header = ProtocolHeader{};
    m_header.protCode = protCode;
    db::Transaction& tr = m_ctx.DB_Prot().defaultTransaction();
    if (const std::optional<ProtocolHeader> h = ProtocolDb::readHeader(tr, protCode))
        m_header = *h;
    fillHeader();
    if (mode == Mode::Full) {
        m_quest->setParams({{QStringLiteral("ProtCode"), protCode}});
        m_quest->open();
        // The answers are keyed to whichever question the freshly opened question set has made
        // current.
        m_ans->setParams(currentQuestionKey());
        m_ans->open();
    }
    // applyMode sets what the mode shows; showEvent applies it again at every show.
    applyMode();
}

void TfmProtView::fillHeader() {
    const ProtocolHeader& h = m_header;
    m_edFio->setText(h.fio);
    m_edDate->setText(Format::dateTime(h.curDate));
    m_edFirm->setText(h.firmName);
    m_edPost->setText(h.postName);
    m_edProg->setPlainText(memoText(h.progName));
    m_edTema->setPlainText(memoText(h.temaText));
    m_edTestName->setText(h.testName);
    m_edTestTime->setText(Format::value(h.testTime));
    // The noun agrees with a whole number of minutes; a fraction takes the form of "few".
    const double minutes = h.testTime.toDouble();
    m_lbMinutes->setText(minutes == std::floor(minutes)
                             ? ru::plural(qint64(minutes), QStringLiteral("минута"), QStringLiteral("минуты"),
                                          QStringLiteral("минут"))
                             : QStringLiteral("минуты"));    m_edNextDate->setText(Format::dateTime(h.nextDate));
    m_memEx->setPlainText(memoText(h.examiner));
    // Every showing starts from the ordinary colours; the result's text then colours it.
    setMarkColour(QColor());
    // Clearing first makes setText emit textChanged even when the mark equals the previous
    // protocol's, so markChanged colours it afresh.
    m_edMark->clear();
    m_edMark->setText(Format::mark(h.mark));
    m_edMarkText->setText(Format::markMeaning(h));
}

void TfmProtView::applyMode() {
    // A protocol with cardSet labels its programme field "Билет".
    m_lbProg->setText(m_header.cardSet ? QStringLiteral("Билет") : QStringLiteral("Программа"));
    m_lbNextDate->setVisible(m_header.showNextDate);
    m_edNextDate->setVisible(m_header.showNextDate);
    const bool full = m_mode == Mode::Full;
    // In full mode the question pane takes the commission memo's place.
    m_p2->setVisible(!full);
    m_p3->setVisible(full);
    // The short protocol at the end of a test is printed for the commission to sign: "Печать" stays.
    for (QWidget* w : std::initializer_list<QWidget*>{m_cbAllQuest, m_bAllAns, m_bLib, m_bPicture})
        w->setVisible(full);
    // Short mode never shows the all-answers pane, so the header comes back if it was replaced.
    if (!full) {
        m_p4->hide();
        m_p1->show();
    }
    updateQuestionButtons();
}

void TfmProtView::showEvent(QShowEvent* event) {
    applyMode();
    QDialog::showEvent(event);
}

void TfmProtView::closeEvent(QCloseEvent* event) {
    m_ans->close();
    m_quest->close();
    m_allAns->close();
    QDialog::closeEvent(event);
}

// With no current question the fields are missing, and the question's code and level go as null
// QVariants.
QVariantMap TfmProtView::currentQuestionKey() const {
    const db::Row& q = m_quest->current();
    const auto get = [&q](const QString& f) { return q.has(f) ? q.value(f) : QVariant(); };
    return {{QStringLiteral("ProtCode"), m_protCode},
            {QStringLiteral("SysQuestCode"), get(QStringLiteral("SYSQUESTCODE"))},
            {QStringLiteral("SysQuestLevel"), get(QStringLiteral("SYSQUESTLEVEL"))}};
}

void TfmProtView::questionChanged() {
    try {
        // Only sets that are already open are reopened: the answers are open only in full mode,
        // all answers only while their pane is shown.
        for (RowSet* rs : {m_ans.get(), m_allAns.get()})
            if (rs->isOpen()) {
                rs->close();
                rs->setParams(currentQuestionKey());
                rs->open();
            }
    } catch (const db::Error& e) {
        m_ctx.messages().error(QStringLiteral("Ошибка"), e.message());
    }
    // The buttons follow the new question even when reopening failed.
    updateQuestionButtons();
}

void TfmProtView::updateQuestionButtons() {
    const db::Row& q = m_quest->current();
    // A button is enabled only when its field exists and is not empty.
    const auto has = [&q](const QString& f) { return q.has(f) && !q.value(f).toString().isEmpty(); };
    m_bLib->setEnabled(has(QStringLiteral("HELPFILE")));
    m_bPicture->setEnabled(has(QStringLiteral("PICTFILE")));
}

void TfmProtView::toggleAllAnswers() {
    try {
        // The all-answers pane replaces the header and is read afresh for the current question
        // each time it is shown; hiding it closes the set again, so questionChanged leaves it
        // alone.
        if (m_p4->isHidden()) {
            m_p1->hide();
            m_allAns->close();
            m_allAns->setParams(currentQuestionKey());
            m_allAns->open();
            m_p4->show();
        } else {
            m_p4->hide();
            m_p1->show();
            m_allAns->close();
        }
    } catch (const db::Error& e) {
        m_ctx.messages().error(QStringLiteral("Ошибка"), e.message());
    }
}

void TfmProtView::openLibrary() {
    const db::Row& q = m_quest->current();
    if (!q.has(QStringLiteral("HELPFILE")))
        return;
    openAtReference(m_ctx, q.text(QStringLiteral("HELPFILE")), this);
}

void TfmProtView::showPicture() {
    const db::Row& q = m_quest->current();
    if (!q.has(QStringLiteral("PICTFILE")))
        return;
    // Passes the question's code, the picture's file name and the picture's bytes stored in the
    // row.
    QuestionPicture::showFromCache(m_ctx, q.integer(QStringLiteral("SYSQUESTCODE")),
                                   q.text(QStringLiteral("PICTFILE")),
                                   q.value(QStringLiteral("PICTBODY")).toByteArray(), this);
}

QColor TfmProtView::answerMarkColour(const QVariant& value) {
    const QString text = value.toString();
    // Example: "1" gives green, "0" red, and anything else an invalid colour, which makes the
    // delegate paint the cell normally.
    return text == u"1" ? kGreen : text == u"0" ? kRed : QColor();
}

QString TfmProtView::answerMarkText(const QVariant& value) {
    const QString text = value.toString();
    // Values other than "1" and "0" are shown as they are.
    return text == u"1" ? QStringLiteral("верно") : text == u"0" ? QStringLiteral("неверно") : text;
}

// An invalid colour brings back the saved palettes and stops the label filling its background; a
// valid one colours the edit's Base and the label's Window, and the label paints Window only with
// autoFillBackground on.
void TfmProtView::setMarkColour(const QColor& colour) {
    if (!colour.isValid()) {
        m_edMark->setPalette(m_markPalette);
        m_lbMark->setPalette(m_markLabelPalette);
        m_lbMark->setAutoFillBackground(false);
        return;
    }
    QPalette edit = m_markPalette;
    edit.setColor(QPalette::Base, colour);
    m_edMark->setPalette(edit);
    QPalette lab = m_markLabelPalette;
    lab.setColor(QPalette::Window, colour);
    m_lbMark->setPalette(lab);
    m_lbMark->setAutoFillBackground(true);
}

// Example: "4" colours the field yellow; an empty or unlisted short text leaves the colours as
// fillHeader reset them. Text longer than 8 characters is replaced by Format::longMark with
// ordinary colours, and the flag stops that replacement's own textChanged from running this again.
void TfmProtView::markChanged(const QString& text) {
    // Writing the long result afresh changes the text again; that change must not start over.
    if (m_markChanging)
        return;
    if (text.size() <= 8) {
        static const QHash<QString, QColor> colours = {{QStringLiteral("5"), kLime},
                                                       {QStringLiteral("4"), kYellow},
                                                       {QStringLiteral("3"), kOrange},
                                                       {QStringLiteral("2"), kRed}};
        const auto it = colours.constFind(text);
        if (it != colours.cend())
            setMarkColour(*it);
        return;
    }
    m_markChanging = true;
    setMarkColour(QColor());
    m_edMark->setText(Format::longMark(m_header.mark));
    m_markChanging = false;
}

std::unique_ptr<QTextDocument> TfmProtView::buildReport() {
    // The report follows the checkbox and the header's card-set and next-date settings.
    ReportOptions options;
    options.allQuestions = m_cbAllQuest->isChecked();
    options.cardSet = m_header.cardSet;
    options.showNextDate = m_header.showNextDate;

    // While the report is assembled the checkbox is hidden, printing is disabled and the progress
    // bar shows instead.
    m_cbAllQuest->hide();
    m_bPrint->setEnabled(false);
    m_pb->show();
    m_pb->setValue(0);
    ReportProgress progress;
    progress.started = [this](int questCnt) {
        // A negative question count gives an empty range instead of an inverted one.
        m_pb->setRange(0, qMax(0, questCnt));
        m_pb->setValue(0);
    };
    // Each finished question moves the bar by one, never past its maximum.
    progress.questionDone = [this] { m_pb->setValue(qMin(m_pb->maximum(), m_pb->value() + 1)); };
    // The window keeps painting while a long protocol is assembled; input waits until it is done.
    progress.topicDone = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    // restore runs on success and on any exception; the exception is thrown on, so print reports a
    // db::Error.
    const auto restore = [this] {
        m_pb->hide();
        m_cbAllQuest->show();
        m_bPrint->setEnabled(true);
    };
    try {
        std::unique_ptr<QTextDocument> doc =
            buildProtocolReport(m_ctx.DB_Prot().defaultTransaction(), m_protCode, options, progress);
        restore();
        return doc;
    } catch (...) {
        restore();
        throw;
    }
}

void TfmProtView::print() {
    std::unique_ptr<QTextDocument> doc;
    try {
        doc = buildReport();
    } catch (const db::Error& e) {
        m_ctx.messages().error(QStringLiteral("Ошибка"), e.message());
        return;
    }
    QPointer<ReportPreview> preview = new ReportPreview(m_ctx, std::move(doc), this);
    // Example: protocol 17 is offered as "Протокол 17 " followed by the employee's FIO.
    preview->setFileName(QStringLiteral("Протокол %1 %2").arg(m_header.protCode).arg(m_header.fio));
    runModal(m_previewRunner, *preview);
    // The preview may have deleted itself on closing; the QPointer tells whether it is still there
    // to close and delete.
    if (preview) {
        preview->close();
        delete preview.data();
    }
}

} // namespace protocols
