// Programme membership, programme copying and document moving over a real question bank: what each
// operation writes, the clean-up of the tests' counts when a programme leaves a topic-document pair,
// the renumbering of a moved document's questions, and refusals that leave every row as it was.
#include "tst_bank_fixture.h"

#include "DbError.h"
#include "bankcraft/core/BankErrors.h"
#include "bankcraft/core/DocMove.h"
#include "bankcraft/core/Membership.h"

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

Q_DECLARE_METATYPE(MemberScope)
Q_DECLARE_METATYPE(CopyScope)

namespace {

const char* kMembers = "select ProgCode || '/' || ProgLevel || ':' || SysQuestCode from QUESTPROG order by 1";
const char* kLines = "select TaskCode, TemaCode, DocCode from TASKLIST order by 1, 2, 3";

// Besides the fixture's rows: question 103 in 1/0-10/0 beside 100, a member of programme 1/0, and
// test 4 of programme 1/0 counting 1/0-10/0 as well.
void addSecondMemberOfAPair(db::Connection& bank) {
    db::Transaction tr(bank);
    db::exec(tr, "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, "
                 "GlavaCode, ParaCode, QuestCode, QuestText) values (103, 0, 1, 0, 10, 0, 1, 1, 1, 5, 'Вопрос 103')");
    db::exec(tr, "insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 0, 103, 0)");
    db::exec(tr, "insert into TASK (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (4, 'Тест 4', 1, 0, 1)");
    db::exec(tr, "insert into TASKLIST (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values "
                 "(4, 1, 0, 10, 0, 1, 0)");
    tr.commit();
}

// A topic A (4/0) and a topic B (5/0) of one document 13/0: questions 200-204 numbered 1-5 at place
// 1.1.1 in A and 209 at 2.1.1 number 1; with `targetHasDoc`, B has the document with 210-212 numbered
// 1-3 at 1.1.1.
void addDocumentToMove(db::Connection& bank, bool targetHasDoc) {
    db::Transaction tr(bank);
    db::exec(tr, "insert into TEMA (TemaCode, TemaLevel, TemaName) values (4, 0, 'Тема А')");
    db::exec(tr, "insert into TEMA (TemaCode, TemaLevel, TemaName) values (5, 0, 'Тема Б')");
    db::exec(tr, "insert into DOC (DocCode, DocLevel, DocName) values (13, 0, 'Переносимый')");
    db::exec(tr, "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (4, 0, 13, 0)");
    const char* quest = "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                        "RazdCode, GlavaCode, ParaCode, QuestCode, QuestText) values (:Q, 0, :T, 0, 13, 0, :R, 1, 1, "
                        ":N, 'Вопрос')";
    for (int n = 1; n <= 5; ++n)
        db::exec(tr, quest, {{"Q", 199 + n}, {"T", 4}, {"R", 1}, {"N", n}});
    db::exec(tr, quest, {{"Q", 209}, {"T", 4}, {"R", 2}, {"N", 1}});
    if (targetHasDoc) {
        db::exec(tr, "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (5, 0, 13, 0)");
        for (int n = 1; n <= 3; ++n)
            db::exec(tr, quest, {{"Q", 209 + n}, {"T", 5}, {"R", 1}, {"N", n}});
    }
    db::exec(tr, "insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 0, 202, 0)");
    db::exec(tr, "insert into TASKLIST (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values "
                 "(1, 4, 0, 13, 0, 2, 0)");
    tr.commit();
}

const char* kMovedQuestions =
    "select SysQuestCode || ':' || TemaCode || '/' || TemaLevel || ' ' || RazdCode || '.' || GlavaCode || '.' || "
    "ParaCode || ' #' || QuestCode from QUEST where DocCode = 13 order by SysQuestCode";
const char* kPairs = "select TemaCode || '/' || TemaLevel || '-' || DocCode || '/' || DocLevel from TEMADOC order by 1";

} // namespace

