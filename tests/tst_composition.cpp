// Test composition without windows: grouping and renumbering, the document grid of a topic with its
// count checks and totals, loading from a programme (both query variants), saved counts, the launch
// refusals and the next test date.
#include "TestDatabases.h"
#include "tst_testdesk_fixtures.h"

#include "testdesk/core/Composition.h"
#include "testdesk/core/CompositionEditor.h"
#include "testdesk/core/CompositionLoader.h"
#include "testdesk/core/NextDate.h"

#include <QtTest>

using namespace testdesk;

namespace {

// Documents given as (DocCode, Grp, SelCnt, QCnt); names "Документ <code>", level 0.
struct D {
    // The order of the fields matches the brace lists given to `topic`: code, group, selected
    // count, question count.
    int code, grp, sel, qcnt;
};

// Documents keep the given order. The topic's QCnt is the sum of its documents' counts, e.g.
// {1,0,2,3} and {2,1,4,5} give 8, while its SelCnt is left as TTema constructs it.
TTema topic(std::initializer_list<D> docs, int code = 1) {
    TTema t;
    t.TemaCode = code;
    t.TemaName = QStringLiteral("Тема %1").arg(code);
    for (const D& d : docs) {
        TDoc doc;
        doc.DocCode = d.code;
        doc.Grp = d.grp;
        doc.SelCnt = d.sel;
        doc.QCnt = d.qcnt;
        doc.DocName = QStringLiteral("Документ %1").arg(d.code);
        t.QCnt += d.qcnt;
        t.Docs.append(doc);
    }
    return t;
}

// Like `groups` and `counts` below, this lists the documents in their current order, so each
// comparison checks the order as well as the values.
QList<int> codes(const TTema& t) {
    QList<int> r;
    for (const TDoc& d : t.Docs)
        r << d.DocCode;
    return r;
}
QList<int> groups(const TTema& t) {
    QList<int> r;
    for (const TDoc& d : t.Docs)
        r << d.Grp;
    return r;
}
QList<int> counts(const TTema& t) {
    QList<int> r;
    for (const TDoc& d : t.Docs)
        r << d.SelCnt;
    return r;
}

// The grid as (code text or "G<grp>", total, count) per row.
QStringList gridOf(const CompositionEditor& ed) {
    QStringList r;
    // A group row is labelled by its number, and any other row by its code text. For example,
    // group 1 with total 7 and count 4 prints "G1:7:4".
    for (const DocGridRow& row : ed.rows())
        r << QStringLiteral("%1:%2:%3")
                 .arg(row.grp ? QStringLiteral("G%1").arg(row.grp) : row.code)
                 .arg(row.total)
                 .arg(row.count);
    return r;
}

// Grouping and ungrouping move rows around, so tests find a document's row through the indices
// each row keeps into the current topic's documents. Returns -1 when no row holds the code.
int rowOfDoc(const CompositionEditor& ed, int docCode) {
    const TTema& t = ed.composition().at(ed.currentTopic());
    for (int r = 0; r < ed.rows().size(); ++r)
        for (int i : ed.rows()[r].docs)
            if (t.Docs[i].DocCode == docCode)
                return r;
    return -1;
}

} // namespace

class TestComposition : public QObject {
    Q_OBJECT
  private slots:
    void renGroupNumbersGroupsInOrderOfAppearance_data();
    void renGroupNumbersGroupsInOrderOfAppearance();
    void sortTemaDocIsStableWithUngroupedFirst();
    void selectedCountTakesEachGroupOnce_data();
    void selectedCountTakesEachGroupOnce();

    void gridShowsSingleDocumentsThenOneRowPerGroup();
    void groupingTwoDocumentsGivesOneRowWithTheirTotalAndNoCount();
    void groupingAMarkedGroupAndASingleRowMergesThem();
    void ungroupingReturnsSingleRowsWithCountZeroBeforeRemainingGroups();
    void countIsCheckedWhenARowIsLeft_data();
    void countIsCheckedWhenARowIsLeft();
    void leavingTheGridLowersCountsToTheirTotal();
    void totalsCountEachGroupOnceAcrossTopics();
    void leavingATopicRenumbersGroupsAndCopiesTheGridBack();
    void topicWithoutDocumentsShowsNoRows();

