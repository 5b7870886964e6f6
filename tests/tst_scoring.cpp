// Scoring of a finished test under the three testing types: the result Mark, the points per question
// BALL and the topic text of the protocol.
#include "testdesk/core/Scoring.h"

#include <QtTest>

using namespace testdesk;

namespace {

// A question from "correct:selected" flags per option, e.g. "1101:1001".
TQuestEl question(const QString& pattern) {
    // Splits at the colon: the first half gives each option's Correct flag and the second its
    // Selected flag, position i becoming option number and AnsCode i + 1. "1101:1001" yields four
    // options with 1, 2 and 4 correct and 1 and 4 chosen. The pattern needs a colon and a second
    // half at least as long as the first, since every index of the first half is read from both.
    const QStringList parts = pattern.split(u':');
    TQuestEl q;
    for (int i = 0; i < parts[0].size(); ++i) {
        TAnsEl a;
        a.Num = i + 1;
        a.AnsCode = i + 1;
        a.Correct = parts[0][i] == u'1' ? 1 : 0;
        a.Selected = parts[1][i] == u'1';
        q.Answers << a;
    }
    return q;
}

QuestList questions(const QStringList& specs) {
    QuestList list;
    for (const QString& s : specs)
        list << question(s);
    return list;
}

// Returns n copies of pattern; the type-1 rows join two such lists to get, say, 8 right and 2 not
// right of 10.
QStringList repeated(const QString& pattern, int n) {
    QStringList r;
    for (int i = 0; i < n; ++i)
        r << pattern;
    return r;
}

// Sets only the testing type, the three point weights and the three mark thresholds; Ex, Good and
// Satisf default to 0.8, 0.6 and 0.4.
TestContext scoringType(int type, double correct, double wrong, double missed, double ex = 0.8,
                        double good = 0.6, double satisf = 0.4) {
    TestContext ctx;
    ctx.TestType = type;
    ctx.Correct = correct;
    ctx.Wrong = wrong;
    ctx.Missed = missed;
    ctx.Ex = ex;
    ctx.Good = good;
    ctx.Satisf = satisf;
    return ctx;
}

// Options 1 and 3 are correct and both chosen, a fully correct answer; missedOne adds a correct
// option 4 left unchosen, so it is not fully correct yet chooses nothing wrong.
const QString right = QStringLiteral("1010:1010");
const QString missedOne = QStringLiteral("1011:1010");

} // namespace

class TestScoring : public QObject {
    Q_OBJECT
  private slots:
    void countsAreTakenOverTheOptions_data();
    void countsAreTakenOverTheOptions();
    void markFollowsTheTestingType_data();
    void markFollowsTheTestingType();
    void ballFollowsTheTestingType_data();
    void ballFollowsTheTestingType();
    void topicTextNamesTheTopicsQuestionsCameFrom();
};

// The csk column holds correct, selected and correctChosen in that order. For "1010:1110" options
// 1 and 3 are correct and 1, 2 and 3 chosen, giving 2, 3, 2, and choosing option 2 sets
// wrongChosen and clears fullyCorrect. The last row pins that no correct option and no choice
// counts as fully correct.
void TestScoring::countsAreTakenOverTheOptions_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<int>>("csk");
    QTest::addColumn<bool>("wrong");
    QTest::addColumn<bool>("fully");
    QTest::newRow("all right") << "1010:1010" << QList<int>{2, 2, 2} << false << true;
    QTest::newRow("a correct option left out") << "1011:1010" << QList<int>{3, 2, 2} << false << false;
    QTest::newRow("a wrong option besides") << "1010:1110" << QList<int>{2, 3, 2} << true << false;
    QTest::newRow("nothing chosen") << "0100:0000" << QList<int>{1, 0, 0} << false << false;
    QTest::newRow("no correct option, nothing chosen") << "000:000" << QList<int>{0, 0, 0} << false << true;
}

void TestScoring::countsAreTakenOverTheOptions() {
    QFETCH(QString, pattern);
    QFETCH(QList<int>, csk);
    QFETCH(bool, wrong);
    QFETCH(bool, fully);
    const AnswerCounts n = countAnswers(question(pattern));
    QCOMPARE((QList<int>{n.correct, n.selected, n.correctChosen}), csk);
    QCOMPARE(n.wrongChosen, wrong);
    QCOMPARE(n.fullyCorrect(), fully);
}

