#include "bankcraft/core/Membership.h"

#include "DbError.h"
#include "RowSet.h"
#include "Statement.h"
#include "Transaction.h"
#include "bankcraft/core/Tdm.h"

#include <QSet>

namespace bankcraft {

namespace {

// The rows a membership operation writes or deletes: a programme and a question, with the
// question's topic and document for the clean-up of the tests' counts.
const QString kMemberColumns =
    QStringLiteral("Select p.ProgCode, p.ProgLevel, q.SysQuestCode, q.SysQuestLevel, q.TemaCode, q.TemaLevel, "
                   "q.DocCode, q.DocLevel from Quest q, Programm p where ");
const QString kOneProgramme = QStringLiteral("p.ProgCode= :ProgCode AND p.ProgLevel= :ProgLevel");
const QString kCurLevelProgrammes = QStringLiteral("p.ProgLevel= :CurLevel");
const QString kIsMember =
    QStringLiteral(" AND EXISTS (Select * from QuestProg qp where qp.ProgCode= p.ProgCode AND qp.ProgLevel= "
                   "p.ProgLevel AND qp.SysQuestCode= q.SysQuestCode AND qp.SysQuestLevel= q.SysQuestLevel)");
const QString kIsNotMember =
    QStringLiteral(" AND NOT EXISTS (Select * from QuestProg qp where qp.ProgCode= p.ProgCode AND qp.ProgLevel= "
                   "p.ProgLevel AND qp.SysQuestCode= q.SysQuestCode AND qp.SysQuestLevel= q.SysQuestLevel)");

const QString kQuestionScope = QStringLiteral(" AND q.SysQuestCode= :SysQuestCode AND q.SysQuestLevel= :SysQuestLevel");
const QString kPairScope = QStringLiteral(
    " AND q.TemaCode= :TemaCode AND q.TemaLevel= :TemaLevel AND q.DocCode= :DocCode AND q.DocLevel= :DocLevel");
// A topic's questions are those of the documents linked to it.
const QString kTopicScope = QStringLiteral(
    " AND q.TemaCode= :TemaCode AND q.TemaLevel= :TemaLevel AND EXISTS (Select * from TemaDoc td, Doc d where "
    "td.TemaCode= q.TemaCode AND td.TemaLevel= q.TemaLevel AND td.DocCode= q.DocCode AND td.DocLevel= "
    "q.DocLevel AND d.DocCode= td.DocCode AND d.DocLevel= td.DocLevel)");

// A copy takes the source's members whose topic and document are in the bank, into a target of
// the current level.
const QString kCopyColumns = QStringLiteral(
    "Select p.ProgCode, p.ProgLevel, q.SysQuestCode, q.SysQuestLevel, q.TemaCode, q.TemaLevel, q.DocCode, "
    "q.DocLevel from QuestProg s, Quest q, Programm p where s.ProgCode= :FromCode AND s.ProgLevel= :FromLevel "
    "AND q.SysQuestCode= s.SysQuestCode AND q.SysQuestLevel= s.SysQuestLevel AND p.ProgCode= :ProgCode AND "
    "p.ProgLevel= :ProgLevel AND p.ProgLevel= :CurLevel AND EXISTS (Select * from Tema t where t.TemaCode= "
    "q.TemaCode AND t.TemaLevel= q.TemaLevel) AND EXISTS (Select * from Doc d where d.DocCode= q.DocCode AND "
    "d.DocLevel= q.DocLevel)");
const QString kTopicOnly = QStringLiteral(" AND q.TemaCode= :TemaCode AND q.TemaLevel= :TemaLevel");

const QString& scopeClause(MemberScope::Kind kind) {
    switch (kind) {
    case MemberScope::Kind::Question:
        return kQuestionScope;
    case MemberScope::Kind::Document:
        return kPairScope;
    case MemberScope::Kind::Topic:
        break;
    }
    return kTopicScope;
}

QVariantMap paramsOf(const MemberScope& scope) {
    QVariantMap p;
    if (scope.kind == MemberScope::Kind::Question)
        return scope.quest.params();
    p = scope.tema.params();
    if (scope.kind == MemberScope::Kind::Document)
        p.insert(scope.doc.params());
    return p;
}

QVariantMap merged(QVariantMap a, const QVariantMap& b) {
    a.insert(b);
    return a;
}

// A programme and a pair, as the clean-up of the tests' counts goes through them.
struct ProgPair {
    ProgKey prog;
    TemaKey tema;
    DocKey doc;
    friend bool operator==(const ProgPair&, const ProgPair&) = default;
};
size_t qHash(const ProgPair& k, size_t seed = 0) {
    return qHashMulti(seed, k.prog.code, k.prog.level, k.tema.code, k.tema.level, k.doc.code, k.doc.level);
}

} // namespace

template <class Work> int Membership::inOneTransaction(Work work) {
    db::Transaction& tr = m_dm.IBTransaction2();
    try {
        const int n = work();
        tr.commit();
        return n;
    } catch (const db::Error&) {
        tr.rollbackQuietly();
        throw;
    }
}

QList<Membership::Member> Membership::members(const QString& sql, const QVariantMap& params) {
    QList<Member> out;
    for (const db::Row& r : db::query(m_dm.IBTransaction2(), sql, params))
        out.append(Member{{r.integer(QStringLiteral("PROGCODE")), r.integer(QStringLiteral("PROGLEVEL"))},
                    {r.integer(QStringLiteral("SYSQUESTCODE")), r.integer(QStringLiteral("SYSQUESTLEVEL"))},
                    {r.integer(QStringLiteral("TEMACODE")), r.integer(QStringLiteral("TEMALEVEL"))},
                    {r.integer(QStringLiteral("DOCCODE")), r.integer(QStringLiteral("DOCLEVEL"))}});
    return out;
}

int Membership::insert(const QString& sql, const QVariantMap& params) {
    return inOneTransaction([&] {
        const QList<Member> rows = members(sql, params);
        db::Statement st(m_dm.IBTransaction2(), m_dm.dstPQ().sql().insert);
        for (const Member& m : rows) {
            st.bindAll({{QStringLiteral("PROGCODE"), m.prog.code},
                        {QStringLiteral("PROGLEVEL"), m.prog.level},
                        {QStringLiteral("SYSQUESTCODE"), m.quest.code},
                        {QStringLiteral("SYSQUESTLEVEL"), m.quest.level}});
            st.execute();
        }
        return int(rows.size());
    });
}

int Membership::erase(const QString& sql, const QVariantMap& params) {
    return inOneTransaction([&] {
        const QList<Member> rows = members(sql, params);
        db::Statement st(m_dm.IBTransaction2(), m_dm.dstPQ().sql().remove);
        QList<ProgPair> pairs;
        QSet<ProgPair> seen;
        for (const Member& m : rows) {
            st.bindAll({{QStringLiteral("OLD_PROGCODE"), m.prog.code},
                        {QStringLiteral("OLD_PROGLEVEL"), m.prog.level},
                        {QStringLiteral("OLD_SYSQUESTCODE"), m.quest.code},
                        {QStringLiteral("OLD_SYSQUESTLEVEL"), m.quest.level}});
            st.execute();
            const ProgPair pair{m.prog, m.tema, m.doc};
            if (!seen.contains(pair)) {
                seen.insert(pair);
                pairs.append(pair);
            }
        }
        // A pair the programme no longer has a question in leaves its tests without anything to
        // draw there.
        for (const ProgPair& p : std::as_const(pairs))
            if (m_dm.questProgCnt(p.prog, p.tema, p.doc) == 0)
                m_dm.taskListDel(p.doc, p.tema, p.prog);
        return int(rows.size());
    });
}

int Membership::add(const ProgKey& prog, const MemberScope& scope) {
    return insert(kMemberColumns + kOneProgramme + scopeClause(scope.kind) + kIsNotMember,
                  merged(prog.params(), paramsOf(scope)));
}

int Membership::remove(const ProgKey& prog, const MemberScope& scope) {
    return erase(kMemberColumns + kOneProgramme + scopeClause(scope.kind) + kIsMember,
                 merged(prog.params(), paramsOf(scope)));
}

int Membership::addTo(const QuestKey& quest, const ProgKey& prog) {
    return add(prog, MemberScope::question(quest));
}

int Membership::removeFrom(const QuestKey& quest, const ProgKey& prog) {
    return remove(prog, MemberScope::question(quest));
}

int Membership::addToAll(const QuestKey& quest) {
    return insert(kMemberColumns + kCurLevelProgrammes + kQuestionScope + kIsNotMember,
                  merged(quest.params(), {{QStringLiteral("CurLevel"), m_dm.curLevel()}}));
}

int Membership::removeFromAll(const QuestKey& quest) {
    return erase(kMemberColumns + kCurLevelProgrammes + kQuestionScope + kIsMember,
                 merged(quest.params(), {{QStringLiteral("CurLevel"), m_dm.curLevel()}}));
}

int Membership::copy(const ProgKey& from, const ProgKey& to, const CopyScope& scope) {
    QVariantMap params = to.params();
    params.insert(QStringLiteral("FromCode"), from.code);
    params.insert(QStringLiteral("FromLevel"), from.level);
    params.insert(QStringLiteral("CurLevel"), m_dm.curLevel());
    QString sql = kCopyColumns;
    if (scope.kind != CopyScope::Kind::AllTopics) {
        params.insert(scope.tema.params());
        sql += kTopicOnly;
    }
    if (scope.kind == CopyScope::Kind::Document) {
        params.insert(scope.doc.params());
        sql += QStringLiteral(" AND q.DocCode= :DocCode AND q.DocLevel= :DocLevel");
    }
    return insert(sql + kIsNotMember, params);
}

} // namespace bankcraft