    void savedCountsFindTheirDocumentsAndSkipTheRest();
    void launchIsRefusedInTheGivenOrder_data();
    void launchIsRefusedInTheGivenOrder();

    void loaderBuildsTheProgrammesTopicsAndDocuments();
    void pairedVariantListsOnlyDocumentsPairedWithTheTopic();

    void nextDateFollowsTheYearsAndTheWeekendRule_data();
    void nextDateFollowsTheYearsAndTheWeekendRule();

  private:
    // Shared by the database tests. Each test creates its own file name, so their rows never mix.
    TestDatabases m_dbs;
};

// Groups are numbered 1, 2, … in the order they first appear, and 0 (no group) stays 0.
void TestComposition::renGroupNumbersGroupsInOrderOfAppearance_data() {
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("gaps closed") << QList<int>{0, 0, 3, 3, 7} << QList<int>{0, 0, 1, 1, 2};
    // Group 5 is seen first and so becomes 1, and group 2 becomes 2, even though 2 is smaller than
    // 5.
    QTest::newRow("order of appearance, not of value") << QList<int>{5, 2, 2, 0} << QList<int>{1, 2, 2, 0};
    QTest::newRow("no groups") << QList<int>{0, 0} << QList<int>{0, 0};
    QTest::newRow("members apart keep one number") << QList<int>{4, 0, 4} << QList<int>{1, 0, 1};
}

// Only Grp is set on each document, since renumbering reads nothing else.
void TestComposition::renGroupNumbersGroupsInOrderOfAppearance() {
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    TTema t;
    for (int g : before) {
        TDoc d;
        d.Grp = g;
        t.Docs << d;
    }
    RenGroup(t);
    QCOMPARE(groups(t), after);
}

// Expected order by group 0, 1, 2: codes 2 and 5 have group 0, codes 3 and 6 group 1, and codes 1
// and 4 group 2. Within each group the input order is kept.
void TestComposition::sortTemaDocIsStableWithUngroupedFirst() {
    TTema t = topic({{1, 2, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}, {4, 2, 0, 1}, {5, 0, 0, 1}, {6, 1, 0, 1}});
    SortTemaDoc(t);
    QCOMPARE(codes(t), (QList<int>{2, 5, 3, 6, 1, 4}));
    QCOMPARE(groups(t), (QList<int>{0, 0, 1, 1, 2, 2}));

    // A topic with many documents: each group keeps its members in their earlier order.
    TTema many;
    for (int code = 1; code <= 60; ++code) {
        TDoc d;
        d.DocCode = code;
        // Codes 1, 2, 3 and 4 give groups 3, 2, 1 and 0, and the cycle repeats, so each group gets
        // 15 members. The documents were added in ascending code, so a stable sort leaves each
        // group ascending by code.
        d.Grp = (code * 7) % 4;
        many.Docs << d;
    }
    SortTemaDoc(many);
    for (int i = 1; i < many.Docs.size(); ++i) {
        const TDoc &a = many.Docs[i - 1], &b = many.Docs[i];
        QVERIFY(a.Grp < b.Grp || (a.Grp == b.Grp && a.DocCode < b.DocCode));
    }
}

// Single documents add their own SelCnt, while a group adds its count once. In the second row that
// is 1 + 4 + 3 = 8.
void TestComposition::selectedCountTakesEachGroupOnce_data() {
    QTest::addColumn<QList<int>>("grp");
    QTest::addColumn<QList<int>>("sel");
    QTest::addColumn<int>("expected");
    QTest::newRow("single documents add up") << QList<int>{0, 0} << QList<int>{2, 3} << 5;
    QTest::newRow("two groups once each") << QList<int>{0, 1, 1, 2, 2} << QList<int>{1, 4, 4, 3, 3} << 8;
    // Two different group numbers are counted separately even when they sit side by side: 4 + 4.
    QTest::newRow("neighbouring groups are two groups") << QList<int>{1, 2} << QList<int>{4, 4} << 8;
}

