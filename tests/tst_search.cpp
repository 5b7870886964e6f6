// The record search of the list windows: the rule that tells a code from a text, the controller's
// counter, stepping, messages and locating, the table of instances run against a real bank and a
// real personnel database, the find dialog and the binding of a window's search controls.
#include "RecordSearch.h"
#include "RecordingMessages.h"
#include "SearchButtons.h"
#include "SearchConfigs.h"
#include "Statement.h"
#include "TestDatabases.h"
#include "TfmFind.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

// Lets SearchInstance serve as a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(SearchInstance)

namespace {

// Caption expected on the informational messages a search shows.
const QString kAttention = QStringLiteral("Внимание");
const QString kCrLf = QStringLiteral("\r\n");

// Expected text of a failed text search: the typed text, blanks included, in double quotes on a
// line of its own between CRLF breaks.
QString textNotFound(const QString& text) {
    return QStringLiteral("Запись с текстом:") + kCrLf + u'"' + text + u'"' + kCrLf +
           QStringLiteral("не найдена");
}
// Expected text of a failed code search; the input goes in as typed, so " -4" keeps its blank,
// which the row "code as typed" relies on.
QString codeNotFound(const QString& text) {
    return QStringLiteral("Запись с кодом: ") + text + QStringLiteral(" не найдена");
}

// "code/level" of each row, or just "code" for single-field keys.
QStringList keysOf(const db::Rows& rows, const QStringList& fields) {
    QStringList out;
    for (const db::Row& r : rows) {
        QStringList parts;
        for (const QString& f : fields)
            parts << r.text(f);
        out << parts.join(u'/');
    }
    return out;
}

// Same form as keysOf, built from a locate key: the values of the fields in order joined by "/"; a
// field missing from the key gives an empty part.
QString keyText(const QVariantMap& key, const QStringList& fields) {
    QStringList parts;
    for (const QString& f : fields)
        parts << key.value(f).toString();
    return parts.join(u'/');
}

// One list of a window as the search sees it: rows of a select, a current row, and a locate on a
// key that moves the current row only when some row matches. Every locate is written to a journal
// shared by the lists of one window, so the order of the chained lists shows.
struct FakeList {
    // Prefix of each journal line, as "topics" in "topics 5/0".
    QString name;
    QStringList keyFields;
    db::Rows rows;
    // Index into rows; it stays 0 until a locate matches, so a list whose locates all fail keeps
    // its first row current.
    int current = 0;
    // When null, locate writes nothing; makeList always points it at the test's m_journal.
    QStringList* journal = nullptr;

