#include "bankcraft/core/ProgQuestLists.h"

#include "DbError.h"
#include "MessageService.h"
#include "bankcraft/core/BankQueries.h"
#include "bankcraft/core/RowKeys.h"
#include "bankcraft/core/Tdm.h"

#include <QScopedValueRollback>

namespace bankcraft {

namespace {

// The four selects in one sense of the membership test: not a member in adding mode, a member in
// removal mode. Each mode has its own texts, made once.
struct ModeTexts {
    QString programmes, topics, documents, questions;
};

// The programme's count is of its members (removal) or of the rest of the bank (adding). It is read
// from the programme's own memberships, which cost what the programme holds rather than the whole
// bank for every programme; a question leaves every programme when it is deleted, so each
// membership names a question of the bank.
const QString kMembersOfEach = QStringLiteral(
    "(Select count(*) from QuestProg qp where qp.ProgCode= p.ProgCode AND qp.ProgLevel= p.ProgLevel)");

ModeTexts textsFor(bool adding) {
    const QString negation = adding ? QStringLiteral("NOT ") : QString();
    const QString inChosen =
        negation + queries::memberOf(QStringLiteral(":ProgCode"), QStringLiteral(":ProgLevel"));
    ModeTexts t;
    t.programmes =
        adding ? QStringLiteral("Select p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel, b.qAll - ") +
                     kMembersOfEach +
                     QStringLiteral(" as qCnt from Programm p, (Select count(*) as qAll from Quest) b "
                                    "where p.ProgLevel= :CurLevel Order By p.ProgNum")
               : QStringLiteral("Select p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel, ") + kMembersOfEach +
                     QStringLiteral(" as qCnt from Programm p where p.ProgLevel= :CurLevel Order By "
                                    "p.ProgNum");
    t.topics =
        QStringLiteral(
            "Select t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel, (Select "
            "count(*) from Quest q where q.TemaCode= t.TemaCode AND q.TemaLevel= t.TemaLevel AND ") +
        negation + queries::memberOf(QStringLiteral("p.ProgCode"), QStringLiteral("p.ProgLevel")) +
        QStringLiteral(" ) as qCnt from TEMA t, Programm p where p.ProgCode= :ProgCode AND "
                       "p.ProgLevel= :ProgLevel GROUP BY t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, "
                       "p.ProgLevel");
    t.documents =
        QStringLiteral("Select d.DocCode, d.DocLevel, d.DocName, t.TemaCode, t.TemaLevel, (Select count(*) "
                       "from Quest q where q.DocCode= d.DocCode AND q.DocLevel= d.DocLevel AND q.TemaCode= "
                       ":TemaCode AND q.TemaLevel= :TemaLevel AND ") +
        inChosen +
        QStringLiteral(" ) as qCnt from Doc d, TemaDoc t where d.DocCode= t.DocCode and d.DocLevel= "
                       "t.DocLevel and t.TemaCode= :TemaCode and t.TemaLevel= :TemaLevel");
    t.questions =
        QStringLiteral("Select * from Quest q where q.TemaCode= :TemaCode AND q.TemaLevel= :TemaLevel AND "
                       "q.DocCode= :DocCode AND q.DocLevel= :DocLevel AND ") +
        inChosen + QStringLiteral(" ORDER BY RazdCode, GlavaCode, ParaCode, QuestCode");
    return t;
}

const ModeTexts& textsOf(ProgQuestLists::Mode mode) {
    static const ModeTexts adding = textsFor(true);
    static const ModeTexts removal = textsFor(false);
    return mode == ProgQuestLists::Mode::Adding ? adding : removal;
}

} // namespace

ProgQuestLists::ProgQuestLists(Tdm& dm, QObject* parent) : QObject(parent), m_dm(dm) {
    db::Transaction& tr = dm.IBTransaction1();
    MessageService* messages = &dm.messages();
    // The selects are the mode's (useModeTexts).
    m_progs = std::make_unique<RowSet>(tr, readOnlyList({}, "PROGCODE", "PROGLEVEL"), messages);
    m_topics = std::make_unique<RowSet>(tr, readOnlyList({}, "TEMACODE", "TEMALEVEL"), messages);
    m_docs = std::make_unique<RowSet>(tr, readOnlyList({}, "DOCCODE", "DOCLEVEL"), messages);
    m_quests = std::make_unique<RowSet>(tr, readOnlyList({}, "SYSQUESTCODE", "SYSQUESTLEVEL"), messages);
    useModeTexts();

    // A move in a list reads the lists below it; a list that cannot be read is told and left empty.
    const auto follow = [this](std::function<void()> read) {
        return [this, read] {
            if (m_reading)
                return;
            try {
                read();
            } catch (const db::Error& e) {
                m_quests->close();
                m_dm.messages().error(QStringLiteral("Ошибка"), e.message());
            }
            emit listsRead();
        };
    };
    connect(m_progs.get(), &RowSet::currentChanged, this, follow([this] { readTopics(); }));
    connect(m_topics.get(), &RowSet::currentChanged, this, follow([this] { readDocuments(); }));
    connect(m_docs.get(), &RowSet::currentChanged, this, follow([this] { readQuestions(0); }));
}

ProgQuestLists::~ProgQuestLists() = default;

void ProgQuestLists::useModeTexts() {
    const ModeTexts& t = textsOf(m_mode);
    m_progs->setSelect(t.programmes);
    m_topics->setSelect(t.topics);
    m_docs->setSelect(t.documents);
    m_quests->setSelect(t.questions);
}

void ProgQuestLists::open() {
    m_mode = Mode::Adding;
    useModeTexts();
    reread(0);
}

void ProgQuestLists::close() {
    for (RowSet* rows : {m_quests.get(), m_docs.get(), m_topics.get(), m_progs.get()})
        rows->close();
}

bool ProgQuestLists::setMode(Mode mode) {
    if (mode == m_mode)
        return false;
    m_mode = mode;
    useModeTexts();
    reread(0);
    return true;
}

ProgKey ProgQuestLists::programme() const {
    return progKeyOf(*m_progs);
}
TemaKey ProgQuestLists::topic() const {
    return temaKeyOf(*m_topics);
}
DocKey ProgQuestLists::document() const {
    return docKeyOf(*m_docs);
}
QuestKey ProgQuestLists::question() const {
    return questKeyOf(*m_quests);
}

void ProgQuestLists::readTopics(int questionRow) {
    QScopedValueRollback guard(m_reading, true);
    m_topics->setParams(programme().params());
    m_topics->refresh();
    readDocuments(questionRow);
}

void ProgQuestLists::readDocuments(int questionRow) {
    QScopedValueRollback guard(m_reading, true);
    QVariantMap params = topic().params();
    params.insert(programme().params());
    m_docs->setParams(params);
    m_docs->refresh();
    readQuestions(questionRow);
}

void ProgQuestLists::readQuestions(int row) {
    QScopedValueRollback guard(m_reading, true);
    QVariantMap params = topic().params();
    params.insert(document().params());
    params.insert(programme().params());
    m_quests->setParams(params);
    m_quests->open();
    m_quests->setCurrentIndex(row);
}

void ProgQuestLists::reread(int questionRow) {
    {
        QScopedValueRollback guard(m_reading, true);
        m_progs->setParams({{QStringLiteral("CurLevel"), m_dm.curLevel()}});
        m_progs->refresh();
        readTopics(questionRow);
    }
    emit listsRead();
}

int ProgQuestLists::act(const MemberScope& scope) {
    const ProgKey prog = programme();
    const int row = m_quests->currentIndex();
    Membership membership(m_dm);
    int done = 0;
    try {
        done = m_mode == Mode::Adding ? membership.add(prog, scope) : membership.remove(prog, scope);
    } catch (const db::Error&) {
        reread(row);
        throw;
    }
    // The question that followed an added one takes its row; after a removed one, the question
    // before it is shown.
    const bool single = scope.kind == MemberScope::Kind::Question;
    reread(single ? (m_mode == Mode::Adding ? row : row - 1) : 0);
    return done;
}

} // namespace bankcraft