void TestComposition::selectedCountTakesEachGroupOnce() {
    QFETCH(QList<int>, grp);
    QFETCH(QList<int>, sel);
    QFETCH(int, expected);
    TTema t;
    for (int i = 0; i < grp.size(); ++i) {
        TDoc d;
        d.Grp = grp[i];
        d.SelCnt = sel[i];
        t.Docs << d;
    }
    QCOMPARE(selectedCount(t), expected);
    // The total over a list of topics is the sum of their selected counts, so two copies give
    // twice as much.
    QCOMPARE(selectedTotal(TemaList{t, t}), 2 * expected);
}

// After sorting, the order is docs 1 and 4 (no group), then 2 and 3 (group 1), then 5 (group 2). A
// group row's total sums its members' questions (5 + 2 = 7) and shows the shared count (4). Its
// name joins "{code/level} name" entries with a blank line, and its level is empty. The topic
// selects 2 + 1 + 4 + 1 = 8, which `showTopic` also writes into the topic's SelCnt. The next free
// group is 3, one past the highest group.
void TestComposition::gridShowsSingleDocumentsThenOneRowPerGroup() {
    TemaList comp{topic({{1, 0, 2, 3}, {2, 1, 4, 5}, {3, 1, 4, 2}, {4, 0, 1, 4}, {5, 2, 1, 1}})};
    SortTemaDoc(comp[0]);
    CompositionEditor ed(comp);
    ed.showTopic(0);
    QCOMPARE(gridOf(ed), (QStringList{"1:3:2", "4:4:1", "G1:7:4", "G2:1:1"}));
    const DocGridRow& group = ed.rows()[2];
    QCOMPARE(group.level, QString());
    QCOMPARE(group.name, QStringLiteral("{2/0} Документ 2\n\n{3/0} Документ 3"));
    QCOMPARE(ed.rows()[0].name, QStringLiteral("Документ 1"));
    QCOMPARE(ed.rows()[0].level, QStringLiteral("0"));
    QCOMPARE(ed.nextFreeGroup(), 3);
    QCOMPARE(ed.topicSelected(), 8);
    QCOMPARE(comp[0].SelCnt, 8);
}

// Marking rows 0 and 1 makes group 1, with total 3 + 5 = 8 and count 0. The single document 3
// comes first, with the count 1 typed before grouping, so the topic selects 1.
void TestComposition::groupingTwoDocumentsGivesOneRowWithTheirTotalAndNoCount() {
    TemaList comp{topic({{1, 0, 2, 3}, {2, 0, 1, 5}, {3, 0, 2, 2}})};
    CompositionEditor ed(comp);
    ed.showTopic(0);
    ed.setCount(2, QStringLiteral("1")); // typed but not yet copied back: grouping must keep it
    ed.toggleMark(0);
    ed.toggleMark(1);
    ed.toggleMark(2);
    ed.toggleMark(2); // marked twice: not marked
    ed.group();
    QCOMPARE(gridOf(ed), (QStringList{"3:2:1", "G1:8:0"}));
    QCOMPARE(groups(comp[0]), (QList<int>{0, 1, 1}));
    QCOMPARE(codes(comp[0]), (QList<int>{3, 1, 2}));
    QVERIFY(std::none_of(ed.rows().cbegin(), ed.rows().cend(), [](const DocGridRow& r) { return r.marked; }));
    QCOMPARE(ed.topicSelected(), 1);

    // 8 equals the group's total and is accepted as is. 9 is above it and is lowered back to 8.
    // Leaving the topic copies 8 into both members, and SelCnt counts the group once: 1 + 8 = 9.
    ed.setCount(1, QStringLiteral("8"));
    QCOMPARE(ed.leaveRow(1), QString());
    QCOMPARE(ed.rows()[1].count, QStringLiteral("8"));
    ed.setCount(1, QStringLiteral("9"));
    ed.leaveRow(1);
    QCOMPARE(ed.rows()[1].count, QStringLiteral("8"));
    ed.leaveTopic();
    QCOMPARE(counts(comp[0]), (QList<int>{1, 8, 8}));
    QCOMPARE(comp[0].SelCnt, 9);
}

