// The question and answer editor over a real bank: question numbers within their group, option
// numbers, the level rule, deleting a question with what hangs on it, a save the database refuses,
// new questions, the text dialog on F10, pictures and library links, the import panel, paging and the
// bank-wide search, driven through the window as a user would where the window decides something.
#include "tst_bank_fixture.h"

#include "Cp1251.h"
#include "DataGrid.h"
#include "LibBrowser.h"
#include "ListEditing.h"
#include "RecordNavigator.h"
#include "RecordSearch.h"
#include "RowSet.h"
#include "TfmViewLib.h"
#include "TfmViewPict.h"
#include "WidgetDriver.h"
#include "bankcraft/core/QuestionEditor.h"
#include "bankcraft/ui/TfmQuest.h"
#include "bankcraft/ui/TfmSelectLibFile.h"
#include "bankcraft/ui/TfmTextIn.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace bankcraft;
using bankfixture::Designer;
using bankfixture::dump;
using bankfixture::Window;
using Button = RecordNavigator::Button;

namespace {

// Both messages about a taken question number start with this text. The endings differ: one
// announces automatic renumbering, the other asks for a different number.
const QString kTaken =
    QStringLiteral("Для выбранных \"Раздела\", \"Главы\" и \"Параграфа\" тестовое задание с № п/п ");

// Key maps for RowSet::locate, using the upper-case column names the rows report.
QVariantMap temaKey(int code, int level) {
    return {{"TEMACODE", code}, {"TEMALEVEL", level}};
}
QVariantMap docKey(int code, int level) {
    return {{"DOCCODE", code}, {"DOCLEVEL", level}};
}
QVariantMap questKey(int code, int level) {
    return {{"SYSQUESTCODE", code}, {"SYSQUESTLEVEL", level}};
}

// Looks at visibility only, not whether the button is enabled.
bool buttonShown(RecordNavigator* nav, Button b) {
    return !nav->button(b)->isHidden();
}

// Presses a navigator's button as a user does; a hidden or disabled one fails the test.
void press(RecordNavigator* nav, Button b) {
    // If the check fails it returns from this helper only. The test is already marked failed, but
    // the caller goes on to its next line.
    QToolButton* button = nav->button(b);
    QVERIFY2(!button->isHidden() && button->isEnabled(), qPrintable(RecordNavigator::objectNameOf(b)));
    button->click();
}

bool enabled(QWidget* window, const char* name) {
    // A button that does not exist counts as disabled.
    auto* b = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
    return b && b->isEnabled();
}

} // namespace

