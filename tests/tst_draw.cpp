// The draw of a test run: group shares, the document draw with its stride, the shuffles of questions
// and options, and loading the drawn questions with their options and pictures from a bank.
#include "TestDatabases.h"
#include "tst_testdesk_fixtures.h"

#include "PictureCache.h"
#include "testdesk/core/TestDraw.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <map>

using namespace testdesk;

namespace {

QList<int> fromOne(const QVector<int>& positions) {
    QList<int> r;
    for (int p : positions)
        r << p + 1;
    return r;
}

QList<int> toList(const QVector<int>& v) {
    return QList<int>(v.cbegin(), v.cend());
}

// Pearson's statistic of observed counts against equal expectation.
double chiSquare(const std::map<QVector<int>, int>& counts, int categories, int runs) {
    const double expected = double(runs) / categories;
    double chi = 0;
    for (const auto& [key, n] : counts)
        chi += (n - expected) * (n - expected) / expected;
    return chi + (categories - int(counts.size())) * expected;
}

QVector<QuestKey> queryOrder(db::Transaction& tr, int doc, int tema, int prog) {
    const db::Rows rows = db::query(tr,
                                    "Select SysQuestCode, SysQuestLevel from Quest q where q.DocCode= :D AND "
                                    "q.DocLevel= 0 AND q.TemaCode= :T "
                                    "AND q.TemaLevel= 0 AND EXISTS (Select * from QuestProg qp where "
                                    "qp.ProgCode= :P AND qp.ProgLevel= 0 AND "
                                    "qp.SysQuestCode= q.SysQuestCode AND qp.SysQuestLevel= q.SysQuestLevel)",
                                    {{"D", doc}, {"T", tema}, {"P", prog}});
    QVector<QuestKey> keys;
    for (const db::Row& r : rows)
        keys.append({r.integer("SysQuestCode"), r.integer("SysQuestLevel")});
    return keys;
}

QSet<QString> keySet(const QVector<QuestKey>& keys) {
    QSet<QString> s;
    for (const QuestKey& k : keys)
        s << QStringLiteral("%1/%2").arg(k.code).arg(k.level);
    return s;
}

QSet<QString> keySet(const QuestList& quests) {
    QSet<QString> s;
    for (const TQuestEl& q : quests)
        s << QStringLiteral("%1/%2").arg(q.SysQuestCode).arg(q.SysQuestLevel);
    return s;
}

} // namespace

class TestDraw_ : public QObject {
    Q_OBJECT
  private slots:
    void documentDrawTakesThePositionsOfTheStrideRule_data();
    void documentDrawTakesThePositionsOfTheStrideRule();
    void documentDrawAlwaysTakesTheCountAndNeverNeighbours();
    void groupSharesFollowTheRoundingAndTheRandomCorrections_data();
    void groupSharesFollowTheRoundingAndTheRandomCorrections();
    void groupSharesReplaceEachGroupsCountInTheTopic();
    void shufflesSkipUsedPicks();
    void shufflesGiveEveryOrderEquallyOften();
    void systemRandomCoversItsRange();

    void composedDrawAsksTheDrawnPositionsOfEachDocument();
    void loadedQuestionsCarryTheirBankRowsAndShuffledOptions();
    void cardDrawTakesRandomPicksInTheDocumentedOrder();
    void cardWithoutQuestionsGivesNothingAndItsMessage();
    void picturesAreWrittenToTheCacheOnlyOnce();

  private:
    TestDatabases m_dbs;
};

