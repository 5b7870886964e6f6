/*
 * Runs a test on one card drawn from a card set. The top panel shows the testing type, the
 * employee and the test dates, and the caller's pickers write into the shared TestContext that
 * these labels are refreshed from. "Тестирование" asks cardLaunchRefusal whether the context and
 * set allow a start, then asks the user to confirm. It draws a card with drawQCard and the current
 * RandomSource, stores the card in the TestContext, runs TfmTesting through the modal runner, and
 * closes. The card-set RowSet belongs to the caller; this window only closes it, in closeEvent and
 * again in the destructor.
 */
#include "testdesk/ui/TfmQCardSet.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DbError.h"
#include "MessageService.h"
#include "RecordNavigator.h"
#include "RecordSearch.h"
#include "RowSet.h"
#include "SearchButtons.h"
#include "SearchConfigs.h"
#include "testdesk/core/CardDraw.h"
#include "testdesk/core/ContextChoices.h"
#include "testdesk/core/RandomSource.h"
#include "testdesk/ui/Controls.h"
#include "testdesk/ui/TestDates.h"
#include "testdesk/ui/TfmTesting.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace testdesk {

namespace {

// Title of the information boxes shown when a launch is refused.
const QString kAttention = QStringLiteral("Внимание");

} // namespace