    // The key is logged before matching, so a locate that finds nothing still shows in the
    // journal. The first matching row wins; with no match current stays where it was and false is
    // returned.
    bool locate(const QVariantMap& key) {
        if (journal)
            *journal << name + u' ' + keyText(key, keyFields);
        for (int i = 0; i < rows.size(); ++i)
            if (rowMatchesKey(rows.at(i), key)) {
                current = i;
                return true;
            }
        return false;
    }
    // Key of the current row in keysOf form; rows must not be empty, since at() is called with
    // current.
    QString currentKey() const { return keysOf({rows.at(current)}, keyFields).value(0); }
};

// When the button is missing, QVERIFY2 fails the test with the button's name and returns before
// click is called.
void click(QWidget* parent, const QString& name) {
    auto* button = parent->findChild<QAbstractButton*>(name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

} // namespace

// Holds two databases that initTestCase fills once for all test functions; m_messages and
// m_journal are per-test records that init clears.
class TstSearch : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    // Bank database with topics, documents, questions, programmes, tasks and card sets.
    std::unique_ptr<db::Connection> m_bank;
    // Personnel database with one firm, one post and three employees.
    std::unique_ptr<db::Connection> m_person;
    // Records each message a search would show, with caption, text and icon, for the tests to
    // inspect.
    RecordingMessages m_messages;
    QStringList m_journal;

    // The bank's default transaction, used by every search and list that is not given another.
    db::Transaction& bankTr() { return m_bank->defaultTransaction(); }

    // Fills the list by running sql on tr when one is given and on the bank otherwise; current
    // starts at 0 and locates go to m_journal.
    FakeList makeList(const QString& name, const QStringList& keyFields, const QString& sql,
                      db::Transaction* tr = nullptr) {
        return {name, keyFields, db::query(tr ? *tr : bankTr(), sql), 0, &m_journal};
    }

    // The lists of a question window: all topics, all documents and the questions `questionSql` selects.
    struct QuestionLists {
        FakeList topics, documents, questions;
    };
    // The lists come in the chain order topic, document, question that plug expects; the default
    // question select keeps every question.
    QuestionLists questionLists(const QString& questionSql = QStringLiteral(
                                    "select * from Quest order by SysQuestCode, SysQuestLevel")) {
        return {makeList(searchlist::Topics, {"TemaCode", "TemaLevel"},
                         "select * from Tema order by TemaCode, TemaLevel"),
                makeList(searchlist::Documents, {"DocCode", "DocLevel"},
                         "select * from Doc order by DocCode, DocLevel"),
                makeList(searchlist::Questions, {"SysQuestCode", "SysQuestLevel"}, questionSql)};
    }

    // One locator per list, in the given order; each captures the list's address, so the lists
    // must outlive every search call.
    static void plug(RecordSearch& search, QList<FakeList*> lists) {
        QList<RecordSearch::Locate> locators;
        for (FakeList* l : lists)
            locators << [l](const QVariantMap& key) { return l->locate(key); };
        search.setLocators(locators);
    }

    // The search reports through m_messages, so nothing appears on screen.
    std::unique_ptr<RecordSearch> makeSearch(SearchInstance instance, db::Transaction* tr = nullptr) {
        return std::make_unique<RecordSearch>(searchConfig(instance), tr ? *tr : bankTr(), m_messages);
    }

    // Checks what a window shows: the counter text and the enabled state of the two step buttons.
    static void verifyState(const RecordSearch& s, const QString& counter, bool prev, bool next) {
        QCOMPARE(s.counterText(), counter);
        QCOMPARE(s.prevEnabled(), prev);
        QCOMPARE(s.nextEnabled(), next);
    }

  private slots:
    // Fills both databases and commits each once. The data is shaped for the searches: "безопасн"
    // occurs in topics 1, 3 and 5, topic 12 exists at levels 0 and 1 as "Котлы 12a" and "Котлы 1 2
    // уровня" to tell a code from a text, and topic 2 holds apostrophes.
    void initTestCase() {
        m_bank = m_dbs.createBank(QStringLiteral("bank.fdb"));
        db::Transaction& tr = bankTr();
        const auto tema = [&](int code, int level, const QString& name) {
            db::exec(tr, "insert into Tema (TemaCode, TemaLevel, TemaName) values (:C, :L, :N)",
                     {{"C", code}, {"L", level}, {"N", name}});
        };
        tema(1, 0, QStringLiteral("Пожарная безопасность"));
        tema(2, 0, QStringLiteral("Работа с 'кислородом'"));
        tema(3, 0, QStringLiteral("Электробезопасность"));
        tema(5, 0, QStringLiteral("Промышленная безопасность"));
        tema(12, 0, QStringLiteral("Котлы 12a"));
        tema(12, 1, QStringLiteral("Котлы 1 2 уровня"));
        const std::pair<int, const char*> docs[] = {
            {10, "ПУЭ"}, {11, "ПТЭЭП"}, {12, "Правила по охране труда"}};
        for (const auto& [code, name] : docs)
            db::exec(tr, "insert into Doc (DocCode, DocLevel, DocName) values (:C, 0, :N)",
                     {{"C", code}, {"N", QString::fromUtf8(name)}});
        const auto quest = [&](int code, int topic, int doc, const QString& text) {
            db::exec(
                tr,
                "insert into Quest (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                "QuestCode, QuestText) values (:C, 0, :T, 0, :D, 0, :C, :Q)",
                {{"C", code}, {"T", topic}, {"D", doc}, {"Q", text}});
        };
        // Each question lies at level 0 under one topic and one document; "напряжение" occurs in
        // 100, 102 and 103 but not in 101.
        quest(100, 1, 10, QStringLiteral("Какое напряжение опасно?"));
        quest(101, 3, 11, QStringLiteral("Что такое заземление?"));
        quest(102, 3, 11, QStringLiteral("Допустимое напряжение прикосновения"));
        quest(103, 5, 12, QStringLiteral("Шаговое напряжение"));
        const auto prog = [&](int code, int level, const QString& name) {
            db::exec(tr, "insert into Programm (ProgCode, ProgLevel, ProgName) values (:C, :L, :N)",
                     {{"C", code}, {"L", level}, {"N", name}});
        };
        // Programme 7 has levels 0 and 1 and programme 8 only level 1, which the copy-target rows
        // filter by TargetLevel.
        prog(7, 0, QStringLiteral("Программа электрика"));
        prog(7, 1, QStringLiteral("Программа электрика, уровень 1"));
        prog(8, 1, QStringLiteral("Программа сварщика"));
        // Programme 7/0 holds questions 100, 101 and 103 and 8/1 holds only 102, the split the
        // learning browser test depends on.
        const std::tuple<int, int, int> members[] = {{7, 0, 100}, {7, 0, 101}, {7, 0, 103}, {8, 1, 102}};
        for (const auto& [p, pl, q] : members)
            db::exec(tr,
                     "insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (:P, "
                     ":L, :Q, 0)",
                     {{"P", p}, {"L", pl}, {"Q", q}});
        // Both task names contain "безопасности", only task 2 "пожарной".
        db::exec(tr, "insert into Task (TaskCode, TaskName) values (1, :N)",
                 {{"N", QStringLiteral("Тест по электробезопасности")}});
        db::exec(tr, "insert into Task (TaskCode, TaskName) values (2, :N)",
                 {{"N", QStringLiteral("Тест по пожарной безопасности")}});
        db::exec(tr, "insert into QCardSet (QCardSetCode, QCardSetName) values (1, :N)",
                 {{"N", QStringLiteral("Карточки электрика")}});
        db::exec(tr, "insert into QCardSet (QCardSetCode, QCardSetName) values (2, :N)",
                 {{"N", QStringLiteral("Карточки сварщика")}});
        tr.commit();

        m_person = m_dbs.createPerson(QStringLiteral("person.fdb"));
        db::Transaction& ptr = m_person->defaultTransaction();
        db::exec(ptr, "insert into Firm (FirmCode, FirmName) values (1, :N)",
                 {{"N", QStringLiteral("Завод")}});
        db::exec(ptr, "insert into Post (PostCode, PostName) values (1, :N)",
                 {{"N", QStringLiteral("Электрик")}});
        // Employees 10 and 11 share the text "Иванов"; 20 is the only other.
        const std::pair<int, const char*> people[] = {
            {10, "Иванов Иван"}, {11, "Иванова Анна"}, {20, "Петров Пётр"}};
        for (const auto& [code, fio] : people)
            db::exec(ptr, "insert into Person (PersCode, FIO, FirmCode, PostCode) values (:C, :F, 1, 1)",
                     {{"C", code}, {"F", QString::fromUtf8(fio)}});
        ptr.commit();
    }

    // Clears the per-test records so each test counts only its own messages and locates.
    void init() {
        m_messages.clear();
        m_journal.clear();
    }

    // ---- the rule ----