// Sorted rows: doc 1, doc 4, then group 1 of docs 2 and 3. Marking the group row and doc 1 merges
// them into the next free group 2, with total 3 + 5 + 2 = 10 and count 0. Doc 4 stays single and
// comes first.
void TestComposition::groupingAMarkedGroupAndASingleRowMergesThem() {
    TemaList comp{topic({{1, 0, 0, 3}, {2, 1, 6, 5}, {3, 1, 6, 2}, {4, 0, 2, 4}})};
    SortTemaDoc(comp[0]);
    CompositionEditor ed(comp);
    ed.showTopic(0);
    QCOMPARE(gridOf(ed), (QStringList{"1:3:0", "4:4:2", "G1:7:6"}));
    ed.toggleMark(rowOfDoc(ed, 2)); // the group row
    ed.toggleMark(rowOfDoc(ed, 1));
    ed.group();
    QCOMPARE(gridOf(ed), (QStringList{"4:4:2", "G2:10:0"}));
    QCOMPARE(codes(comp[0]), (QList<int>{4, 1, 2, 3}));
    QCOMPARE(groups(comp[0]), (QList<int>{0, 2, 2, 2}));
    ed.leaveTopic();
    // Leaving the topic renumbers the lone group from 2 to 1, both in the documents and in the
    // grid.
    QCOMPARE(groups(comp[0]), (QList<int>{0, 1, 1, 1}));
    QCOMPARE(gridOf(ed), (QStringList{"4:4:2", "G1:10:0"}));
}

// Row 1 is group 1 (docs 1 and 2). Ungrouping it makes two single rows with count 0, placed after
// the existing single row and before group 2. The topic then selects 1 + 0 + 0 + 2 = 3.
void TestComposition::ungroupingReturnsSingleRowsWithCountZeroBeforeRemainingGroups() {
    TemaList comp{topic({{5, 0, 1, 1}, {1, 1, 6, 3}, {2, 1, 6, 5}, {3, 2, 2, 2}, {4, 2, 2, 4}})};
    CompositionEditor ed(comp);
    ed.showTopic(0);
    QCOMPARE(gridOf(ed), (QStringList{"5:1:1", "G1:8:6", "G2:6:2"}));
    ed.toggleMark(1);
    ed.ungroup();
    QCOMPARE(gridOf(ed), (QStringList{"5:1:1", "1:3:0", "2:5:0", "G2:6:2"}));
    QCOMPARE(codes(comp[0]), (QList<int>{5, 1, 2, 3, 4}));
    QCOMPARE(counts(comp[0]), (QList<int>{1, 0, 0, 2, 2}));
    QCOMPARE(ed.topicSelected(), 3);
    QCOMPARE(comp[0].SelCnt, 3);
}

// Text that is not a whole number is replaced by 0 and returns the error text. A count above the
// total of 5 is lowered to 5, a negative count becomes 0 with no message, and surrounding spaces
// are ignored.
void TestComposition::countIsCheckedWhenARowIsLeft_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    const QString err = QStringLiteral("Введите целое число");
    QTest::newRow("letters") << "abc"
                             << "0" << err;
    QTest::newRow("empty") << ""
                           << "0" << err;
    QTest::newRow("fraction") << "2.5"
                              << "0" << err;
    QTest::newRow("above the total") << "7"
                                     << "5"
                                     << "";
    QTest::newRow("the total") << "5"
                               << "5"
                               << "";
    QTest::newRow("below the total") << "3"
                                     << "3"
                                     << "";
    QTest::newRow("negative taken as none") << "-2"
                                            << "0"
                                            << "";
    QTest::newRow("spaces around") << " 4 "
                                   << "4"
                                   << "";
}

void TestComposition::countIsCheckedWhenARowIsLeft() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    // Doc 1 has 5 questions and count 0. Doc 2 keeps its count of 2, so the topic's selection is
    // always the shown count plus 2.
    TemaList comp{topic({{1, 0, 0, 5}, {2, 0, 2, 4}})};
    CompositionEditor ed(comp);
    ed.showTopic(0);
    ed.setCount(0, typed);
    QCOMPARE(ed.leaveRow(0), message);
    QCOMPARE(ed.rows()[0].count, shown);
    QCOMPARE(ed.topicSelected(), shown.toInt() + 2);
    QCOMPARE(comp[0].SelCnt, shown.toInt() + 2);
    QCOMPARE(CompositionEditor::CountErrorCaption, QStringLiteral("Ошибка"));
}