// The generator defaults to SystemRandom until setRandomSource replaces it.
TfmQCardSet::TfmQCardSet(AppContext& ctx, TestContext& tc, RowSet& cardSets, TfmLessons::Pickers pickers,
                         QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_tc(tc), m_rows(cardSets), m_pickers(std::move(pickers)),
      m_random(std::make_unique<SystemRandom>()) {
    setObjectName(QStringLiteral("TfmQCardSet"));
    setWindowTitle(QStringLiteral("Выбор комплекта билетов"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 520);

    // A card test always starts from a fresh choice of testing type and employee.
    setTestingType(m_tc, TestingType{});
    setEmployee(m_tc, protocols::EmployeeChoice{});

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // cardSets must provide QCARDSETCODE, QCARDSETNAME and QCNT; launch reads the same fields from
    // the current row.
    m_grid = new DataGrid(cardSets,
                          {{QStringLiteral("QCARDSETCODE"), QStringLiteral("Код"), 60, right, false, {}},
                           {QStringLiteral("QCARDSETNAME"), QStringLiteral("Комплект"), 0,
                            Qt::AlignLeft | Qt::AlignVCenter, false, {}},
                           {QStringLiteral("QCNT"), QStringLiteral("Билетов"), 70, right, false, {}}},
                          this);
    m_grid->setObjectName(QStringLiteral("dxQCardSet"));
    m_grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With tab navigation off, Tab moves focus out of the grid to the next widget instead of from
    // cell to cell.
    m_grid->view()->setTabKeyNavigation(false);

    auto* nav = new RecordNavigator(cardSets, this);
    nav->setObjectName(QStringLiteral("navQCardSet"));
    // Only the four movement buttons are shown, so the set list cannot be changed from this
    // window.
    nav->setVisibleButtons({RecordNavigator::Button::First, RecordNavigator::Button::Prior,
                            RecordNavigator::Button::Next, RecordNavigator::Button::Last});
    const SearchButtons search = SearchButtons::create(this);
    QPushButton* test = button("bTest", QStringLiteral("Тестирование"), this);
    QPushButton* exit = button("bExit", QStringLiteral("Выход"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(nav);
    for (QWidget* w : std::initializer_list<QWidget*>{search.find, search.prev, search.counter, search.next})
        bottom->addWidget(w);
    bottom->addStretch();
    bottom->addWidget(test);
    bottom->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    // buildTop creates m_lbTitle and m_dates, which showTestingType at the end of the constructor
    // needs.
    layout->addWidget(buildTop());
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    connect(test, &QPushButton::clicked, this, &TfmQCardSet::launch);
    // Enter on the list or a double-click on a set starts the test as the button does.
    connect(m_grid->view(), &QAbstractItemView::activated, this, &TfmQCardSet::launch);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    // The search runs in the list's own transaction, and finding a key is left to cardSets.locate.
    m_search = new RecordSearch(searchConfig(SearchInstance::CardSets), cardSets.transaction(), ctx.messages(), this);
    m_search->setLocators({[&cardSets](const QVariantMap& key) { return cardSets.locate(key); }});
    SearchButtons::bind(this, *m_search);

    // Shows the testing type as it stands after the reset at the top of the constructor.
    showTestingType();
}

// m_rows is the caller's RowSet, so it is only closed here, never deleted. After a normal close
// these closes follow those already made in closeEvent.
TfmQCardSet::~TfmQCardSet() {
    // The grid reads the list until it is gone; the list outlives the window but not its rows.
    delete m_grid;
    m_search->close();
    m_rows.close();
}

// Lays the panel out in six grid rows: title with the type button, FIO with the person button,
// firm, post, test date, next date. Column 1 takes the spare width.
QWidget* TfmQCardSet::buildTop() {
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnTop"));
    auto* g = new QGridLayout(top);
    g->setContentsMargins(0, 0, 0, 0);
    m_lbTitle = titleLabel(top);
    QPushButton* testType = button("bTestType", QStringLiteral("Тип тестирования"), top);
    connect(testType, &QPushButton::clicked, this, &TfmQCardSet::chooseTestType);
    g->addWidget(m_lbTitle, 0, 0, 1, 2);
    g->addWidget(testType, 0, 2);
    m_lbFio = label("lbFIO", top);
    m_lbFirm = label("lbFirm", top);
    m_lbPost = label("lbPost", top);
    QPushButton* pers = button("bPers", QStringLiteral("Справочник"), top);
    connect(pers, &QPushButton::clicked, this, &TfmQCardSet::choosePerson);
    g->addWidget(new QLabel(QStringLiteral("ФИО:"), top), 1, 0);
    g->addWidget(m_lbFio, 1, 1);
    g->addWidget(pers, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Место работы:"), top), 2, 0);
    g->addWidget(m_lbFirm, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Должность:"), top), 3, 0);
    g->addWidget(m_lbPost, 3, 1);

    m_dates = new TestDates(m_tc, top);
    g->addWidget(new QLabel(QStringLiteral("Дата:"), top), 4, 0);
    g->addWidget(m_dates->date(), 4, 1, Qt::AlignLeft);
    g->addWidget(m_dates->nextLabel(), 5, 0);
    g->addWidget(m_dates->next(), 5, 1, Qt::AlignLeft);
    g->setColumnStretch(1, 1);
    return top;
}

// A null generator is ignored, so a generator is always present for the draw.
void TfmQCardSet::setRandomSource(std::unique_ptr<RandomSource> random) {
    if (random)
        m_random = std::move(random);
}

// Without a picker this only refreshes the display. The next date is recomputed only when the
// chosen type records one.
void TfmQCardSet::chooseTestType() {
    if (m_pickers.testType)
        m_pickers.testType(this);
    showTestingType();
    if (m_tc.ShowNextDate)
        m_dates->recompute();
}

// A type counts as chosen only when TestCode is above zero. With TestCode 0 the title is blank and
// the next-date controls are hidden whatever ShowNextDate says.
void TfmQCardSet::showTestingType() {
    const bool chosen = m_tc.TestCode > 0;
    m_lbTitle->setText(chosen ? m_tc.TestName : QString());
    // Without a type there is no next date to record.
    m_dates->setNextVisible(chosen && m_tc.ShowNextDate);
}

// The labels are copied from m_tc whether or not a picker is set.
void TfmQCardSet::choosePerson() {
    if (m_pickers.person)
        m_pickers.person(this);
    m_lbFio->setText(m_tc.FIO);
    m_lbFirm->setText(m_tc.FirmName);
    m_lbPost->setText(m_tc.PostName);
}

void TfmQCardSet::launch() {
    // With no set in the list the set has no name and no cards.
    const db::Row set = m_rows.current();
    // A row with no fields means the list is empty. Code 0, an empty name and a count of 0 then go
    // to cardLaunchRefusal.
    const bool hasSet = set.count() > 0;
    const int setCode = hasSet ? set.integer(QStringLiteral("QCARDSETCODE")) : 0;
    const QString setName = hasSet ? set.text(QStringLiteral("QCARDSETNAME")) : QString();
    // Any non-empty text from cardLaunchRefusal is a refusal: it is shown and the launch stops
    // before the confirmation question.
    const QString refusal = cardLaunchRefusal(m_tc, setName, hasSet ? set.integer(QStringLiteral("QCNT")) : 0);
    if (!refusal.isEmpty()) {
        m_ctx.messages().information(kAttention, refusal);
        return;
    }
    if (!m_ctx.messages().ask(QStringLiteral("Внимание!"), QStringLiteral("Вы готовы начать тестирование?")))
        return;
    // The draw reads the cards again in the list's transaction. A db::Error is reported and ends
    // the launch with m_tc unchanged.
    std::optional<DrawnCard> card;
    try {
        card = drawQCard(m_rows.transaction(), setCode, setName, *m_random);
    } catch (const db::Error& e) {
        m_ctx.messages().error(QStringLiteral("Ошибка"), e.message());
        return;
    }
    if (!card) {
        // The cards went since the list was read.
        m_ctx.messages().information(kAttention, cardLaunchRefusal(m_tc, setName, 0));
        return;
    }
    // The card fields are set only after a successful draw, so a refused, cancelled or failed
    // launch leaves the context as it was.
    m_tc.CardMode = true;
    m_tc.QCardSetCode = setCode;
    m_tc.QCardCode = card->QCardCode;
    m_tc.QCardName = card->QCardName;
    // The test gets the test date with its time and the next date as shown in the panel. The
    // QPointer becomes null if the run deletes itself, and deleting a null pointer does nothing.
    QPointer<TfmTesting> testing = new TfmTesting(m_ctx, m_tc, m_dates->date()->dateTime(), m_dates->next()->date(), this);
    testing->setModalRunner(m_runner);
    runModal(m_runner, *testing);
    // The run closes itself; a runner that returns with it still open leaves it to be removed here.
    delete testing.data();
    // The window closes after every run, whatever its outcome, and with WA_DeleteOnClose it is
    // then destroyed.
    close();
}

void TfmQCardSet::closeEvent(QCloseEvent* event) {
    m_search->close();
    m_rows.close();
    QDialog::closeEvent(event);
}

} // namespace testdesk