void TestDraw_::documentDrawTakesThePositionsOfTheStrideRule_data() {
    QTest::addColumn<int>("take");
    QTest::addColumn<int>("available");
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<QList<int>>("expected"); // positions from 1
    QTest::addColumn<QList<int>>("asked");    // n of each Random(n)
    QTest::newRow("2 of 4: 1st and 3rd")
        << 2 << 4 << QList<int>{0, 0} << QList<int>{1, 3} << QList<int>{1, 1};
    QTest::newRow("3 of 4 leaving out the 1st")
        << 3 << 4 << QList<int>{0} << QList<int>{2, 3, 4} << QList<int>{3};
    QTest::newRow("3 of 4 leaving out the 2nd")
        << 3 << 4 << QList<int>{1} << QList<int>{1, 3, 4} << QList<int>{3};
    QTest::newRow("3 of 4 leaving out the 3rd")
        << 3 << 4 << QList<int>{2} << QList<int>{1, 2, 4} << QList<int>{3};
    QTest::newRow("all") << 4 << 4 << QList<int>{} << QList<int>{1, 2, 3, 4} << QList<int>{};
    QTest::newRow("1 of 5: never the 5th") << 1 << 5 << QList<int>{3} << QList<int>{4} << QList<int>{4};
    QTest::newRow("3 of 7: first of each pair")
        << 3 << 7 << QList<int>{0, 0, 0} << QList<int>{1, 3, 5} << QList<int>{1, 1, 1};
    QTest::newRow("5 of 7: two left out")
        << 5 << 7 << QList<int>{1, 0} << QList<int>{1, 3, 5, 6, 7} << QList<int>{2, 2};
    QTest::newRow("none") << 0 << 4 << QList<int>{} << QList<int>{} << QList<int>{};
    QTest::newRow("more than the document holds")
        << 9 << 3 << QList<int>{} << QList<int>{1, 2, 3} << QList<int>{};
}

void TestDraw_::documentDrawTakesThePositionsOfTheStrideRule() {
    QFETCH(int, take);
    QFETCH(int, available);
    QFETCH(QList<int>, script);
    QFETCH(QList<int>, expected);
    QFETCH(QList<int>, asked);
    ScriptedRandom random;
    for (int v : script)
        random.script.enqueue(v);
    QCOMPARE(fromOne(drawPositions(take, available, random)), expected);
    QCOMPARE(random.asked, asked);
    QVERIFY(random.script.isEmpty());
}

void TestDraw_::documentDrawAlwaysTakesTheCountAndNeverNeighbours() {
    SeededRandom random(7);
    for (int q = 1; q <= 12; ++q)
        for (int p = 0; p <= q; ++p)
            for (int run = 0; run < 50; ++run) {
                const QVector<int> taken = drawPositions(p, q, random);
                QCOMPARE(taken.size(), p);
                QVERIFY(std::is_sorted(taken.cbegin(), taken.cend()));
                QVERIFY(std::adjacent_find(taken.cbegin(), taken.cend()) == taken.cend());
                QVERIFY(taken.isEmpty() || (taken.first() >= 0 && taken.last() < q));
                // The positions drawn (taken, or left out when more than half is asked) are never neighbours.
                QVector<int> drawn = taken;
                if (p > q - p) {
                    drawn.clear();
                    for (int x = 0; x < q; ++x)
                        if (!taken.contains(x))
                            drawn << x;
                }
                for (int i = 1; i < drawn.size(); ++i)
                    QVERIFY2(drawn[i] - drawn[i - 1] > 1,
                             qPrintable(QStringLiteral("%1 of %2").arg(p).arg(q)));
            }
}