// `leaveGrid` checks every row, not only one. 9 on a total of 5 becomes 5, and 4 and 2 are within
// their totals, so the whole selects 5 + 4 + 2 = 11.
void TestComposition::leavingTheGridLowersCountsToTheirTotal() {
    TemaList comp{topic({{1, 0, 0, 5}, {2, 0, 0, 4}, {3, 0, 0, 3}})};
    CompositionEditor ed(comp);
    ed.showTopic(0);
    ed.setCount(0, QStringLiteral("9"));
    ed.setCount(1, QStringLiteral("4"));
    ed.setCount(2, QStringLiteral("2"));
    ed.leaveGrid();
    QCOMPARE(gridOf(ed), (QStringList{"1:5:5", "2:4:4", "3:3:2"}));
    QCOMPARE(ed.totalSelected(), 11);
}

// Topic 2 selects 4 for group 1, once, plus 1 for doc 4, which is 5. After count 3 in topic 1, the
// whole selects 3 + 5 = 8 and has 5 + (3 + 3 + 2) = 13 questions.
void TestComposition::totalsCountEachGroupOnceAcrossTopics() {
    TemaList comp{topic({{1, 0, 0, 5}}, 1), topic({{2, 1, 4, 3}, {3, 1, 4, 3}, {4, 0, 1, 2}}, 2)};
    CompositionEditor ed(comp);
    ed.showTopic(0);
    ed.setCount(0, QStringLiteral("3"));
    ed.leaveRow(0);
    QCOMPARE(ed.topicSelected(), 3);
    QCOMPARE(ed.totalSelected(), 3 + 5);
    QCOMPARE(ed.totalQuestions(), 5 + 8);
    // Moving away copies the typed 3 back into topic 1's document. Topic 2's own selection of 5 is
    // then current, while the whole stays at 8.
    ed.moveToTopic(1);
    QCOMPARE(counts(comp[0]), (QList<int>{3}));
    QCOMPARE(ed.topicSelected(), 5);
    QCOMPARE(ed.totalSelected(), 8);
    QCOMPARE(selectedTotal(comp), 8);
}

// Rows shown: doc 1, group 3 (docs 2 and 3), then group 7 (doc 4). Moving to topic 2 renumbers 3
// and 7 to 1 and 2 and copies the counts 2, 5 and 1 back. The group's 5 goes to both members, and
// SelCnt = 2 + 5 + 1 = 8.
void TestComposition::leavingATopicRenumbersGroupsAndCopiesTheGridBack() {
    TemaList comp{topic({{1, 0, 0, 5}, {2, 3, 0, 3}, {3, 3, 0, 3}, {4, 7, 0, 2}}, 1),
                  topic({{9, 0, 0, 1}}, 2)};
    CompositionEditor ed(comp);
    ed.showTopic(0);
    ed.setCount(0, QStringLiteral("2"));
    ed.setCount(1, QStringLiteral("5"));
    ed.setCount(2, QStringLiteral("1"));
    ed.moveToTopic(1);
    QCOMPARE(ed.currentTopic(), 1);
    QCOMPARE(groups(comp[0]), (QList<int>{0, 1, 1, 2}));
    QCOMPARE(counts(comp[0]), (QList<int>{2, 5, 5, 1}));
    QCOMPARE(comp[0].SelCnt, 8);
    QCOMPARE(ed.totalSelected(), 8);
}

// With no documents there are no rows, and the next free group is 1. Marking row 0 and grouping
// change nothing. Showing a topic index past the end leaves no current topic (-1).
void TestComposition::topicWithoutDocumentsShowsNoRows() {
    TemaList comp{topic({}, 1)};
    CompositionEditor ed(comp);
    ed.showTopic(0);
    QVERIFY(ed.rows().isEmpty());
    QCOMPARE(ed.nextFreeGroup(), 1);
    ed.toggleMark(0);
    ed.group();
    QCOMPARE(ed.topicSelected(), 0);
    ed.showTopic(5);
    QCOMPARE(ed.currentTopic(), -1);
}