class TstMembership : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    std::unique_ptr<db::Connection> m_bank;
    int m_file = 0;

  private slots:
    void init() {
        m_bank = m_dbs.createBank(QStringLiteral("bank%1.fdb").arg(++m_file), true, 0);
        bankfixture::fill(*m_bank);
    }
    void cleanup() { m_bank.reset(); }

    // Programme 1/0 holds 100 (1/0-10/0) and 101 (2/0-10/0); 102 (1/0-11/0) is not in it.
    void addingTwiceAddsNothing_data() {
        QTest::addColumn<MemberScope>("scope");
        QTest::addColumn<int>("added");
        QTest::addColumn<QStringList>("members");
        const QStringList with102{"1/0:100", "1/0:101", "1/0:102", "2/1:101"};
        QTest::newRow("a document of a topic") << MemberScope::document({1, 0}, {11, 0}) << 1 << with102;
        QTest::newRow("a topic") << MemberScope::topic({1, 0}) << 1 << with102;
        QTest::newRow("a topic whose questions are all in") << MemberScope::topic({2, 0}) << 0
                                                            << QStringList{"1/0:100", "1/0:101", "2/1:101"};
        QTest::newRow("a question") << MemberScope::question({102, 0}) << 1 << with102;
        QTest::newRow("a question of the programme") << MemberScope::question({100, 0}) << 0
                                                     << QStringList{"1/0:100", "1/0:101", "2/1:101"};
    }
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
        QVERIFY(!d.dm->IBTransaction2().isActive());
    }

    // A topic takes the documents linked to it only: a question of the topic under a document it
    // has no link to stays out.
    void aTopicTakesTheQuestionsOfItsLinkedDocuments() {
        db::exec(m_bank->defaultTransaction(),
                 "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                 "RazdCode, GlavaCode, ParaCode, QuestCode) values (104, 0, 2, 0, 12, 1, 1, 1, 1, 1)");
        m_bank->defaultTransaction().commit();
        Designer d(m_bank->params(), 0);
        Membership m(*d.dm);
        QCOMPARE(m.add({1, 0}, MemberScope::topic({2, 0})), 0);
        QCOMPARE(m.add({1, 0}, MemberScope::document({2, 0}, {12, 1})), 1);
        QCOMPARE(m.remove({1, 0}, MemberScope::topic({2, 0})), 1);
        QCOMPARE(dump(*m_bank, kMembers), (QStringList{"1/0:100", "1/0:104", "2/1:101"}));
    }

    // Programme 1/0 has 100 and 103 in 1/0-10/0 and its tests 1 and 4 count that pair; test 3 of
    // programme 2/1 counts it too.
    void losingTheLastMemberOfAPairDropsItsTestCounts_data() {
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
        const auto removeOne = [&](int quest) {
            if (route == QLatin1String("programme"))
                return m.remove({1, 0}, MemberScope::question({quest, 0}));
            if (route == QLatin1String("question"))
                return m.removeFrom({quest, 0}, {1, 0});
            return m.removeFromAll({quest, 0});
        };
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

    void removingADocumentOrTopicDropsTheCountsOfItsPairs_data() {
        QTest::addColumn<MemberScope>("scope");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("document") << MemberScope::document({1, 0}, {10, 0}) << QStringList{"1/0:101", "2/1:101"}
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
        QVERIFY(Membership(*d.dm).remove({1, 0}, scope) > 0);
        QCOMPARE(dump(*m_bank, kMembers), members);
        QCOMPARE(dump(*m_bank, kLines), lines);
    }

    // A question goes into every programme of the current level that lacks it, and out of every one
    // of that level: another level's programmes keep what they have.
    void everyProgrammeMeansEveryProgrammeOfTheCurrentLevel() {
        db::exec(m_bank->defaultTransaction(),
                 "insert into PROGRAMM (ProgCode, ProgLevel, ProgNum, ProgName) values (3, 0, 3, 'Новая')");
        m_bank->defaultTransaction().commit();
        Designer d(m_bank->params(), 0);
        Membership m(*d.dm);
        QCOMPARE(m.addToAll({101, 0}), 1);
        QCOMPARE(dump(*m_bank, kMembers), (QStringList{"1/0:100", "1/0:101", "2/1:101", "3/0:101"}));
        QCOMPARE(m.removeFromAll({101, 0}), 2);
        QCOMPARE(dump(*m_bank, kMembers), (QStringList{"1/0:100", "2/1:101"}));
        // 2/0-10/0 lost programme 1/0's last member there; test 3 is programme 2/1's.
        QCOMPARE(dump(*m_bank, kLines), (QStringList{"1|1|10", "2|1|11", "3|1|10", "3|2|10"}));
    }

    // A membership another designer is writing at this moment refuses the whole operation.
    void aRefusedOperationLeavesEveryRowAsItWas_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("adding");
        QTest::newRow("adding a topic, a member being added elsewhere")
            << "insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 0, 102, 0)"
            << true;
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
        const QStringList members = dump(*m_bank, kMembers);
        const QStringList lines = dump(*m_bank, kLines);
        Designer d(m_bank->params(), 0);
        db::Connection other(m_bank->params());
        other.open();
        db::Transaction holding(other);
        db::exec(holding, held);

        // Adding writes 105 and 102 of topic 1/0, and 102 is refused; removing deletes the members of
        // 1/0-10/0 before the pair's counts are refused.
        Membership m(*d.dm);
        try {
            if (adding)
                m.add({1, 0}, MemberScope::topic({1, 0}));
            else
                m.remove({1, 0}, MemberScope::document({1, 0}, {10, 0}));
            QFAIL("the operation went through a row another designer holds");
        } catch (const db::Error& e) {
            QVERIFY2(bankcraft::isConflict(e) || e.hasCode(db::codes::UniqueViolation), qPrintable(e.message()));
        }
        QVERIFY(!d.dm->IBTransaction2().isActive());
        QCOMPARE(dump(*m_bank, kMembers), members);
        QCOMPARE(dump(*m_bank, kLines), lines);
        holding.rollback();
    }

    void copyingTwiceAddsNothing_data() {
        QTest::addColumn<CopyScope>("scope");
        QTest::addColumn<QStringList>("copied");
        QTest::newRow("every topic") << CopyScope::allTopics() << QStringList{"3/0:100", "3/0:101", "3/0:102"};
        QTest::newRow("a topic") << CopyScope::topic({1, 0}) << QStringList{"3/0:100", "3/0:102"};
        QTest::newRow("a document") << CopyScope::document({1, 0}, {11, 0}) << QStringList{"3/0:102"};
    }
    void copyingTwiceAddsNothing() {
        QFETCH(CopyScope, scope);
        QFETCH(QStringList, copied);
        db::Transaction& setup = m_bank->defaultTransaction();
        db::exec(setup, "insert into PROGRAMM (ProgCode, ProgLevel, ProgNum, ProgName) values (3, 0, 3, 'Копия')");
        db::exec(setup, "insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 0, 102, 0)");
        setup.commit();
        const QStringList tasks = dump(*m_bank, "select * from TASK order by 1");
        const QStringList lines = dump(*m_bank, kLines);
        Designer d(m_bank->params(), 0);
        Membership m(*d.dm);
        const QStringList source{"1/0:100", "1/0:101", "1/0:102"};

        QCOMPARE(m.copy({1, 0}, {3, 0}, scope), copied.size());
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
        QCOMPARE(Membership(*d.dm).copy({1, 0}, {2, 1}, CopyScope::allTopics()), 0);
        QCOMPARE(dump(*m_bank, kMembers), (QStringList{"1/0:100", "1/0:101", "2/1:101"}));
    }

    void aMovedDocumentIsRenumberedOnlyWhereItsPlaceIsTaken_data() {
        QTest::addColumn<bool>("targetHasDoc");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<int>("renumbered");
        QTest::newRow("into a topic that has the document")
            << true
            << QStringList{"200:5/0 1.1.1 #4", "201:5/0 1.1.1 #5", "202:5/0 1.1.1 #6", "203:5/0 1.1.1 #7",
                           "204:5/0 1.1.1 #8", "209:5/0 2.1.1 #1", "210:5/0 1.1.1 #1", "211:5/0 1.1.1 #2",
                           "212:5/0 1.1.1 #3"}
            << 5;
        QTest::newRow("into a topic without the document")
            << false
            << QStringList{"200:5/0 1.1.1 #1", "201:5/0 1.1.1 #2", "202:5/0 1.1.1 #3", "203:5/0 1.1.1 #4",
                           "204:5/0 1.1.1 #5", "209:5/0 2.1.1 #1"}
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

        const bankcraft::DocMoveResult r = bankcraft::moveDocument(*d.dm, {4, 0}, {13, 0}, {5, 0});
        QCOMPARE(r.moved, 6);
        QCOMPARE(r.renumbered, renumbered);
        QCOMPARE(dump(*m_bank, kMovedQuestions), questions);
        QVERIFY(dump(*m_bank, kPairs).contains("5/0-13/0"));
        QVERIFY(!dump(*m_bank, kPairs).contains("4/0-13/0"));
        // Identity, programmes and the tests' counts of the source pair stay as they were.
        QCOMPARE(dump(*m_bank, kMembers), members);
        QCOMPARE(dump(*m_bank, kLines), lines);
        QVERIFY(!d.dm->IBTransaction2().isActive());
    }

    // Another designer is changing question 203 while the move runs: 200-202 were moved already
    // when it is refused, and everything goes back.
    void aMoveRefusedMidwayLeavesEveryRowAsItWas_data() {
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
        db::exec(holding, "update QUEST set QuestText = 'Чужое' where SysQuestCode = 203");

        try {
            bankcraft::moveDocument(*d.dm, {4, 0}, {13, 0}, {5, 0});
            QFAIL("the move went through a question another designer holds");
        } catch (const db::Error& e) {
            QVERIFY2(bankcraft::isConflict(e), qPrintable(e.message()));
        }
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
        addDocumentToMove(*m_bank, true);
        db::Transaction& setup = m_bank->defaultTransaction();
        db::exec(setup, "insert into TEMA (TemaCode, TemaLevel, TemaName) values (5, 1, 'Тема Б уровня 1')");
        db::exec(setup, "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                        "RazdCode, GlavaCode, ParaCode, QuestCode) values (213, 0, 5, 1, 13, 0, 2, 1, 1, 1)");
        setup.commit();
        Designer d(m_bank->params(), 0);
        QCOMPARE(bankcraft::moveDocument(*d.dm, {4, 0}, {13, 0}, {5, 0}).renumbered, 6);
        QVERIFY(dump(*m_bank, kMovedQuestions).contains("209:5/0 2.1.1 #2"));
    }
};

QTEST_GUILESS_MAIN(TstMembership)
#include "tst_membership.moc"
