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

// Shares of one group: `qcnt` holds the members' QCnt, `count` the group's count (taken between 0
// and the members' total). Returns each member's number of questions, summing to that count.
QVector<int> groupShares(const QVector<int>& qcnt, int count, RandomSource& random);

// Turns every group of the topic (a run of consecutive documents with the same non-zero Grp) into
// per-document counts: each member's SelCnt becomes its share. Groups are visited in document order.
void applyGroupShares(TTema& tema, RandomSource& random);

// The positions (from 0, ascending) drawn when `take` of `available` questions of a document are
// asked: all when take = available; otherwise with n = min(take, available - take) and the stride
// S = available div n, one position per block of S at offset Random(S - 1), which are taken when
// take <= available - take and left out otherwise. `take` is held between 0 and `available`.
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

    // A composed test: reseeds, turns the groups of ctx.Composition into per-document counts (written
    // into the composition) and draws every document with SelCnt > 0; then loads the questions in
    // random order. Throws db::Error.
    QuestList drawComposed(TestContext& ctx);
    // A card test: reseeds, reads the card's question keys and loads them in random order. An empty
    // result means the card has no questions: show emptyCardMessage(ctx.QCardName). Throws db::Error.
    QuestList drawCard(const TestContext& ctx);

    // The steps of the two draws, for callers that need them apart.
    QVector<QuestKey> selectComposed(TemaList& composition, int progCode, int progLevel);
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