void TestDraw_::groupSharesFollowTheRoundingAndTheRandomCorrections_data() {
    QTest::addColumn<QList<int>>("qcnt");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<int>("picks");
    QTest::newRow("halves to even: 1.5 and 2.5 give 2 and 2")
        << QList<int>{3, 5} << 4 << QList<int>{} << QList<int>{2, 2} << 0;
    QTest::newRow("rounded above the count: random decrease")
        << QList<int>{3, 3} << 3 << QList<int>{1} << QList<int>{2, 1} << 1;
    QTest::newRow("decrease skips a member at 0")
        << QList<int>{3, 3, 3, 1} << 5 << QList<int>{3, 0} << QList<int>{1, 2, 2, 0} << 2;
    QTest::newRow("rounded below the count: random increase")
        << QList<int>{1, 1, 4} << 2 << QList<int>{0} << QList<int>{1, 0, 1} << 1;
    QTest::newRow("increase skips a full member")
        << QList<int>{1, 2, 2, 2, 2} << 6 << QList<int>{0, 1} << QList<int>{1, 2, 1, 1, 1} << 2;
    QTest::newRow("single questions: picks until the count")
        << QList<int>{1, 1, 1} << 2 << QList<int>{0, 0, 2} << QList<int>{1, 0, 1} << 3;
    QTest::newRow("two single questions, count 2: both")
        << QList<int>{1, 1} << 2 << QList<int>{1, 0} << QList<int>{1, 1} << 2;
    QList<int> twentyZeros;
    for (int i = 0; i < 20; ++i)
        twentyZeros << 0;
    QTest::newRow("single questions: at most 10 x n picks, then increase")
        << QList<int>{1, 1} << 2 << (twentyZeros + QList<int>{1}) << QList<int>{1, 1} << 21;
    QTest::newRow("count above the total is the total")
        << QList<int>{2, 1} << 9 << QList<int>{} << QList<int>{2, 1} << 0;
    QTest::newRow("negative count is none")
        << QList<int>{2, 1} << -3 << QList<int>{} << QList<int>{0, 0} << 0;
}

void TestDraw_::groupSharesFollowTheRoundingAndTheRandomCorrections() {
    QFETCH(QList<int>, qcnt);
    QFETCH(int, count);
    QFETCH(QList<int>, script);
    QFETCH(QList<int>, expected);
    QFETCH(int, picks);
    ScriptedRandom random;
    for (int v : script)
        random.script.enqueue(v);
    QCOMPARE(toList(groupShares(QVector<int>(qcnt.cbegin(), qcnt.cend()), count, random)), expected);
    QCOMPARE(random.asked.size(), picks);
    QVERIFY(std::all_of(random.asked.cbegin(), random.asked.cend(), [&](int n) { return n == qcnt.size(); }));
    QVERIFY(random.script.isEmpty());
}

void TestDraw_::groupSharesReplaceEachGroupsCountInTheTopic() {
    TTema t;
    const QList<std::array<int, 3>> docs{{0, 2, 4}, {1, 4, 3}, {1, 4, 5}, {2, 1, 1}, {2, 1, 1}, {0, 3, 3}};
    for (const auto& [grp, sel, qcnt] : docs) {
        TDoc d;
        d.Grp = grp;
        d.SelCnt = sel;
        d.QCnt = qcnt;
        t.Docs << d;
    }
    ScriptedRandom random{1};
    applyGroupShares(t, random);
    QList<int> sel;
    for (const TDoc& d : t.Docs)
        sel << d.SelCnt;
    QCOMPARE(sel, (QList<int>{2, 2, 2, 0, 1, 3}));
    QCOMPARE(random.asked, QList<int>{2});
}

void TestDraw_::shufflesSkipUsedPicks() {
    ScriptedRandom order{1, 1, 0, 1, 2};
    QCOMPARE(toList(shuffleOrder(3, order)), (QList<int>{1, 0, 2}));
    QVERIFY(order.script.isEmpty());
    ScriptedRandom slotPicks{2, 2, 0, 0, 2, 1};
    QCOMPARE(toList(shuffleSlots(3, slotPicks)), (QList<int>{2, 0, 1}));
    QVERIFY(slotPicks.script.isEmpty());
    QVERIFY(shuffleOrder(0, order).isEmpty());
}

