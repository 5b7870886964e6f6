/*
 * Shows the topics, their documents and the questions of the current document on the left, and on
 * the right the programmes of the current level that contain the current question and those that
 * do not, with buttons that move the question between them. Changing the current topic, document
 * or question reads the lists below it again through follow. While a read is running, m_reading
 * makes follow ignore the current-changed signals that the read itself raises. The add and remove
 * buttons write through Membership and then read both programme lists again, and closing the
 * window closes the search and all five lists.
 */
#include "bankcraft/ui/TfmQuestProg.h"

#include "DataGrid.h"
#include "DbError.h"
#include "MessageService.h"
#include "RecordSearch.h"
#include "RowSet.h"
#include "SearchButtons.h"
#include "SearchConfigs.h"
#include "bankcraft/core/BankErrors.h"
#include "bankcraft/core/BankQueries.h"
#include "bankcraft/core/Membership.h"
#include "bankcraft/core/RowKeys.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/BankColumns.h"
#include "bankcraft/ui/QuestionPanel.h"
#include "bankcraft/ui/WindowParts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QVBoxLayout>

namespace bankcraft {

namespace {

// The programmes of the current level that do (EXISTS) or do not (NOT EXISTS) contain the question;
// a question that is not in the bank is in none and can go into none.
QString programmesSql(bool containing) {
    // The query uses the parameters :CurLevel, :SysQuestCode and :SysQuestLevel, which
    // readProgrammes fills in; qCnt counts every question of each programme, not only this one.
    // With containing false the text becomes "... NOT EXISTS (...) AND EXISTS (Select SysQuestCode
    // from Quest ...) GROUP BY ...", so a key with no Quest row gives an empty list instead of
    // every programme.
    return QStringLiteral(
               "select p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel, (Select COUNT(*) from QuestProg "
               "where QuestProg.ProgCode=p.ProgCode AND QuestProg.ProgLevel=p.ProgLevel ) as qCnt from "
               "PROGRAMM p where p.ProgLevel= :CurLevel AND ") +
           (containing ? QStringLiteral("EXISTS") : QStringLiteral("NOT EXISTS")) +
           QStringLiteral(
               " (Select qp.ProgCode, qp.ProgLevel from QuestProg qp where qp.ProgCode= p.ProgCode AND "
               "qp.ProgLevel= p.ProgLevel AND qp.SysQuestCode= :SysQuestCode AND qp.SysQuestLevel= "
               ":SysQuestLevel) ") +
           (containing ? QString()
                       : QStringLiteral(
                             "AND EXISTS (Select SysQuestCode from Quest where SysQuestCode=:SysQuestCode "
                             "AND SysQuestLevel= :SysQuestLevel) ")) +
           QStringLiteral("GROUP BY p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel ORDER BY p.ProgNum");
}

} // namespace

TfmQuestProg::TfmQuestProg(Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setUpWindow(this, QStringLiteral("TfmQuestProg"), QStringLiteral("Редактирование программ"), {1100, 720});

    db::Transaction& tr = dm.IBTransaction1();
    MessageService* messages = &dm.messages();
    // All four lists read through the data module's IBTransaction1 and report through its message
    // service.
    m_docRows = std::make_unique<RowSet>(tr, readOnlyList(queries::topicDocuments(), "DOCCODE", "DOCLEVEL"),
                                         messages);
    m_questRows = std::make_unique<RowSet>(
        tr, readOnlyList(queries::pairQuestions(), "SYSQUESTCODE", "SYSQUESTLEVEL"), messages);
    m_inRows =
        std::make_unique<RowSet>(tr, readOnlyList(programmesSql(true), "PROGCODE", "PROGLEVEL"), messages);
    m_outRows =
        std::make_unique<RowSet>(tr, readOnlyList(programmesSql(false), "PROGCODE", "PROGLEVEL"), messages);

    auto* left = new QWidget(this);
    m_topics = columns::readOnlyGrid(dm.dstTema(), columns::topics(false), QStringLiteral("dxTemaList"), left);
    m_docs = columns::readOnlyGrid(*m_docRows, columns::topicDocuments(), QStringLiteral("dxDocList"), left);
    m_panel = new QuestionPanel(*m_questRows, left);
    auto* leftParts = new QSplitter(Qt::Vertical, left);
    leftParts->setChildrenCollapsible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_topics, m_docs, m_panel})
        leftParts->addWidget(w);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(leftParts);

    m_in =
        columns::readOnlyGrid(*m_inRows, columns::programmes(false, QStringLiteral("Программы, содержащие задание")),
                     QStringLiteral("dxProgAdd"), this);
    m_out = columns::readOnlyGrid(*m_outRows,
                         columns::programmes(false, QStringLiteral("Программы, не содержащие задание")),
                         QStringLiteral("dxProgDel"), this);
    for (DataGrid* g : {m_in, m_out})
        g->setStretchColumn(QStringLiteral("PROGNAME"));
    m_add = windowButton(QStringLiteral("bAdd"), QStringLiteral("<"), this);
    m_add->setToolTip(QStringLiteral("Добавить вопрос в выбранную программу"));
    m_addAll = windowButton(QStringLiteral("bAddAll"), QStringLiteral("<<"), this);
    m_addAll->setToolTip(QStringLiteral("Добавить вопрос во все программы"));
    m_del = windowButton(QStringLiteral("bDel"), QStringLiteral(">"), this);
    m_del->setToolTip(QStringLiteral("Удалить вопрос из выбранной программы"));
    m_delAll = windowButton(QStringLiteral("bDelAll"), QStringLiteral(">>"), this);
    m_delAll->setToolTip(QStringLiteral("Удалить вопрос из всех программ"));
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {m_add, m_addAll, m_del, m_delAll})
        middle->addWidget(b);
    middle->addStretch();
    auto* right = new QHBoxLayout;
    right->addWidget(m_in, 1);
    right->addLayout(middle);
    right->addWidget(m_out, 1);

    auto* bottom = new QHBoxLayout;
    const SearchButtons search = SearchButtons::create(this);
    for (QWidget* w : std::initializer_list<QWidget*>{search.find, search.prev, search.counter, search.next})
        bottom->addWidget(w);
    bottom->addStretch();
    QPushButton* exit = windowButton(QStringLiteral("bExit"), QStringLiteral("Выход"), this);
    bottom->addWidget(exit);

    // The question side takes half the width and 30 pixels more.
    auto* top = new QHBoxLayout;
    // width() is read only once, here, so resizing the window later leaves this minimum as it was.
    left->setMinimumWidth(width() / 2 + 30);
    top->addWidget(left, 1);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(m_add, &QPushButton::clicked, this, [this] { run(Action::Add); });
    connect(m_addAll, &QPushButton::clicked, this, [this] { run(Action::AddAll); });
    connect(m_del, &QPushButton::clicked, this, [this] { run(Action::Del); });
    connect(m_delAll, &QPushButton::clicked, this, [this] { run(Action::DelAll); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    // Each signal reads only the lists below its own. The reads raise these signals again, and
    // follow drops them while m_reading is set, so the chain does not start a second time.
    connect(&dm.dstTema(), &RowSet::currentChanged, this, [this] { follow(&TfmQuestProg::readDocuments); });
    connect(m_docRows.get(), &RowSet::currentChanged, this, [this] { follow(&TfmQuestProg::readQuestions); });
    connect(m_questRows.get(), &RowSet::currentChanged, this,
            [this] { follow(&TfmQuestProg::readProgrammes); });

    m_search = new RecordSearch(searchConfig(SearchInstance::Questions), tr, dm.messages(), this);
    // There is one locator per level (topic, document, question), in the order the search moves
    // through them, and each finds its row by key.
    m_search->setLocators({[&dm](const QVariantMap& key) { return dm.dstTema().locate(key); },
                           [this](const QVariantMap& key) { return m_docRows->locate(key); },
                           [this](const QVariantMap& key) { return m_questRows->locate(key); }});
    SearchButtons::bind(this, *m_search);

    {
        // The topics open with m_reading set, so their current-changed does not start
        // readDocuments early; it is called once, directly, after the block.
        QScopedValueRollback guard(m_reading, true);
        dm.dstTema().open();
    }
    readDocuments();
}

// Deleting the grids and the panel in the body frees them before the RowSet members are destroyed.
// As Qt children alone they would be deleted only afterwards, in ~QObject.
TfmQuestProg::~TfmQuestProg() {
    // The grids read the lists until they are gone.
    delete m_topics;
    delete m_docs;
    delete m_panel;
    delete m_in;
    delete m_out;
}

// A db::Error does not leave this method. It closes the question list and both programme lists
// (the topics and documents stay open) and shows the message. The buttons then keep the state they
// had.
void TfmQuestProg::follow(void (TfmQuestProg::*read)()) {
    if (m_reading)
        return;
    try {
        (this->*read)();
    } catch (const db::Error& e) {
        for (RowSet* rows : {m_questRows.get(), m_inRows.get(), m_outRows.get()})
            rows->close();
        m_dm.messages().error(QStringLiteral("Ошибка"), e.message());
    }
}

void TfmQuestProg::readDocuments() {
    // The guard holds for the whole chain down to the programmes and is reset on return or on an
    // exception, so the lists that open below do not read again through follow.
    QScopedValueRollback guard(m_reading, true);
    m_docRows->setParams(temaKeyOf(m_dm.dstTema()).params());
    m_docRows->open();
    readQuestions();
}

void TfmQuestProg::readQuestions() {
    QScopedValueRollback guard(m_reading, true);
    QVariantMap params = temaKeyOf(m_dm.dstTema()).params();
    // The document key is merged into the topic key. A parameter with the same name in both takes
    // the document's value.
    params.insert(docKeyOf(*m_docRows).params());
    m_questRows->setParams(params);
    m_questRows->open();
    readProgrammes();
}

// No guard is needed here, because no list follows the programme lists.
void TfmQuestProg::readProgrammes() {
    QVariantMap params = questKeyOf(*m_questRows).params();
    params.insert(QStringLiteral("CurLevel"), m_dm.curLevel());
    for (RowSet* rows : {m_inRows.get(), m_outRows.get()}) {
        rows->setParams(params);
        rows->refresh();
    }
    // Add and add-all need at least one programme without the question, and remove and remove-all
    // need one with it. For example, a question already in every programme of the level leaves "<"
    // and "<<" disabled.
    m_add->setEnabled(!m_outRows->isEmpty());
    m_addAll->setEnabled(!m_outRows->isEmpty());
    m_del->setEnabled(!m_inRows->isEmpty());
    m_delAll->setEnabled(!m_inRows->isEmpty());
}

void TfmQuestProg::run(Action action) {
    // Without a current question none of the four actions writes anything.
    if (m_questRows->isEmpty())
        return;
    const QuestKey quest = questKeyOf(*m_questRows);
    Membership membership(m_dm);
    try {
        switch (action) {
        // A single add or remove uses the current row of the opposite list. The check repeats the
        // button rule in case the list became empty after the buttons were last set.
        case Action::Add:
            if (!m_outRows->isEmpty())
                membership.addTo(quest, progKeyOf(*m_outRows));
            break;
        case Action::AddAll:
            membership.addToAll(quest);
            break;
        case Action::Del:
            if (!m_inRows->isEmpty())
                membership.removeFrom(quest, progKeyOf(*m_inRows));
            break;
        case Action::DelAll:
            membership.removeFromAll(quest);
            break;
        }
    } catch (const db::Error& e) {
        // A failed write is only reported, and the method goes on.
        reportWriteFailure(m_dm.messages(), e);
    }
    // Both programme lists are read again whether or not the write succeeded, so they show what
    // the database now holds.
    follow(&TfmQuestProg::readProgrammes);
}

void TfmQuestProg::closeEvent(QCloseEvent* event) {
    // The search closes first, then the lists from the programmes up to the topics, each list
    // before the one it follows.
    m_search->close();
    for (RowSet* rows : {m_outRows.get(), m_inRows.get(), m_questRows.get(), m_docRows.get()})
        rows->close();
    m_dm.dstTema().close();
    QDialog::closeEvent(event);
}

} // namespace bankcraft
