#include "studydesk/ui/TfmQCardSet.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "RecordNavigator.h"
#include "RecordSearch.h"
#include "RowSet.h"
#include "SearchButtons.h"
#include "SearchConfigs.h"
#include "studydesk/core/Tdm.h"
#include "studydesk/ui/StudyWindows.h"
#include "studydesk/ui/TfmLearnQCard.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace studydesk {

namespace {

QPointer<TfmQCardSet> g_instance;

QList<GridColumn> cardSetColumns() {
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {{QStringLiteral("QCARDSETCODE"), QStringLiteral("Код"), 60, right, false, {}},
            {QStringLiteral("QCARDSETNAME"),
             QStringLiteral("Комплект"),
             0,
             Qt::AlignLeft | Qt::AlignVCenter,
             false,
             {}},
            {QStringLiteral("QCNT"), QStringLiteral("Билетов"), 60, right, false, {}}};
}

} // namespace

TfmQCardSet::TfmQCardSet(Tdm& dm, ModalRunner runner, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_runner(std::move(runner)) {
    setObjectName(QStringLiteral("TfmQCardSet"));
    setWindowTitle(QStringLiteral("Выбор комплекта билетов"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 400);

    RowSet& rows = dm.dstQCardSet();
    m_grid = new DataGrid(rows, cardSetColumns(), this);
    m_grid->setObjectName(QStringLiteral("dxQCardSet"));
    studywindows::readOnlyGrid(m_grid);

    auto* nav = new RecordNavigator(rows, this);
    nav->setObjectName(QStringLiteral("navQCardSet"));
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

    connect(select, &QPushButton::clicked, this, &TfmQCardSet::selectClicked);
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    studywindows::chooseOnActivation(m_grid, select);

    m_search = new RecordSearch(searchConfig(SearchInstance::CardSets), rows.transaction(),
                                dm.app().messages(), this);
    m_search->setLocators({[&rows](const QVariantMap& key) { return studywindows::locateRow(rows, key); }});
    SearchButtons::bind(this, *m_search);
    g_instance = this;
}

// Closed by any means, the chooser is destroyed and lets go of its lists.
TfmQCardSet::~TfmQCardSet() {
    m_search->close();
    m_dm.dstQCardSet().close();
}

TfmQCardSet* TfmQCardSet::instance() {
    return g_instance.data();
}

void TfmQCardSet::selectClicked() {
    // With no set in the list the window opens on no set: no cards.
    const db::Row& set = m_dm.dstQCardSet().current();
    const QVariant code = set.count() ? set.value(QStringLiteral("QCARDSETCODE")) : QVariant();
    const QString name = set.count() ? set.text(QStringLiteral("QCARDSETNAME")) : QString();
    studywindows::runWindow(m_dm.app(), m_runner, [&]() -> QDialog* {
        TfmLearnQCard* study = TfmLearnQCard::instance();
        std::unique_ptr<TfmLearnQCard> created;
        if (!study) {
            created = std::make_unique<TfmLearnQCard>(m_dm, this);
            study = created.get();
        }
        study->setWindowTitle(QStringLiteral("Обучение. ") + name);
        study->open(code);
        created.release();
        return study;
    });
}

} // namespace studydesk