void TestScoring::markFollowsTheTestingType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<double>>("values"); // Correct, Wrong, Missed, Ex, Good, Satisf
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<double>("mark");
    // Correct 1, Wrong 0, Missed 1 with thresholds 0.8, 0.6, 0.4. The expected marks follow the
    // share of fully correct questions: 8 of 10 is 0.8 and meets Ex for 5, 7 of 10 meets Good for
    // 4, 4 of 10 meets Satisf for 3, 3 of 10 meets none for 2.
    const QList<double> usual{1, 0, 1, 0.8, 0.6, 0.4};
    QTest::newRow("1: 8 of 10 with Ex 0.8 is 5")
        << 1 << usual << repeated(right, 8) + repeated(missedOne, 2) << 5.0;
    QTest::newRow("1: 7 of 10 is 4") << 1 << usual << repeated(right, 7) + repeated(missedOne, 3) << 4.0;
    QTest::newRow("1: 4 of 10 is 3") << 1 << usual << repeated(right, 4) + repeated(missedOne, 6) << 3.0;
    QTest::newRow("1: 3 of 10 is 2") << 1 << usual << repeated(right, 3) + repeated(missedOne, 7) << 2.0;
    // One of two questions fully correct gives 0.5, which reaches only Satisf 0.4, hence 3.
    QTest::newRow("1: one correct option unchosen fails the question")
        << 1 << usual << QStringList{right, missedOne} << 3.0;
    // 6 of 10 is 0.6: Ex 0.5 is met while Good 0.9 and Satisf 0.95 are not, and 5 is expected, so
    // Ex is checked before the others whatever their values.
    QTest::newRow("1: badly ordered thresholds, the first met wins")
        << 1 << QList<double>{1, 0, 1, 0.5, 0.9, 0.95} << repeated(right, 6) + repeated(missedOne, 4) << 5.0;
    QTest::newRow("2: 2 of 3 correct options, nothing wrong: 2/3")
        << 2 << QList<double>{1, 0, 1, 0, 0, 0} << QStringList{"1110:1100"} << 2.0 / 3.0;
    QTest::newRow("2: 2 of 3 and a wrong one: 0")
        << 2 << QList<double>{1, 0, 1, 0, 0, 0} << QStringList{"1110:1101"} << 0.0;
    // Correct 3, Wrong -5, Missed 2. The expected sum is 3 for the fully correct first question
    // plus 2 × 1/3 for the second, which finds one of three correct options; the other three
    // questions add nothing, the wrong choice in the last included.
    QTest::newRow("2: sum over questions, Missed weighs partial credit")
        << 2 << QList<double>{3, -5, 2, 0, 0, 0}
        << QStringList{"1100:1100", "1110:1000", "1100:0000", "000:000", "000:010"} << 3.0 + 2.0 / 3.0;
    // Correct 2, Wrong -1, Missed 0.5: each question chooses a wrong option, the first besides
    // both correct ones, and each costs -1, so -2.
    QTest::newRow("3: a wrong choice costs Wrong whatever else is right")
        << 3 << QList<double>{2, -1, 0.5, 0, 0, 0} << QStringList{"1100:1110", "1000:1001"} << -2.0;
    // Nothing chosen earns Missed 0.5, one of two found also 0.5, both found Correct 2: 0.5 + 0.5
    // + 2 = 3.
    QTest::newRow("3: left without a choice earns Missed")
        << 3 << QList<double>{2, -1, 0.5, 0, 0, 0} << QStringList{"1100:0000", "1100:1000", "1100:1100"}
        << 3.0;
    QTest::newRow("3: a question without correct options adds nothing unless a wrong one is chosen")
        << 3 << QList<double>{2, -1, 0.5, 0, 0, 0} << QStringList{"000:000", "000:100"} << -1.0;
    // A testing type other than 1, 2 or 3 scores 0 even for a right answer.
    QTest::newRow("unknown type: 0") << 4 << usual << QStringList{right} << 0.0;
}