// Read against the results, each row gives topic code and level, document code and level, count
// and group. Doc 1 gets 2, and docs 2 and 3 get 4 in group 1. SelCnt = 2 + 4, with the group
// counted once, and topic 2 gets nothing.
void TestComposition::savedCountsFindTheirDocumentsAndSkipTheRest() {
    TemaList comp{topic({{1, 0, 0, 5}, {2, 0, 0, 3}, {3, 0, 0, 3}}, 1), topic({{4, 0, 0, 2}}, 2)};
    applyTaskList(comp, {{1, 0, 2, 0, 4, 1},
                         {1, 0, 3, 0, 4, 1},
                         {1, 0, 1, 0, 2, 0},
                         {1, 0, 8, 0, 7, 0},   // document not in the topic
                         {5, 0, 4, 0, 7, 0},   // topic not in the programme
                         {2, 1, 4, 0, 7, 0}}); // same code, other level
    QCOMPARE(codes(comp[0]), (QList<int>{1, 2, 3}));
    QCOMPARE(counts(comp[0]), (QList<int>{2, 4, 4}));
    QCOMPARE(groups(comp[0]), (QList<int>{0, 1, 1}));
    QCOMPARE(comp[0].SelCnt, 6);
    QCOMPARE(counts(comp[1]), (QList<int>{0}));
    QCOMPARE(comp[1].SelCnt, 0);
}

// Launch checks test type, then employee, then programme, then topics, then counts. Save makes
// neither the employee check nor the topic check, so its answer for "no employee" is about the
// programme and for "no topics" about the counts.
void TestComposition::launchIsRefusedInTheGivenOrder_data() {
    QTest::addColumn<int>("testCode");
    QTest::addColumn<int>("persCode");
    QTest::addColumn<int>("progCode");
    QTest::addColumn<bool>("topics");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("launch");
    QTest::addColumn<QString>("save");
    QTest::newRow("nothing chosen") << 0 << 0 << 0 << false << 0 << "Выберите ТИП ТЕСТИРОВАНИЯ"
                                    << "Выберите ТИП ТЕСТИРОВАНИЯ";
    QTest::newRow("no employee") << 1 << -1 << 0 << false << 0 << "Выберите ТЕСТИРУЕМОГО"
                                 << "Выберите ПРОГРАММУ";
    QTest::newRow("no programme") << 1 << 3 << -1 << true << 5 << "Выберите ПРОГРАММУ"
                                  << "Выберите ПРОГРАММУ";
    QTest::newRow("no topics") << 1 << 3 << 2 << false << 0 << "Выберите ТЕМЫ"
                               << "Задайте количество вопросов по документам";
    QTest::newRow("no counts") << 1 << 3 << 2 << true << 0 << "Задайте количество вопросов по документам"
                               << "Задайте количество вопросов по документам";
    QTest::newRow("ready") << 1 << 3 << 2 << true << 4 << ""
                           << "";
}

// With `topics` set, the composition gets one topic whose only document holds `total` as its
// count. `total` is also passed to both checks.
void TestComposition::launchIsRefusedInTheGivenOrder() {
    QFETCH(int, testCode);
    QFETCH(int, persCode);
    QFETCH(int, progCode);
    QFETCH(bool, topics);
    QFETCH(int, total);
    QFETCH(QString, launch);
    QFETCH(QString, save);
    TestContext ctx;
    ctx.TestCode = testCode;
    ctx.PersCode = persCode;
    ctx.ProgCode = progCode;
    if (topics)
        ctx.Composition = {topic({{1, 0, total, 9}})};
    QCOMPARE(launchRefusal(ctx, total), launch);
    QCOMPARE(saveRefusal(ctx, total), save);
}

