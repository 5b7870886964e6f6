// Programme membership, programme copying and document moving over a real question bank: what each
// operation writes, the clean-up of the tests' counts when a programme leaves a topic-document pair,
// the renumbering of a moved document's questions, refusals that leave every row as it was, and the
// windows over them (the programmes they offer, the modes and the scope of the membership editor,
// its search, copying and moving through the buttons).
#include "tst_bank_fixture.h"

#include "DataGrid.h"
#include "DbError.h"
#include "RecordSearch.h"
#include "WidgetDriver.h"
#include "bankcraft/core/BankErrors.h"
#include "bankcraft/core/DocMove.h"
#include "bankcraft/core/Membership.h"
#include "bankcraft/core/ProgQuestLists.h"
#include "bankcraft/ui/QuestionPanel.h"
#include "bankcraft/ui/TfmDocMove.h"
#include "bankcraft/ui/TfmProg.h"
#include "bankcraft/ui/TfmProgCopy.h"
#include "bankcraft/ui/TfmProgQuest.h"
#include "bankcraft/ui/TfmQuestProg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using bankcraft::CopyScope;
using bankcraft::DocKey;
using bankcraft::MemberScope;
using bankcraft::Membership;
using bankcraft::ProgKey;
using bankcraft::QuestKey;
using bankcraft::TemaKey;
using bankfixture::Designer;
using bankfixture::dump;
using bankfixture::Window;
using Mode = bankcraft::ProgQuestLists::Mode;

// Lets QTest data columns and QFETCH carry MemberScope and CopyScope values by wrapping them in
// QVariant; without these declarations the data-driven tests below would not compile.
Q_DECLARE_METATYPE(MemberScope)
Q_DECLARE_METATYPE(CopyScope)

namespace {

// Each QUESTPROG row becomes "programme/level:question", such as "1/0:100". Rows are sorted as
// text, so compared lists are stable: "1/0:…" comes before "2/1:…", which comes before "3/0:…".
const char* kMembers = "select ProgCode || '/' || ProgLevel || ':' || SysQuestCode from QUESTPROG order by 1";
// The tests compare these rows as "test|topic|document" strings such as "4|1|10", sorted by all
// three codes, to see which test counts survive an operation.
const char* kLines = "select TaskCode, TemaCode, DocCode from TASKLIST order by 1, 2, 3";

// Besides the fixture's rows: question 103 in 1/0-10/0 beside 100, a member of programme 1/0, and
// test 4 of programme 1/0 counting 1/0-10/0 as well.
void addSecondMemberOfAPair(db::Connection& bank) {
    // All four inserts share one transaction and become visible to the Designer's own connection
    // only through the commit at the end.
    db::Transaction tr(bank);
    db::exec(
        tr,
        "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, "
        "GlavaCode, ParaCode, QuestCode, QuestText) values (103, 0, 1, 0, 10, 0, 1, 1, 1, 5, 'Вопрос 103')");
    db::exec(
        tr, "insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 0, 103, 0)");
    // Test 4 belongs to programme 1/0, so its count of 1/0-10/0 is the one the clean-up tests
    // expect to vanish as "4|1|10" once programme 1/0 has no member left there.
    db::exec(
        tr,
        "insert into TASK (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (4, 'Тест 4', 1, 0, 1)");
    // QuestCnt 1 on pair 1/0-10/0 makes "4|1|10" the fifth line in the tests' full list of counts.
    db::exec(tr,
             "insert into TASKLIST (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values "
             "(4, 1, 0, 10, 0, 1, 0)");
    tr.commit();
}

// A topic A (4/0) and a topic B (5/0) of one document 13/0: questions 200-204 numbered 1-5 at place
// 1.1.1 in A and 209 at 2.1.1 number 1; with `targetHasDoc`, B has the document with 210-212 numbered
// 1-3 at 1.1.1.
void addDocumentToMove(db::Connection& bank, bool targetHasDoc) {
    // Topics, document, link, questions, membership and count all go in together and are committed
    // at the end.
    db::Transaction tr(bank);
    db::exec(tr, "insert into TEMA (TemaCode, TemaLevel, TemaName) values (4, 0, 'Тема А')");
    db::exec(tr, "insert into TEMA (TemaCode, TemaLevel, TemaName) values (5, 0, 'Тема Б')");
    db::exec(tr, "insert into DOC (DocCode, DocLevel, DocName) values (13, 0, 'Переносимый')");
    db::exec(tr, "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (4, 0, 13, 0)");
    // :Q, :T, :R and :N are bound per row, while DocCode stays 13 and GlavaCode and ParaCode stay
    // 1. A question's place is therefore "R.1.1" and its number is N.
    const char* quest =
        "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
        "RazdCode, GlavaCode, ParaCode, QuestCode, QuestText) values (:Q, 0, :T, 0, 13, 0, :R, 1, 1, "
        ":N, 'Вопрос')";
    // n = 1..5 gives SysQuestCode 200..204, numbered 1..5 at 1.1.1 in topic 4.
    for (int n = 1; n <= 5; ++n)
        db::exec(tr, quest, {{"Q", 199 + n}, {"T", 4}, {"R", 1}, {"N", n}});
    // 209 sits alone at 2.1.1. The move tests expect it to keep #1 unless the target already has a
    // question at that place.
    db::exec(tr, quest, {{"Q", 209}, {"T", 4}, {"R", 2}, {"N", 1}});
    // When the target holds the document, 210-212 take numbers 1-3 at 1.1.1 in topic 5. The moved
    // 200-204 then collide there, and the test data expects them as #4-#8.
    if (targetHasDoc) {
        db::exec(tr, "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (5, 0, 13, 0)");
        for (int n = 1; n <= 3; ++n)
            db::exec(tr, quest, {{"Q", 209 + n}, {"T", 5}, {"R", 1}, {"N", n}});
    }
    // Question 202 is made a member of programme 1/0, so the move tests can check that membership
    // is untouched by a move.
    db::exec(
        tr, "insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 0, 202, 0)");
    // Test 1 counts the source pair 4/0-13/0. The move tests compare kLines before and after to
    // show that this count stays as it was.
    db::exec(tr,
             "insert into TASKLIST (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values "
             "(1, 4, 0, 13, 0, 2, 0)");
    tr.commit();
}

// The rows of a list as "code/level" keys, or one field of each row.
QStringList keys(const RowSet& rows, const char* code, const char* level) {
    QStringList out;
    for (const db::Row& r : rows.rows())
        out << r.text(QLatin1String(code)) + u'/' + r.text(QLatin1String(level));
    return out;
}
// One field of every row as text, in row order, such as the QCNT column of a list.
QStringList column(const RowSet& rows, const char* field) {
    QStringList out;
    for (const db::Row& r : rows.rows())
        out << r.text(QLatin1String(field));
    return out;
}
// Finds the model column of the field by name and returns its horizontal display header. The mode
// tests use it to check the captions each mode sets.
QString header(DataGrid* grid, const char* field) {
    return grid->model()
        ->headerData(grid->model()->columnOf(QLatin1String(field)), Qt::Horizontal, Qt::DisplayRole)
        .toString();
}
// Also false when no button has that object name, so a misspelt name fails the check instead of
// dereferencing null.
bool enabled(QWidget* window, const char* name) {
    auto* b = window->findChild<QPushButton*>(QLatin1String(name));
    return b && b->isEnabled();
}
// Like enabled(); isVisible() stays false until the window itself is shown, so tests using it call
// show() first.
bool visible(QWidget* window, const char* name) {
    auto* b = window->findChild<QPushButton*>(QLatin1String(name));
    return b && b->isVisible();
}
// QTRY_VERIFY keeps processing events and re-checking until the focus has moved, failing after its
// timeout. Focus only lands in an active window, which is why the caller waits for the window to
// be active first.
void focusArea(QWidget* area) {
    area->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(area->hasFocus());
}

// The bank of the window tests: the fixture with 103 (1/0-10/0, a member of 1/0) and test 4, and
// questions no programme has: 105 in 2/0-11/0, 106 in 1/0-10/0, 107 in 1/0-11/0. Programme 1/0 then
// holds 100, 101 and 103 of the seven questions.
void addWindowQuestions(db::Connection& bank) {
    // Builds on the previous setup, so question 103 and test 4 are already present before the
    // three extra questions go in.
    addSecondMemberOfAPair(bank);
    db::Transaction tr(bank);
    // :Q fills both SysQuestCode and QuestCode, so each added question is numbered with its own
    // code at place 1.1.1.
    const char* quest =
        "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
        "RazdCode, GlavaCode, ParaCode, QuestCode, QuestText) values (:Q, 0, :T, 0, :D, 0, 1, 1, 1, "
        ":Q, :X)";
    // The triples are question, topic and document: 105 in 2/0-11/0, 106 in 1/0-10/0, 107 in
    // 1/0-11/0. Each gets the text "Вопрос <code>".
    for (const auto& [q, t, doc] : {std::tuple{105, 2, 11}, {106, 1, 10}, {107, 1, 11}})
        db::exec(tr, quest, {{"Q", q}, {"T", t}, {"D", doc}, {"X", QStringLiteral("Вопрос %1").arg(q)}});
    tr.commit();
}

// Renders each question of document 13 in any topic as "code:topic/level place #number", such as
// "200:5/0 1.1.1 #4", ordered by question code.
const char* kMovedQuestions =
    "select SysQuestCode || ':' || TemaCode || '/' || TemaLevel || ' ' || RazdCode || '.' || GlavaCode || "
    "'.' || "
    "ParaCode || ' #' || QuestCode from QUEST where DocCode = 13 order by SysQuestCode";
// Renders each TEMADOC link as "topic/level-document/level", such as "4/0-13/0", so a move's
// relinking can be checked by membership in this list.
const char* kPairs =
    "select TemaCode || '/' || TemaLevel || '-' || DocCode || '/' || DocLevel from TEMADOC order by 1";

} // namespace

