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

QStringList toStrings(const QVector<int>& v) {
    QStringList s;
    for (int x : v)
        s << QString::number(x);
    return s;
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
    void everyQuestionOfADocumentHasTheSameChance_data();
    void everyQuestionOfADocumentHasTheSameChance();
    void documentDrawTakesTheCountSpreadOverTheDocument();
    void groupSharesGiveEveryQuestionTheSameChance_data();
    void groupSharesGiveEveryQuestionTheSameChance();
    void groupSharesReplaceEachGroupsCountInTheTopic();
    void shufflesSkipUsedPicks();
    void shufflesGiveEveryOrderEquallyOften();
    void systemRandomCoversItsRange();

    void composedDrawAsksEachDocumentsCountAndLeavesTheComposition();
    void loadedQuestionsCarryTheirBankRowsAndShuffledOptions();
    void cardDrawTakesRandomPicksInTheDocumentedOrder();
    void cardWithoutQuestionsGivesNothingAndItsMessage();
    void picturesAreWrittenToTheCacheOnlyOnce();

  private:
    TestDatabases m_dbs;
};

void TestDraw_::everyQuestionOfADocumentHasTheSameChance_data() {
    QTest::addColumn<int>("take");
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("fewestSets"); // distinct sets the draw must give at least
    QTest::newRow("1 of 2") << 1 << 2 << 2;
    QTest::newRow("2 of 4") << 2 << 4 << 6;
    QTest::newRow("3 of 4") << 3 << 4 << 4;
    QTest::newRow("3 of 8") << 3 << 8 << 40;
    QTest::newRow("5 of 10") << 5 << 10 << 50;
    QTest::newRow("3 of 10") << 3 << 10 << 80;
    QTest::newRow("7 of 10") << 7 << 10 << 80;
    QTest::newRow("1 of 5") << 1 << 5 << 5;
    QTest::newRow("5 of 7") << 5 << 7 << 21;
    QTest::newRow("4 of 13") << 4 << 13 << 300;
}

// Over many draws each position is asked in its share take / available of them, none is never
// asked, and the sets asked differ from draw to draw.
void TestDraw_::everyQuestionOfADocumentHasTheSameChance() {
    QFETCH(int, take);
    QFETCH(int, available);
    QFETCH(int, fewestSets);
    SeededRandom random(uint64_t(take * 1000 + available));
    const int runs = 20000;
    QVector<int> asked(available, 0);
    std::map<QVector<int>, int> sets;
    for (int run = 0; run < runs; ++run) {
        const QVector<int> taken = drawPositions(take, available, random);
        QCOMPARE(taken.size(), take);
        for (int p : taken)
            ++asked[p];
        ++sets[taken];
    }
    const double expected = double(take) / available;
    QStringList shares;
    for (int p = 0; p < available; ++p) {
        const double share = double(asked[p]) / runs;
        shares << QString::number(share, 'f', 3);
        QVERIFY2(std::abs(share - expected) < 0.02,
                 qPrintable(QStringLiteral("position %1: %2 of the draws, %3 expected")
                                .arg(p + 1)
                                .arg(share)
                                .arg(expected)));
    }
    qInfo("%d of %d: shares %s, %d distinct sets", take, available, qPrintable(shares.join(' ')),
          int(sets.size()));
    QVERIFY2(int(sets.size()) >= fewestSets, qPrintable(QString::number(sets.size())));
}

// Whatever the picks, the draw takes the count, each position once, and spreads the positions it
// draws over the document: going round it, no gap between two of them reaches two stretches.
void TestDraw_::documentDrawTakesTheCountSpreadOverTheDocument() {
    SeededRandom random(7);
    for (int q = 1; q <= 12; ++q)
        for (int p = 0; p <= q; ++p)
            for (int run = 0; run < 50; ++run) {
                const QVector<int> taken = drawPositions(p, q, random);
                const QString what = QStringLiteral("%1 of %2: %3").arg(p).arg(q).arg(toStrings(taken).join(' '));
                QCOMPARE(taken.size(), p);
                QVERIFY(std::is_sorted(taken.cbegin(), taken.cend()));
                QVERIFY(std::adjacent_find(taken.cbegin(), taken.cend()) == taken.cend());
                QVERIFY(taken.isEmpty() || (taken.first() >= 0 && taken.last() < q));
                if (p == 0 || p == q)
                    continue;
                // The positions drawn: those taken, or those left out when more than half is asked.
                QVector<int> drawn = taken;
                if (p > q - p) {
                    drawn.clear();
                    for (int x = 0; x < q; ++x)
                        if (!taken.contains(x))
                            drawn << x;
                }
                const int n = int(drawn.size());
                const int stretch = (q + n - 1) / n;
                for (int i = 0; i < n; ++i) {
                    const int next = i + 1 < n ? drawn[i + 1] : drawn[0] + q;
                    QVERIFY2(next - drawn[i] < 2 * stretch, qPrintable(what));
                }
            }
}