    void aWholeIntegerIsACodeAndAnythingElseIsText_data() {
        // The rows fix the rule: optional leading spaces, at most one sign, ASCII decimal digits
        // and nothing after, within the int range; a tab, a trailing blank, "$" hex, full-width
        // digits or a fraction make the input a text.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QVariant>("code"); // invalid: a text search
        QTest::newRow("digits") << "12" << QVariant(12);
        QTest::newRow("leading blanks") << "  12" << QVariant(12);
        QTest::newRow("minus") << "-5" << QVariant(-5);
        QTest::newRow("plus") << "+7" << QVariant(7);
        QTest::newRow("leading zeros") << "007" << QVariant(7);
        QTest::newRow("largest int") << "2147483647" << QVariant(2147483647);
        // int(-2147483648LL) gives the smallest int without a literal that overflows int.
        QTest::newRow("smallest int") << "-2147483648" << QVariant(int(-2147483648LL));
        QTest::newRow("digits and a letter") << "12a" << QVariant();
        QTest::newRow("two numbers") << "1 2" << QVariant();
        QTest::newRow("trailing blank") << "12 " << QVariant();
        QTest::newRow("empty") << "" << QVariant();
        QTest::newRow("blanks only") << "  " << QVariant();
        QTest::newRow("sign only") << "+" << QVariant();
        QTest::newRow("blank after sign") << "- 5" << QVariant();
        QTest::newRow("two signs") << "--5" << QVariant();
        QTest::newRow("overflow") << "99999999999" << QVariant();
        QTest::newRow("one past largest int") << "2147483648" << QVariant();
        QTest::newRow("one past smallest int") << "-2147483649" << QVariant();
        QTest::newRow("tab before digits") << "\t12" << QVariant();
        QTest::newRow("hexadecimal") << "$1F" << QVariant();
        QTest::newRow("full-width digits") << QStringLiteral("１２") << QVariant();
        QTest::newRow("decimal fraction") << "1.5" << QVariant();
    }
    void aWholeIntegerIsACodeAndAnythingElseIsText() {
        QFETCH(QString, input);
        QFETCH(QVariant, code);
        // searchCode holds a value only for a code; an empty optional means a text search.
        const std::optional<int> got = searchCode(input);
        QCOMPARE(got.has_value(), code.isValid());
        if (got)
            QCOMPARE(*got, code.toInt());
    }

    // ---- the controller on the topics list ----

    void threeHitsAreSteppedWithCounterAndButtons() {
        // Ordered by code the rows are 1/0, 2/0, 3/0, 5/0, 12/0, 12/1, so current 3 starts on 5/0.
        FakeList topics =
            makeList(searchlist::Topics, {"TemaCode", "TemaLevel"}, "select * from Tema order by TemaCode");
        topics.current = 3; // somewhere else than the first hit
        auto s = makeSearch(SearchInstance::Topics);
        plug(*s, {&topics});
        // Before any search the counter is empty and both step buttons are off.
        verifyState(*s, QString(), false, false);

        // Topics 1, 3 and 5 contain the text; the first hit is located at once and only next is
        // enabled.
        s->search(QStringLiteral("безопасн"));
        verifyState(*s, QStringLiteral("1 из 3"), false, true);
        QCOMPARE(topics.currentKey(), QStringLiteral("1/0"));

        s->next();
        verifyState(*s, QStringLiteral("2 из 3"), true, true);
        QCOMPARE(topics.currentKey(), QStringLiteral("3/0"));
        s->next();
        verifyState(*s, QStringLiteral("3 из 3"), true, false);
        QCOMPARE(topics.currentKey(), QStringLiteral("5/0"));
        s->next(); // past the last hit nothing moves
        verifyState(*s, QStringLiteral("3 из 3"), true, false);
        QCOMPARE(topics.currentKey(), QStringLiteral("5/0"));

        s->prev();
        verifyState(*s, QStringLiteral("2 из 3"), true, true);
        QCOMPARE(topics.currentKey(), QStringLiteral("3/0"));
        s->prev();
        verifyState(*s, QStringLiteral("1 из 3"), false, true);
        QCOMPARE(topics.currentKey(), QStringLiteral("1/0"));
        // At the first hit prev moves nothing and the hit index, counted from 1, stays 1.
        s->prev();
        QCOMPARE(s->currentHit(), 1);
        QVERIFY(m_messages.shown.isEmpty());
    }

    void cancelOrEmptyInputChangesNothing_data() {
        QTest::addColumn<bool>("searchedBefore");
        QTest::newRow("fresh window") << false;
        QTest::newRow("while stepping") << true;
    }
    // A cancelled ask and a search for an empty string must both leave counter, buttons, hit index
    // and list exactly as they were, with no signal and no message.
    void cancelOrEmptyInputChangesNothing() {
        QFETCH(bool, searchedBefore);
        FakeList topics =
            makeList(searchlist::Topics, {"TemaCode", "TemaLevel"}, "select * from Tema order by TemaCode");
        auto s = makeSearch(SearchInstance::Topics);
        plug(*s, {&topics});
        if (searchedBefore) {
            s->search(QStringLiteral("безопасн"));
            s->next();
        }
        // Snapshot taken after the optional earlier search and compared after the two empty
        // attempts.
        const QString counter = s->counterText();
        const bool prev = s->prevEnabled();
        const bool next = s->nextEnabled();
        const int hit = s->currentHit();
        const QStringList journal = m_journal;
        int asked = 0;
        // An ask returning an empty string stands for a cancelled dialog.
        s->setAskText([&asked] {
            ++asked;
            return QString();
        });
        // Neither call may emit stateChanged.
        QSignalSpy changed(s.get(), &RecordSearch::stateChanged);

        s->find();
        s->search(QString());

        // Only find asks; search with an empty string is dropped without asking.
        QCOMPARE(asked, 1);
        QCOMPARE(changed.count(), 0);
        verifyState(*s, counter, prev, next);
        QCOMPARE(s->currentHit(), hit);
        QCOMPARE(m_journal, journal);
        QVERIFY(m_messages.shown.isEmpty());
    }