// QtTest calls init before, and cleanup after, each test function and each data row. Every case
// therefore runs against a fresh, filled bank file of its own.
class TstMembership : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    // The test's own connection, used for setup and for dump(); cleanup releases it before the
    // next case opens another file.
    std::unique_ptr<db::Connection> m_bank;
    // Incremented before use, so the files are bank1.fdb, bank2.fdb and so on, and no case reuses
    // an earlier case's file.
    int m_file = 0;

  private slots:
    void init() {
        // Every test starts from the rows fill() writes; the helper setups above only add to them.
        m_bank = m_dbs.createBank(QStringLiteral("bank%1.fdb").arg(++m_file), true, 0);
        bankfixture::fill(*m_bank);
    }
    void cleanup() { m_bank.reset(); }

    // Programme 1/0 holds 100 (1/0-10/0) and 101 (2/0-10/0); 102 (1/0-11/0) is not in it.
    void addingTwiceAddsNothing_data() {
        // The expected number added by the first call, and the full sorted QUESTPROG dump
        // afterwards.
        QTest::addColumn<MemberScope>("scope");
        QTest::addColumn<int>("added");
        QTest::addColumn<QStringList>("members");
        // After 102 is added; "2/1:101" belongs to another programme and must be untouched.
        const QStringList with102{"1/0:100", "1/0:101", "1/0:102", "2/1:101"};
        // Document 11/0 of topic 1/0 holds only 102, so one row is added.
        QTest::newRow("a document of a topic") << MemberScope::document({1, 0}, {11, 0}) << 1 << with102;
        QTest::newRow("a topic") << MemberScope::topic({1, 0}) << 1 << with102;
        // Topic 2/0's only linked question 101 is already in 1/0, so nothing is added.
        QTest::newRow("a topic whose questions are all in")
            << MemberScope::topic({2, 0}) << 0 << QStringList{"1/0:100", "1/0:101", "2/1:101"};
        QTest::newRow("a question") << MemberScope::question({102, 0}) << 1 << with102;
        QTest::newRow("a question of the programme")
            << MemberScope::question({100, 0}) << 0 << QStringList{"1/0:100", "1/0:101", "2/1:101"};
    }
    // The second identical call must return 0 and leave the same rows, so an existing membership
    // is never written twice.
    void addingTwiceAddsNothing() {
        QFETCH(MemberScope, scope);
        QFETCH(int, added);
        QFETCH(QStringList, members);
        Designer d(m_bank->params(), 0);
        Membership m(*d.dm);
        QCOMPARE(m.add({1, 0}, scope), added);
        QCOMPARE(dump(*m_bank, kMembers), members);
        QCOMPARE(m.add({1, 0}, scope), 0);
        QCOMPARE(dump(*m_bank, kMembers), members);
        // After each call the Designer's second transaction must be closed, whether the operation
        // committed or not.
        QVERIFY(!d.dm->IBTransaction2().isActive());
    }

    // A topic takes the documents linked to it only: a question of the topic under a document it
    // has no link to stays out.
    void aTopicTakesTheQuestionsOfItsLinkedDocuments() {
        // Question 104 of topic 2/0 sits under document 12/1, and the fixture has no link for that
        // pair.
        db::exec(m_bank->defaultTransaction(),
                 "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                 "RazdCode, GlavaCode, ParaCode, QuestCode) values (104, 0, 2, 0, 12, 1, 1, 1, 1, 1)");
        m_bank->defaultTransaction().commit();
        Designer d(m_bank->params(), 0);
        Membership m(*d.dm);
        // Trace: the topic scope ignores 104, so the count is 0. Naming the pair directly adds it,
        // so the count is 1. Removing topic 2/0 then removes only 101 of linked document 10/0, so
        // 104 stays, as the final dump shows.
        QCOMPARE(m.add({1, 0}, MemberScope::topic({2, 0})), 0);
        QCOMPARE(m.add({1, 0}, MemberScope::document({2, 0}, {12, 1})), 1);
        QCOMPARE(m.remove({1, 0}, MemberScope::topic({2, 0})), 1);
        QCOMPARE(dump(*m_bank, kMembers), (QStringList{"1/0:100", "1/0:104", "2/1:101"}));
    }

    // Programme 1/0 has 100 and 103 in 1/0-10/0 and its tests 1 and 4 count that pair; test 3 of
    // programme 2/1 counts it too.
    void losingTheLastMemberOfAPairDropsItsTestCounts_data() {
        // The three routes are three Membership calls that must give the same clean-up of test
        // counts.
        QTest::addColumn<QString>("route");
        QTest::newRow("programme to question") << "programme";
        QTest::newRow("question to programme") << "question";
        QTest::newRow("question from every programme") << "all";
    }
    void losingTheLastMemberOfAPairDropsItsTestCounts() {
        QFETCH(QString, route);
        addSecondMemberOfAPair(*m_bank);
        Designer d(m_bank->params(), 0);
        Membership m(*d.dm);
        // Returns whatever count the chosen call reports, so every route is held to the same
        // numbers.
        const auto removeOne = [&](int quest) {
            if (route == QLatin1String("programme"))
                return m.remove({1, 0}, MemberScope::question({quest, 0}));
            if (route == QLatin1String("question"))
                return m.removeFrom({quest, 0}, {1, 0});
            return m.removeFromAll({quest, 0});
        };
        // Tests 1 and 4 count 1/0-10/0 for programme 1/0; test 2 counts 1/0-11/0; test 3 counts
        // two pairs for programme 2/1.
        const QStringList allLines{"1|1|10", "2|1|11", "3|1|10", "3|2|10", "4|1|10"};
        QCOMPARE(dump(*m_bank, kLines), allLines);

        // One of two goes: the pair keeps its counts.
        QCOMPARE(removeOne(103), 1);
        QCOMPARE(dump(*m_bank, kMembers), (QStringList{"1/0:100", "1/0:101", "2/1:101"}));
        QCOMPARE(dump(*m_bank, kLines), allLines);
        // The last goes: the counts of programme 1/0's tests for the pair go, another programme's stay.
        QCOMPARE(removeOne(100), 1);
        QCOMPARE(dump(*m_bank, kMembers), (QStringList{"1/0:101", "2/1:101"}));
        QCOMPARE(dump(*m_bank, kLines), (QStringList{"2|1|11", "3|1|10", "3|2|10"}));
        // A question that is no longer a member: nothing happens.
        QCOMPARE(removeOne(100), 0);
        QCOMPARE(dump(*m_bank, kLines), (QStringList{"2|1|11", "3|1|10", "3|2|10"}));
    }

    // Document 1/0-10/0 takes 100 and 103, so the counts of tests 1 and 4 go. Topic 2/0 takes only
    // 101, from pair 2/0-10/0. No test of programme 1/0 counts that pair; "3|2|10" is programme
    // 2/1's, so all five lines stay.
    void removingADocumentOrTopicDropsTheCountsOfItsPairs_data() {
        QTest::addColumn<MemberScope>("scope");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("document") << MemberScope::document({1, 0}, {10, 0})
                                  << QStringList{"1/0:101", "2/1:101"}
                                  << QStringList{"2|1|11", "3|1|10", "3|2|10"};
        QTest::newRow("topic") << MemberScope::topic({2, 0}) << QStringList{"1/0:100", "1/0:103", "2/1:101"}
                               << QStringList{"1|1|10", "2|1|11", "3|1|10", "3|2|10", "4|1|10"};
    }
    void removingADocumentOrTopicDropsTheCountsOfItsPairs() {
        QFETCH(MemberScope, scope);
        QFETCH(QStringList, members);
        QFETCH(QStringList, lines);
        addSecondMemberOfAPair(*m_bank);
        Designer d(m_bank->params(), 0);
        // A positive count only; the exact rows are checked by the two dumps that follow.
        QVERIFY(Membership(*d.dm).remove({1, 0}, scope) > 0);
        QCOMPARE(dump(*m_bank, kMembers), members);
        QCOMPARE(dump(*m_bank, kLines), lines);
    }

    // A question goes into every programme of the current level that lacks it, and out of every one
    // of that level: another level's programmes keep what they have.
    void everyProgrammeMeansEveryProgrammeOfTheCurrentLevel() {
        // Programme 3/0 at level 0 stands beside 1/0, while 2/1 stays at another level.
        db::exec(m_bank->defaultTransaction(),
                 "insert into PROGRAMM (ProgCode, ProgLevel, ProgNum, ProgName) values (3, 0, 3, 'Новая')");
        m_bank->defaultTransaction().commit();
        Designer d(m_bank->params(), 0);
        Membership m(*d.dm);
        // Only 3/0 lacks 101 at this level: 1/0 already has it and 2/1 is not considered, so the
        // count is 1.
        QCOMPARE(m.addToAll({101, 0}), 1);
        QCOMPARE(dump(*m_bank, kMembers), (QStringList{"1/0:100", "1/0:101", "2/1:101", "3/0:101"}));
        // Removes 101 from 1/0 and 3/0, giving 2, while 2/1 keeps it.
        QCOMPARE(m.removeFromAll({101, 0}), 2);
        QCOMPARE(dump(*m_bank, kMembers), (QStringList{"1/0:100", "2/1:101"}));
        // 2/0-10/0 lost programme 1/0's last member there; test 3 is programme 2/1's.
        QCOMPARE(dump(*m_bank, kLines), (QStringList{"1|1|10", "2|1|11", "3|1|10", "3|2|10"}));
    }

    // A membership another designer is writing at this moment refuses the whole operation.
    void aRefusedOperationLeavesEveryRowAsItWas_data() {
        // "held" is SQL that a second connection runs and leaves uncommitted. "adding" picks the
        // operation that must run into it.
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("adding");
        // The pending insert of 1/0:102 in the other transaction is the same row Membership tries
        // to write when it adds topic 1/0.
        QTest::newRow("adding a topic, a member being added elsewhere")
            << "insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 0, 102, "
               "0)"
            << true;
        // The other transaction changes test 4's count line, which removing 1/0-10/0 has to
        // delete.
        QTest::newRow("removing a document, its test count being changed elsewhere")
            << "update TASKLIST set QuestCnt = 3 where TaskCode = 4" << false;
    }
    void aRefusedOperationLeavesEveryRowAsItWas() {
        QFETCH(QString, held);
        QFETCH(bool, adding);
        addSecondMemberOfAPair(*m_bank);
        // Another question of 1/0-10/0 that no programme has yet.
        db::exec(m_bank->defaultTransaction(),
                 "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                 "RazdCode, GlavaCode, ParaCode, QuestCode) values (105, 0, 1, 0, 10, 0, 1, 1, 1, 6)");
        m_bank->defaultTransaction().commit();
        // Snapshots are taken after all setup, so any difference afterwards can only come from a
        // partly applied operation.
        const QStringList members = dump(*m_bank, kMembers);
        const QStringList lines = dump(*m_bank, kLines);
        Designer d(m_bank->params(), 0);
        // A separate connection stands for the other designer; its open transaction keeps the row
        // held until the rollback at the end.
        db::Connection other(m_bank->params());
        other.open();
        db::Transaction holding(other);
        db::exec(holding, held);

        // Adding writes 105 and 102 of topic 1/0, and 102 is refused; removing deletes the members of
        // 1/0-10/0 before the pair's counts are refused.
        Membership m(*d.dm);
        // Either operation must throw. The check accepts a lock conflict or a unique-key
        // violation, since either error proves the refusal.
        try {
            if (adding)
                m.add({1, 0}, MemberScope::topic({1, 0}));
            else
                m.remove({1, 0}, MemberScope::document({1, 0}, {10, 0}));
            QFAIL("the operation went through a row another designer holds");
        } catch (const db::Error& e) {
            QVERIFY2(bankcraft::isConflict(e) || e.hasCode(db::codes::UniqueViolation),
                     qPrintable(e.message()));
        }
        // Even after the throw, no transaction may be left open on the Designer's side.
        QVERIFY(!d.dm->IBTransaction2().isActive());
        // The writes made before the refusal, 105 added or the members of 1/0-10/0 deleted, must
        // have been rolled back with the rest.
        QCOMPARE(dump(*m_bank, kMembers), members);
        QCOMPARE(dump(*m_bank, kLines), lines);
        // The other transaction is released only after the checks, so the held row stays held
        // while the refusal is verified.
        holding.rollback();
    }

    // With 102 added to programme 1/0 in the setup, every topic gives 100, 101 and 102. Topic 1/0
    // gives 100 and 102; document 1/0-11/0 gives 102.
    void copyingTwiceAddsNothing_data() {
        QTest::addColumn<CopyScope>("scope");
        QTest::addColumn<QStringList>("copied");
        QTest::newRow("every topic") << CopyScope::allTopics()
                                     << QStringList{"3/0:100", "3/0:101", "3/0:102"};
        QTest::newRow("a topic") << CopyScope::topic({1, 0}) << QStringList{"3/0:100", "3/0:102"};
        QTest::newRow("a document") << CopyScope::document({1, 0}, {11, 0}) << QStringList{"3/0:102"};
    }
    // The expected count is the size of the expected list, and a second identical copy must return
    // 0.
    void copyingTwiceAddsNothing() {
        QFETCH(CopyScope, scope);
        QFETCH(QStringList, copied);
        db::Transaction& setup = m_bank->defaultTransaction();
        db::exec(setup,
                 "insert into PROGRAMM (ProgCode, ProgLevel, ProgNum, ProgName) values (3, 0, 3, 'Копия')");
        db::exec(
            setup,
            "insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 0, 102, 0)");
        setup.commit();
        // TASK is snapshot as whole rows, so any change to any column of any test would show.
        const QStringList tasks = dump(*m_bank, "select * from TASK order by 1");
        const QStringList lines = dump(*m_bank, kLines);
        Designer d(m_bank->params(), 0);
        Membership m(*d.dm);
        // Programme 1/0's members after the setup; the copy must leave them as they were.
        const QStringList source{"1/0:100", "1/0:101", "1/0:102"};

        QCOMPARE(m.copy({1, 0}, {3, 0}, scope), copied.size());
        // Sorted text order puts the source's rows first, then 2/1's, then the copied 3/0 rows.
        QCOMPARE(dump(*m_bank, kMembers), source + QStringList{"2/1:101"} + copied);
        QCOMPARE(m.copy({1, 0}, {3, 0}, scope), 0);
        QCOMPARE(dump(*m_bank, kMembers), source + QStringList{"2/1:101"} + copied);
        // Neither tests nor their counts are copied.
        QCOMPARE(dump(*m_bank, "select * from TASK order by 1"), tasks);
        QCOMPARE(dump(*m_bank, kLines), lines);
    }

    // The target has to be a programme of the current level.
    void aCopyIntoAnotherLevelsProgrammeWritesNothing() {
        Designer d(m_bank->params(), 0);
        // Programme 2/1 is at level 1, so the copy returns 0 and the membership dump is unchanged.
        QCOMPARE(Membership(*d.dm).copy({1, 0}, {2, 1}, CopyScope::allTopics()), 0);
        QCOMPARE(dump(*m_bank, kMembers), (QStringList{"1/0:100", "1/0:101", "2/1:101"}));
    }

    // Trace with the document in the target: 210-212 hold 1-3 at 1.1.1, so 200-204 become #4-#8.
    // 209 keeps #1 at 2.1.1, which is free, so 5 are renumbered. Without the document, every
    // number stays and none is renumbered.
    void aMovedDocumentIsRenumberedOnlyWhereItsPlaceIsTaken_data() {
        QTest::addColumn<bool>("targetHasDoc");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<int>("renumbered");
        QTest::newRow("into a topic that has the document")
            << true << QStringList{"200:5/0 1.1.1 #4", "201:5/0 1.1.1 #5", "202:5/0 1.1.1 #6",
                                   "203:5/0 1.1.1 #7", "204:5/0 1.1.1 #8", "209:5/0 2.1.1 #1",
                                   "210:5/0 1.1.1 #1", "211:5/0 1.1.1 #2", "212:5/0 1.1.1 #3"}
            << 5;
        QTest::newRow("into a topic without the document")
            << false << QStringList{"200:5/0 1.1.1 #1", "201:5/0 1.1.1 #2", "202:5/0 1.1.1 #3",
                                    "203:5/0 1.1.1 #4", "204:5/0 1.1.1 #5", "209:5/0 2.1.1 #1"}
            << 0;
    }
    void aMovedDocumentIsRenumberedOnlyWhereItsPlaceIsTaken() {
        QFETCH(bool, targetHasDoc);
        QFETCH(QStringList, questions);
        QFETCH(int, renumbered);
        addDocumentToMove(*m_bank, targetHasDoc);
        const QStringList members = dump(*m_bank, kMembers);
        const QStringList lines = dump(*m_bank, kLines);
        Designer d(m_bank->params(), 0);

        // The arguments are the source topic, the document and the target topic. "moved" counts
        // all six questions of the document in the source topic: 200-204 and 209.
        const bankcraft::DocMoveResult r = bankcraft::moveDocument(*d.dm, {4, 0}, {13, 0}, {5, 0});
        QCOMPARE(r.moved, 6);
        QCOMPARE(r.renumbered, renumbered);
        QCOMPARE(dump(*m_bank, kMovedQuestions), questions);
        // The document ends up linked to the target topic and no longer to the source topic, in
        // both data rows.
        QVERIFY(dump(*m_bank, kPairs).contains("5/0-13/0"));
        QVERIFY(!dump(*m_bank, kPairs).contains("4/0-13/0"));
        // Identity, programmes and the tests' counts of the source pair stay as they were.
        QCOMPARE(dump(*m_bank, kMembers), members);
        QCOMPARE(dump(*m_bank, kLines), lines);
        // No transaction may be left open after a completed move.
        QVERIFY(!d.dm->IBTransaction2().isActive());
    }

    // Another designer is changing question 203 while the move runs: 200-202 were moved already
    // when it is refused, and everything goes back.
    void aMoveRefusedMidwayLeavesEveryRowAsItWas_data() {
        // With the document in the target the move has to renumber; without it, every question
        // keeps its number.
        QTest::addColumn<bool>("targetHasDoc");
        QTest::newRow("renumbering") << true;
        QTest::newRow("all at once") << false;
    }
    void aMoveRefusedMidwayLeavesEveryRowAsItWas() {
        QFETCH(bool, targetHasDoc);
        addDocumentToMove(*m_bank, targetHasDoc);
        const QStringList questions = dump(*m_bank, kMovedQuestions);
        const QStringList pairs = dump(*m_bank, kPairs);
        Designer d(m_bank->params(), 0);
        db::Connection other(m_bank->params());
        other.open();
        db::Transaction holding(other);
        // The uncommitted update holds question 203, which the move reaches after 200-202.
        db::exec(holding, "update QUEST set QuestText = 'Чужое' where SysQuestCode = 203");

        try {
            // The move must throw a conflict, not skip 203 or finish partly.
            bankcraft::moveDocument(*d.dm, {4, 0}, {13, 0}, {5, 0});
            QFAIL("the move went through a question another designer holds");
        } catch (const db::Error& e) {
            QVERIFY2(bankcraft::isConflict(e), qPrintable(e.message()));
        }
        // The questions and the topic links must match the snapshots, so the moves of 200-202 and
        // any relinking were rolled back.
        QVERIFY(!d.dm->IBTransaction2().isActive());
        QCOMPARE(dump(*m_bank, kMovedQuestions), questions);
        QCOMPARE(dump(*m_bank, kPairs), pairs);
        holding.rollback();

        // Once the other designer is done, the same move goes through.
        QCOMPARE(bankcraft::moveDocument(*d.dm, {4, 0}, {13, 0}, {5, 0}).moved, 6);
    }

    // The uniqueness of a number does not look at levels: a question of topic 5 at another level in
    // the same place takes its number as well.
    void aNumberTakenAtAnotherLevelOfTheTargetIsNotReused() {
        // The target already has 210-212 at 1.1.1, numbered 1-3.
        addDocumentToMove(*m_bank, true);
        db::Transaction& setup = m_bank->defaultTransaction();
        db::exec(setup, "insert into TEMA (TemaCode, TemaLevel, TemaName) values (5, 1, 'Тема Б уровня 1')");
        // 213 belongs to topic 5 at level 1, at place 2.1.1 with number 1.
        db::exec(setup,
                 "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                 "RazdCode, GlavaCode, ParaCode, QuestCode) values (213, 0, 5, 1, 13, 0, 2, 1, 1, 1)");
        setup.commit();
        Designer d(m_bank->params(), 0);
        // Trace: 200-204 collide at 1.1.1, and 209 now collides at 2.1.1 with 213 although 213 is
        // at another level. So 6 are renumbered, and 209 gets #2.
        QCOMPARE(bankcraft::moveDocument(*d.dm, {4, 0}, {13, 0}, {5, 0}).renumbered, 6);
        QVERIFY(dump(*m_bank, kMovedQuestions).contains("209:5/0 2.1.1 #2"));
    }
    // ---- the windows ----

    void aProgrammeOfAnotherLevelIsInNeitherMembershipWindow() {
        Designer d(m_bank->params(), 0);
        // The programme list shows programmes of every level; only the membership windows are held
        // to the current level.
        Window<bankcraft::TfmProg> list(new bankcraft::TfmProg(*d.dm));
        QCOMPARE(keys(list->rows(), "PROGCODE", "PROGLEVEL"), (QStringList{"1/0", "2/1"}));
        Window<bankcraft::TfmProgQuest> editor(new bankcraft::TfmProgQuest(*d.dm));
        QCOMPARE(keys(editor->lists().programmes(), "PROGCODE", "PROGLEVEL"), QStringList{"1/0"});
        // Switching modes re-reads the programme list, which must still offer only 1/0.
        for (Mode mode : {Mode::Removal, Mode::Adding}) {
            editor->setMode(mode);
            QCOMPARE(keys(editor->lists().programmes(), "PROGCODE", "PROGLEVEL"), QStringList{"1/0"});
        }
        editor->close();

        // Question 101 is in 1/0 and in 2/1: only 1/0 is offered, and it can only be taken out.
        Window<bankcraft::TfmQuestProg> w(new bankcraft::TfmQuestProg(*d.dm));
        // Locating the topic in the Designer's own topic dataset drives the window's document
        // list. Locating document 10/0 then leaves 101 as the only question.
        QVERIFY(d.dm->dstTema().locate({{"TEMACODE", 2}, {"TEMALEVEL", 0}}));
        QVERIFY(w->documents().locate({{"DOCCODE", 10}, {"DOCLEVEL", 0}}));
        QCOMPARE(column(w->questions(), "SYSQUESTCODE"), QStringList{"101"});
        QCOMPARE(keys(w->containing(), "PROGCODE", "PROGLEVEL"), QStringList{"1/0"});
        QCOMPARE(w->notContaining().count(), 0);
        // No programme of this level lacks 101, so both add buttons are disabled, while the remove
        // buttons act on 1/0.
        QCOMPARE(QList<bool>(
                     {enabled(w, "bAdd"), enabled(w, "bAddAll"), enabled(w, "bDel"), enabled(w, "bDelAll")}),
                 QList<bool>({false, false, true, true}));
        // Removes 101 from the programme containing it, 1/0. The lists swap sides, and the dump at
        // 480 shows 2/1's row untouched.
        click(w, "bDel");
        QCOMPARE(w->containing().count(), 0);
        QCOMPARE(keys(w->notContaining(), "PROGCODE", "PROGLEVEL"), QStringList{"1/0"});
        QCOMPARE(QList<bool>(
                     {enabled(w, "bAdd"), enabled(w, "bAddAll"), enabled(w, "bDel"), enabled(w, "bDelAll")}),
                 QList<bool>({true, true, false, false}));
        QCOMPARE(dump(*m_bank, kMembers), (QStringList{"1/0:100", "2/1:101"}));
        // Puts 101 back into every programme of this level that lacks it, here only 1/0.
        click(w, "bAddAll");
        QCOMPARE(dump(*m_bank, kMembers), (QStringList{"1/0:100", "1/0:101", "2/1:101"}));

        // A pair without questions: no question, no programme on either side, nothing to press.
        QVERIFY(d.dm->dstTema().locate({{"TEMACODE", 3}, {"TEMALEVEL", 1}}));
        // Topic 3/1's pair has no questions, so neither programme list has an entry.
        QCOMPARE(w->questions().count(), 0);
        QCOMPARE(w->containing().count() + w->notContaining().count(), 0);
        // The button name is passed as the failure message, so a failing check says which button
        // was left enabled.
        for (const char* b : {"bAdd", "bAddAll", "bDel", "bDelAll"})
            QVERIFY2(!enabled(w, b), b);
        // None of these steps may show a message.
        QVERIFY(d.messages.shown.isEmpty());
    }

    void theProgrammeEditorShowsOneModeAtATime() {
        // The bank then holds seven questions, and programme 1/0 contains 100, 101 and 103.
        addWindowQuestions(*m_bank);
        Designer d(m_bank->params(), 0);
        Window<bankcraft::TfmProgQuest> w(new bankcraft::TfmProgQuest(*d.dm));
        w->show();
        bankcraft::ProgQuestLists& l = w->lists();
        // Collects the six column captions, since each mode renames them.
        const auto headers = [&w] {
            return QStringList{header(w->programmeGrid(), "PROGNAME"), header(w->programmeGrid(), "QCNT"),
                               header(w->topicGrid(), "TEMANAME"),     header(w->topicGrid(), "QCNT"),
                               header(w->documentGrid(), "DOCNAME"),   header(w->documentGrid(), "QCNT")};
        };

        // Adding: the programme's count covers the whole bank; the topics count what they could add.
        QCOMPARE(l.mode(), Mode::Adding);
        // Adding counts what is not yet included: 7 − 3 = 4 for the programme. Topic 1/0 has 102,
        // 106 and 107; topic 2/0 has 105; topic 3/1 has none.
        QCOMPARE(column(l.programmes(), "QCNT"), QStringList{"4"});
        QCOMPARE(keys(l.topics(), "TEMACODE", "TEMALEVEL"), (QStringList{"1/0", "2/0", "3/1"}));
        QCOMPARE(column(l.topics(), "QCNT"), (QStringList{"3", "1", "0"}));
        QCOMPARE(headers(), (QStringList{"Добавление заданий в программу:", "Не включено заданий", "Из темы",
                                         "Не включено заданий", "Из документа", "Не включено заданий"}));
        // Only the button of the current mode is shown.
        QVERIFY(visible(w, "bAdd") && !visible(w, "bDel"));
        // Document 11/0 of topic 1/0 holds 102 and 107, neither in the programme, so adding is
        // possible.
        QVERIFY(l.documents().locate({{"DOCCODE", 11}, {"DOCLEVEL", 0}}));
        QCOMPARE(column(l.questions(), "SYSQUESTCODE"), (QStringList{"102", "107"}));
        QVERIFY(enabled(w, "bAdd"));

        // Removal: the same topic and document, their members.
        click(w, "bModeDel");
        // Switching keeps the current topic and document. The counts become members: 3 for the
        // programme, then 2 (100, 103), 1 (101) and 0 for the topics.
        QCOMPARE(l.mode(), Mode::Removal);
        QCOMPARE(l.topic(), (TemaKey{1, 0}));
        QCOMPARE(l.document(), (DocKey{11, 0}));
        QCOMPARE(column(l.programmes(), "QCNT"), QStringList{"3"});
        QCOMPARE(column(l.topics(), "QCNT"), (QStringList{"2", "1", "0"}));
        QCOMPARE(headers(), (QStringList{"Исключение заданий из программы:", "Включено заданий", "Из темы",
                                         "Включено заданий", "Из документа", "Включено заданий"}));
        QVERIFY(visible(w, "bDel") && !visible(w, "bAdd"));
        // No member in this document: nothing to take out.
        QCOMPARE(l.questions().count(), 0);
        // With no question listed, the remove button is disabled.
        QVERIFY(!enabled(w, "bDel"));

        // Pressing the mode that is on reads nothing again.
        QVERIFY(l.documents().locate({{"DOCCODE", 10}, {"DOCLEVEL", 0}}));
        QCOMPARE(column(l.questions(), "SYSQUESTCODE"), (QStringList{"100", "103"}));
        // Choosing the second row and then pressing the active mode's button must keep that row. A
        // re-read would reset the position.
        l.questions().setCurrentIndex(1);
        click(w, "bModeDel");
        QCOMPARE(l.questions().currentIndex(), 1);
        QCOMPARE(l.mode(), Mode::Removal);
        QVERIFY(d.messages.shown.isEmpty());
    }

    // "area" is the widget that last had the focus before the click, and "questionRow" is the row
    // chosen in the question list. "answer" is queued for the confirmation, if one is asked.
    void anActionTakesTheAreaThatLastHadTheFocus_data() {
        QTest::addColumn<bool>("removal");
        QTest::addColumn<QString>("area");
        QTest::addColumn<int>("questionRow");
        QTest::addColumn<QString>("asked"); // empty: nothing asked
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("members"); // of programme 1/0 afterwards
        QTest::addColumn<int>("shownNext");       // the question shown afterwards, 0: none
        const QStringList before{"100", "101", "103"};
        // Row 0 of 11/0 is 102, added without a question; 107 is the only one left to show.
        QTest::newRow("add the question") << false << "question" << 0 << QString() << true
                                          << QStringList{"100", "101", "102", "103"} << 107;
        // Both questions of 11/0 are added after a confirmation, leaving no question to show,
        // hence 0.
        QTest::newRow("add the document")
            << false << "document" << 0 << "Добавить все вопросы по документу: \r\nИнструкция Б?" << true
            << QStringList{"100", "101", "102", "103", "107"} << 0;
        // Declining writes nothing, and 102 stays shown.
        QTest::newRow("add the document, declined")
            << false << "document" << 0 << "Добавить все вопросы по документу: \r\nИнструкция Б?" << false
            << before << 102;
        // Topic 1/0 adds 102, 106 and 107, everything of that topic not yet in the programme.
        QTest::newRow("add the topic")
            << false << "topic" << 0 << "Добавить все вопросы по теме: \r\nОбщие требования?" << true
            << QStringList{"100", "101", "102", "103", "106", "107"} << 0;
        // Row 1 of 10/0's members (100, 103) is 103; once it is removed, 100 is the one shown.
        QTest::newRow("remove the question")
            << true << "question" << 1 << QString() << true << QStringList{"100", "101"} << 100;
        // Removing topic 1/0 takes 100 and 103, so only 101 of topic 2/0 remains.
        QTest::newRow("remove the topic")
            << true << "topic" << 0 << "Удалить все вопросы по теме: \r\nОбщие требования?" << true
            << QStringList{"101"} << 0;
    }
    void anActionTakesTheAreaThatLastHadTheFocus() {
        QFETCH(bool, removal);
        QFETCH(QString, area);
        QFETCH(int, questionRow);
        QFETCH(QString, asked);
        QFETCH(bool, answer);
        QFETCH(QStringList, members);
        QFETCH(int, shownNext);
        addWindowQuestions(*m_bank);
        Designer d(m_bank->params(), 0);
        Window<bankcraft::TfmProgQuest> w(new bankcraft::TfmProgQuest(*d.dm));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        bankcraft::ProgQuestLists& l = w->lists();
        // Before any area has been focused, the window's scope is a single question.
        QCOMPARE(w->scope(), MemberScope::Kind::Question);
        if (removal)
            click(w, "bModeDel");
        // Topic 1/0 and, removing, its document 10/0 (100, 103) or, adding, 11/0 (102, 107).
        QVERIFY(l.documents().locate({{"DOCCODE", removal ? 10 : 11}, {"DOCLEVEL", 0}}));
        l.questions().setCurrentIndex(questionRow);
        // A topic or document scope comes from the view of its grid; the question scope comes from
        // the first field of the question panel.
        QWidget* focused = area == QLatin1String("topic")      ? w->topicGrid()->view()
                           : area == QLatin1String("document") ? w->documentGrid()->view()
                                                               : w->questionPanel()->fields().first();
        focusArea(focused);
        // The buttons do not take the scope.
        focusArea(w->findChild<QPushButton*>(removal ? "bDel" : "bAdd"));
        // Only a confirmation consumes this answer. In the rows without one it is simply left in
        // the queue.
        d.messages.answers.enqueue(answer);

        click(w, removal ? "bDel" : "bAdd");
        if (asked.isEmpty()) {
            QVERIFY(d.messages.shown.isEmpty());
        } else {
            QCOMPARE(d.messages.shown.size(), 1);
            QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание"));
            QCOMPARE(d.messages.last().text, asked);
            // The confirmation defaults to No, so Enter alone never adds or removes a topic or
            // document.
            QCOMPARE(d.messages.last().defaultButton, MessageService::Default::No);
        }
        QCOMPARE(dump(*m_bank, "select SysQuestCode from QUESTPROG where ProgCode = 1 order by 1"), members);
        // The counts are read again.
        const int inProgramme = int(members.size());
        QCOMPARE(column(l.programmes(), "QCNT"),
                 QStringList{QString::number(removal ? inProgramme : 7 - inProgramme)});
        QCOMPARE(l.question().code, shownNext);
    }

    void theSearchTellsOfAQuestionTheModeHides_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<int>("shown");
        // 100 is a member and the window starts in Adding, so the search reaches 1/0-10/0 and
        // reports the question as hidden. The search by text also gives the level in its message.
        // 106 is the one question shown there.
        QTest::newRow("code of a member") << "100"
                                          << "Запись с кодом: 100 недоступна в текущем режиме" << 106;
        QTest::newRow("text of a member")
            << "Вопрос 100"
            << "Запись с кодом: 100 уровня 0 недоступна в текущем режиме" << 106;
        // 106 can be added, so it is found and shown with no message.
        QTest::newRow("a question to add") << "106"
                                           << "" << 106;
    }
    void theSearchTellsOfAQuestionTheModeHides() {
        QFETCH(QString, input);
        QFETCH(QString, message);
        QFETCH(int, shown);
        addWindowQuestions(*m_bank);
        Designer d(m_bank->params(), 0);
        Window<bankcraft::TfmProgQuest> w(new bankcraft::TfmProgQuest(*d.dm));
        // Start elsewhere: topic 2/0.
        QVERIFY(w->lists().topics().locate({{"TEMACODE", 2}, {"TEMALEVEL", 0}}));
        w->search().search(input);
        // Whatever the input, the search lands on topic 1/0 and document 10/0.
        QCOMPARE(w->lists().topic(), (TemaKey{1, 0}));
        QCOMPARE(w->lists().document(), (DocKey{10, 0}));
        QCOMPARE(w->lists().question().code, shown);
        if (message.isEmpty()) {
            QVERIFY(d.messages.shown.isEmpty());
            return;
        }
        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(d.messages.last().text, message);
    }

    void theCopyWindowCopiesIntoAProgrammeOfTheCurrentLevelOnce() {
        addSecondMemberOfAPair(*m_bank);
        db::exec(m_bank->defaultTransaction(),
                 "insert into PROGRAMM (ProgCode, ProgLevel, ProgNum, ProgName) values (3, 0, 3, 'Копия')");
        m_bank->defaultTransaction().commit();
        Designer d(m_bank->params(), 0);
        Window<bankcraft::TfmProgCopy> w(new bankcraft::TfmProgCopy(*d.dm));
        const auto& from = w->source();
        const auto& to = w->target();
        // The source list offers every level, while the target list offers only 3/0. The source's
        // topics count its members: 1/0 has 100 and 103, and 2/0 has 101.
        QCOMPARE(keys(*from.progs, "PROGCODE", "PROGLEVEL"), (QStringList{"1/0", "2/1", "3/0"}));
        QCOMPARE(keys(*to.progs, "PROGCODE", "PROGLEVEL"), QStringList{"3/0"});
        QCOMPARE(keys(*from.topics, "TEMACODE", "TEMALEVEL"), (QStringList{"1/0", "2/0"}));
        QCOMPARE(column(*from.topics, "QCNT"), (QStringList{"2", "1"}));
        // The target 3/0 has no members, so it lists no topic.
        QCOMPARE(to.topics->count(), 0);

        // Copies every topic of 1/0 into 3/0. The target's counts are read again: 3 in all, split
        // 2 and 1 by topic.
        click(w, "bCopyAllTem");
        QCOMPARE(column(*to.progs, "QCNT"), QStringList{"3"});
        QCOMPARE(keys(*to.topics, "TEMACODE", "TEMALEVEL"), (QStringList{"1/0", "2/0"}));
        QCOMPARE(column(*to.topics, "QCNT"), (QStringList{"2", "1"}));
        // Pressing again copies nothing, and the count stays 3.
        click(w, "bCopyAllTem");
        QCOMPARE(column(*to.progs, "QCNT"), QStringList{"3"});
        QCOMPARE(dump(*m_bank, "select SysQuestCode from QUESTPROG where ProgCode = 3 order by 1"),
                 (QStringList{"100", "101", "103"}));

        // Another source: the first programme becomes a target, the source is never one.
        QVERIFY(from.progs->locate({{"PROGCODE", 2}, {"PROGLEVEL", 1}}));
        // Trace: with source 2/1, the target list holds level 0's 1/0 and 3/0. With source 3/0,
        // only 1/0 remains, since a source is never its own target.
        QCOMPARE(keys(*to.progs, "PROGCODE", "PROGLEVEL"), (QStringList{"1/0", "3/0"}));
        QVERIFY(from.progs->locate({{"PROGCODE", 3}, {"PROGLEVEL", 0}}));
        QCOMPARE(keys(*to.progs, "PROGCODE", "PROGLEVEL"), QStringList{"1/0"});
        QVERIFY(d.messages.shown.isEmpty());
    }

    // A refused move is told, in Russian first and the server's words after, and leaves every row;
    // the same move then goes through.
    void theMoveWindowTellsOfARefusedMove() {
        addDocumentToMove(*m_bank, true);
        const QStringList questions = dump(*m_bank, kMovedQuestions);
        Designer d(m_bank->params(), 0);
        Window<bankcraft::TfmDocMove> w(new bankcraft::TfmDocMove(*d.dm));
        // Selecting topic 4/0 in the Designer makes its one document, 13/0, the window's list to
        // move from.
        QVERIFY(d.dm->dstTema().locate({{"TEMACODE", 4}, {"TEMALEVEL", 0}}));
        QCOMPARE(keys(w->documents(), "DOCCODE", "DOCLEVEL"), QStringList{"13/0"});
        // Targets are every topic but the source, at any level, so 3/1 is offered too.
        QCOMPARE(keys(w->targets(), "TEMACODE", "TEMALEVEL"), (QStringList{"1/0", "2/0", "3/1", "5/0"}));
        QVERIFY(w->targets().locate({{"TEMACODE", 5}, {"TEMALEVEL", 0}}));

        db::Connection other(m_bank->params());
        other.open();
        db::Transaction holding(other);
        db::exec(holding, "update QUEST set QuestText = 'Чужое' where SysQuestCode = 203");
        // Answers yes to the confirmation so the move is actually tried against the held question
        // 203.
        d.messages.answers.enqueue(true);
        click(w, "bMove");
        // Two messages are expected: the confirmation, then the report of the refusal.
        QCOMPARE(d.messages.shown.size(), 2);
        QCOMPARE(d.messages.shown.first().caption, QStringLiteral("Внимание!"));
        QCOMPARE(d.messages.shown.first().text, QStringLiteral("Перенести документ \"Переносимый\"?"));
        QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание"));
        // The report's lines are split on CRLF. The fixed Russian text comes first, and the
        // server's message follows as at least one non-empty line.
        const QStringList told = d.messages.last().text.split(QStringLiteral("\r\n"));
        QCOMPARE(told.first(), QStringLiteral("Эту запись сейчас изменяет другой пользователь. Изменение не "
                                              "сохранено, повторите его позже."));
        QVERIFY2(told.size() > 1 && !told.at(1).isEmpty(), "the server's text follows");
        QCOMPARE(dump(*m_bank, kMovedQuestions), questions);
        // Besides the unchanged rows, the document is still offered for moving.
        QCOMPARE(keys(w->documents(), "DOCCODE", "DOCLEVEL"), QStringList{"13/0"});
        holding.rollback();

        // Cleared so the second attempt's messages are counted from zero.
        d.messages.clear();
        d.messages.answers.enqueue(true);
        click(w, "bMove");
        // Only the confirmation appears, so the move went through.
        QCOMPARE(d.messages.shown.size(), 1);
        // Source topic 4/0 stays current with no questions left. Target 5/0 counts 9: the six
        // moved questions plus 210-212.
        QCOMPARE(w->documents().count(), 0);
        QCOMPARE(d.dm->dstTema().value("TEMACODE").toInt(), 4);
        QCOMPARE(d.dm->dstTema().value("QCNT").toInt(), 0);
        QCOMPARE(w->targets().value("TEMACODE").toInt(), 5);
        QCOMPARE(w->targets().value("QCNT").toInt(), 9);
        // With no document left in the source topic, the move button is disabled.
        QVERIFY(!enabled(w, "bMove"));
    }
};

// Creates the application object and runs every private slot; the .moc include supplies the
// meta-object code that Q_OBJECT needs for a class defined in a .cpp file.
QTEST_MAIN(TstMembership)
#include "tst_membership.moc"
