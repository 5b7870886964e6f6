#pragma once
#include "testdesk/core/RandomSource.h"
#include "testdesk/core/TestContext.h"
#include "testdesk/core/TestRun.h"

#include <QStringList>
#include <QVector>
#include <memory>

namespace db {
class Statement;
class Transaction;
} // namespace db

namespace testdesk {

// The pure rules of the draw; every random pick goes through the given source.

// Shares of one group: `qcnt` holds the members' QCnt, `count` the group's count N (taken between 0
// and the members' total S). Returns each member's number of questions: they sum to N, member k gets
// q_k × N / S rounded down or up at random so that this is its expected share, and never more than
// q_k; every question of the group thus has the same chance N / S. One pick: a systematic sample of
// N points with a random start over the members' questions laid end to end.
QVector<int> groupShares(const QVector<int>& qcnt, int count, RandomSource& random);

// Turns every group of the topic (a run of consecutive documents with the same non-zero Grp) into
// per-document counts: each member's SelCnt becomes its share. Groups are visited in document order.
void applyGroupShares(TTema& tema, RandomSource& random);

// The positions (from 0, ascending) asked when `take` of `available` questions of a document are
// drawn: all when take = available; otherwise n = min(take, available - take) positions are drawn,
// one in each of n stretches of about available / n positions (a fractional interval with a random
// start, read round the end of the document back to its start), and they are taken when
// take <= available - take and left out otherwise. Every position thus has the same chance
// take / available, the drawn positions are spread over the document, and the set varies from test
// to test. Picks: Random(available) for the start, then one per stretch. `take` is held between 0
// and `available`.
QVector<int> drawPositions(int take, int available, RandomSource& random);

// A uniform random order of `count` items: pick k = Random(count) until every item has been picked
// once. Element i is the item placed i-th.
QVector<int> shuffleOrder(int count, RandomSource& random);

// Places the options in random slots: for each option in turn, pick s = Random(count) until slot s
// is free. Element j is the slot of option j.
QVector<int> shuffleSlots(int count, RandomSource& random);

// Draws the questions of a test run from the question bank and loads them with their options.
// The random picks come in this order: group shares and document draws topic by topic, then the
// order of asking, then the option slots question by question in the order of asking.
class TestDraw {
  public:
    TestDraw(db::Transaction& bank, RandomSource& random, const QString& pictureCacheDir);
    ~TestDraw();
    TestDraw(const TestDraw&) = delete;
    TestDraw& operator=(const TestDraw&) = delete;

    // A composed test: reseeds, turns the groups of a copy of ctx.Composition into per-document counts
    // and draws every document with SelCnt > 0; then loads the questions in random order. The
    // composition itself is left as it was composed. Throws db::Error.
    QuestList drawComposed(const TestContext& ctx);
    // A card test: reseeds, reads the card's question keys and loads them in random order. An empty
    // result means the card has no questions: show emptyCardMessage(ctx.QCardName). Throws db::Error.
    QuestList drawCard(const TestContext& ctx);

    // The steps of the two draws, for callers that need them apart.
    QVector<QuestKey> selectComposed(TemaList composition, int progCode, int progLevel);
    QVector<QuestKey> selectCard(int setCode, int cardCode);
    // Orders the keys at random and loads each question with its options in random slots; keys that
    // no longer find their question (or its document) in the bank are left out.
    QuestList load(const QVector<QuestKey>& keys);

    // Pictures that could not be put into the cache during the last load, one message each; their
    // questions keep the cache name, and the window reports "Рисунок не найден" when one is shown.
    const QStringList& pictureErrors() const { return m_pictureErrors; }

    // The message of a card without questions (caption "Внимание", information icon).
    static QString emptyCardMessage(const QString& cardName);

  private:
    struct Loaded;
    void readQuestions(const QVector<QuestKey>& keys, Loaded& loaded);
    void readOptions(const QVector<QuestKey>& keys, Loaded& loaded);
    QString cachePicture(const QuestKey& key, const QString& pictFile);

    db::Transaction& m_bank;
    RandomSource& m_random;
    QString m_cacheDir;
    QStringList m_pictureErrors;
    std::unique_ptr<db::Statement> m_docQuery;
    std::unique_ptr<db::Statement> m_questBatch;
    std::unique_ptr<db::Statement> m_optionBatch;
    std::unique_ptr<db::Statement> m_pictBody;
};

} // namespace testdesk
