#include "studydesk/ui/TfmSelProg.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "MessageService.h"
#include "RecordNavigator.h"
#include "RecordSearch.h"
#include "RowSet.h"
#include "SearchButtons.h"
#include "SearchConfigs.h"
#include "studydesk/core/Tdm.h"
#include "studydesk/ui/StudyWindows.h"
#include "studydesk/ui/TfmLearn.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace studydesk {

namespace {

QPointer<TfmSelProg> g_instance;

QList<GridColumn> progColumns() {
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {{QStringLiteral("PROGCODE"), QStringLiteral("Код"), 60, right, false, {}},
            {QStringLiteral("PROGLEVEL"), QStringLiteral("Ур."), 35, right, false, {}},
            {QStringLiteral("PROGNUM"), QStringLiteral("Номер"), 55, right, false, {}},
            {QStringLiteral("PROGNAME"),
             QStringLiteral("Программа"),
             0,
             Qt::AlignLeft | Qt::AlignVCenter,
             false,
             {}},
            {QStringLiteral("QCNT"), QStringLiteral("Заданий"), 60, right, false, {}}};
}

} // namespace

TfmSelProg::TfmSelProg(Tdm& dm, ModalRunner runner, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_runner(std::move(runner)) {
    setObjectName(QStringLiteral("TfmSelProg"));
    setWindowTitle(QStringLiteral("Выбор программы обучения"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(680, 440);

    db::Transaction& tr = dm.bank();
    RowSet& rows = dm.dstProg();
    m_grid = new DataGrid(rows, progColumns(), this);
    m_grid->setObjectName(QStringLiteral("sgProg"));
    m_grid->setFooter(QStringLiteral("PROGCODE"), DataGrid::Footer::Count,
                      [](double n) { return QString::number(qint64(n)); });
    studywindows::readOnlyGrid(m_grid);

    auto* nav = new RecordNavigator(rows, this);
    nav->setObjectName(QStringLiteral("navProg"));
    nav->setVisibleButtons({RecordNavigator::Button::First, RecordNavigator::Button::Prior,
                            RecordNavigator::Button::Next, RecordNavigator::Button::Last});
    const SearchButtons search = SearchButtons::create(this);
    QPushButton* select = studywindows::button(this, QStringLiteral("bSelect"), QStringLiteral("Выбрать"));
    QPushButton* exit = studywindows::button(this, QStringLiteral("bExit"), QStringLiteral("Выход"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(nav);
    for (QWidget* w : std::initializer_list<QWidget*>{search.find, search.prev, search.counter, search.next})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(select);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);

    connect(select, &QPushButton::clicked, this, &TfmSelProg::selectClicked);
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    studywindows::chooseOnActivation(m_grid, select);

    m_search = new RecordSearch(searchConfig(SearchInstance::Programmes), tr, dm.app().messages(), this);
    m_search->setLocators({[&rows](const QVariantMap& key) { return studywindows::locateRow(rows, key); }});
    SearchButtons::bind(this, *m_search);

    rows.open();
    g_instance = this;
}

TfmSelProg* TfmSelProg::instance() {
    return g_instance.data();
}

void TfmSelProg::selectClicked() {
    const db::Row& row = m_dm.dstProg().current();
    if (row.count() == 0 || row.integer(QStringLiteral("QCNT")) <= 0) {
        m_dm.app().messages().information(QStringLiteral("Внимание"),
                                          QStringLiteral("По выбранной программе нет заданий"));
        return;
    }
    m_dm.SelProgCode = row.integer(QStringLiteral("PROGCODE"));
    m_dm.SelProgLevel = row.integer(QStringLiteral("PROGLEVEL"));
    const QString name = row.text(QStringLiteral("PROGNAME"));
    const int questions = row.integer(QStringLiteral("QCNT"));
    const bool shown = studywindows::runWindow(m_dm.app(), m_runner, [&]() -> QDialog* {
        TfmLearn* learn = TfmLearn::instance();
        if (!learn)
            learn = new TfmLearn(m_dm, this);
        learn->setProgramme(name, questions);
        return learn;
    });
    // The next study starts again from the main window.
    if (shown)
        close();
}

// Closed by any means, the chooser is destroyed and lets go of its lists.
TfmSelProg::~TfmSelProg() {
    m_search->close();
    m_dm.dstProg().close();
}

} // namespace studydesk