void TestDraw_::shufflesGiveEveryOrderEquallyOften() {
    // Critical values of the chi-square distribution at p = 0.001: 20.5 for 5 and 49.7 for 23 degrees.
    SeededRandom random(20240229);
    const int runs = 48000;
    std::map<QVector<int>, int> orders, placements;
    for (int i = 0; i < runs; ++i) {
        ++orders[shuffleOrder(3, random)];
        ++placements[shuffleSlots(4, random)];
    }
    QCOMPARE(int(orders.size()), 6);
    QCOMPARE(int(placements.size()), 24);
    QVERIFY2(chiSquare(orders, 6, runs) < 20.5, qPrintable(QString::number(chiSquare(orders, 6, runs))));
    QVERIFY2(chiSquare(placements, 24, runs) < 49.7,
             qPrintable(QString::number(chiSquare(placements, 24, runs))));
}

void TestDraw_::systemRandomCoversItsRange() {
    SystemRandom random;
    QVector<int> seen(5, 0);
    for (int i = 0; i < 5000; ++i) {
        const int v = random.random(5);
        QVERIFY(v >= 0 && v < 5);
        ++seen[v];
    }
    for (int n : seen)
        QVERIFY2(n > 800 && n < 1200, qPrintable(QString::number(n)));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, random.random(0));
}

namespace {
// Programme 1/0. Topic 1: document 10 with four programme questions inserted out of code order (and
// one question of another programme), document 11 with three. Topic 2: documents 20 and 21 with one
// question each, grouped with count 2. Topic 3: a document with a count of 0.
std::unique_ptr<db::Connection> drawBank(TestDatabases& dbs, const QString& file) {
    auto bank = dbs.createBank(file);
    db::Transaction& tr = bank->defaultTransaction();
    BankRows b(tr);
    b.programme(1, 0, "Программа");
    for (int t : {1, 2, 3})
        b.topic(t, 0, QStringLiteral("Тема %1").arg(t));
    for (int d : {10, 11, 20, 21, 30})
        b.doc(d, 0, QStringLiteral("Документ %1").arg(d));
    for (int q : {104, 101, 103, 102, 105})
        b.question(q, 0, 1, 0, 10, 0, "0110");
    for (int q : {111, 112, 113})
        b.question(q, 0, 1, 0, 11, 0, "100");
    b.question(201, 0, 2, 0, 20, 0, "01");
    b.question(211, 0, 2, 0, 21, 0, "001");
    b.question(301, 0, 3, 0, 30, 0, "1");
    for (int q : {104, 101, 103, 102, 111, 112, 113, 201, 211, 301})
        b.inProgramme(1, 0, q, 0);
    b.inProgramme(2, 0, 105, 0);
    tr.commit();
    return bank;
}

TemaList drawComposition() {
    const auto doc = [](int code, int qcnt, int sel, int grp) {
        TDoc d;
        d.DocCode = code;
        d.QCnt = qcnt;
        d.SelCnt = sel;
        d.Grp = grp;
        return d;
    };
    TTema t1, t2, t3;
    t1.TemaCode = 1;
    t1.Docs = {doc(10, 4, 2, 0), doc(11, 3, 3, 0)};
    t2.TemaCode = 2;
    t2.Docs = {doc(20, 1, 2, 1), doc(21, 1, 2, 1)};
    t3.TemaCode = 3;
    t3.Docs = {doc(30, 1, 0, 0)};
    return {t1, t2, t3};
}
} // namespace

void TestDraw_::composedDrawAsksTheDrawnPositionsOfEachDocument() {
    auto bank = drawBank(m_dbs, "composed.fdb");
    db::Transaction& tr = bank->defaultTransaction();
    const QVector<QuestKey> doc10 = queryOrder(tr, 10, 1, 1);
    QCOMPARE(doc10.size(), 4);
    QSet<QString> expected = keySet(QVector<QuestKey>{doc10[0], doc10[2]}) +
                             keySet(queryOrder(tr, 11, 1, 1)) + QSet<QString>{"201/0", "211/0"};
    QTemporaryDir cache;
    for (int seed = 1; seed <= 5; ++seed) {
        TestContext ctx;
        ctx.ProgCode = 1;
        ctx.Composition = drawComposition();
        SeededRandom random(seed);
        TestDraw draw(tr, random, cache.path());
        const QuestList quests = draw.drawComposed(ctx);
        QCOMPARE(quests.size(), 7);
        QCOMPARE(keySet(quests), expected);
        // The group's count became the members' shares.
        QCOMPARE(ctx.Composition[1].Docs[0].SelCnt, 1);
        QCOMPARE(ctx.Composition[1].Docs[1].SelCnt, 1);
    }
}

