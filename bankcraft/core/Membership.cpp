/*
 * Writes and deletes the programmes' memberships in the QUESTPROG rows, all inside the data
 * module's detail transaction. Each public operation joins the SQL fragments below into a select,
 * with named values from paramSets or built in place. insert and erase run that select through
 * members and then execute dstPQ's insert or remove statement once for each row, all within
 * inOneTransaction. Adding selects only questions that are not yet members, and removing selects
 * only those that are. A programme left with no question in a topic-document pair loses that
 * pair's test counts through taskListDel.
 */
#include "bankcraft/core/Membership.h"

#include "DbError.h"
#include "RowSet.h"
#include "Statement.h"
#include "Transaction.h"
#include "bankcraft/core/BankQueries.h"
#include "bankcraft/core/Tdm.h"

#include <QSet>

namespace bankcraft {

namespace {

// The rows a membership operation writes or deletes: a programme and a question, with the
// question's topic and document for the clean-up of the tests' counts.
const QString kMemberColumns = QStringLiteral(
    "Select p.ProgCode, p.ProgLevel, q.SysQuestCode, q.SysQuestLevel, q.TemaCode, q.TemaLevel, "
    "q.DocCode, q.DocLevel from Quest q, Programm p where ");
// For one programme the questions alone are read, the programme being known: those it has, or, to
// add, those it has not (when it is in the bank at all).
const QString kQuestColumns = QStringLiteral("Select q.SysQuestCode, q.SysQuestLevel, q.TemaCode, "
                                             "q.TemaLevel, q.DocCode, q.DocLevel from Quest q where ");
// The membership condition for the programme given in the bound :ProgCode and :ProgLevel, used
// when the select reads the questions of one programme.
const QString kInProgramme = queries::memberOf(QStringLiteral(":ProgCode"), QStringLiteral(":ProgLevel"));
// Without the EXISTS check, a programme code missing from the bank would make every question in
// the scope look like a non-member and be selected for adding.
const QString kNotInProgramme =
    QStringLiteral(
        "EXISTS (Select * from Programm p where p.ProgCode= :ProgCode AND p.ProgLevel= :ProgLevel) "
        "AND NOT ") +
    kInProgramme;
// Selects over every programme keep only the Programm rows of the current level, which is bound as
// :CurLevel.
const QString kCurLevelProgrammes = QStringLiteral("p.ProgLevel= :CurLevel");
// The same condition tested against the programme of the joined row p, for selects that range over
// programmes rather than one bound programme.
const QString kInRowsProgramme =
    queries::memberOf(QStringLiteral("p.ProgCode"), QStringLiteral("p.ProgLevel"));
const QString kIsMember = QStringLiteral(" AND ") + kInRowsProgramme;
const QString kIsNotMember = QStringLiteral(" AND NOT ") + kInRowsProgramme;

const QString kQuestionScope =
    QStringLiteral(" AND q.SysQuestCode= :SysQuestCode AND q.SysQuestLevel= :SysQuestLevel");
const QString kTopicOnly = QStringLiteral(" AND q.TemaCode= :TemaCode AND q.TemaLevel= :TemaLevel");
const QString kDocumentOnly = QStringLiteral(" AND q.DocCode= :DocCode AND q.DocLevel= :DocLevel");
const QString kPairScope = kTopicOnly + kDocumentOnly;
// One row per document that TEMADOC links to the topic; paramSets turns each row into a separate
// set of values for the pair clause.
const QString kLinkedDocuments = QStringLiteral(
    "Select d.DocCode, d.DocLevel, d.DocName, t.TemaCode, t.TemaLevel from DOC d, TEMADOC t where d.DocCode= "
    "t.DocCode and d.DocLevel= t.DocLevel and TemaCode= :TemaCode and TemaLevel= :TemaLevel");

// A copy takes the source's members into a target of the current level. (A topic or document that
// has questions cannot be deleted, so every member's topic and document are in the bank.)
const QString kCopyColumns = QStringLiteral(
    "Select p.ProgCode, p.ProgLevel, q.SysQuestCode, q.SysQuestLevel, q.TemaCode, q.TemaLevel, q.DocCode, "
    "q.DocLevel from QuestProg s, Quest q, Programm p where s.ProgCode= :FromCode AND s.ProgLevel= "
    ":FromLevel "
    "AND q.SysQuestCode= s.SysQuestCode AND q.SysQuestLevel= s.SysQuestLevel AND p.ProgCode= :ProgCode AND "
    "p.ProgLevel= :ProgLevel AND p.ProgLevel= :CurLevel");

// A programme's members among a pair's questions.
const QString kRemovePairMembers =
    QStringLiteral("delete from QuestProg qp where qp.ProgCode= :ProgCode AND qp.ProgLevel= :ProgLevel AND "
                   "EXISTS (Select * from Quest q where q.SysQuestCode= qp.SysQuestCode AND q.SysQuestLevel= "
                   "qp.SysQuestLevel") +
    kPairScope + QStringLiteral(")");

// The topic's questions are read document by document with the pair's clause.
const QString& scopeClause(MemberScope::Kind kind) {
    // A Document or Topic scope binds a topic and a document in each set, so both use the pair
    // clause.
    return kind == MemberScope::Kind::Question ? kQuestionScope : kPairScope;
}

// `a` is taken by value, so the caller's map is left untouched; on a shared key QMap::insert lets
// b's value win.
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
// Hashes the same six integers that operator== compares, so ProgPair can serve as a QSet key.
size_t qHash(const ProgPair& k, size_t seed = 0) {
    return qHashMulti(seed, k.prog.code, k.prog.level, k.tema.code, k.tema.level, k.doc.code, k.doc.level);
}

} // namespace

// Every step of `work` runs in IBTransaction2. It is committed only when work returns; a db::Error
// rolls it back without letting a second error mask the first, then rethrows the original.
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

// One statement is prepared once and then rebound and executed for each set of values, so the
// result gathers rows from all sets, e.g. one batch per linked document of a topic.
QList<Membership::Member> Membership::members(const QString& sql, const QList<QVariantMap>& paramSets) {
    QList<Member> out;
    db::Statement st(m_dm.IBTransaction2(), sql);
    for (const QVariantMap& params : paramSets) {
        st.bindAll(params);
        st.execute();
        // A select for one programme names the questions only.
        const ProgKey given{params.value(QStringLiteral("ProgCode")).toInt(),
                            params.value(QStringLiteral("ProgLevel")).toInt()};
        while (st.next()) {
            const db::Row& r = st.row();
            out.append(Member{
                r.has(QStringLiteral("PROGCODE"))
                    ? ProgKey{r.integer(QStringLiteral("PROGCODE")), r.integer(QStringLiteral("PROGLEVEL"))}
                    : given,
                {r.integer(QStringLiteral("SYSQUESTCODE")), r.integer(QStringLiteral("SYSQUESTLEVEL"))},
                {r.integer(QStringLiteral("TEMACODE")), r.integer(QStringLiteral("TEMALEVEL"))},
                {r.integer(QStringLiteral("DOCCODE")), r.integer(QStringLiteral("DOCLEVEL"))}});
        }
    }
    return out;
}

// A Question or Document scope gives one set. A Topic gives one set per linked document, so a
// topic with no linked documents yields an empty list and nothing is selected.
QList<QVariantMap> Membership::paramSets(const QVariantMap& base, const MemberScope& scope) {
    if (scope.kind == MemberScope::Kind::Question)
        return {merged(base, scope.quest.params())};
    if (scope.kind == MemberScope::Kind::Document)
        return {merged(merged(base, scope.tema.params()), scope.doc.params())};
    // A topic's questions are those of the documents linked to it, pair by pair.
    QList<QVariantMap> sets;
    for (const db::Row& d : db::query(m_dm.IBTransaction2(), kLinkedDocuments, scope.tema.params()))
        sets.append(merged(
            merged(base, scope.tema.params()),
            DocKey{d.integer(QStringLiteral("DOCCODE")), d.integer(QStringLiteral("DOCLEVEL"))}.params()));
    return sets;
}

// params is called inside the transaction, so the linked documents are read in the same unit of
// work as the writes. The returned count is the number of rows selected, each of which was
// inserted.
int Membership::insert(const QString& sql, const std::function<QList<QVariantMap>()>& params) {
    return inOneTransaction([&] {
        const QList<Member> rows = members(sql, params());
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

int Membership::erase(const QString& sql, const std::function<QList<QVariantMap>()>& params) {
    return inOneTransaction([&] {
        const QList<Member> rows = members(sql, params());
        db::Statement st(m_dm.IBTransaction2(), m_dm.dstPQ().sql().remove);
        // seen removes duplicates while pairs keeps the order of first appearance. Three removed
        // questions of one programme in topic 5 and document 7 therefore lead to a single count
        // check.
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
    // For a single question the select returns it only if the programme exists and does not
    // already hold it, so adding a second time returns 0.
    return insert(kQuestColumns + kNotInProgramme + scopeClause(scope.kind),
                  [&] { return paramSets(prog.params(), scope); });
}

int Membership::remove(const ProgKey& prog, const MemberScope& scope) {
    // A single question goes through erase, whose per-pair check then decides whether test counts
    // go.
    if (scope.kind == MemberScope::Kind::Question)
        return erase(kQuestColumns + kInProgramme + kQuestionScope,
                     [&] { return paramSets(prog.params(), scope); });
    // A document or a topic: each pair's members go with one statement, and the pair's lines of the
    // programme's tests with them.
    return inOneTransaction([&] {
        // One delete per pair removes every member of the programme in that pair, so no count
        // check is needed afterwards: nothing of the programme can remain there.
        db::Statement st(m_dm.IBTransaction2(), kRemovePairMembers);
        int removed = 0;
        for (const QVariantMap& params : paramSets(prog.params(), scope)) {
            st.bindAll(params);
            st.execute();
            // A pair where nothing was deleted held no member of this programme, so its test
            // counts are left alone.
            if (st.rowsAffected() == 0)
                continue;
            removed += st.rowsAffected();
            // The document comes from this set's values: scope.doc for a Document scope, or the
            // linked document being processed for a Topic scope.
            m_dm.taskListDel(DocKey{params.value(QStringLiteral("DocCode")).toInt(),
                                    params.value(QStringLiteral("DocLevel")).toInt()},
                             scope.tema, prog);
        }
        return removed;
    });
}

int Membership::addTo(const QuestKey& quest, const ProgKey& prog) {
    return add(prog, MemberScope::question(quest));
}

int Membership::removeFrom(const QuestKey& quest, const ProgKey& prog) {
    return remove(prog, MemberScope::question(quest));
}

int Membership::addToAll(const QuestKey& quest) {
    // The select names each programme of the current level that does not yet hold the question, so
    // the programme of every inserted row comes from the row itself.
    return insert(kMemberColumns + kCurLevelProgrammes + kQuestionScope + kIsNotMember, [&] {
        return QList<QVariantMap>{merged(quest.params(), {{QStringLiteral("CurLevel"), m_dm.curLevel()}})};
    });
}

int Membership::removeFromAll(const QuestKey& quest) {
    return erase(kMemberColumns + kCurLevelProgrammes + kQuestionScope + kIsMember, [&] {
        return QList<QVariantMap>{merged(quest.params(), {{QStringLiteral("CurLevel"), m_dm.curLevel()}})};
    });
}

int Membership::copy(const ProgKey& from, const ProgKey& to, const CopyScope& scope) {
    QVariantMap params = to.params();
    params.insert(QStringLiteral("FromCode"), from.code);
    params.insert(QStringLiteral("FromLevel"), from.level);
    params.insert(QStringLiteral("CurLevel"), m_dm.curLevel());
    QString sql = kCopyColumns;
    // AllTopics adds no clause, Topic adds the topic clause, and Document adds both the topic and
    // the document clauses, each with its own bound values.
    if (scope.kind != CopyScope::Kind::AllTopics) {
        params.insert(scope.tema.params());
        sql += kTopicOnly;
    }
    if (scope.kind == CopyScope::Kind::Document) {
        params.insert(scope.doc.params());
        sql += kDocumentOnly;
    }
    // kIsNotMember is checked against the target row p, so questions that `to` already holds are
    // skipped and only new memberships are counted.
    return insert(sql + kIsNotMember, [&] { return QList<QVariantMap>{params}; });
}

} // namespace bankcraft