namespace {
// Programme 7/0 over a small bank: topic 5/0 with documents 10/0 (two of its three questions in the
// programme) and 11/1 (one); topic 2/1 with one programme question in document 10/0, which is not
// paired with it; topic 6/0 without programme questions.
std::unique_ptr<db::Connection> programmeBank(TestDatabases& dbs, const QString& file) {
    auto bank = dbs.createBank(file);
    db::Transaction& tr = bank->defaultTransaction();
    BankRows b(tr);
    b.programme(7, 0, "Программа");
    b.topic(5, 0, "Электробезопасность");
    b.topic(2, 1, "Охрана труда");
    b.topic(6, 0, "Пожарная безопасность");
    b.doc(10, 0, "ПТЭЭП");
    b.doc(11, 1, "ПОТ РМ");
    b.pair(5, 0, 10, 0);
    b.pair(5, 0, 11, 1);
    b.question(1, 0, 5, 0, 10, 0, "10");
    b.question(2, 0, 5, 0, 10, 0, "10");
    b.question(3, 0, 5, 0, 10, 0, "10");
    b.question(4, 0, 5, 0, 11, 1, "10");
    b.question(5, 0, 2, 1, 10, 0, "10");
    b.question(6, 0, 6, 0, 10, 0, "10");
    // Only questions 1, 2, 4 and 5 belong to programme 7. Questions 3 and 6 go to programme 8
    // alone, so topic 6/0 has no programme-7 question and does not load.
    for (int q : {1, 2, 4, 5})
        b.inProgramme(7, 0, q, 0);
    b.inProgramme(8, 0, 3, 0);
    b.inProgramme(8, 0, 6, 0);
    tr.commit();
    return bank;
}

// Prints each topic as "code/level name qN [documents]" and each document as "code/level name qN
// sN gN", joined by " | ". One comparison then checks the order and every field.
QString describe(const TemaList& comp) {
    QStringList parts;
    for (const TTema& t : comp) {
        QStringList docs;
        for (const TDoc& d : t.Docs)
            docs << QStringLiteral("%1/%2 %3 q%4 s%5 g%6")
                        .arg(d.DocCode)
                        .arg(d.DocLevel)
                        .arg(d.DocName)
                        .arg(d.QCnt)
                        .arg(d.SelCnt)
                        .arg(d.Grp);
        parts << QStringLiteral("%1/%2 %3 q%4 [%5]")
                     .arg(t.TemaCode)
                     .arg(t.TemaLevel)
                     .arg(t.TemaName)
                     .arg(t.QCnt)
                     .arg(docs.join(", "));
    }
    return parts.join(" | ");
}
} // namespace

// Topic 5/0 counts 2 + 1 = 3 programme questions. Topic 2/1 lists doc 10 through its question,
// though they are not paired, and topic 6/0 is absent. Programme 9 has no questions, so its load
// is empty.
void TestComposition::loaderBuildsTheProgrammesTopicsAndDocuments() {
    auto bank = programmeBank(m_dbs, "loader.fdb");
    CompositionLoader loader(bank->defaultTransaction());
    const TemaList comp = loader.load(7, 0);
    QCOMPARE(describe(comp),
             QStringLiteral("5/0 Электробезопасность q3 [10/0 ПТЭЭП q2 s0 g0, 11/1 ПОТ РМ q1 s0 g0] | "
                            "2/1 Охрана труда q1 [10/0 ПТЭЭП q1 s0 g0]"));
    QCOMPARE(questionTotal(comp), 4);
    QVERIFY(loader.load(9, 0).isEmpty());
}

