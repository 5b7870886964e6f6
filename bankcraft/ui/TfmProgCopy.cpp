/*
 * Copies question memberships from one programme into another. Each side holds three read-only
 * lists chained by parameters: the current programme's key feeds the topics query, and the
 * programme and topic keys together feed the documents query. The source programme's key plus the
 * current level feeds the target programme list. Row changes re-read the lists below them through
 * guarded, which uses m_reading to drop the change signals that refreshes set off and shows any
 * db::Error as a message. The copy buttons hand the current source keys to Membership and then
 * re-read both sides.
 */
#include "bankcraft/ui/TfmProgCopy.h"

#include "DataGrid.h"
#include "DbError.h"
#include "MessageService.h"
#include "RecordSearch.h"
#include "RowSet.h"
#include "SearchButtons.h"
#include "SearchConfigs.h"
#include "bankcraft/core/BankErrors.h"
#include "bankcraft/core/Membership.h"
#include "bankcraft/core/RowKeys.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/BankColumns.h"
#include "bankcraft/ui/WindowParts.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace bankcraft {

namespace {

// This condition holds when question q belongs to the programme bound to :ProgCode and :ProgLevel.
// It is pasted into queries whose Quest row is aliased q.
const QString kMemberOfP = QStringLiteral(
    "EXISTS (Select * from QuestProg qp where qp.ProgCode= :ProgCode AND qp.ProgLevel= :ProgLevel AND "
    "qp.SysQuestCode= q.SysQuestCode AND qp.SysQuestLevel= q.SysQuestLevel )");

// Every programme of every level, ordered by number, with qCnt counting its QuestProg rows.
QString sourceProgrammes() {
    return QStringLiteral(
        "Select p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel, (Select count(*) from QuestProg qp "
        "where qp.ProgCode= p.ProgCode AND qp.ProgLevel= p.ProgLevel)  as qCnt from Programm p "
        "Order By p.ProgNum");
}

// Only programmes of :CurLevel, leaving out the one keyed by :ProgCode and :ProgLevel, so the
// source never appears as its own target.
QString targetProgrammes() {
    return QStringLiteral(
        "Select p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel, (Select count(*) from QuestProg "
        "where ProgCode= p.ProgCode AND ProgLevel= p.ProgLevel)  as qCnt from Programm p where "
        "(p.ProgLevel= :CurLevel) AND (p.ProgCode<> :ProgCode OR p.ProgLevel<> :ProgLevel) Order "
        "By p.ProgNum");
}

// Lists topics with at least one question in the programme, with qCnt counting those questions.
// Programm is joined only to return the programme key beside each topic, and GROUP BY keeps one
// row per topic.
QString programmeTopics() {
    return QStringLiteral(
               "Select t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel, (Select COUNT(*) from "
               "Quest q where q.TemaCode= t.TemaCode AND q.TemaLevel= t.TemaLevel AND ") +
           kMemberOfP +
           QStringLiteral(
               " ) as qCnt from Tema t, Programm p where p.ProgCode= :ProgCode AND p.ProgLevel= :ProgLevel "
               "AND EXISTS (Select * from Quest q where q.TemaCode = t.TemaCode AND q.TemaLevel = "
               "t.TemaLevel AND ") +
           kMemberOfP +
           QStringLiteral(" ) GROUP BY t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel");
}

// Lists documents holding member questions of topic :TemaCode/:TemaLevel, counted the same way.
// The query needs both the topic and the programme parameters.
QString programmeDocuments() {
    const QString inPair =
        QStringLiteral("q.DocCode= d.DocCode AND q.DocLevel= d.DocLevel AND q.TemaCode= :TemaCode "
                       "AND q.TemaLevel= :TemaLevel AND ");
    return QStringLiteral("Select d.DocCode, d.DocLevel, d.DocName, (Select count(*) from Quest q where ") +
           inPair + kMemberOfP +
           QStringLiteral(" ) as qCnt from DOC d where EXISTS (Select * from Quest q where ") + inPair +
           kMemberOfP + QStringLiteral(" ) GROUP BY d.DocCode, d.DocLevel, d.DocName");
}

// Returns a with b's entries added; where both hold a key, b's value replaces a's.
QVariantMap merged(QVariantMap a, const QVariantMap& b) {
    a.insert(b);
    return a;
}

} // namespace