    void aNewSearchReplacesTheHitListAndAMissLeavesTheListInPlace() {
        FakeList topics =
            makeList(searchlist::Topics, {"TemaCode", "TemaLevel"}, "select * from Tema order by TemaCode");
        auto s = makeSearch(SearchInstance::Topics);
        plug(*s, {&topics});
        // Stepped to the second of three hits before the search that replaces them.
        s->search(QStringLiteral("безопасн"));
        s->next();
        verifyState(*s, QStringLiteral("2 из 3"), true, true);

        // Code 5 gives the single hit 5/0, so both step buttons go off and next cannot move.
        s->search(QStringLiteral("5"));
        verifyState(*s, QStringLiteral("1 из 1"), false, false);
        QCOMPARE(topics.currentKey(), QStringLiteral("5/0"));
        s->next();
        QCOMPARE(topics.currentKey(), QStringLiteral("5/0"));

        // Journal cleared so the check below shows that a miss locates in no list.
        m_journal.clear();
        // A miss empties the hit list and the counter but leaves the list on 5/0, with one
        // message.
        s->search(QStringLiteral("нет такой темы"));
        verifyState(*s, QString(), false, false);
        QCOMPARE(s->hitCount(), 0);
        QCOMPARE(topics.currentKey(), QStringLiteral("5/0"));
        QVERIFY(m_journal.isEmpty());
        QCOMPARE(m_messages.shown.size(), 1);
    }