void TestScoring::markFollowsTheTestingType() {
    QFETCH(int, type);
    QFETCH(QList<double>, values);
    QFETCH(QStringList, answers);
    QFETCH(double, mark);
    const TestContext ctx =
        scoringType(type, values[0], values[1], values[2], values[3], values[4], values[5]);
    QCOMPARE(Mark(ctx, questions(answers)), mark);
}

// Each row scores one question with Correct 2, Wrong -1, Missed 1.5. Type 2 gives Missed times the
// share found, 1.5 × 1/3 = 0.5 for "111:100", and 0 for a wrong or empty choice; type 3 gives
// Missed 1.5 for a partial or empty choice and Wrong for any wrong one.
void TestScoring::ballFollowsTheTestingType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QVariant>("ball");
    // An invalid QVariant: type 1 yields no points per question.
    const QVariant none;
    QTest::newRow("1: always empty") << 1 << "110:110" << none;
    QTest::newRow("2: all found") << 2 << "110:110" << QVariant(2.0);
    QTest::newRow("2: 1 of 3 found") << 2 << "111:100" << QVariant(0.5);
    QTest::newRow("2: a wrong one chosen") << 2 << "110:101" << QVariant(0.0);
    QTest::newRow("2: nothing chosen") << 2 << "110:000" << QVariant(0.0);
    QTest::newRow("2: no correct options, nothing chosen: Correct") << 2 << "00:00" << QVariant(2.0);
    QTest::newRow("3: all found") << 3 << "110:110" << QVariant(2.0);
    QTest::newRow("3: part found") << 3 << "111:100" << QVariant(1.5);
    QTest::newRow("3: nothing chosen") << 3 << "110:000" << QVariant(1.5);
    QTest::newRow("3: a wrong one chosen") << 3 << "110:111" << QVariant(-1.0);
    QTest::newRow("3: no correct options, nothing chosen: Correct") << 3 << "00:00" << QVariant(2.0);
    QTest::newRow("3: no correct options, one chosen") << 3 << "00:01" << QVariant(-1.0);
}

void TestScoring::ballFollowsTheTestingType() {
    QFETCH(int, type);
    QFETCH(QString, answer);
    QFETCH(QVariant, ball);
    const QVariant actual = BALL(scoringType(type, 2, -1, 1.5), countAnswers(question(answer)));
    QCOMPARE(actual.isValid(), ball.isValid());
    if (ball.isValid())
        QCOMPARE(actual.toDouble(), ball.toDouble());
}

// Each topic is built from (Grp, SelCnt) pairs for its documents. Here only topics 1 and 4 hold a
// document with a nonzero SelCnt, and only they appear, joined by CRLF; topic 2 with SelCnt 0 and
// topic 3 without documents are left out. Card mode empties both the text and the list.
void TestScoring::topicTextNamesTheTopicsQuestionsCameFrom() {
    const auto tema = [](int code, const QString& name, QList<std::pair<int, int>> docs) {
        TTema t;
        t.TemaCode = code;
        t.TemaName = name;
        for (const auto& [grp, sel] : docs) {
            TDoc d;
            d.Grp = grp;
            d.SelCnt = sel;
            t.Docs << d;
        }
        return t;
    };
    TestContext ctx;
    ctx.Composition = {tema(1, "Электробезопасность", {{0, 0}, {0, 2}}), tema(2, "Охрана труда", {{0, 0}}),
                       tema(3, "Без документов", {}), tema(4, "Пожарная безопасность", {{1, 1}, {1, 0}})};
    QCOMPARE(topicText(ctx), QStringLiteral("Электробезопасность\r\nПожарная безопасность"));
    const TemaList topics = contributingTopics(ctx);
    QCOMPARE(topics.size(), 2);
    QCOMPARE(topics[1].TemaCode, 4);
    ctx.CardMode = true;
    QCOMPARE(topicText(ctx), QString());
    QVERIFY(contributingTopics(ctx).isEmpty());
}

QTEST_GUILESS_MAIN(TestScoring)
#include "tst_scoring.moc"