void TestDraw_::loadedQuestionsCarryTheirBankRowsAndShuffledOptions() {
    auto bank = drawBank(m_dbs, "loaded.fdb");
    db::Transaction& tr = bank->defaultTransaction();
    QTemporaryDir cache;
    SeededRandom random(3);
    TestDraw draw(tr, random, cache.path());
    // More keys than one batch reads, so that batches are joined correctly.
    QVector<QuestKey> keys;
    BankRows b(tr);
    for (int q = 1000; q < 1075; ++q) {
        b.question(q, q % 2, 1, 0, 11, 0, q % 3 ? "0101" : "100");
        keys.append({q, q % 2});
    }
    keys.append({104, 0});
    // One code at three levels, two of them asked: each keeps its own row and options.
    for (int level : {0, 1, 2})
        b.question(2000, level, 1, 0, 11, 0, "0101");
    keys.append({2000, 1});
    keys.prepend({2000, 0});
    tr.commit();
    const QuestList quests = draw.load(keys);
    QCOMPARE(quests.size(), keys.size());
    QCOMPARE(keySet(quests), keySet(keys));
    for (const TQuestEl& q : quests) {
        const int code = q.SysQuestCode;
        QCOMPARE(q.QuestText, QStringLiteral("Вопрос %1/%2").arg(code).arg(q.SysQuestLevel));
        QCOMPARE(q.TemaCode, 1);
        QCOMPARE(q.DocName, QStringLiteral("Документ %1").arg(code == 104 ? 10 : 11));
        QCOMPARE(q.HelpFile, QStringLiteral("DOC%1\\Index.htm#q%2").arg(code == 104 ? 10 : 11).arg(code));
        QVERIFY(!q.Marked);
        QVERIFY(q.PictTmpFile.isEmpty());
        const QString flags = code == 104 ? "0110" : (code % 3 ? "0101" : "100");
        QCOMPARE(q.Answers.size(), flags.size());
        QSet<int> codes;
        for (int slot = 0; slot < q.Answers.size(); ++slot) {
            const TAnsEl& a = q.Answers[slot];
            QCOMPARE(a.Num, slot + 1);
            QCOMPARE(a.AnsText, QStringLiteral("%1/%2-%3").arg(code).arg(q.SysQuestLevel).arg(a.AnsCode));
            QCOMPARE(a.Correct, flags.at(a.AnsCode - 1) == u'1' ? 1 : 0);
            QVERIFY(!a.Selected);
            codes << a.AnsCode;
        }
        QCOMPARE(codes.size(), flags.size());
    }
}