    void codeOrTextDecidesWhatIsFound_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("hits");
        // Code 12 finds both levels of topic 12, while "12a" as text finds only the name
        // containing it and "1 2" only "Котлы 1 2 уровня"; apostrophes match as plain characters
        // and Latin letter case is ignored.
        QTest::newRow("code of two levels") << "12" << QStringList{"12/0", "12/1"};
        QTest::newRow("code after blanks") << "  12" << QStringList{"12/0", "12/1"};
        QTest::newRow("code with plus") << "+3" << QStringList{"3/0"};
        QTest::newRow("digits and a letter are text") << "12a" << QStringList{"12/0"};
        QTest::newRow("two numbers are text") << "1 2" << QStringList{"12/1"};
        QTest::newRow("text with apostrophes") << "с 'кислородом'" << QStringList{"2/0"};
        QTest::newRow("lone apostrophe") << "'" << QStringList{"2/0"};
        QTest::newRow("latin letter case ignored") << "12A" << QStringList{"12/0"};
    }
    void codeOrTextDecidesWhatIsFound() {
        QFETCH(QString, input);
        QFETCH(QStringList, hits);
        // No locators are plugged here, so hits and counter come from the query alone.
        auto s = makeSearch(SearchInstance::Topics);
        s->search(input);
        QCOMPARE(keysOf(s->hits(), {"TemaCode", "TemaLevel"}), hits);
        QCOMPARE(s->counterText(), QStringLiteral("1 из %1").arg(hits.size()));
        QVERIFY(m_messages.shown.isEmpty());
    }

    void aSearchWithoutHitsSaysSo_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << "водолаз" << textNotFound("водолаз");
        QTest::newRow("code") << "999" << codeNotFound("999");
        QTest::newRow("code as typed") << " -4" << codeNotFound(" -4");
        QTest::newRow("trailing blank is text") << "12 " << textNotFound("12 ");
        // Input carrying quotes and SQL words is only searched for as text and matches no topic
        // name, so the plain text message is expected.
        QTest::newRow("injection attempt") << "' or 1=1 --" << textNotFound("' or 1=1 --");
        const QString longer(150, u'x'); // longer than a topic's name can be
        QTest::newRow("longer than the field") << longer << textNotFound(longer);
        QTest::newRow("quoted injection") << "кислород' or '1'='1" << textNotFound("кислород' or '1'='1");
    }
    void aSearchWithoutHitsSaysSo() {
        QFETCH(QString, input);
        QFETCH(QString, message);
        FakeList topics =
            makeList(searchlist::Topics, {"TemaCode", "TemaLevel"}, "select * from Tema order by TemaCode");
        auto s = makeSearch(SearchInstance::Topics);
        plug(*s, {&topics});
        // On a miss no locate runs, the counter is empty, and exactly one information message with
        // the Внимание caption names the input.
        s->search(input);
        verifyState(*s, QString(), false, false);
        QCOMPARE(s->hitCount(), 0);
        QVERIFY(m_journal.isEmpty());
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.last().caption, kAttention);
        QCOMPARE(m_messages.last().text, message);
        QCOMPARE(m_messages.last().icon, MessageService::Icon::Information);
    }

    // ---- every instance against the databases ----

    void everyInstanceFindsByCodeAndByText_data() {
        // Runs each search instance against the filled databases; params become search parameters,
        // and hits are the keys of each hit's first step.
        QTest::addColumn<SearchInstance>("instance");
        QTest::addColumn<bool>("personnel");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("hits"); // the key of the first step of each hit
        using I = SearchInstance;
        const QVariantMap none;
        QTest::newRow("topics, text")
            << I::Topics << false << none << "безопасн" << QStringList{"1/0", "3/0", "5/0"};
        QTest::newRow("documents, code") << I::Documents << false << none << "11" << QStringList{"11/0"};
        QTest::newRow("documents, text") << I::Documents << false << none << "ПТ" << QStringList{"11/0"};
        QTest::newRow("programmes, code")
            << I::Programmes << false << none << "7" << QStringList{"7/0", "7/1"};
        QTest::newRow("programmes, text")
            << I::Programmes << false << none << "Программа" << QStringList{"7/0", "7/1", "8/1"};
        // TargetLevel limits copy-target programmes to one level: code 7 then finds only 7/1, and
        // with level 0 the text finds only 7/0.
        const QVariantMap level1{{"TargetLevel", 1}};
        QTest::newRow("copy target, code")
            << I::CopyTargetProgrammes << false << level1 << "7" << QStringList{"7/1"};
        QTest::newRow("copy target, text")
            << I::CopyTargetProgrammes << false << level1 << "Программа" << QStringList{"7/1", "8/1"};
        QTest::newRow("copy target, other level")
            << I::CopyTargetProgrammes << false << QVariantMap{{"TargetLevel", 0}} << "Программа"
            << QStringList{"7/0"};
        // For questions the first step is the topic, so question 102 appears as topic 3/0, and
        // "напряжение" as topics 1, 3 and 5 of questions 100, 102 and 103.
        QTest::newRow("questions, code") << I::Questions << false << none << "102" << QStringList{"3/0"};
        QTest::newRow("questions, text")
            << I::Questions << false << none << "напряжение" << QStringList{"1/0", "3/0", "5/0"};
        // Question 101 alone mentions "заземл", reported through its topic 3/0.
        QTest::newRow("membership, text")
            << I::ProgrammeMembership << false << none << "заземл" << QStringList{"3/0"};
        // Personnel instances run on the personnel database and key on PersCode alone, so hits
        // read "20" or "10", "11".
        QTest::newRow("bankcraft personnel, code")
            << I::PersonnelBankcraft << true << none << "20" << QStringList{"20"};
        QTest::newRow("bankcraft personnel, text")
            << I::PersonnelBankcraft << true << none << "Иванов" << QStringList{"10", "11"};
        QTest::newRow("testdesk personnel, text")
            << I::PersonnelTestdesk << true << none << "Иванов" << QStringList{"10", "11"};
        // Code 2 finds task 2; both task names contain "безопасн", so the text finds both.
        QTest::newRow("bankcraft tests, code")
            << I::SavedTestsBankcraft << false << none << "2" << QStringList{"2"};
        QTest::newRow("bankcraft tests, text")
            << I::SavedTestsBankcraft << false << none << "безопасн" << QStringList{"1", "2"};
        QTest::newRow("testdesk tests, text")
            << I::SavedTestsTestdesk << false << none << "пожарн" << QStringList{"2"};
        QTest::newRow("card sets, code") << I::CardSets << false << none << "1" << QStringList{"1"};
        QTest::newRow("card sets, text")
            << I::CardSets << false << none << "Карточки" << QStringList{"1", "2"};
    }
    void everyInstanceFindsByCodeAndByText() {
        QFETCH(SearchInstance, instance);
        QFETCH(bool, personnel);
        QFETCH(QVariantMap, params);
        QFETCH(QString, input);
        QFETCH(QStringList, hits);
        // A personnel instance needs the personnel transaction; every other instance uses the
        // bank.
        auto s = makeSearch(instance, personnel ? &m_person->defaultTransaction() : nullptr);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            s->setParameter(it.key(), it.value());
        QStringList located;
        // Key fields of the instance's first step, used both to read hits and to log located keys.
        const QStringList fields = s->config().steps.first().keyFields;
        QList<RecordSearch::Locate> locators;
        // One locator per configured step, each reporting success; only step 0 logs, so located
        // gets one entry per located hit.
        for (int i = 0; i < s->config().steps.size(); ++i)
            locators << [&located, fields, i](const QVariantMap& key) {
                if (i == 0)
                    located << keyText(key, fields);
                return true;
            };
        s->setLocators(locators);

        s->search(input);
        QCOMPARE(keysOf(s->hits(), fields), hits);
        QCOMPARE(s->counterText(), QStringLiteral("1 из %1").arg(hits.size()));
        // Stepping hits.size() - 1 times after the first hit visits every hit once, so located
        // must equal hits in order.
        for (int i = 1; i < hits.size(); ++i)
            s->next();
        QCOMPARE(located, hits);
        QVERIFY(m_messages.shown.isEmpty());
    }

    // ---- the question windows ----

    void aQuestionHitLocatesTopicThenDocumentThenQuestion() {
        QuestionLists lists = questionLists();
        auto s = makeSearch(SearchInstance::Questions);
        plug(*s, {&lists.topics, &lists.documents, &lists.questions});

        // Question 103 lies under topic 5 and document 12, and the journal shows them located in
        // that order before the question itself.
        s->search(QStringLiteral("103"));
        QCOMPARE(m_journal, (QStringList{"topics 5/0", "documents 12/0", "questions 103/0"}));
        QCOMPARE(lists.topics.currentKey(), QStringLiteral("5/0"));
        QCOMPARE(lists.documents.currentKey(), QStringLiteral("12/0"));
        QCOMPARE(lists.questions.currentKey(), QStringLiteral("103/0"));

        m_journal.clear();
        // Of the questions containing "напряжение", 100 comes first and next moves to 102,
        // locating topic, document and question again for each.
        s->search(QStringLiteral("напряжение"));
        s->next();
        QCOMPARE(m_journal, (QStringList{"topics 1/0", "documents 10/0", "questions 100/0", "topics 3/0",
                                         "documents 11/0", "questions 102/0"}));
        QCOMPARE(lists.questions.currentKey(), QStringLiteral("102/0"));
        QVERIFY(m_messages.shown.isEmpty());
    }

    void aQuestionOutsideTheWindowsListIsReportedOnlyByTheMembershipWindow_data() {
        QTest::addColumn<SearchInstance>("instance");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message"); // empty: none
        // Trailing part of the membership window's message; its code part drops the input's
        // leading blanks, " 101" giving "101", and after a text search it also names the level.
        const QString unavailable = QStringLiteral(" недоступна в текущем режиме");
        QTest::newRow("question editor, code") << SearchInstance::Questions << "101" << QString();
        QTest::newRow("question editor, text") << SearchInstance::Questions << "заземление" << QString();
        QTest::newRow("membership, code") << SearchInstance::ProgrammeMembership << "101"
                                          << QStringLiteral("Запись с кодом: 101") + unavailable;
        QTest::newRow("membership, code after blanks") << SearchInstance::ProgrammeMembership << " 101"
                                                       << QStringLiteral("Запись с кодом: 101") + unavailable;
        QTest::newRow("membership, text") << SearchInstance::ProgrammeMembership << "заземление"
                                          << QStringLiteral("Запись с кодом: 101 уровня 0") + unavailable;
    }
    void aQuestionOutsideTheWindowsListIsReportedOnlyByTheMembershipWindow() {
        QFETCH(SearchInstance, instance);
        QFETCH(QString, input);
        QFETCH(QString, message);
        // The window shows the questions of one document only: 101 is not among them.
        QuestionLists lists = questionLists(QStringLiteral("select * from Quest where DocCode = 10"));
        auto s = makeSearch(instance);
        plug(*s, {&lists.topics, &lists.documents, &lists.questions});

        // Only question 100 is in the window's list, so locating 101 fails at the question step
        // while its topic 3/0 is still located and the question list stays on its first row,
        // 100/0.
        s->search(input);
        // The hit still counts: the counter reads "1 из 1" though the question could not be shown.
        QCOMPARE(s->counterText(), QStringLiteral("1 из 1"));
        QCOMPARE(lists.topics.currentKey(), QStringLiteral("3/0"));
        QCOMPARE(lists.questions.currentKey(), QStringLiteral("100/0"));
        if (message.isEmpty()) {
            QVERIFY(m_messages.shown.isEmpty());
            return;
        }
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.last().caption, kAttention);
        QCOMPARE(m_messages.last().text, message);
        QCOMPARE(m_messages.last().icon, MessageService::Icon::Information);

        // A hit the list does hold is shown without a word.
        m_messages.clear();
        // Question 100 is in the list, so this locate succeeds without a message.
        s->search(QStringLiteral("100"));
        QCOMPARE(lists.questions.currentKey(), QStringLiteral("100/0"));
        QVERIFY(m_messages.shown.isEmpty());
    }

    void theLearningBrowserFindsOnlyQuestionsOfTheChosenProgramme() {
        QuestionLists lists = questionLists();
        auto s = makeSearch(SearchInstance::Learning);
        plug(*s, {&lists.topics, &lists.documents, &lists.questions});
        // SelProgCode and SelProgLevel choose programme 7/0, which holds 100, 101 and 103.
        s->setParameter(QStringLiteral("SelProgCode"), 7);
        s->setParameter(QStringLiteral("SelProgLevel"), 0);

        // Question 102 also contains the text but belongs to programme 8/1, so two hits remain.
        s->search(QStringLiteral("напряжение"));
        QCOMPARE(keysOf(s->hits(), {"SysQuestCode"}), (QStringList{"100", "103"}));
        QCOMPARE(s->counterText(), QStringLiteral("1 из 2"));
        s->search(QStringLiteral("101"));
        QCOMPARE(keysOf(s->hits(), {"SysQuestCode"}), QStringList{"101"});
        QCOMPARE(lists.questions.currentKey(), QStringLiteral("101/0"));
        QVERIFY(m_messages.shown.isEmpty());

        // 102 exists in the bank but not in the chosen programme: a not-found message, an empty
        // counter, and the list stays on 101/0.
        s->search(QStringLiteral("102"));
        QCOMPARE(s->counterText(), QString());
        QCOMPARE(m_messages.last().text, codeNotFound("102"));
        QCOMPARE(lists.questions.currentKey(), QStringLiteral("101/0"));

        // New parameters take effect on the next search of the same controller.
        s->setParameter(QStringLiteral("SelProgCode"), 8);
        s->setParameter(QStringLiteral("SelProgLevel"), 1);
        s->search(QStringLiteral("напряжение"));
        QCOMPARE(keysOf(s->hits(), {"SysQuestCode"}), QStringList{"102"});
    }

    // ---- the personnel and saved-test variants ----

    void testdeskPersonnelLocatesTheCodeInItsListDirectly_data() {
        QTest::addColumn<SearchInstance>("instance");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("message");
        using I = SearchInstance;
        // Employee 11 is in the database but not in the window's list: PersonnelTestdesk locates
        // the typed code in the list directly and reports a miss, while PersonnelBankcraft finds
        // 11 in the database and counts a hit though its locate fails and the list stays on 10.
        QTest::newRow("testdesk, in the list") << I::PersonnelTestdesk << "20"
                                               << "1 из 1"
                                               << "20" << QString();
        QTest::newRow("testdesk, in the database only")
            << I::PersonnelTestdesk << "11" << QString() << "10" << codeNotFound("11");
        QTest::newRow("testdesk, nowhere")
            << I::PersonnelTestdesk << "99" << QString() << "10" << codeNotFound("99");
        QTest::newRow("bankcraft, in the database only") << I::PersonnelBankcraft << "11"
                                                         << "1 из 1"
                                                         << "10" << QString();
    }
    void testdeskPersonnelLocatesTheCodeInItsListDirectly() {
        QFETCH(SearchInstance, instance);
        QFETCH(QString, input);
        QFETCH(QString, counter);
        QFETCH(QString, current);
        QFETCH(QString, message);
        db::Transaction& tr = m_person->defaultTransaction();
        // The window's list leaves out employee 11.
        FakeList employees = makeList(searchlist::Employees, {"PersCode"},
                                      "select * from Person where PersCode <> 11 order by PersCode", &tr);
        auto s = makeSearch(instance, &tr);
        plug(*s, {&employees});

        // Every row makes exactly one locate, keyed by the input as typed, and neither step button
        // ends up enabled.
        s->search(input);
        verifyState(*s, counter, false, false);
        QCOMPARE(employees.currentKey(), current);
        QCOMPARE(m_journal, QStringList{"employees " + input});
        if (message.isEmpty()) {
            QVERIFY(m_messages.shown.isEmpty());
        } else {
            QCOMPARE(m_messages.shown.size(), 1);
            QCOMPARE(m_messages.last().caption, kAttention);
            QCOMPARE(m_messages.last().text, message);
        }
    }

    // After a code search SavedTestsTestdesk shows "1 из 1" yet keeps no hit list, hitCount and
    // currentHit being 0, while SavedTestsBankcraft keeps its single hit.
    void testdeskSavedTestsCloseTheHitListAfterACodeSearch() {
        FakeList tests = makeList(searchlist::Tests, {"TaskCode"}, "select * from Task order by TaskCode");
        auto testdesk = makeSearch(SearchInstance::SavedTestsTestdesk);
        plug(*testdesk, {&tests});
        testdesk->search(QStringLiteral("2"));
        verifyState(*testdesk, QStringLiteral("1 из 1"), false, false);
        QCOMPARE(tests.currentKey(), QStringLiteral("2"));
        QCOMPARE(testdesk->hitCount(), 0);
        QCOMPARE(testdesk->currentHit(), 0);

        // A text search still steps.
        testdesk->search(QStringLiteral("Тест"));
        verifyState(*testdesk, QStringLiteral("1 из 2"), false, true);
        testdesk->next();
        QCOMPARE(tests.currentKey(), QStringLiteral("2"));

        auto bankcraft = makeSearch(SearchInstance::SavedTestsBankcraft);
        plug(*bankcraft, {&tests});
        bankcraft->search(QStringLiteral("1"));
        verifyState(*bankcraft, QStringLiteral("1 из 1"), false, false);
        QCOMPARE(bankcraft->hitCount(), 1);
        QCOMPARE(tests.currentKey(), QStringLiteral("1"));

        // A code with no task gives the code message and clears the counter.
        testdesk->search(QStringLiteral("3"));
        QCOMPARE(m_messages.last().text, codeNotFound("3"));
        QCOMPARE(testdesk->counterText(), QString());
    }

    // ---- the find dialog ----

    void theFindDialogIsLaidOutAsNamed() {
        // Size is fixed at 230 by 150, as minimum and maximum sizes agree, and the dialog is
        // modal.
        TfmFind dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Поиск"));
        QCOMPARE(dialog.size(), QSize(230, 150));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(dialog.isModal());
        QVERIFY(dialog.findChild<QLineEdit*>("edCode"));
        const auto labels = dialog.findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](const QLabel* l) {
            return l->text() == QStringLiteral("Введите строку поиска:");
        }));
        QCOMPARE(dialog.findChild<QPushButton*>("bFind")->text(), QStringLiteral("Найти"));
        QCOMPARE(dialog.findChild<QPushButton*>("bCancel")->text(), QStringLiteral("Отмена"));
        // The dialog's centre must lie within one pixel of the centre of the primary screen's
        // available area, allowing for integer rounding of the centres.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(qAbs(dialog.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(dialog.geometry().center().y() - screen.center().y()) <= 1);
    }

    void theFindDialogTakesOnlyANonEmptyLine_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how"); // "find", "enter", "escape", "cancel"
        QTest::addColumn<int>("result");  // -1: still open
        QTest::addColumn<QString>("text");
        // An empty line keeps the dialog open whether Find or Enter is used, a line of blanks
        // counts as text, and Escape or Cancel rejects and leaves searchText empty even with 12
        // typed.
        QTest::newRow("find on an empty line") << ""
                                               << "find" << -1 << "";
        QTest::newRow("enter on an empty line") << ""
                                                << "enter" << -1 << "";
        QTest::newRow("find") << "boiler"
                              << "find" << int(QDialog::Accepted) << "boiler";
        QTest::newRow("enter") << "12"
                               << "enter" << int(QDialog::Accepted) << "12";
        QTest::newRow("blanks are a line") << "  "
                                           << "enter" << int(QDialog::Accepted) << "  ";
        QTest::newRow("escape") << "12"
                                << "escape" << int(QDialog::Rejected) << "";
        QTest::newRow("cancel") << "12"
                                << "cancel" << int(QDialog::Rejected) << "";
    }
    void theFindDialogTakesOnlyANonEmptyLine() {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(int, result);
        QFETCH(QString, text);
        TfmFind dialog;
        QSignalSpy finished(&dialog, &QDialog::finished);
        // open shows the modal dialog without blocking, so the test can wait for its window and
        // type into it.
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* edit = dialog.findChild<QLineEdit*>("edCode");
        QTest::keyClicks(edit, typed);
        if (how == "find")
            click(&dialog, "bFind");
        else if (how == "cancel")
            click(&dialog, "bCancel");
        else
            QTest::keyClick(edit, how == "enter" ? Qt::Key_Return : Qt::Key_Escape);

        // A negative expected result means the dialog must still be open and finished not yet
        // emitted.
        if (result < 0) {
            QVERIFY(dialog.isVisible());
            QCOMPARE(finished.count(), 0);
        } else {
            QVERIFY(!dialog.isVisible());
            QCOMPARE(finished.count(), 1);
            QCOMPARE(dialog.result(), result);
        }
        QCOMPARE(dialog.searchText(), text);
    }

    void theFindDialogActsOnReleasingTheKey() {
        TfmFind dialog;
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* edit = dialog.findChild<QLineEdit*>("edCode");
        QTest::keyClicks(edit, "7");
        // Pressing Return alone leaves the dialog open; only the release acts.
        QTest::keyPress(edit, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QTest::keyRelease(edit, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.searchText(), QStringLiteral("7"));
    }

    void askShowsTheDialogModallyAndDestroysIt() {
        QPointer<QWidget> seen;
        // ask blocks in the dialog's own event loop, so this zero-delay timer runs inside it,
        // finds the modal dialog and accepts with the keypad Enter key.
        QTimer::singleShot(0, [&seen] {
            seen = QApplication::activeModalWidget();
            QVERIFY(qobject_cast<TfmFind*>(seen.data()));
            auto* edit = seen->findChild<QLineEdit*>("edCode");
            QTest::keyClicks(edit, "O2 tank");
            QTest::keyClick(edit, Qt::Key_Enter);
        });
        QCOMPARE(TfmFind::ask(nullptr), QStringLiteral("O2 tank"));
        // The guarded pointer is null once ask returns, so ask deleted the dialog it made.
        QVERIFY(seen.isNull());
    }

    // ---- a window's controls ----

    void theWindowsControlsFollowTheSearch() {
        QWidget window;
        // Buttons named with suffix "T", so that bind, given the same suffix, finds bFindT and
        // lbFoundCntT.
        SearchButtons::create(&window, SearchButtonNames::withSuffix("T"));
        FakeList topics =
            makeList(searchlist::Topics, {"TemaCode", "TemaLevel"}, "select * from Tema order by TemaCode");
        RecordSearch search(searchConfig(SearchInstance::Topics), bankTr(), m_messages);
        plug(search, {&topics});
        QString answer = QStringLiteral("безопасн");
        // The ask returns the current value of answer, so clearing answer later stands for a
        // cancelled dialog.
        search.setAskText([&answer] { return answer; });
        const SearchButtons b = SearchButtons::bind(&window, search, SearchButtonNames::withSuffix("T"));
        QCOMPARE(b.find->objectName(), QStringLiteral("bFindT"));
        QCOMPARE(b.counter->objectName(), QStringLiteral("lbFoundCntT"));
        QCOMPARE(b.find->text(), QStringLiteral("Найти"));
        QCOMPARE(b.prev->text(), QStringLiteral("<"));
        QCOMPARE(b.next->text(), QStringLiteral(">"));
        QCOMPARE(b.find->toolTip(), QStringLiteral("Найти запись"));
        QCOMPARE(b.prev->toolTip(), QStringLiteral("Предыдущая найденная запись"));
        QCOMPARE(b.next->toolTip(), QStringLiteral("Следующая найденная запись"));
        QVERIFY(b.find->isEnabled());
        QVERIFY(!b.prev->isEnabled());
        QVERIFY(!b.next->isEnabled());

        b.find->click();
        QCOMPARE(b.counter->text(), QStringLiteral("1 из 3"));
        QVERIFY(!b.prev->isEnabled());
        QVERIFY(b.next->isEnabled());
        // Two steps from the first of three hits reach the last, topic 5/0.
        b.next->click();
        b.next->click();
        QCOMPARE(b.counter->text(), QStringLiteral("3 из 3"));
        QVERIFY(b.prev->isEnabled());
        QVERIFY(!b.next->isEnabled());
        QCOMPARE(topics.currentKey(), QStringLiteral("5/0"));
        b.prev->click();
        QCOMPARE(b.counter->text(), QStringLiteral("2 из 3"));

        // An empty answer cancels: counter and both buttons keep their state from "2 из 3".
        answer.clear();
        b.find->click();
        QCOMPARE(b.counter->text(), QStringLiteral("2 из 3"));
        QVERIFY(b.prev->isEnabled() && b.next->isEnabled());
    }

    void findAsksThroughTheDialogUnlessToldOtherwise() {
        QWidget window;
        SearchButtons::create(&window);
        FakeList cards =
            makeList(searchlist::CardSets, {"QCardSetCode"}, "select * from QCardSet order by 1");
        RecordSearch search(searchConfig(SearchInstance::CardSets), bankTr(), m_messages);
        plug(search, {&cards});
        // bind without a custom ask gives the search one that opens the find dialog, as hasAskText
        // shows.
        const SearchButtons b = SearchButtons::bind(&window, search);
        QVERIFY(search.hasAskText());
        // Queued before find is clicked, this runs inside the modal dialog's loop and enters card
        // set code 2.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TfmFind*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* edit = dialog->findChild<QLineEdit*>("edCode");
            QTest::keyClicks(edit, "2");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        b.find->click();
        QCOMPARE(b.counter->text(), QStringLiteral("1 из 1"));
        QCOMPARE(cards.currentKey(), QStringLiteral("2"));
    }

    void aFailingQueryIsReportedAndLeavesTheWindowUsable() {
        QWidget window;
        SearchButtons::create(&window);
        // A text query on a table the bank lacks makes the search fail at the database.
        SearchConfig broken = searchConfig(SearchInstance::Topics);
        broken.textSql =
            QStringLiteral("Select TemaCode from NoSuchTable where TemaName CONTAINING :TextToFind");
        RecordSearch search(broken, bankTr(), m_messages);
        search.setAskText([] { return QStringLiteral("безопасн"); });
        const SearchButtons b = SearchButtons::bind(&window, search);
        // The failure reaches the user as one message with the Error icon, and both step buttons
        // stay disabled.
        b.find->click();
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.last().icon, MessageService::Icon::Error);
        QVERIFY(!b.prev->isEnabled());
        QVERIFY(!b.next->isEnabled());
        bankTr().rollbackQuietly();
    }
};

// QTEST_MAIN builds a full application, which the widgets and dialogs these tests create need.
QTEST_MAIN(TstSearch)
#include "tst_search.moc"