// In the paired variant, topic 2/1 keeps its place but lists no document, since doc 10 is not
// paired with it, and its count drops to 0.
void TestComposition::pairedVariantListsOnlyDocumentsPairedWithTheTopic() {
    auto bank = programmeBank(m_dbs, "paired.fdb");
    db::Transaction& tr = bank->defaultTransaction();
    db::Statement saved(
        tr, "insert into TASKLIST (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, "
            "Grp) values (:TaskCode, :TemaCode, :TemaLevel, :DocCode, :DocLevel, :QuestCnt, :Grp)");
    // Values in the insert's column order. Task 3 has three rows and task 4 one, so `taskList(3)`
    // must return exactly three.
    const QList<QList<int>> taskRows{
        {3, 5, 0, 11, 1, 1, 2}, {3, 5, 0, 10, 0, 2, 0}, {3, 2, 1, 10, 0, 1, 0}, {4, 5, 0, 10, 0, 1, 0}};
    for (const QList<int>& r : taskRows) {
        saved.bindAll({{"TaskCode", r[0]},
                       {"TemaCode", r[1]},
                       {"TemaLevel", r[2]},
                       {"DocCode", r[3]},
                       {"DocLevel", r[4]},
                       {"QuestCnt", r[5]},
                       {"Grp", r[6]}});
        saved.execute();
    }
    tr.commit();
    CompositionLoader loader(tr);
    TemaList comp = loader.load(7, 0, CompositionLoader::Variant::PairedDocuments);
    QCOMPARE(describe(comp),
             QStringLiteral("5/0 Электробезопасность q3 [10/0 ПТЭЭП q2 s0 g0, 11/1 ПОТ РМ q1 s0 g0] | "
                            "2/1 Охрана труда q0 []"));
    const QVector<TaskListRow> rows = loader.taskList(3);
    QCOMPARE(rows.size(), 3);
    // Doc 10 gets 2 and doc 11 gets 1 in group 2, kept as given with no renumbering. Task 3's row
    // for topic 2/1 finds no document there and is skipped. SelCnt = 2 + 1.
    applyTaskList(comp, rows);
    QCOMPARE(describe(comp),
             QStringLiteral("5/0 Электробезопасность q3 [10/0 ПТЭЭП q2 s2 g0, 11/1 ПОТ РМ q1 s1 g2] | "
                            "2/1 Охрана труда q0 []"));
    QCOMPARE(comp[0].SelCnt, 3);
}

// The half-year rows show the day count rounding to even (182.5 to 182, 547.5 to 548, 912.5 to
// 912) before a day is taken off. For example, 10 January 2025 + 182 days is 11 July, which gives
// 10 July. Per the row names, a date falling on a Saturday moves back one day and a Sunday two, to
// the Friday.
void TestComposition::nextDateFollowsTheYearsAndTheWeekendRule_data() {
    QTest::addColumn<double>("years");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("3 years, 9 March a Thursday") << 3.0 << QDate(2025, 3, 10) << QDate(2028, 3, 9);
    QTest::newRow("3 years, 9 March a Saturday") << 3.0 << QDate(2021, 3, 10) << QDate(2024, 3, 8);
    QTest::newRow("3 years, 9 March a Sunday") << 3.0 << QDate(2022, 3, 10) << QDate(2025, 3, 7);
    QTest::newRow("0.5 years: 182.5 to 182 days, minus one")
        << 0.5 << QDate(2025, 1, 10) << QDate(2025, 7, 10);
    QTest::newRow("0.5 years landing on a Sunday") << 0.5 << QDate(2025, 3, 10) << QDate(2025, 9, 5);
    QTest::newRow("1.5 years: 547.5 to 548 days") << 1.5 << QDate(2025, 3, 10) << QDate(2026, 9, 8);
    QTest::newRow("2.5 years: 912.5 to 912 days") << 2.5 << QDate(2025, 3, 10) << QDate(2027, 9, 7);
    QTest::newRow("29 February, 1 year: 28 February") << 1.0 << QDate(2024, 2, 29) << QDate(2025, 2, 28);
    QTest::newRow("29 February, 3 years: 28 February a Sunday")
        << 3.0 << QDate(2024, 2, 29) << QDate(2027, 2, 26);
    QTest::newRow("29 February, 4 years: a leap year") << 4.0 << QDate(2024, 2, 29) << QDate(2028, 2, 28);
    QTest::newRow("1 March, 1 year: the last day of February")
        << 1.0 << QDate(2023, 3, 1) << QDate(2024, 2, 29);
}

void TestComposition::nextDateFollowsTheYearsAndTheWeekendRule() {
    QFETCH(double, years);
    QFETCH(QDate, date);
    QFETCH(QDate, expected);
    // Every row starts from the same time of day, which the result must keep.
    const QDateTime next = CalcNextDateTime(years, QDateTime(date, QTime(14, 35, 20)));
    QCOMPARE(next.date(), expected);
    QCOMPARE(next.time(), QTime(14, 35, 20));
    // Qt numbers Monday as 1, so values up to 5 rule out any weekend result.
    QVERIFY(next.date().dayOfWeek() <= 5);
}

// No widgets are used, so a core application is enough.
QTEST_GUILESS_MAIN(TestComposition)
#include "tst_composition.moc"