TfmProgCopy::TfmProgCopy(Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setUpWindow(this, QStringLiteral("TfmProgCopy"), QStringLiteral("Копирование программ"), {1000, 720});

    db::Transaction& tr = dm.IBTransaction1();
    MessageService* messages = &dm.messages();
    // The two sides share the topic and document queries. They differ only in the programme query,
    // the programme caption and the widget-name suffix, for example dxTemaFrom against dxTemaTo.
    for (Side* side : {&m_from, &m_to}) {
        const bool from = side == &m_from;
        side->progs = std::make_unique<RowSet>(
            tr, readOnlyList(from ? sourceProgrammes() : targetProgrammes(), "PROGCODE", "PROGLEVEL"),
            messages);
        side->topics =
            std::make_unique<RowSet>(tr, readOnlyList(programmeTopics(), "TEMACODE", "TEMALEVEL"), messages);
        side->docs =
            std::make_unique<RowSet>(tr, readOnlyList(programmeDocuments(), "DOCCODE", "DOCLEVEL"), messages);
        const QList<GridColumn> progColumns =
            columns::programmes(false, from ? QStringLiteral("Из программы") : QStringLiteral("В программу"));
        const QString suffix = from ? QStringLiteral("From") : QStringLiteral("To");
        side->grids = {
            columns::readOnlyGrid(*side->progs, progColumns, QStringLiteral("dxProg") + suffix, this),
            columns::readOnlyGrid(*side->topics, columns::topics(false), QStringLiteral("dxTema") + suffix, this),
            columns::readOnlyGrid(*side->docs, columns::topicDocuments(), QStringLiteral("dxDoc") + suffix, this)};
        for (DataGrid* g : std::as_const(side->grids))
            g->setStretchColumn(g == side->grids[0]   ? QStringLiteral("PROGNAME")
                                : g == side->grids[1] ? QStringLiteral("TEMANAME")
                                                      : QStringLiteral("DOCNAME"));
    }

    m_copyAll = windowButton(QStringLiteral("bCopyAllTem"), QStringLiteral(">>"), this);
    m_copyAll->setToolTip(QStringLiteral("Копировать все темы"));
    m_copyTopic = windowButton(QStringLiteral("bCopyTem"), QStringLiteral(">"), this);
    m_copyTopic->setToolTip(QStringLiteral("Копировать выбранную тему"));
    m_copyDoc = windowButton(QStringLiteral("bCopyDoc"), QStringLiteral(">"), this);
    m_copyDoc->setToolTip(QStringLiteral("Копировать выбранный документ"));
    QPushButton* exit = windowButton(QStringLiteral("bExit"), QStringLiteral("Выход"), this);

    // The source side takes half the width and 30 pixels more.
    auto* grid = new QGridLayout;
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(0, width() / 2 + 30);
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(m_from.grids[row], row, 0);
        grid->addWidget(m_to.grids[row], row, 2);
    }
    auto* topicButtons = new QVBoxLayout;
    topicButtons->addWidget(m_copyAll);
    topicButtons->addWidget(m_copyTopic);
    grid->addLayout(topicButtons, 1, 1, Qt::AlignVCenter);
    grid->addWidget(m_copyDoc, 2, 1, Qt::AlignVCenter);

    auto* bottom = new QHBoxLayout;
    // Suffix F builds the source's search buttons and T the target's; the same suffixes bind them
    // to their searches below.
    for (const QString& suffix : {QStringLiteral("F"), QStringLiteral("T")}) {
        const SearchButtons search = SearchButtons::create(this, SearchButtonNames::withSuffix(suffix));
        for (QWidget* w :
             std::initializer_list<QWidget*>{search.find, search.prev, search.counter, search.next})
            bottom->addWidget(w);
        bottom->addStretch();
    }
    bottom->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(bottom);

    connect(m_copyAll, &QPushButton::clicked, this, [this] { copy(CopyScope::Kind::AllTopics); });
    connect(m_copyTopic, &QPushButton::clicked, this, [this] { copy(CopyScope::Kind::Topic); });
    connect(m_copyDoc, &QPushButton::clicked, this, [this] { copy(CopyScope::Kind::Document); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    // A new source programme re-reads the target list as well, because that list excludes the
    // source and takes its key as parameters.
    connect(m_from.progs.get(), &RowSet::currentChanged, this, [this] {
        guarded([this] {
            readTopics(m_from);
            readTargets();
        });
    });
    connect(m_to.progs.get(), &RowSet::currentChanged, this,
            [this] { guarded([this] { readTopics(m_to); }); });
    connect(m_from.topics.get(), &RowSet::currentChanged, this,
            [this] { guarded([this] { readDocuments(m_from); }); });
    connect(m_to.topics.get(), &RowSet::currentChanged, this,
            [this] { guarded([this] { readDocuments(m_to); }); });

    m_searchFrom = new RecordSearch(searchConfig(SearchInstance::Programmes), tr, dm.messages(), this);
    m_searchFrom->setLocators({[this](const QVariantMap& key) { return m_from.progs->locate(key); }});
    SearchButtons::bind(this, *m_searchFrom, SearchButtonNames::withSuffix(QStringLiteral("F")));
    m_searchTo =
        new RecordSearch(searchConfig(SearchInstance::CopyTargetProgrammes), tr, dm.messages(), this);
    // The target search gets the current level as TargetLevel, the level the target list is read
    // at.
    m_searchTo->setParameter(QStringLiteral("TargetLevel"), dm.curLevel());
    m_searchTo->setLocators({[this](const QVariantMap& key) { return m_to.progs->locate(key); }});
    SearchButtons::bind(this, *m_searchTo, SearchButtonNames::withSuffix(QStringLiteral("T")));

    {
        // The first read runs with m_reading set, so the currentChanged signals raised by opening
        // and refreshing start no nested reads. A db::Error here is not caught.
        QScopedValueRollback guard(m_reading, true);
        m_from.progs->open();
        readTopics(m_from);
        readTargets();
    }
    updateButtons();
}

// Members are destroyed before the QDialog base deletes its child widgets. Without these deletes,
// the RowSets would be gone while the grids still use them.
TfmProgCopy::~TfmProgCopy() {
    // The grids read the lists until they are gone.
    for (Side* side : {&m_from, &m_to})
        qDeleteAll(side->grids);
}

// Runs a read unless one is already running. The refreshes inside move current rows and emit
// currentChanged, and m_reading turns those nested calls into no-ops. A db::Error is shown as a
// message, and the buttons are updated in either case.
void TfmProgCopy::guarded(const std::function<void()>& read) {
    if (m_reading)
        return;
    QScopedValueRollback guard(m_reading, true);
    try {
        read();
    } catch (const db::Error& e) {
        m_dm.messages().error(QStringLiteral("Ошибка"), e.message());
    }
    updateButtons();
}

// The source key and the current level go to the target query. For example, source {ProgCode 5,
// ProgLevel 2} at current level 3 gives {ProgCode 5, ProgLevel 2, CurLevel 3}. The target topics
// follow because the target's current row may have moved.
void TfmProgCopy::readTargets() {
    m_to.progs->setParams(
        merged(progKeyOf(*m_from.progs).params(), {{QStringLiteral("CurLevel"), m_dm.curLevel()}}));
    m_to.progs->refresh();
    readTopics(m_to);
}

void TfmProgCopy::readTopics(Side& side) {
    side.topics->setParams(progKeyOf(*side.progs).params());
    side.topics->refresh();
    readDocuments(side);
}

// The documents query binds both the topic key and the programme key, so they are merged into one
// map.
void TfmProgCopy::readDocuments(Side& side) {
    side.docs->setParams(merged(temaKeyOf(*side.topics).params(), progKeyOf(*side.progs).params()));
    side.docs->refresh();
}

// Every copy needs a target programme. ">>" and the topic ">" also need a source topic, and the
// document ">" needs a source document.
void TfmProgCopy::updateButtons() {
    const bool target = !m_to.progs->isEmpty();
    m_copyAll->setEnabled(target && !m_from.topics->isEmpty());
    m_copyTopic->setEnabled(target && !m_from.topics->isEmpty());
    m_copyDoc->setEnabled(target && !m_from.docs->isEmpty());
}

void TfmProgCopy::copy(CopyScope::Kind kind) {
    // Nothing is copied without a target programme and a source topic.
    if (m_to.progs->isEmpty() || m_from.topics->isEmpty())
        return;
    // The copy reads the topic and the document only where its kind takes them.
    const CopyScope scope{kind, temaKeyOf(*m_from.topics), docKeyOf(*m_from.docs)};
    try {
        // A failed write is only reported; the lists are still re-read below, so they show what
        // the database now holds.
        Membership(m_dm).copy(progKeyOf(*m_from.progs), progKeyOf(*m_to.progs), scope);
    } catch (const db::Error& e) {
        reportWriteFailure(m_dm.messages(), e);
    }
    // The target's lists and counts again at the same programme; the source's at their rows.
    guarded([this] {
        m_to.progs->refresh();
        readTopics(m_to);
        readTopics(m_from);
    });
}

// Closes both searches, then each side's lists in dependency order: documents, then topics, then
// the programmes whose current row feeds their parameters.
void TfmProgCopy::closeEvent(QCloseEvent* event) {
    m_searchFrom->close();
    m_searchTo->close();
    for (Side* side : {&m_to, &m_from})
        for (RowSet* rows : {side->docs.get(), side->topics.get(), side->progs.get()})
            rows->close();
    QDialog::closeEvent(event);
}

} // namespace bankcraft
