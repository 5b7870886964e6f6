#pragma once
#include "bankcraft/core/BankKeys.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace bankcraft {

class Tdm;

// Which questions a membership operation takes: one question, the questions of a document within a
// topic, or the questions of every document linked to a topic.
struct MemberScope {
    enum class Kind { Question, Document, Topic };
    Kind kind = Kind::Question;
    TemaKey tema;
    DocKey doc;
    QuestKey quest;

    static MemberScope question(const QuestKey& q) { return {Kind::Question, {}, {}, q}; }
    static MemberScope document(const TemaKey& t, const DocKey& d) { return {Kind::Document, t, d, {}}; }
    static MemberScope topic(const TemaKey& t) { return {Kind::Topic, t, {}, {}}; }
};

// What the copy of a programme takes from its source: every topic, one topic or one document of a
// topic.
struct CopyScope {
    enum class Kind { AllTopics, Topic, Document };
    Kind kind = Kind::AllTopics;
    TemaKey tema;
    DocKey doc;

    static CopyScope allTopics() { return {}; }
    static CopyScope topic(const TemaKey& t) { return {Kind::Topic, t, {}}; }
    static CopyScope document(const TemaKey& t, const DocKey& d) { return {Kind::Document, t, d}; }
};

// The questions of the programmes (QUESTPROG), changed without windows.
// - Every operation is one unit of work of the data module's detail transaction: it is committed
//   whole, or, when the database refuses any row (another designer holding it, say), rolled back
//   whole and the db::Error thrown.
// - Adding writes only the questions of the scope that are not yet members, so adding twice adds
//   nothing; removing deletes only those that are.
// - When a programme loses its last member in a topic-document pair, the question counts its
//   tests keep for that pair (TASKLIST) go in the same transaction.
// - The windows offer only programmes of the current level; the copy writes only into one (another
//   target is refused with db::Error, nothing written).
class Membership {
  public:
    explicit Membership(Tdm& dm) : m_dm(dm) {}

    // Programme to questions. Return the number of memberships written or deleted.
    int add(const ProgKey& prog, const MemberScope& scope);
    int remove(const ProgKey& prog, const MemberScope& scope);

    // Question to programmes: one programme, or every programme of the current level.
    int addTo(const QuestKey& quest, const ProgKey& prog);
    int addToAll(const QuestKey& quest);
    int removeFrom(const QuestKey& quest, const ProgKey& prog);
    int removeFromAll(const QuestKey& quest);

    // Makes the members of `from` within the scope members of `to` as well; memberships `to`
    // already has are left alone. Returns the number written.
    int copy(const ProgKey& from, const ProgKey& to, const CopyScope& scope);

  private:
    struct Member {
        ProgKey prog;
        QuestKey quest;
        TemaKey tema;
        DocKey doc;
    };
    // The members a select names (programme, question, topic, document), for each set of values.
    QList<Member> members(const QString& sql, const QList<QVariantMap>& paramSets);
    // The values the select of a scope runs with: one set, or one per document of a topic.
    QList<QVariantMap> paramSets(const QVariantMap& base, const MemberScope& scope);
    // Read the members and write or delete them, in one unit of work.
    int insert(const QString& sql, const std::function<QList<QVariantMap>()>& params);
    int erase(const QString& sql, const std::function<QList<QVariantMap>()>& params);
    template <class Work> int inOneTransaction(Work work);

    Tdm& m_dm;
};

} // namespace bankcraft