void TestDraw_::cardDrawTakesRandomPicksInTheDocumentedOrder() {
    auto bank = drawBank(m_dbs, "card.fdb");
    db::Transaction& tr = bank->defaultTransaction();
    BankRows b(tr);
    b.question(501, 0, 1, 0, 10, 0, "100");
    b.question(502, 1, 1, 0, 11, 0, "011");
    b.card(4, 2, 501, 0);
    b.card(4, 2, 502, 1);
    b.card(4, 2, 999, 0); // no longer in the bank
    tr.commit();
    ScriptedRandom unused;
    const QVector<QuestKey> card = TestDraw(tr, unused, QString()).selectCard(4, 2);
    QCOMPARE(keySet(card), (QSet<QString>{"501/0", "502/1", "999/0"}));

    // The order of asking first (Random(3): 2, 2 again, 0, 1), then the option slots of each question
    // loaded, in the order of asking; the missing question is left out and takes no picks.
    ScriptedRandom random{2, 2, 0, 1, 1, 1, 2, 0, 0, 1, 2};
    TestContext ctx;
    ctx.CardMode = true;
    ctx.QCardSetCode = 4;
    ctx.QCardCode = 2;
    QTemporaryDir cache;
    TestDraw draw(tr, random, cache.path());
    const QuestList quests = draw.drawCard(ctx);
    QVERIFY(random.script.isEmpty());
    QVector<QuestKey> expected;
    for (int k : {2, 0, 1})
        if (card[k].code != 999)
            expected << card[k];
    QCOMPARE(quests.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(quests[i].SysQuestCode, expected[i].code);
        QCOMPARE(quests[i].SysQuestLevel, expected[i].level);
    }
    // Options 1, 2, 3 of the first question went to slots 1, 2, 0; those of the second stayed.
    QList<int> first, second;
    for (const TAnsEl& a : quests[0].Answers)
        first << a.AnsCode;
    for (const TAnsEl& a : quests[1].Answers)
        second << a.AnsCode;
    QCOMPARE(first, (QList<int>{3, 1, 2}));
    QCOMPARE(second, (QList<int>{1, 2, 3}));
}

void TestDraw_::cardWithoutQuestionsGivesNothingAndItsMessage() {
    auto bank = drawBank(m_dbs, "emptycard.fdb");
    TestContext ctx;
    ctx.CardMode = true;
    ctx.QCardSetCode = 4;
    ctx.QCardCode = 9;
    ctx.QCardName = QStringLiteral("Комплект 1. Билет 9");
    ScriptedRandom random;
    QTemporaryDir cache;
    TestDraw draw(bank->defaultTransaction(), random, cache.path());
    QVERIFY(draw.drawCard(ctx).isEmpty());
    QCOMPARE(
        TestDraw::emptyCardMessage(ctx.QCardName),
        QStringLiteral("В Билете \"Комплект 1. Билет 9\" нет ни одного вопроса.\r\nОбратитесь к методисту"));
}

void TestDraw_::picturesAreWrittenToTheCacheOnlyOnce() {
    auto bank = m_dbs.createBank("pictures.fdb");
    db::Transaction& tr = bank->defaultTransaction();
    BankRows b(tr);
    b.doc(1, 0, "Документ");
    const QByteArray png("\x89PNG\r\n\x1a\n-first", 15);
    const QByteArray jpg("\xff\xd8\xff-second", 10);
    b.question(5, 0, 1, 0, 1, 0, "1", ".png", png);
    b.question(6, 0, 1, 0, 1, 0, "1", ".jpg", jpg);
    b.question(7, 0, 1, 0, 1, 0, "1");
    tr.commit();
    QTemporaryDir tmp;
    const QString cacheDir = QDir(tmp.path()).filePath("Pict");
    // A picture already in the cache under the name of question 6 stays as it is.
    QVERIFY(QDir().mkpath(cacheDir));
    QFile earlier(PictureCache::filePath(cacheDir, 6, ".jpg"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    SeededRandom random(1);
    TestDraw draw(tr, random, cacheDir);
    const QuestList quests = draw.load({{5, 0}, {6, 0}, {7, 0}});
    QCOMPARE(quests.size(), 3);
    QVERIFY(draw.pictureErrors().isEmpty());
    for (const TQuestEl& q : quests) {
        if (q.SysQuestCode == 7) {
            QVERIFY(q.PictTmpFile.isEmpty());
            continue;
        }
        QCOMPARE(q.PictTmpFile,
                 PictureCache::filePath(cacheDir, q.SysQuestCode, q.SysQuestCode == 5 ? ".png" : ".jpg"));
        QCOMPARE(q.PictComment, QStringLiteral("Рисунок %1").arg(q.SysQuestCode));
        QFile f(q.PictTmpFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), q.SysQuestCode == 5 ? png : QByteArray("earlier"));
    }
}

QTEST_GUILESS_MAIN(TestDraw_)
#include "tst_draw.moc"