void TestDraw_::groupSharesGiveEveryQuestionTheSameChance_data() {
    QTest::addColumn<QList<int>>("qcnt");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("drawn"); // questions the group gives
    QTest::newRow("{10, 1} -> 1") << QList<int>{10, 1} << 1 << 1;
    QTest::newRow("{3, 5} -> 4") << QList<int>{3, 5} << 4 << 4;
    QTest::newRow("{1, 1, 1} -> 1") << QList<int>{1, 1, 1} << 1 << 1;
    QTest::newRow("{1, 1} -> 2") << QList<int>{1, 1} << 2 << 2;
    QTest::newRow("{3, 3, 3, 1} -> 5") << QList<int>{3, 3, 3, 1} << 5 << 5;
    QTest::newRow("{8, 0, 8} -> 3") << QList<int>{8, 0, 8} << 3 << 3;
    QTest::newRow("count above the total") << QList<int>{2, 1} << 9 << 3;
    QTest::newRow("negative count") << QList<int>{2, 1} << -3 << 0;
}

// The shares sum to what the group gives and never exceed a member's questions; over many draws a
// member's mean share is q_k × N / S, so each question of the group is asked in N / S of the tests.
void TestDraw_::groupSharesGiveEveryQuestionTheSameChance() {
    QFETCH(QList<int>, qcnt);
    QFETCH(int, count);
    QFETCH(int, drawn);
    const QVector<int> members(qcnt.cbegin(), qcnt.cend());
    const int total = std::accumulate(members.cbegin(), members.cend(), 0);
    SeededRandom random(uint64_t(total * 100 + count + 50));
    const int runs = 20000;
    QVector<qint64> sum(members.size(), 0);
    for (int run = 0; run < runs; ++run) {
        const QVector<int> share = groupShares(members, count, random);
        QCOMPARE(std::accumulate(share.cbegin(), share.cend(), 0), drawn);
        for (int k = 0; k < members.size(); ++k) {
            QVERIFY(share[k] >= 0 && share[k] <= members[k]);
            sum[k] += share[k];
        }
    }
    const double chance = total > 0 ? double(drawn) / total : 0;
    QStringList means;
    for (int k = 0; k < members.size(); ++k) {
        const double mean = double(sum[k]) / runs;
        means << QString::number(mean, 'f', 3);
        QVERIFY2(std::abs(mean - members[k] * chance) < 0.02 * std::max(1, members[k]),
                 qPrintable(QStringLiteral("member %1: %2, %3 expected").arg(k).arg(mean).arg(members[k] * chance)));
    }
    qInfo("group {%s} -> %d: mean shares %s", qPrintable(toStrings(members).join(", ")), count,
          qPrintable(means.join(' ')));
}

void TestDraw_::groupSharesReplaceEachGroupsCountInTheTopic() {
    TTema t;
    // Ungrouped, a group of 3 + 5 with count 4, a group of two single questions with count 1, ungrouped.
    const QList<std::array<int, 3>> docs{{0, 2, 4}, {1, 4, 3}, {1, 4, 5}, {2, 1, 1}, {2, 1, 1}, {0, 3, 3}};
    for (const auto& [grp, sel, qcnt] : docs) {
        TDoc d;
        d.Grp = grp;
        d.SelCnt = sel;
        d.QCnt = qcnt;
        t.Docs << d;
    }
    SeededRandom random(5);
    QSet<QList<int>> seen;
    for (int run = 0; run < 200; ++run) {
        TTema copy = t;
        applyGroupShares(copy, random);
        QList<int> sel;
        for (const TDoc& d : copy.Docs)
            sel << d.SelCnt;
        QCOMPARE(sel[0], 2);
        QCOMPARE(sel[1] + sel[2], 4);
        QCOMPARE(sel[3] + sel[4], 1);
        QCOMPARE(sel[5], 3);
        seen << sel;
    }
    QCOMPARE(seen.size(), 4);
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

// Each test asks the wanted number from every document, never a question of another programme, and
// across tests every question of a partly drawn document comes up; the composition keeps the counts
// it was composed with.
void TestDraw_::composedDrawAsksEachDocumentsCountAndLeavesTheComposition() {
    auto bank = drawBank(m_dbs, "composed.fdb");
    db::Transaction& tr = bank->defaultTransaction();
    const QSet<QString> doc10 = keySet(queryOrder(tr, 10, 1, 1));
    QCOMPARE(doc10.size(), 4);
    const QSet<QString> always = keySet(queryOrder(tr, 11, 1, 1)) + QSet<QString>{"201/0", "211/0"};
    QTemporaryDir cache;
    TestContext ctx;
    ctx.ProgCode = 1;
    ctx.Composition = drawComposition();
    QSet<QString> askedFrom10;
    QSet<QSet<QString>> pairs;
    for (int seed = 1; seed <= 30; ++seed) {
        SeededRandom random(seed);
        TestDraw draw(tr, random, cache.path());
        const QSet<QString> asked = keySet(draw.drawComposed(ctx));
        QCOMPARE(asked.size(), 7);
        QVERIFY(asked.contains(always));
        const QSet<QString> from10 = asked - always;
        QCOMPARE(from10.size(), 2);
        QVERIFY(doc10.contains(from10));
        askedFrom10 += from10;
        pairs << from10;
        // The group's count of 2 stays with both members, and "Выбрано всего:" stays 7.
        QCOMPARE(ctx.Composition[1].Docs[0].SelCnt, 2);
        QCOMPARE(ctx.Composition[1].Docs[1].SelCnt, 2);
        QCOMPARE(selectedTotal(ctx.Composition), 7);
    }
    QCOMPARE(askedFrom10, doc10);
    QVERIFY2(pairs.size() >= 4, qPrintable(QString::number(pairs.size())));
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