// Each slot gets a fresh bank file, numbered by m_file and filled by the fixture. The question
// code generator is set to 500, so the first question begun takes code 501.
class TstQuestEditor : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    std::unique_ptr<db::Connection> m_bank;
    int m_file = 0;

    // Runs one statement against this slot's bank through the fixture.
    void run(const QString& sql, const QVariantMap& params = {}) { bankfixture::run(*m_bank, sql, params); }
    // A question of topic 2/0 and document 11/0 (a pair of the fixture without questions) in section 1,
    // chapter 1, paragraph 1.
    void addQuestion(int sysCode, int number, int level = 0, const QString& text = QString()) {
        // Every added question sits in topic 2/0 and document 11/0, in group 1|1|1. Without a text
        // it is called "Вопрос <code>".
        run("insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
            "RazdCode, "
            "GlavaCode, ParaCode, QuestCode, QuestText) values (:Q, :L, 2, 0, 11, 0, 1, 1, 1, :N, :X)",
            {{"Q", sysCode},
             {"L", level},
             {"N", number},
             {"X", text.isEmpty() ? QStringLiteral("Вопрос %1").arg(sysCode) : text}});
    }
    // Adds options numbered as listed, each marked not correct and called "Ответ <n>".
    void addAnswers(int sysCode, const QList<int>& numbers, int level = 0) {
        for (int n : numbers)
            run("insert into ANSWER (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (:Q, :L, "
                ":A, :X, 0)",
                {{"Q", sysCode}, {"L", level}, {"A", n}, {"X", QStringLiteral("Ответ %1").arg(n)}});
    }
    // Each row reads "code|level|number", in code order.
    QStringList questionsOfPair() {
        return dump(
            *m_bank,
            "select SysQuestCode, SysQuestLevel, QuestCode from QUEST where TemaCode = 2 and DocCode = "
            "11 order by SysQuestCode");
    }
    // The editor on topic 2/0 and document 11/0.
    static void toPair(QuestionEditor& e) {
        // Topic first, then document: the document list depends on the topic chosen.
        QVERIFY(e.topics().locate(temaKey(2, 0)));
        QVERIFY(e.documents().locate(docKey(11, 0)));
    }

  private slots:
    void init() {
        m_bank = m_dbs.createBank(QStringLiteral("quest%1.fdb").arg(++m_file), true, 0);
        bankfixture::fill(*m_bank);
        // The next GEN_ID step yields 501, which is the code tests expect for a new question.
        run("SET GENERATOR GN_SYSQUESTCODE TO 500");
    }
    void cleanup() {
        deleteLeftoverDialogs();
        m_bank.reset();
    }

    // ---- question numbers ----

    // Group 1|1|1 of the pair holds `existing` (question 200 + i holds the i-th number). The question
    // saved is a new one, or question 200 + `edited` with its number or level changed.
    void aSavedQuestionKeepsItsNumberApartInItsGroup_data() {
        // Question 200 + i gets the i-th number of existing.
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("edited"); // -1: a new question
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("savedAs");
        QTest::addColumn<bool>("told");
        const QList<int> twelve{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        // An empty group keeps the typed number: 4 is saved as 4, with no message.
        QTest::newRow("a new question in an empty group")
            << QList<int>{} << -1 << "QUESTCODE" << 4 << 4 << false;
        // 10 is taken among 1..12, so the largest, 12, plus one gives 13, and the designer is
        // told.
        QTest::newRow("a new question with a number in use")
            << twelve << -1 << "QUESTCODE" << 10 << 13 << true;
        QTest::newRow("a new question with a free number")
            << twelve << -1 << "QUESTCODE" << 13 << 13 << false;
        // Question 200 (number 1) is given 2, which question 201 holds. The largest in {1, 2, 5}
        // plus one gives 6.
        QTest::newRow("another question's number")
            << QList<int>{1, 2, 5} << 0 << "QUESTCODE" << 2 << 6 << true;
        // Question 201 typing its own number 2 is no clash: it stays 2.
        QTest::newRow("its own number typed again")
            << QList<int>{1, 2, 5} << 1 << "QUESTCODE" << 2 << 2 << false;
        // Moving question 201 to level 3 also runs the check. Its own number 2 is kept, and the
        // row is looked for at level 3.
        QTest::newRow("only the level box") << QList<int>{1, 2, 5} << 1 << "SYSQUESTLEVEL" << 3 << 2 << false;
    }
    void aSavedQuestionKeepsItsNumberApartInItsGroup() {
        QFETCH(QList<int>, existing);
        QFETCH(int, edited);
        QFETCH(QString, field);
        QFETCH(int, typed);
        QFETCH(int, savedAs);
        QFETCH(bool, told);
        for (int i = 0; i < existing.size(); ++i)
            addQuestion(200 + i, existing.at(i));
        Designer d(m_bank->params(), 0);
        QuestionEditor e(*d.dm);
        e.open();
        toPair(e);
        if (edited < 0) {
            QVERIFY(e.insertQuestion());
            // A new question joins group 1|1|1 only once section, chapter and paragraph are all
            // set.
            for (const char* place : {"RAZDCODE", "GLAVACODE", "PARACODE"})
                e.setQuestField(place, 1);
            e.setQuestField("QUESTTEXT", QStringLiteral("Новый вопрос"));
        } else {
            QVERIFY(e.questions().locate(questKey(200 + edited, 0)));
        }
        e.setQuestField(field, typed);
        // The flag is raised by a change of number or of level, and the save clears it.
        QVERIFY(e.numberChanged());
        QVERIFY(e.postQuestion());
        QVERIFY(!e.numberChanged());

        // A new question's code is 501, the generator's first value after 500.
        const int code = edited < 0 ? 501 : 200 + edited;
        const int level = field == "SYSQUESTLEVEL" ? typed : 0;
        QCOMPARE(
            dump(*m_bank,
                 QStringLiteral("select QuestCode from QUEST where SysQuestCode = %1 and SysQuestLevel = %2")
                     .arg(code)
                     .arg(level)),
            QStringList{QString::number(savedAs)});
        // The editor stands on the saved question.
        QCOMPARE(e.questions().value("SYSQUESTCODE").toInt(), code);
        QStringList messages;
        for (const auto& m : d.messages.shown)
            messages << m.caption + ": " + m.text;
        // The message quotes the typed number, not the one given, and appears only in the told
        // rows.
        QCOMPARE(messages,
                 told ? QStringList{"Внимание: " + kTaken + QString::number(typed) +
                                    " уже существует.\r\nАвтоматически устанавливается доступный номер."}
                      : QStringList());
    }

    // Editing only the text runs no check: even a number that another question holds (as an import from
    // an older program may have left) stays.
    void editingOnlyTheTextRunsNoNumberCheck() {
        addQuestion(200, 1);
        Designer d(m_bank->params(), 0);
        QuestionEditor e(*d.dm);
        e.open();
        toPair(e);
        e.setQuestField("QUESTTEXT", QStringLiteral("Новая формулировка"));
        // Changing only the text leaves numberChanged false, so the save keeps number 1 with no
        // message.
        QVERIFY(!e.numberChanged());
        QVERIFY(e.postQuestion());
        QCOMPARE(dump(*m_bank, "select QuestCode, QuestText from QUEST where SysQuestCode = 200"),
                 QStringList{"1|Новая формулировка"});
        QVERIFY(d.messages.shown.isEmpty());
    }

    // A question moved to another level takes its options, memberships and card lines along.
    void aNewLevelKeepsTheQuestionsOptionsAndMemberships() {
        addQuestion(200, 1);
        addAnswers(200, {1, 2});
        run("insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (1, 0, 200, 0)");
        Designer d(m_bank->params(), 0);
        QuestionEditor e(*d.dm);
        e.open();
        toPair(e);
        // The level is changed through the question field only. The options and programme
        // memberships follow it to level 2 in the database.
        e.setQuestField("SYSQUESTLEVEL", 2);
        QVERIFY(e.postQuestion());
        QCOMPARE(
            dump(*m_bank, "select SysQuestLevel, AnsCode from ANSWER where SysQuestCode = 200 order by 2"),
            (QStringList{"2|1", "2|2"}));
        QCOMPARE(dump(*m_bank, "select SysQuestLevel from QUESTPROG where SysQuestCode = 200"),
                 QStringList{"2"});
        // The options stay listed for the question at its new level.
        QCOMPARE(e.answers().count(), 2);
    }

    void aQuestionNeedsItsPlaceFilledIn_data() {
        QTest::addColumn<QString>("empty");
        QTest::newRow("section") << "RAZDCODE";
        QTest::newRow("number") << "QUESTCODE";
    }
    void aQuestionNeedsItsPlaceFilledIn() {
        QFETCH(QString, empty);
        Designer d(m_bank->params(), 0);
        QuestionEditor e(*d.dm);
        e.open();
        toPair(e);
        QVERIFY(e.insertQuestion());
        // Exactly one of section and number is left empty.
        for (const char* place : {"RAZDCODE", "GLAVACODE", "PARACODE", "QUESTCODE"})
            if (empty != place)
                e.setQuestField(place, 1);
        // The save is refused and the row stays in Insert, so what was typed is kept for the
        // designer to complete.
        QVERIFY(!e.postQuestion());
        QCOMPARE(e.questions().state(), RowSet::State::Insert);
        QCOMPARE(d.messages.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(d.messages.last().text,
                 QStringLiteral("Поля \"Раздел\", \"Глава\", \"Параграф\" и \"№\" должны быть заполнены"));
        QCOMPARE(d.messages.last().icon, MessageService::Icon::Error);
        // Filling the empty field lets the same row save. It takes code 501, with 7 in the field
        // that was empty.
        e.setQuestField(empty, 7);
        QVERIFY(e.postQuestion());
        QCOMPARE(questionsOfPair(),
                 QStringList{QStringLiteral("501|0|%1").arg(empty == "QUESTCODE" ? 7 : 1)});
    }

    // A new question belongs to the current pair at the current level and takes its code from the
    // generator when it is begun; without a document in the topic there is no pair, and the insert
    // and the import are refused before anything is drawn or written.
    void aNewQuestionBelongsToThePairAndTheLevel() {
        // A topic at level 2 with no document attached, used for the refusals below.
        run("insert into TEMA (TemaCode, TemaLevel, TemaName) values (4, 2, 'Без документов')");
        // The designer works at level 2, so the new question takes level 2 while its pair, 2/0 and
        // 11/0, stays at level 0.
        Designer d(m_bank->params(), 2);
        QuestionEditor e(*d.dm);
        e.open();
        toPair(e);
        QVERIFY(e.insertQuestion());
        const db::Row& row = e.questions().current();
        QCOMPARE(
            (QList<int>{row.integer("SYSQUESTCODE"), row.integer("SYSQUESTLEVEL"), row.integer("TEMACODE"),
                        row.integer("TEMALEVEL"), row.integer("DOCCODE"), row.integer("DOCLEVEL")}),
            (QList<int>{501, 2, 2, 0, 11, 0}));
        // Section and number stay null until typed, so a save right away would meet the place
        // rule.
        QVERIFY(row.isNull("RAZDCODE") && row.isNull("QUESTCODE"));
        // Cancelling does not give code 501 back: the generator stays at 501 after the refusals
        // below.
        e.cancelQuestion();

        QVERIFY(e.topics().locate(temaKey(4, 2)));
        QVERIFY(!e.hasDocument());
        // With no document there is no pair: the insert is refused with a warning.
        QVERIFY(!e.insertQuestion());
        QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание"));
        QVERIFY(d.messages.last().text.startsWith(
            QStringLiteral("К выбранной теме не прикреплен ни один документ.")));
        // The import is refused with the same message before any parsing is stored. Question count
        // and generator are both unchanged.
        const ImportOutcome out = e.importText("/*\n1|1|1\n/-\nТекст\n-/\n*/\n");
        QVERIFY(!out.ok());
        QVERIFY(out.message.startsWith(QStringLiteral("К выбранной теме не прикреплен ни один документ.")));
        QCOMPARE(dump(*m_bank, "select count(*) from QUEST"), QStringList{"3"});
        QCOMPARE(dump(*m_bank, "select GEN_ID(GN_SYSQUESTCODE, 0) from RDB$DATABASE"), QStringList{"501"});
    }

    // Another designer's save of the same number, not yet committed when this one checks: the check
    // cannot see it, the database's unique key refuses the second save, the designer is told to enter
    // another number and the change is dropped.
    void aNumberSavedByAnotherDesignerAtOnceIsRefused() {
        addQuestion(200, 1);
        Designer d(m_bank->params(), 0);
        QuestionEditor e(*d.dm);
        e.open();
        toPair(e);

        // A second connection inserts number 2 in group 1|1|1 and keeps its transaction open. This
        // editor's number check cannot see that row.
        db::Connection other(m_bank->params());
        other.open();
        db::Transaction otherTr(other);
        db::exec(otherTr,
                 "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                 "RazdCode, GlavaCode, ParaCode, QuestCode, QuestText) values (300, 0, 2, 0, 11, 0, 1, 1, 1, "
                 "2, 'Чужой вопрос')");
        QVERIFY(e.insertQuestion());
        for (const char* place : {"RAZDCODE", "GLAVACODE", "PARACODE"})
            e.setQuestField(place, 1);
        e.setQuestField("QUESTCODE", 2);
        // The database's unique key refuses the save. The new row is dropped: the editor is back
        // in Browse with only question 200 listed.
        QVERIFY(!e.postQuestion());
        QCOMPARE(e.questions().state(), RowSet::State::Browse);
        QCOMPARE(e.questions().count(), 1);
        // The other transaction commits only after the refusal, so both questions end up stored,
        // 200 with number 1 and 300 with number 2.
        otherTr.commit();

        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание"));
        // Only the start is compared, because more text follows "Введите другой номер.".
        QVERIFY2(d.messages.last().text.startsWith(kTaken + "2 уже существует.\r\nВведите другой номер.\r\n"),
                 qPrintable(d.messages.last().text));
        QCOMPARE(questionsOfPair(), (QStringList{"200|0|1", "300|0|2"}));
    }

    // ---- options ----

    void aNewOptionTakesTheNextFreeNumber_data() {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("expected");
        // The count plus one is tried first, else the largest plus one. With 1, 2, 4 the count's
        // successor 4 is taken, so the largest plus one gives 5.
        QTest::newRow("1, 2, 4: the count's successor is taken") << QList<int>{1, 2, 4} << 5;
        QTest::newRow("1, 2, 3") << QList<int>{1, 2, 3} << 4;
        // With 2 and 5 the count is 2, and 3 is free, so 3 is used even though 5 is higher.
        QTest::newRow("2, 5: the count's successor is free") << QList<int>{2, 5} << 3;
        QTest::newRow("none") << QList<int>{} << 1;
    }
    void aNewOptionTakesTheNextFreeNumber() {
        QFETCH(QList<int>, existing);
        QFETCH(int, expected);
        addQuestion(200, 1);
        addAnswers(200, existing);
        Designer d(m_bank->params(), 0);
        QuestionEditor e(*d.dm);
        e.open();
        toPair(e);
        // Number and CORRECT are filled as soon as the insert begins, before any text is typed.
        e.answers().insert();
        QCOMPARE(e.answers().value("ANSCODE").toInt(), expected);
        QCOMPARE(e.answers().value("CORRECT").toInt(), 0);
        e.answers().setValue("ANSTEXT", QStringLiteral("Новый ответ"));
        QVERIFY(e.answers().post());
        // The new option is stored at question 200's level 0, with the typed text, marked not
        // correct.
        QCOMPARE(dump(*m_bank, QStringLiteral(
                                   "select SysQuestLevel, AnsText, Correct from ANSWER where SysQuestCode = "
                                   "200 and AnsCode = %1")
                                   .arg(expected)),
                 QStringList{"0|Новый ответ|0"});
        QVERIFY(d.messages.shown.isEmpty());
    }

    void anOptionGivenATakenNumberGetsTheLargestPlusOne_data() {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("savedAs");
        // Option 4 given 2, which option 2 holds, becomes the largest (4) plus one, 5, and the
        // designer is told.
        QTest::newRow("another option's number") << 2 << 5;
        // Option 4 given its own number 4 keeps it; 9 is free and is kept as well.
        QTest::newRow("its own number") << 4 << 4;
        QTest::newRow("a free number") << 9 << 9;
    }
    void anOptionGivenATakenNumberGetsTheLargestPlusOne() {
        QFETCH(int, typed);
        QFETCH(int, savedAs);
        addQuestion(200, 1);
        addAnswers(200, {1, 2, 4});
        Designer d(m_bank->params(), 0);
        QuestionEditor e(*d.dm);
        e.open();
        toPair(e);
        QVERIFY(e.answers().locate({{"ANSCODE", 4}}));
        e.answers().edit();
        // Setting 7 first makes the number change even when the final value is the option's own 4,
        // so that row still goes through the check.
        e.answers().setValue("ANSCODE", 7);
        e.answers().setValue("ANSCODE", typed);
        QVERIFY(e.answers().post());
        // The post clears the number-changed flag in every row.
        QVERIFY(!e.answerNumberChanged());
        QCOMPARE(dump(*m_bank, "select AnsCode, AnsText from ANSWER where SysQuestCode = 200 order by 1"),
                 (QStringList{"1|Ответ 1", "2|Ответ 2", QStringLiteral("%1|Ответ 4").arg(savedAs)}));
        // Only the clash with option 2 shows a message.
        QCOMPARE(d.messages.shown.size(), typed == 2 ? 1 : 0);
        if (typed == 2)
            QCOMPARE(d.messages.last().text,
                     QStringLiteral("Для выбранного тестового задания, ответ с №п/п 2 уже "
                                    "существует.\r\nАвтоматически устанавливается доступный номер."));
    }

    // ---- deleting ----

    void deletingAQuestionTakesItsOptionsAndMembershipsOrNothing_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Да") << true;
        QTest::newRow("Нет") << false;
    }
    void deletingAQuestionTakesItsOptionsAndMembershipsOrNothing() {
        QFETCH(bool, yes);
        // Question 101 (level 0, in programmes 1/0 and 2/1) is below the level and still deletable.
        addAnswers(101, {1, 2});
        run("insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
            "RazdCode, "
            "GlavaCode, ParaCode, QuestCode, QuestText) values (103, 0, 2, 0, 10, 0, 1, 1, 1, 5, "
            "'Следующий')");
        // A card line for 101, to show that cards are left alone by the delete.
        run("insert into QCARDLIST (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, 1, 101, "
            "0)");
        const QString members = "select ProgCode from QUESTPROG where SysQuestCode = 101 order by 1";
        const QString options = "select AnsCode from ANSWER where SysQuestCode = 101 order by 1";
        // The designer is at level 1 and question 101 is at level 0, so it is read-only but still
        // deletable.
        Designer d(m_bank->params(), 1);
        QuestionEditor e(*d.dm);
        e.open();
        QVERIFY(e.topics().locate(temaKey(2, 0)));
        QVERIFY(e.documents().locate(docKey(10, 0)));
        QVERIFY(e.questions().locate(questKey(101, 0)));
        QVERIFY(!e.questionEditable());
        // The queued answer decides the delete confirmation. The return value of deleteQuestion
        // reports whether anything was deleted.
        d.messages.answers.enqueue(yes);
        QCOMPARE(e.deleteQuestion(), yes);

        QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание!"));
        QCOMPARE(d.messages.last().text, QStringLiteral("Удалить\r\n\"Вопрос 101\"?"));
        // The confirmation's default button is No, so it quotes the question's text and defaults
        // to keeping it.
        QCOMPARE(d.messages.last().defaultButton, MessageService::Default::No);
        QCOMPARE(dump(*m_bank, "select count(*) from QUEST where SysQuestCode = 101"),
                 QStringList{yes ? "0" : "1"});
        // On yes the options and memberships go with the question. On no all of them stay.
        QCOMPARE(dump(*m_bank, options), yes ? QStringList() : (QStringList{"1", "2"}));
        QCOMPARE(dump(*m_bank, members), yes ? QStringList() : (QStringList{"1", "2"}));
        // Saved tests and cards are no part of it.
        QCOMPARE(dump(*m_bank, "select count(*) from TASKLIST"), QStringList{"4"});
        QCOMPARE(dump(*m_bank, "select count(*) from QCARDLIST"), QStringList{"1"});
        // The counts follow at once, and the cursor stands on the row that followed.
        QCOMPARE(e.topics().value("QCNT").toInt(), yes ? 1 : 2);
        QCOMPARE(e.documents().value("QCNT").toInt(), yes ? 1 : 2);
        // After a delete the cursor stands on 103, the row that followed 101. After no, it stays
        // on 101.
        QCOMPARE(e.questions().value("SYSQUESTCODE").toInt(), yes ? 103 : 101);
    }

    // ---- the window ----

    // A question below the current level: read-only, no option changes, no picture or link changes, but
    // deletable; at or above the level everything is offered.
    void theLevelRuleOfTheCurrentQuestion_data() {
        QTest::addColumn<int>("questLevel");
        QTest::addColumn<bool>("editable");
        QTest::newRow("below the current level") << 0 << false;
        QTest::newRow("at the current level") << 1 << true;
        QTest::newRow("above the current level") << 2 << true;
    }
    void theLevelRuleOfTheCurrentQuestion() {
        QFETCH(int, questLevel);
        QFETCH(bool, editable);
        // Question and option share the level under test. The designer is at level 1, so level 0
        // is below it and levels 1 and 2 are not.
        addQuestion(200, 1, questLevel);
        addAnswers(200, {1}, questLevel);
        // A link and a picture are stored, so that the view buttons have something to show at
        // every level.
        run("update QUEST set HelpFile = 'a.htm', PictFile = '.png', PictBody = 'x' where SysQuestCode = "
            "200");
        Designer d(m_bank->params(), 1);
        Window<TfmQuest> w(new TfmQuest(*d.dm));
        // The signal carries the help file and whether the question can be edited.
        QSignalSpy told(w, &TfmQuest::currentQuestionChanged);
        toPair(w->editor());
        QCOMPARE(w->editor().questions().value("SYSQUESTCODE").toInt(), 200);
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.last(), (QVariantList{"a.htm", editable}));

        QCOMPARE(buttonShown(w->questNavigator(), Button::Edit), editable);
        // Delete and Insert on the question navigator are shown at every level. Only Edit depends
        // on the level.
        QVERIFY(buttonShown(w->questNavigator(), Button::Delete));
        QVERIFY(buttonShown(w->questNavigator(), Button::Insert));
        for (Button b : {Button::Insert, Button::Delete, Button::Edit})
            QCOMPARE(buttonShown(w->answerNavigator(), b), editable);
        for (const char* name : {"spbDoc", "spbPict", "spbDelDoc", "spbDelPict"})
            QVERIFY2(enabled(w, name) == editable, name);
        // Viewing the link and the picture stays enabled whatever the level.
        for (const char* name : {"spbViewLib", "spbViewPict"})
            QVERIFY2(enabled(w, name), name);
        QCOMPARE(w->findChild<QLineEdit*>("edN")->isReadOnly(), !editable);
        QCOMPARE(w->findChild<QPlainTextEdit*>("mQuest")->isReadOnly(), !editable);
        // Changing the link returns false on a read-only question, which keeps 'a.htm' both in the
        // database and in the edDoc box.
        QCOMPARE(w->setCurrentHelpFile("b.htm#p1"), editable);
        QCOMPARE(dump(*m_bank, "select HelpFile from QUEST where SysQuestCode = 200"),
                 QStringList{editable ? "b.htm#p1" : "a.htm"});
        QCOMPARE(w->findChild<QLineEdit*>("edDoc")->text(), editable ? "b.htm#p1" : "a.htm");
        QVERIFY(d.messages.shown.isEmpty());
    }

    // Insert and Edit lock the options, the picture and the link until the question is saved or
    // dropped; Insert puts the focus in the section.
    void writingAQuestionLocksItsOptionsPictureAndLink() {
        addQuestion(200, 1);
        run("update QUEST set HelpFile = 'a.htm', PictFile = '.png' where SysQuestCode = 200");
        Designer d(m_bank->params(), 0);
        Window<TfmQuest> w(new TfmQuest(*d.dm));
        w->show();
        // The window must be active for focusWidget() to report edR after Insert.
        QVERIFY(QTest::qWaitForWindowActive(w));
        toPair(w->editor());
        const QStringList locked{"spbDoc", "spbPict", "spbViewLib", "spbViewPict"};
        // Insert locks the option grid and the four buttons, and puts the focus in edR.
        press(w->questNavigator(), Button::Insert);
        QCOMPARE(QApplication::focusWidget(), w->findChild<QLineEdit*>("edR"));
        QVERIFY(!w->answerGrid()->isEnabled());
        for (const QString& name : locked)
            QVERIFY2(!enabled(w, qPrintable(name)), qPrintable(name));
        // Cancel drops the insert and unlocks everything.
        press(w->questNavigator(), Button::Cancel);
        QVERIFY(w->answerGrid()->isEnabled());
        for (const QString& name : locked)
            QVERIFY2(enabled(w, qPrintable(name)), qPrintable(name));
        // Typing into the number box begins an Edit, which locks the grid again.
        typeInto(w, "edN", "3");
        QCOMPARE(w->editor().questions().state(), RowSet::State::Edit);
        // The typing that begins the edit stays in the box.
        QCOMPARE(w->findChild<QLineEdit*>("edN")->text(), QStringLiteral("3"));
        QVERIFY(!w->answerGrid()->isEnabled());
        press(w->questNavigator(), Button::Post);
        // Post saves number 3 and unlocks the grid.
        QCOMPARE(questionsOfPair(), QStringList{"200|0|3"});
        QVERIFY(w->answerGrid()->isEnabled());
    }

    // F10 in the options while one is being written opens "Ввод текста" on its text.
    void f10OpensTheTextDialogOnTheOption_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("button"); // what the dialog is closed with
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("stillEditing");
        // Outside editing, F10 opens no dialog and the option is unchanged.
        QTest::newRow("outside editing") << false << ""
                                         << ""
                                         << "Ответ 1" << false;
        // Typed \n line breaks are stored as \r\n, and a confirmed dialog ends the option's edit.
        QTest::newRow("confirmed with a new text") << true << "bOk"
                                                   << "Строка 1\nСтрока 2"
                                                   << "Строка 1\r\nСтрока 2" << false;
        // Confirming without typing keeps "Ответ 1" and still ends the edit.
        QTest::newRow("confirmed unchanged") << true << "bOk"
                                             << ""
                                             << "Ответ 1" << false;
        // Closing with bExit keeps the edit open and the text unchanged.
        QTest::newRow("closed with Выход") << true << "bExit"
                                           << "Другое"
                                           << "Ответ 1" << true;
    }
    void f10OpensTheTextDialogOnTheOption() {
        QFETCH(bool, editing);
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, stillEditing);
        addQuestion(200, 1);
        addAnswers(200, {1});
        Designer d(m_bank->params(), 0);
        Window<TfmQuest> w(new TfmQuest(*d.dm));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        toPair(w->editor());
        QStringList shownTexts;
        // The runner records title and text, types only when typed is not empty, and closes the
        // dialog with the button under test.
        w->setModalRunner([&](QDialog& dialog) {
            auto* box = dialog.findChild<QPlainTextEdit*>("mText");
            shownTexts << dialog.windowTitle() + ": " + box->toPlainText();
            if (!typed.isEmpty())
                box->setPlainText(typed);
            click(&dialog, button);
            return dialog.result();
        });
        // An earlier confirmed use leaves nothing behind for the next one.
        if (button == "bExit") {
            press(w->answerNavigator(), Button::Edit);
            w->setModalRunner([](QDialog& dialog) {
                click(&dialog, "bOk");
                return dialog.result();
            });
            // This first use is confirmed unchanged and ends the edit, so the Edit pressed below
            // begins a new one. The second runner then checks that the dialog opens on "Ответ 1"
            // again.
            QTest::keyClick(w->answerGrid()->view(), Qt::Key_F10);
            w->setModalRunner([&](QDialog& dialog) {
                auto* box = dialog.findChild<QPlainTextEdit*>("mText");
                shownTexts << dialog.windowTitle() + ": " + box->toPlainText();
                box->setPlainText(typed);
                click(&dialog, button);
                return dialog.result();
            });
        }
        if (editing)
            press(w->answerNavigator(), Button::Edit);
        else
            w->answerGrid()->view()->setFocus();
        // F10 goes to whatever inside the grid holds the focus: the cell's editor while editing,
        // otherwise the grid's view.
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target && w->answerGrid()->isAncestorOf(target));
        QTest::keyClick(target, Qt::Key_F10);
        QCOMPARE(shownTexts, editing ? QStringList{"Ввод текста: Ответ 1"} : QStringList());
        QCOMPARE(w->editor().answers().isEditing(), stillEditing);
        QCOMPARE(dump(*m_bank, "select AnsText from ANSWER where SysQuestCode = 200"), QStringList{stored});
    }

    // Attaching a picture stores the file's bytes and extension; viewing shows it from memory;
    // removing it clears the comment as well.
    void aPictureIsAttachedShownAndRemovedWithItsComment() {
        addQuestion(200, 1);
        QTemporaryDir pictures;
        // An upper-case extension, to show that its case is kept when stored.
        const QString file = QDir(pictures.path()).filePath("схема.PNG");
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(file, "PNG"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file's bytes are read so that the stored body can be compared with them byte for
        // byte.
        const QByteArray bytes = f.readAll();
        Designer d(m_bank->params(), 0);
        // PictureDir is the start folder of the picture file dialog, as the recorded dialog
        // arguments show.
        d.ctx->PictureDir = pictures.path();
        Window<TfmQuest> w(new TfmQuest(*d.dm));
        toPair(w->editor());
        // No picture is stored yet, so viewing is disabled.
        QVERIFY(!enabled(w, "spbViewPict"));
        // The queued path answers the file dialog in place of a user.
        d.messages.files.enqueue(file);
        click(w, "spbPict");
        QCOMPARE(
            d.messages.fileDialogs.last(),
            (QStringList{pictures.path(), "Графические файлы|*.jpg; *.bmp; *.gif; *.png|Все файлы|*.*", ""}));
        db::Transaction tr(*m_bank);
        const db::Row stored =
            db::query(tr, "select PictFile, PictBody from QUEST where SysQuestCode = 200").first();
        tr.commit();
        // Only the extension, with its dot and case, goes into PICTFILE; the bytes go into
        // PICTBODY.
        QCOMPARE(stored.text("PICTFILE"), QStringLiteral(".PNG"));
        QCOMPARE(stored.value("PICTBODY").toByteArray(), bytes);

        click(w, "spbViewPict");
        // Viewing opens a TfmViewPict held by the context, with the 4 × 3 picture decoded.
        auto* viewer = qobject_cast<TfmViewPict*>(d.ctx->PictViewer.data());
        QVERIFY(viewer && viewer->hasPicture());
        QCOMPARE(viewer->image().size(), QSize(4, 3));

        // The comment is written straight to the database, then reread, so that the removal below
        // has a comment to clear.
        run("update QUEST set PictComment = 'Схема' where SysQuestCode = 200");
        w->editor().reread();
        click(w, "spbDelPict");
        // Removing the picture empties file, comment and body, and disables both view and remove.
        QCOMPARE(dump(*m_bank,
                      "select coalesce(PictFile, ''), coalesce(PictComment, ''), PictBody is null from QUEST "
                      "where SysQuestCode = 200"),
                 QStringList{"||true"});
        QVERIFY(!enabled(w, "spbViewPict"));
        QVERIFY(!enabled(w, "spbDelPict"));
        QVERIFY(d.messages.shown.isEmpty());
    }

    // "Прикрепить файл библиотеки" accepts a page inside the library folder only (a folder beside it
    // whose name merely begins the same is outside) and writes its path; a link whose page is gone says
    // so when viewed.
    void aLibraryLinkIsAttachedOnlyFromInsideTheLibrary_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // A page under LIB is written relative to LIB, with a backslash separator.
        QTest::newRow("a page of the library") << "LIB/rules/p.htm"
                                               << "rules\\p.htm";
        // LIB2 begins with "LIB" but is outside it, so nothing is written.
        QTest::newRow("a page beside the library") << "LIB2/p.htm"
                                                   << "";
    }
    void aLibraryLinkIsAttachedOnlyFromInsideTheLibrary() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        addQuestion(200, 1);
        QTemporaryDir root;
        // Both pages get an anchor named p1 for the viewing check below.
        for (const char* page : {"LIB/rules/p.htm", "LIB2/p.htm"}) {
            QVERIFY(QDir(root.path()).mkpath(QFileInfo(page).path()));
            QFile f(QDir(root.path()).filePath(page));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<html><body><a name=\"p1\">1</a></body></html>");
        }
        Designer d(m_bank->params(), 0);
        d.ctx->LibDir = QDir(root.path()).filePath("LIB");
        Window<TfmQuest> w(new TfmQuest(*d.dm));
        toPair(w->editor());
        // No link is stored yet, so view and remove are disabled.
        QVERIFY(!enabled(w, "spbViewLib"));
        QVERIFY(!enabled(w, "spbDelDoc"));
        d.messages.files.enqueue(QDir(root.path()).filePath(chosen));
        click(w, "spbDoc");
        if (!written.isEmpty()) {
            // The page opens in the link picker beside the editor; "Выбрать" without an anchor writes it.
            auto* picker = qobject_cast<TfmSelectLibFile*>(w->libraryPicker.data());
            QVERIFY2(picker, "the link picker opens beside the editor");
            picker->selectClicked();
        }
        // The second entry of the recorded file dialog is its filter.
        QCOMPARE(d.messages.fileDialogs.last().value(1),
                 QStringLiteral("Файлы HTML|*.htm; *.html|Все файлы|*.*"));
        QCOMPARE(dump(*m_bank, "select coalesce(HelpFile, '') from QUEST where SysQuestCode = 200"),
                 QStringList{written});
        QCOMPARE(w->findChild<QLineEdit*>("edDoc")->text(), written);
        if (written.isEmpty()) {
            QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание"));
            // The refusal names the library folder as it is set in the context.
            QCOMPARE(d.messages.last().text,
                     "Файл должен находиться в каталоге\r\n" + d.ctx->LibDir + "\r\nили в его подкаталогах.");
            return;
        }
        QVERIFY(d.messages.shown.isEmpty());
        // An anchor added to the link reaches the viewer as the URL fragment p1.
        QVERIFY(w->setCurrentHelpFile(written + "#p1"));
        click(w, "spbViewLib");
        auto* viewer = qobject_cast<TfmViewLib*>(d.ctx->LibViewer.data());
        QVERIFY(viewer);
        QCOMPARE(viewer->browser()->source().fragment(), QStringLiteral("p1"));
        viewer->close();
        // Pending deferred deletions are processed before the page is removed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QFile::remove(QDir(root.path()).filePath(chosen)));
        // Viewing a link whose page is gone shows an error. The link itself can still be removed.
        click(w, "spbViewLib");
        QCOMPARE(d.messages.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(d.messages.last().text, QStringLiteral("Файл библиотеки не найден"));
        click(w, "spbDelDoc");
        QCOMPARE(dump(*m_bank, "select coalesce(HelpFile, '') from QUEST where SysQuestCode = 200"),
                 QStringList{""});
    }

    void theAttachButtonsAskForAQuestionFirst() {
        Designer d(m_bank->params(), 0);
        // The library folder is set to an existing folder.
        d.ctx->LibDir = m_dbs.dir();
        Window<TfmQuest> w(new TfmQuest(*d.dm));
        toPair(w->editor());
        // Pair 2/0 and 11/0 has no questions in the fixture, so there is no current question.
        QVERIFY(!w->editor().hasQuestion());
        for (const char* name : {"spbDoc", "spbPict"}) {
            // Each button gets exactly one message, and no file dialog opens for either.
            d.messages.clear();
            click(w, name);
            QCOMPARE(d.messages.shown.size(), 1);
            QCOMPARE(d.messages.last().text, QStringLiteral("Выберите тестовое задание"));
        }
        QVERIFY(d.messages.fileDialogs.isEmpty());
    }

    // "Внести в БД" imports the panel into the current pair, in the format recognised or chosen (GIFT
    // and Aiken questions at the place given); a faulty line is named and selected and nothing of the
    // text is stored. An edit in progress is dropped by an import, but not when there was no text to
    // import.
    void theTextPanelImportsIntoTheCurrentPair_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("selected");
        // One question in our own format, with header 2|1|4, its text, and one option flagged 1.
        // It takes ten lines.
        const QString block = "/*\n2|1|4\n/-\nВопрос\n-/\n1\n/-\nВерно\n-/\n*/\n";
        const QString gift = "Вопрос? {=Верно ~Нет}\n\nЕщё? {~a =b}\n";
        const int recognised = 0;
        // Combo indexes: 0 recognise, 1 our own, 2 GIFT, 3 Aiken.
        const int aiken = 3; // the box lists: recognise, our own, GIFT, Aiken
        // Two blocks fill group 2|1|4 with numbers 1 and 2 of the pair.
        QTest::newRow("two blocks") << block + block << recognised << "" << QStringList{"2|1|4|1", "2|1|4|2"}
                                    << "В БД успешно внесено 2 вопросов."
                                    << "";
        QTest::newRow("a bad header after a block")
            << block + "/*\n 1|x|3 \n"
            << recognised << "" << QStringList()
            << "Ошибка в заголовоке вопроса:\r\n\" 1|x|3 \"\r\n Строка 12"
            << " 1|x|3 ";
        // A single line is too little text. The designer is asked to load a text file.
        QTest::newRow("a single line")
            << "/*" << recognised << "" << QStringList() << "Загрузите текстовый файл"
            << "";
        // GIFT carries no place, so the place box is used. Spaces around the three numbers are
        // accepted.
        QTest::newRow("GIFT recognised, at the place given")
            << gift << recognised << " 2 | 1 | 4" << QStringList{"2|1|4|1", "2|1|4|2"}
            << "В БД успешно внесено 2 вопросов."
            << "";
        QTest::newRow("Aiken chosen for a GIFT text")
            << gift << aiken << "2|1|4" << QStringList()
            << "Нет вариантов ответа и строки «ANSWER: X» у вопроса из строки 1\r\nСтрока 3"
            << "Ещё? {~a =b}";
        // A place whose middle is not a number is refused before anything is parsed.
        QTest::newRow("a place that is no place")
            << gift << recognised << "2|x|4" << QStringList()
            << "Укажите раздел, главу и пункт вопросов GIFT: три целых числа через \"|\", например 1|1|1"
            << "";
    }
    void theTextPanelImportsIntoTheCurrentPair() {
        QFETCH(QString, text);
        QFETCH(int, chosen);
        QFETCH(QString, place);
        QFETCH(QStringList, stored);
        QFETCH(QString, message);
        QFETCH(QString, selected);
        addQuestion(200, 1);
        Designer d(m_bank->params(), 0);
        Window<TfmQuest> w(new TfmQuest(*d.dm));
        toPair(w->editor());
        // An edit of question 200 is left open while the import runs.
        w->editor().setQuestField("QUESTTEXT", QStringLiteral("Правка"));
        w->textPanel()->setPlainText(text);
        w->findChild<QComboBox*>("cbFormat")->setCurrentIndex(chosen);
        if (!place.isEmpty())
            w->findChild<QLineEdit*>("edPlace")->setText(place);
        click(w, "bAutoInput");
        QCOMPARE(d.messages.last().text, message);
        QCOMPARE(dump(*m_bank,
                      "select RazdCode, GlavaCode, ParaCode, QuestCode from QUEST where TemaCode = 2 and "
                      "DocCode = 11 and RazdCode = 2 order by QuestCode"),
                 stored);
        // Only the imported questions join question 200 in the editor's list.
        QCOMPARE(w->editor().questions().count(), stored.size() + 1);
        // The open edit survives only when there was no text to import or the place was refused.
        // In every case question 200's text is never saved.
        QCOMPARE(w->editor().questions().isEditing(),
                 message == "Загрузите текстовый файл" || message.startsWith("Укажите раздел"));
        QCOMPARE(dump(*m_bank, "select QuestText from QUEST where SysQuestCode = 200"),
                 QStringList{"Вопрос 200"});
        QCOMPARE(w->textPanel()->textCursor().selectedText(), selected);
        // The panel's text stays as it was, whether the import succeeds or fails.
        QCOMPARE(w->textPanel()->toPlainText(), text);
    }

    // The panel names the format it recognises or the one chosen, and asks for a place only where the
    // format carries none; "Выгрузить в текст" writes the pair's questions in our own format.
    void theTextPanelShowsItsFormatAndWritesThePair() {
        addQuestion(200, 1);
        addAnswers(200, {1, 2});
        QTemporaryDir dir;
        Designer d(m_bank->params(), 0);
        Window<TfmQuest> w(new TfmQuest(*d.dm));
        toPair(w->editor());
        auto* shown = w->findChild<QLabel*>("lbFormat");
        auto* place = w->findChild<QLineEdit*>("edPlace");
        w->textPanel()->setPlainText("Вопрос\nA. да\nANSWER: A\n");
        // Recognition updates the label after the text changes, hence the waiting compare.
        QTRY_COMPARE(shown->text(), QStringLiteral("распознан: Aiken"));
        // Aiken carries no place, so the place box is enabled. Our own format carries one, so it
        // is disabled.
        QVERIFY(place->isEnabled());
        w->textPanel()->setPlainText("/*\n1|1|1\n");
        QTRY_COMPARE(shown->text(), QStringLiteral("распознан: ЗЕЛВ"));
        QVERIFY(!place->isEnabled());
        // A chosen format is shown by name at once, and GIFT needs a place.
        w->findChild<QComboBox*>("cbFormat")->setCurrentIndex(2); // GIFT
        QCOMPARE(shown->text(), QStringLiteral("GIFT"));
        QVERIFY(place->isEnabled());

        const QString file = dir.filePath("pair.txt");
        d.messages.files.enqueue(file);
        w->findChild<QAction*>("nExportPair")->trigger();
        QCOMPARE(d.messages.last().text, "В файл " + file + " выгружено вопросов: 1");
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Our own format is written in Windows-1251 with \r\n line ends. Each option's flag here
        // is 0, and a blank line closes the pair.
        QCOMPARE(written.readAll(),
                 cp1251::fromUnicode("/*\r\n1|1|1\r\n/-\r\nВопрос 200\r\n-/\r\n0\r\n/-\r\nОтвет "
                                     "1\r\n-/\r\n0\r\n/-\r\nОтвет 2\r\n-/\r\n*/\r\n\r\n"));
    }

    // "Загрузить" reads a Windows-1251 file into the panel; "Сохранить" writes the panel back in the same
    // form and empties it.
    void theTextPanelLoadsAndSavesWindows1251Files() {
        QTemporaryDir dir;
        const QString in = dir.filePath("in.txt");
        const QString out = dir.filePath("out.txt");
        // Windows-1251 bytes with \r\n line ends, written to the file unchanged.
        const QByteArray bytes("/*\r\n1|1|1\r\n/-\r\n\xC2\xEE\xEF\xF0\xEE\xF1\r\n-/\r\n*/\r\n");
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        Designer d(m_bank->params(), 0);
        Window<TfmQuest> w(new TfmQuest(*d.dm));
        d.messages.files.enqueue(in);
        click(w, "bLoad");
        QCOMPARE(d.messages.fileDialogs.last().value(1),
                 QStringLiteral("Текстовые файлы|*.txt|Все файлы|*.*"));
        // Loading decodes the file and leaves only \n line ends in the panel.
        QCOMPARE(w->textPanel()->toPlainText(), QStringLiteral("/*\n1|1|1\n/-\nВопрос\n-/\n*/\n"));
        d.messages.files.enqueue(out);
        click(w, "bSave");
        QFile saved(out);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Saving writes \r\n and Windows-1251 again, giving back exactly the bytes that were
        // loaded.
        QCOMPARE(saved.readAll(), bytes);
        QVERIFY(w->textPanel()->toPlainText().isEmpty());
    }

    // Ctrl with an arrow, Page Down and Page Up move through the pair's questions from any control.
    void theKeysPageThroughTheQuestions_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("moved");
        QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << 1;
        QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << 1;
        QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << int(Qt::ControlModifier) << -1;
        QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << -1;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << 1;
        QTest::newRow("Shift+Page Up") << int(Qt::Key_PageUp) << int(Qt::ShiftModifier) << -1;
        // Ctrl with Page Down and Right without Ctrl do not move.
        QTest::newRow("Ctrl+Page Down is no move") << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 0;
        QTest::newRow("Right alone is no move") << int(Qt::Key_Right) << 0 << 0;
    }
    void theKeysPageThroughTheQuestions() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, moved);
        // Questions 200, 201 and 202 take numbers 1, 2 and 3, in that order.
        for (int i = 0; i < 3; ++i)
            addQuestion(200 + i, i + 1);
        Designer d(m_bank->params(), 0);
        Window<TfmQuest> w(new TfmQuest(*d.dm));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        toPair(w->editor());
        // Starting on the middle question allows a move either way: index 1 holds number 2.
        w->editor().questions().setCurrentIndex(1);
        // Sent to the link box, to show the keys work from a control that is not a list.
        QTest::keyClick(w->findChild<QLineEdit*>("edDoc"), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w->editor().questions().currentIndex(), 1 + moved);
        // The number box follows the move: 1 after a step back, 3 after a step forward.
        QCOMPARE(w->findChild<QLineEdit*>("edN")->text(), QString::number(2 + moved));
    }

    // The search covers the whole bank and locates the topic, then the document, then the question.
    void theSearchLocatesTopicDocumentAndQuestion() {
        addQuestion(200, 1, 0, QStringLiteral("Заземление корпуса"));
        // Question 100, in another pair, also gets the word, so the search has two hits in two
        // pairs.
        run("update QUEST set QuestText = 'Заземление щита' where SysQuestCode = 100");
        Designer d(m_bank->params(), 0);
        Window<TfmQuest> w(new TfmQuest(*d.dm));
        w->search().search(QStringLiteral("Заземление"));
        // The first hit is question 100, and the counter reads one of two.
        QCOMPARE(w->findChild<QLabel*>("lbFoundCnt")->text(), QStringLiteral("1 из 2"));
        QCOMPARE(w->editor().questions().value("SYSQUESTCODE").toInt(), 100);
        // The next hit moves topic, document and question together, and the question box shows its
        // text.
        click(w, "bNext");
        QCOMPARE(w->editor().topics().value("TEMACODE").toInt(), 2);
        QCOMPARE(w->editor().documents().value("DOCCODE").toInt(), 11);
        QCOMPARE(w->editor().questions().value("SYSQUESTCODE").toInt(), 200);
        QCOMPARE(w->findChild<QPlainTextEdit*>("mQuest")->toPlainText(),
                 QStringLiteral("Заземление корпуса"));
        // At the last hit bNext is disabled.
        QVERIFY(!enabled(w, "bNext"));
        w->search().search(QStringLiteral("102"));
        QCOMPARE(w->editor().documents().value("DOCCODE").toInt(), 11);
        QCOMPARE(w->editor().questions().value("SYSQUESTCODE").toInt(), 102);
        w->search().search(QStringLiteral("нет такого"));
        // With no hit the searched text is quoted in the message.
        QCOMPARE(d.messages.last().text, QStringLiteral("Запись с текстом:\r\n\"нет такого\"\r\nне найдена"));
    }

    // The lists take a third of the height, the topics two fifths of their width, the question's part
    // two fifths of what is left beneath.
    void theLayoutFollowsTheWindowsSize() {
        Designer d(m_bank->params(), 0);
        Window<TfmQuest> w(new TfmQuest(*d.dm));
        // A fixed size, so that the splitter shares can be measured.
        w->resize(1000, 900);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Share of the first pane in the sum of the first and last panes.
        const auto share = [](QSplitter* s) {
            const QList<int> sizes = s->sizes();
            return double(sizes.first()) / double(sizes.first() + sizes.last());
        };
        const QList<QSplitter*> splitters = w->findChildren<QSplitter*>();
        QList<double> shares;
        for (QSplitter* s : splitters)
            if (s->count() == 2)
                shares << share(s);
        QVERIFY2(
            std::any_of(shares.cbegin(), shares.cend(), [](double v) { return qAbs(v - 1.0 / 3) < 0.02; }),
            "the lists' third");
        // Two splitters give two fifths to their first pane: topics beside documents, and the
        // question's part above what is beneath.
        QCOMPARE(std::count_if(shares.cbegin(), shares.cend(), [](double v) { return qAbs(v - 0.4) < 0.02; }),
                 2);
    }
};

QTEST_MAIN(TstQuestEditor)
#include "tst_questeditor.moc"
