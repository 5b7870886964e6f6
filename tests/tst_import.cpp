// Importing questions from a text: the grammar of the text and the lines its errors point at, how a
// file's bytes become text, the writer's numbering and its all or nothing, the database's own refusal
// of a taken number, the import as "Внести в БД" runs it, the command line, and mutated texts.
#include "RecordingMessages.h"
#include "TestDatabases.h"
#include "tst_parsed_questions.h"

#include "AppContext.h"
#include "Cp1251.h"
#include "DbError.h"
#include "Statement.h"
#include "bankcraft/core/ImportCommand.h"
#include "bankcraft/core/ImportText.h"
#include "bankcraft/core/ImportWriter.h"
#include "bankcraft/core/QuestionImport.h"
#include "bankcraft/core/TextImportParser.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

using namespace bankcraft;

namespace {

using importfx::describe;

// A block of one question and its options ("1:text" right, "0:text" wrong), line by line.
QString block(const QString& header, const QString& question, const QStringList& options = {}) {
    QStringList lines{QStringLiteral("/*"), header, QStringLiteral("/-"), question, QStringLiteral("-/")};
    // o.left(1) is the right/wrong marker, and o.mid(2) skips the marker and its colon.
    for (const QString& o : options)
        lines << o.left(1) << QStringLiteral("/-") << o.mid(2) << QStringLiteral("-/");
    lines << QStringLiteral("*/");
    return lines.join(u'\n') + u'\n';
}

// Reads one integer and commits at once, so each count sees the latest committed rows and leaves
// no transaction open.
int count(db::Connection& conn, const QString& sql, const QVariantMap& params = {}) {
    db::Transaction& tr = conn.defaultTransaction();
    const int n = db::scalar(tr, sql, params).toInt();
    tr.commit();
    return n;
}

// The writer stores this as topic 1 at level 0, document 5 at level 0, and SysQuestLevel 2, as
// writerNumbersEachGroupAndFillsTheRows checks.
const ImportTarget kTarget{1, 0, 5, 0, 2};

// A bank with topic 1/0 and document 5/0 linked, at level 2.
std::unique_ptr<db::Connection> pairBank(TestDatabases& dbs, const QString& name) {
    auto bank = dbs.createBank(name, true, 2);
    db::Transaction& tr = bank->defaultTransaction();
    db::exec(tr, QStringLiteral("insert into TEMA (TemaCode, TemaLevel, TemaName) values (1, 0, 'Тема')"));
    db::exec(tr, QStringLiteral("insert into DOC (DocCode, DocLevel, DocName) values (5, 0, 'Документ')"));
    db::exec(tr, QStringLiteral(
                     "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 0, 5, 0)"));
    tr.commit();
    return bank;
}

// Stores a question in topic code 1 at the given level and document docCode at level 0, with
// RazdCode and GlavaCode 1, the given ParaCode, and the given number as QuestCode. sysCode is its
// SysQuestCode.
void insertQuestion(db::Transaction& tr, int sysCode, int temaLevel, int docCode, int para, int number) {
    db::exec(tr,
             QStringLiteral(
                 "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                 "RazdCode, GlavaCode, ParaCode, QuestCode, QuestText) values (:S, 0, 1, :TL, :D, 0, 1, 1, "
                 ":P, :N, 'Вопрос')"),
             {{"S", sysCode}, {"TL", temaLevel}, {"D", docCode}, {"P", para}, {"N", number}});
}

} // namespace

// Each case that writes copies a template bank made once in initTestCase, instead of building a
// bank from the schema again.
class TestImport : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void grammar_data();
    void grammar();
    void header_data();
    void header();
    void errorSpanIsTheLineAsWritten_data();
    void errorSpanIsTheLineAsWritten();
    void fileBytesBecomeText_data();
    void fileBytesBecomeText();
    void writerNumbersEachGroupAndFillsTheRows();
    void writerStoresNothingWhenTheDatabaseRefusesARow();
    void databaseRefusesATakenNumber();
    void importOutcomes_data();
    void importOutcomes();
    void commandLine_data();
    void commandLine();
    void mutatedTextsStoreEveryBlockOrNothing_data();
    void mutatedTextsStoreEveryBlockOrNothing();

  private:
    // Copies a template file to a new name under dbs and opens it. QFile::copy will not overwrite
    // an existing file, so an existing name throws instead of reusing a bank.
    std::unique_ptr<db::Connection> copyBank(TestDatabases& dbs, const QString& from, const QString& name);

    // Banks are built once from the schema, which takes seconds, and copied for every case.
    TestDatabases m_templates;
};

void TestImport::initTestCase() {
    // Closed at once so the file can be copied while no connection holds it.
    pairBank(m_templates, QStringLiteral("pair.fdb"))->close();
    // For the command line: a bank at level 1 with topics 1/0, 2/0, 2/1 and documents 5/0, 6/0, where
    // document 5 is linked to every topic and 6 to none; another bank with topic 7 and document 5.
    auto def = m_templates.createBank(QStringLiteral("default.fdb"), true, 1);
    auto other = m_templates.createBank(QStringLiteral("other.fdb"), true, 0);
    // Both banks get documents 5 and 6. Each topic is linked only to document 5, which leaves
    // document 6 linked to nothing.
    for (auto [conn, temas] : {std::pair{def.get(), QList<QPair<int, int>>{{1, 0}, {2, 0}, {2, 1}}},
                               std::pair{other.get(), QList<QPair<int, int>>{{7, 0}}}}) {
        db::Transaction& tr = conn->defaultTransaction();
        for (const int doc : {5, 6})
            db::exec(tr, QStringLiteral("insert into DOC (DocCode, DocLevel) values (:D, 0)"), {{"D", doc}});
        for (const auto& [code, level] : temas) {
            db::exec(tr, QStringLiteral("insert into TEMA (TemaCode, TemaLevel) values (:C, :L)"),
                     {{"C", code}, {"L", level}});
            db::exec(
                tr,
                QStringLiteral(
                    "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (:C, :L, 5, 0)"),
                {{"C", code}, {"L", level}});
        }
        tr.commit();
        // Closed so that copyBank can copy the file afterwards.
        conn->close();
    }
}

std::unique_ptr<db::Connection> TestImport::copyBank(TestDatabases& dbs, const QString& from,
                                                     const QString& name) {
    const QString path = dbs.path(name);
    if (!QFile::copy(m_templates.path(from), path))
        throw std::runtime_error("cannot copy the template bank");
    auto conn = std::make_unique<db::Connection>(TestDatabases::params(path));
    conn->open();
    return conn;
}

// Each row gives a text, the questions describe() should report (blocks split by "; ", options as
// marker[text]), and the expected error message. Empty strings stand for no questions and no
// error.
void TestImport::grammar_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<QString>("error");

    const QString marker =
        QStringLiteral("Не могу найти признак правильности для варианта ответа\r\nСтрока 6");
    QTest::newRow("two options") << block("2|1|4", "Что?", {"1:Верно", "0:Неверно"})
                                 << "2|1|4 [Что?] 1[Верно] 0[Неверно]" << QString();
    // Blank lines, including lines of spaces, are skipped between blocks.
    QTest::newRow("no options, blocks apart") << "\n  \n" + block("1|1|1", "А") + "\n\n" + block("1|1|2", "Б")
                                              << "1|1|1 [А]; 1|1|2 [Б]" << QString();
    QTest::newRow("blank lines between all parts") << "/*\n\n1|1|1\n\n/-\nА\n-/\n\n1\n\n/-\nБ\n-/\n\n*/"
                                                   << "1|1|1 [А] 1[Б]" << QString();
    QTest::newRow("tags with spaces") << " / * \n1|1|1\n/ -\nА\n - / \n 1 \n /- \nБ\n-/\n* /\n"
                                      << "1|1|1 [А] 1[Б]" << QString();
    // Inside a text, only a line that is just a closing tag ends it. Lines that merely contain
    // tags stay text, joined with \r\n.
    QTest::newRow("tags inside a text are text") << "/*\n1|1|1\n/-\nсм. /* здесь\n-/ и */\n-/\n*/"
                                                 << "1|1|1 [см. /* здесь\r\n-/ и */]" << QString();
    // Blank lines before a text's first line are dropped. Spaces, inner blank lines and a trailing
    // blank line are kept, for example "  Первая  \r\n\r\nВторая\r\n".
    QTest::newRow("text lines kept as written") << "/*\n1|1|1\n/-\n\n\n  Первая  \n\nВторая\n\n-/\n*/"
                                                << "1|1|1 [  Первая  \r\n\r\nВторая\r\n]" << QString();
    // A line of spaces counts as the first text line, unlike the blank lines before it in the
    // previous row.
    QTest::newRow("a line of spaces opens the text") << "/*\n1|1|1\n/-\n   \nА\n-/\n*/"
                                                     << "1|1|1 [   \r\nА]" << QString();
    QTest::newRow("empty texts") << "/*\n1|1|1\n/-\n-/\n0\n/-\n\n-/\n*/"
                                 << "1|1|1 [] 0[]" << QString();
    QTest::newRow("last block needs no */") << block("1|1|1", "А") + block("1|1|2", "Б", {"1:В"}).chopped(3)
                                            << "1|1|1 [А]; 1|1|2 [Б] 1[В]" << QString();
    // Input that ends inside an unfinished block drops that block without an error. Only the
    // complete blocks come back.
    QTest::newRow("ends inside a question text") << block("1|1|1", "А") + "/*\n1|1|2\n/-\nБ"
                                                 << "1|1|1 [А]" << QString();
    QTest::newRow("ends after a header") << block("1|1|1", "А") + "/*\n1|1|2\n"
                                         << "1|1|1 [А]" << QString();
    QTest::newRow("ends inside an answer text") << "/*\n1|1|1\n/-\nА\n-/\n1\n/-\nБ\n-/\n0\n/-\nВ"
                                                << "1|1|1 [А] 1[Б]" << QString();

    QTest::newRow("no /* before a block")
        << "\nА\n"
        << QString() << "Не могу найти начало тестового задания\r\nСтрока 2";
    QTest::newRow("a line between blocks")
        << block("1|1|1", "А") + "мусор\n"
        << QString() << "Не могу найти начало тестового задания\r\nСтрока 7";
    QTest::newRow("no /- after the header") << "/*\n1|1|1\nА\n"
                                            << QString() << "Не могу найти начало текста вопроса\r\nСтрока 3";
    // A start tag inside a question text is reported as a missing closing tag, on the line of that
    // tag.
    QTest::newRow("/* inside a question text")
        << "/*\n1|1|1\n/-\nА\n/*\n"
        << QString() << "Не найден закрывающий тег текста вопроса\r\nСтрока 5";
    QTest::newRow("/- inside a question text")
        << "/*\n1|1|1\n/-\nА\n / - \n"
        << QString() << "Не найден закрывающий тег текста вопроса\r\nСтрока 5";
    QTest::newRow("/* where an option is expected")
        << "/*\n1|1|1\n/-\nА\n-/\n/*\n"
        << QString() << "Не найден закрывающий тег текстового задания\r\nСтрока 6";
    QTest::newRow("marker 01") << "/*\n1|1|1\n/-\nА\n-/\n01\n" << QString() << marker;
    QTest::newRow("marker 2") << "/*\n1|1|1\n/-\nА\n-/\n2\n" << QString() << marker;
    QTest::newRow("marker да") << "/*\n1|1|1\n/-\nА\n-/\nда\n" << QString() << marker;
    QTest::newRow("option text without marker") << "/*\n1|1|1\n/-\nА\n-/\n/-\n" << QString() << marker;
    QTest::newRow("no /- after a marker") << "/*\n1|1|1\n/-\nА\n-/\n1\nБ\n"
                                          << QString() << "Не могу найти начало текста ответа\r\nСтрока 7";
    QTest::newRow("*/ inside an answer text")
        << "/*\n1|1|1\n/-\nА\n-/\n1\n/-\nБ\n*/\n"
        << QString() << "Не найден закрывающий тег текста ответа\r\nСтрока 9";
    QTest::newRow("error after good blocks")
        << block("1|1|1", "А", {"1:Б"}) + "/*\n1|1|1\n/-\nВ\n-/\nx\n"
        << QString() << "Не могу найти признак правильности для варианта ответа\r\nСтрока 16";
}

void TestImport::grammar() {
    QFETCH(QString, text);
    QFETCH(QString, blocks);
    QFETCH(QString, error);
    const ParseResult r = TextImportParser().parse(text);
    // No error compares as an empty message, matching the data's empty string.
    QCOMPARE(r.error ? r.error->message : QString(), error);
    QCOMPARE(describe(r.questions), blocks);
}

void TestImport::header_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("blocks"); // empty: the header is refused

    // Spaces anywhere in the header are removed before the numbers are read, even inside a number:
    // "1 2" becomes 12.
    QTest::newRow("spaces around all") << "1 | 2 | 3"
                                       << "1|2|3 [А]";
    QTest::newRow("no spaces") << "1|2|3"
                               << "1|2|3 [А]";
    QTest::newRow("spaces here and there") << " 1|2 |3 "
                                           << "1|2|3 [А]";
    // A leading + is dropped and a minus is kept in the header describe() reports.
    QTest::newRow("signs") << "-1|+2|0"
                           << "-1|2|0 [А]";
    QTest::newRow("spaces inside a number") << "1 2|3|4 5"
                                            << "12|3|45 [А]";
    QTest::newRow("two numbers") << "1|2" << QString();
    QTest::newRow("empty paragraph") << "1|2|" << QString();
    QTest::newRow("letter") << "a|2|3" << QString();
    QTest::newRow("four numbers") << "1|2|3|4" << QString();
    QTest::newRow("empty section") << "|2|3" << QString();
    QTest::newRow("sign alone") << "1|-|3" << QString();
    // A tab is not removed like a space, so the header no longer parses.
    QTest::newRow("tab is not a space") << "1\t|2|3" << QString();
    // 2147483648 is one more than the largest 32-bit signed integer, so the number does not fit.
    QTest::newRow("beyond 32 bits") << "2147483648|1|1" << QString();
    QTest::newRow("no bars") << "123" << QString();
}

void TestImport::header() {
    QFETCH(QString, line);
    QFETCH(QString, blocks);
    const ParseResult r =
        TextImportParser().parse(QStringLiteral("/*\n") + line + QStringLiteral("\n/-\nА\n-/\n*/"));
    QCOMPARE(describe(r.questions), blocks);
    if (blocks.isEmpty()) {
        QVERIFY(r.error);
        // The message quotes the line as written, including its spaces, and puts a space before
        // "Строка".
        QCOMPARE(r.error->message, QStringLiteral("Ошибка в заголовоке вопроса:\r\n\"") + line +
                                       QStringLiteral("\"\r\n Строка 2"));
    } else {
        QVERIFY(r.ok());
    }
}

void TestImport::errorSpanIsTheLineAsWritten_data() {
    // The break after each of the six lines. In the LF row the last line has none, so the text
    // ends without a break.
    QTest::addColumn<QStringList>("breaks"); // the break after each line
    QTest::newRow("CR LF") << QStringList{"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n"};
    QTest::newRow("LF") << QStringList{"\n", "\n", "\n", "\n", "\n", ""};
    QTest::newRow("CR") << QStringList{"\r", "\r", "\r", "\r", "\r", "\r"};
    QTest::newRow("mixed") << QStringList{"\r", "\n", "\r\n", "\r", "\n", "\r\n"};
    QTest::newRow("LF CR is two breaks") << QStringList{"\n\r", "\r\n", "\n", "\r\n", "\r", "\n"};
}

void TestImport::errorSpanIsTheLineAsWritten() {
    QFETCH(QStringList, breaks);
    const QStringList lines{"/*", "  1|1|1", "/-", "Текст", "-/", "  лишняя строка "};
    QString text;
    for (int i = 0; i < lines.size(); ++i)
        text += lines.at(i) + breaks.value(i);
    // "\n\r" is read as two breaks, LF and then CR. That inserts a blank line and moves the stray
    // line from 6 to 7, while "\r\n" counts as one break.
    const int expectedLine = 6 + (breaks.first() == QLatin1String("\n\r") ? 1 : 0);
    const ParseResult r = TextImportParser().parse(text);
    QVERIFY(r.error);
    QCOMPARE(r.error->span.line, expectedLine);
    QVERIFY(r.error->message.endsWith(QStringLiteral("Строка ") + QString::number(expectedLine)));
    // The span starts where the stray line starts and covers its leading and trailing spaces but
    // not its break.
    QCOMPARE(r.error->span.offset, int(text.lastIndexOf(QStringLiteral("  лишняя"))));
    QCOMPARE(text.mid(r.error->span.offset, r.error->span.length), QStringLiteral("  лишняя строка "));
}

void TestImport::fileBytesBecomeText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Whether decodeImportFile should report the bytes as UTF-8.
    QTest::addColumn<bool>("utf8");

    const QString cyr = QStringLiteral("/*\r\nВопрос «ёлка»\r\n");
    QTest::newRow("1251") << cp1251::fromUnicode(cyr) << cyr << false;
    QTest::newRow("UTF-8 with Cyrillic") << cyr.toUtf8() << cyr << true;
    QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF") + cyr.toUtf8() << cyr << true;
    // The byte-order mark alone marks the bytes as UTF-8, even with no letters beyond ASCII.
    QTest::newRow("byte-order mark, ASCII only")
        << QByteArray("\xEF\xBB\xBF/*\n1|1|1") << "/*\n1|1|1" << true;
    // Pure ASCII is reported as not UTF-8. Read either way it gives the same text.
    QTest::newRow("ASCII only") << QByteArray("/*\n1|1|1") << "/*\n1|1|1" << false;
    // C3 A9 is valid UTF-8 ("é") but here two 1251 letters; a cut-off sequence at the end is not UTF-8.
    QTest::newRow("1251 that breaks off as UTF-8")
        << QByteArray("\xC3\xA9\xD0") << QStringLiteral("Г©Р") << false;
    // Valid UTF-8 with no letters beyond ASCII is still read as 1251 and reported as not UTF-8.
    QTest::newRow("UTF-8 without letters beyond ASCII")
        << QByteArray("a \xE2\x80\x94 b") << QStringLiteral("a \u0432\u0402\u201D b") << false;
}

void TestImport::fileBytesBecomeText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, utf8);
    // Starts at the opposite of the expected value, so the check fails unless decodeImportFile
    // writes the flag.
    bool wasUtf8 = !utf8;
    QCOMPARE(decodeImportFile(bytes, &wasUtf8), text);
    QCOMPARE(wasUtf8, utf8);
}

void TestImport::writerNumbersEachGroupAndFillsTheRows() {
    TestDatabases dbs;
    auto bank = copyBank(dbs, QStringLiteral("pair.fdb"), QStringLiteral("bank.fdb"));
    db::Transaction& tr = bank->defaultTransaction();
    // Group 1|1|1 of topic code 1 and document 5 holds 1, 2 and 7; the 7 belongs to the topic's other
    // level, which shares the group. Document 6 has a group of its own.
    insertQuestion(tr, 1, 0, 5, 1, 1);
    // SysQuestCode 3 is at topic level 1, yet its number 7 still counts in the shared group.
    insertQuestion(tr, 2, 0, 5, 1, 2);
    insertQuestion(tr, 3, 1, 5, 1, 7);
    insertQuestion(tr, 4, 0, 6, 1, 20);
    // The generator is set so the written questions get system codes 101, 102 and 103 in text
    // order.
    db::exec(tr, QStringLiteral("set generator GN_SYSQUESTCODE to 100"));
    tr.commit();

    const ParsedQuestions questions{
        {1, 1, 1, QStringLiteral("Первый"), {{QStringLiteral("да"), 1}, {QStringLiteral("нет"), 0}}},
        {1, 1, 2, QStringLiteral("Второй"), {}},
        {1,
         1,
         1,
         QStringLiteral("Третий\r\nстрока"),
         {{QStringLiteral("а"), 0}, {QStringLiteral("б"), 0}, {QStringLiteral("в"), 1}}},
    };
    ImportWriter(*bank).write(kTarget, questions);

    const db::Rows quests =
        db::query(tr, QStringLiteral("select * from QUEST where SysQuestCode > 100 order by SysQuestCode"));
    QCOMPARE(quests.size(), 3);
    // Each question gets one above its group's highest number, and gaps are not filled. Group
    // 1|1|1 already holds 1, 2 and 7, so the first and third questions get 8 and 9. Group 1|1|2 is
    // empty, so the second gets 1.
    const int numbers[] = {8, 1, 9};
    for (int i = 0; i < 3; ++i) {
        const db::Row& q = quests.at(i);
        QCOMPARE(q.integer("SysQuestCode"), 101 + i);
        QCOMPARE(q.integer("SysQuestLevel"), 2);
        QCOMPARE(QList<int>({q.integer("TemaCode"), q.integer("TemaLevel"), q.integer("DocCode"),
                             q.integer("DocLevel")}),
                 QList<int>({1, 0, 5, 0}));
        QCOMPARE(QList<int>({q.integer("RazdCode"), q.integer("GlavaCode"), q.integer("ParaCode"),
                             q.integer("QuestCode")}),
                 QList<int>({1, 1, questions.at(i).paraCode, numbers[i]}));
        QCOMPARE(q.text("QuestText"), questions.at(i).text);
        // The help, picture and picture-comment columns are left empty and the picture body null.
        QCOMPARE(q.text("HelpFile") + q.text("PictFile") + q.text("PictComment"), QString());
        QVERIFY(q.isNull("PictBody"));
    }
    QStringList answers;
    for (const db::Row& a :
         db::query(tr, QStringLiteral("select * from ANSWER order by SysQuestCode, AnsCode")))
        answers << QStringLiteral("%1/%2 %3 %4 %5")
                       .arg(a.integer("SysQuestCode"))
                       .arg(a.integer("SysQuestLevel"))
                       .arg(a.integer("AnsCode"))
                       .arg(a.integer("Correct"))
                       .arg(a.text("AnsText"));
    tr.commit();
    // Options are numbered from 1 within each question in text order, Correct copies the marker,
    // and question 102 has no answers.
    QCOMPARE(answers,
             QStringList({"101/2 1 1 да", "101/2 2 0 нет", "103/2 1 0 а", "103/2 2 0 б", "103/2 3 1 в"}));
}

void TestImport::writerStoresNothingWhenTheDatabaseRefusesARow() {
    TestDatabases dbs;
    auto bank = copyBank(dbs, QStringLiteral("pair.fdb"), QStringLiteral("bank.fdb"));
    // The third question's option is longer than its column holds.
    const ParsedQuestions questions{
        {1, 1, 1, QStringLiteral("Первый"), {{QStringLiteral("да"), 1}}},
        {1, 1, 1, QStringLiteral("Второй"), {{QStringLiteral("да"), 1}}},
        {1, 1, 1, QStringLiteral("Третий"), {{QStringLiteral("да"), 1}, {QString(2001, u'я'), 0}}},
    };
    // The option of 2001 characters makes the database refuse the last row. The writer throws
    // db::Error, and the two questions written before it are not kept either.
    QVERIFY_THROWS_EXCEPTION(db::Error, ImportWriter(*bank).write(kTarget, questions));
    QCOMPARE(count(*bank, QStringLiteral("select count(*) from QUEST")), 0);
    QCOMPARE(count(*bank, QStringLiteral("select count(*) from ANSWER")), 0);
    // The connection is fit for the next import, which numbers from 1 again.
    ImportWriter(*bank).write(kTarget, questions.mid(0, 1));
    // The same connection imports again, and numbering starts at 1, so the refused import left no
    // rows and no open transaction behind.
    QCOMPARE(count(*bank, QStringLiteral("select max(QuestCode) from QUEST")), 1);
}

void TestImport::databaseRefusesATakenNumber() {
    TestDatabases dbs;
    auto first = copyBank(dbs, QStringLiteral("pair.fdb"), QStringLiteral("bank.fdb"));
    // A second connection to the same file acts as a second designer working at the same moment.
    db::Connection second(TestDatabases::params(dbs.path(QStringLiteral("bank.fdb"))));
    second.open();
    // Two designers save number 3 of group 1|1|1 at the same moment: the second is refused at once,
    // whichever level its topic has, and is refused again after the first has committed.
    db::Transaction& a = first->defaultTransaction();
    db::Transaction& b = second.defaultTransaction();
    // Stays uncommitted until a.commit() below.
    insertQuestion(a, 1, 0, 5, 1, 3);
    try {
        // Same document, paragraph group and number as the pending row, at another topic level.
        // Either error code is accepted.
        insertQuestion(b, 2, 1, 5, 1, 3);
        QFAIL("a second question with a taken number was stored");
    } catch (const db::Error& e) {
        QVERIFY2(e.hasCode(db::codes::UniqueViolation) || e.hasCode(db::codes::LockConflict),
                 qPrintable(e.message()));
    }
    // Rolls back b's failed transaction before its next insert.
    b.rollback();
    a.commit();
    // Once the first row is committed, the number is refused at topic level 0 as well.
    QVERIFY_THROWS_EXCEPTION(db::Error, insertQuestion(b, 2, 0, 5, 1, 3));
    b.rollback();
    // The same number elsewhere is free: another paragraph, another document.
    insertQuestion(b, 2, 0, 5, 2, 3);
    insertQuestion(b, 3, 0, 6, 1, 3);
    b.commit();
    // Number 3 is accepted in paragraph 2 and in document 6. The document and paragraph take part
    // in the uniqueness and the topic level does not, so the rows total three: a's and b's two.
    QCOMPARE(count(*first, QStringLiteral("select count(*) from QUEST where QuestCode = 3")), 3);
}

void TestImport::importOutcomes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("selectedLine");

    const QString parseCaption = QStringLiteral("Ошибка разбора документа");
    // Both an empty text and a text of one line count as no text, and nothing is stored.
    QTest::newRow("empty panel") << QString() << int(ImportOutcome::Kind::NoText) << "Внимание"
                                 << "Загрузите текстовый файл" << 0 << 0;
    QTest::newRow("one line") << "/*\n"
                              << int(ImportOutcome::Kind::NoText) << "Внимание"
                              << "Загрузите текстовый файл" << 0 << 0;
    QTest::newRow("one question") << block("1|1|1", "А") << int(ImportOutcome::Kind::Stored) << QString()
                                  << "В БД успешно внесено 1 вопросов." << 1 << 0;
    // Blank lines only is not treated as no text. It succeeds with 0 questions.
    QTest::newRow("nothing but blank lines")
        << "\n\n\n"
        << int(ImportOutcome::Kind::Stored) << QString() << "В БД успешно внесено 0 вопросов." << 0 << 0;
    // The unfinished third block is dropped silently, and the two complete blocks are stored.
    QTest::newRow("ends inside a question")
        << block("1|1|1", "А") + block("1|1|1", "Б") + "/*\n1|1|1\n/-\nВ\n"
        << int(ImportOutcome::Kind::Stored) << QString() << "В БД успешно внесено 2 вопросов." << 2 << 0;
    // Five blocks of seven lines, blank lines 36 to 39, and a stray line 40.
    QString fiveBlocks;
    for (int i = 1; i <= 5; ++i)
        fiveBlocks += block("1|1|1", QStringLiteral("Вопрос %1").arg(i)) + u'\n';
    QTest::newRow("error on line 40 after five blocks")
        << fiveBlocks + "\n\n\n\n  лишняя строка\n/*\n"
        << int(ImportOutcome::Kind::ParseFailed) << parseCaption
        << "Не могу найти начало тестового задания\r\nСтрока 40" << 0 << 40;
    // The 4001-character question is refused by the database. The first question is not stored
    // either, and the message window reuses the parse caption.
    QTest::newRow("refused by the database")
        << block("1|1|1", "А") + block("1|1|1", QString(4001, u'я')) << int(ImportOutcome::Kind::WriteFailed)
        << parseCaption << "Неизвестная ошибка" << 0 << 0;
}

void TestImport::importOutcomes() {
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(int, stored);
    QFETCH(int, selectedLine);
    TestDatabases dbs;
    auto bank = copyBank(dbs, QStringLiteral("pair.fdb"), QStringLiteral("bank.fdb"));

    const ImportOutcome out = importQuestionText(*bank, kTarget, text);
    QCOMPARE(int(out.kind), kind);
    QCOMPARE(out.caption, caption);
    QCOMPARE(out.message, message);
    // The error icon is used for both failures. Every other outcome, no text included, uses the
    // information icon.
    QCOMPARE(out.icon,
             out.kind == ImportOutcome::Kind::ParseFailed || out.kind == ImportOutcome::Kind::WriteFailed
                 ? MessageService::Icon::Error
                 : MessageService::Icon::Information);
    // serverText is filled exactly when the write failed.
    QCOMPARE(out.kind == ImportOutcome::Kind::WriteFailed, !out.serverText.isEmpty());
    QCOMPARE(out.stored, stored);
    QCOMPARE(count(*bank, QStringLiteral("select count(*) from QUEST")), stored);
    QCOMPARE(out.span.line, selectedLine);
    // For a parse failure the span selects the offending line in the text the user gave.
    if (selectedLine)
        QCOMPARE(text.mid(out.span.offset, out.span.length), QStringLiteral("  лишняя строка"));
}

void TestImport::commandLine_data() {
    QTest::addColumn<QStringList>("args"); // {file}, {utf8}, {bad}, {other} stand for the fixture's files
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // all that is printed; with a final "…", how it begins
    QTest::addColumn<QString>("bank");   // the bank written to: "default" or "other"
    QTest::addColumn<QString>("stored"); // the questions it then holds, "tema/doc: text; ..."

    // Printed after every argument error, after the specific message.
    const QString usage = QStringLiteral("\nИспользование: bankcraft --import ФАЙЛ --tema КОД[:УРОВЕНЬ] "
                                         "--doc КОД[:УРОВЕНЬ] [--format zelv|gift|aiken] [--place Р|Г|П] "
                                         "[--bank ПОДКЛЮЧЕНИЕ]\n");
    const QString twoStored = QStringLiteral("В БД успешно внесено 2 вопросов.\n");
    QTest::newRow("codes without levels")
        << QStringList{"--import", "{file}", "--tema", "1", "--doc", "5"} << 0 << twoStored << "default"
        << "1:0/5:0 Ёж; 1:0/5:0 Уж";
    // "--name=value" works as well as a separate value, options come in any order, and a level
    // follows the code after a colon.
    QTest::newRow("levels and =") << QStringList{"--doc=5:0", "--tema=2:1", "--import={file}"} << 0
                                  << twoStored << "default"
                                  << "2:1/5:0 Ёж; 2:1/5:0 Уж";
    QTest::newRow("UTF-8 file") << QStringList{"--import", "{utf8}", "--tema", "1", "--doc", "5"} << 0
                                << "В БД успешно внесено 1 вопросов.\n"
                                << "default"
                                << "1:0/5:0 Щука";
    QTest::newRow("another bank") << QStringList{"--import", "{file}", "--tema", "7",
                                                 "--doc",    "5",      "--bank", "{other}"}
                                  << 0 << twoStored << "other"
                                  << "7:0/5:0 Ёж; 7:0/5:0 Уж";
    // The server's message goes on beyond this, so the "…" row compares it as a prefix only.
    QTest::newRow("no such bank") << QStringList{"--import", "{file}", "--tema", "1",
                                                 "--doc",    "5",      "--bank", "{dir}/нет.fdb"}
                                  << 1 << "Ошибка сервера\nФайл базы данных не найден.\nВ результате попытки подключения к серверу\n…"
                                  << "default"
                                  << "";
    // Code 2 exists at levels 0 and 1 in the default bank, so a code without a level is ambiguous.
    // The message lists the levels found.
    QTest::newRow("code of two topics")
        << QStringList{"--import", "{file}", "--tema", "2", "--doc", "5"} << 1
        << "Кодом 2 обозначено несколько тем (уровни 0, 1); укажите уровень: --tema 2:УРОВЕНЬ\n"
        << "default"
        << "";
    QTest::newRow("unknown topic") << QStringList{"--import", "{file}", "--tema", "9", "--doc", "5"} << 1
                                   << "Тема с кодом 9 не найдена\n"
                                   << "default"
                                   << "";
    QTest::newRow("unknown level") << QStringList{"--import", "{file}", "--tema", "1", "--doc", "5:3"} << 1
                                   << "Документ с кодом 5 и уровнем 3 не найден\n"
                                   << "default"
                                   << "";
    // Document 6 exists but is linked to no topic.
    QTest::newRow("pair not linked")
        << QStringList{"--import", "{file}", "--tema", "1", "--doc", "6"} << 1
        << "Документ с кодом 6 (уровень 0) не связан с темой с кодом 1 (уровень 0)\n"
        << "default"
        << "";
    QTest::newRow("faulty text")
        << QStringList{"--import", "{bad}", "--tema", "1", "--doc", "5"} << 1
        << "Ошибка разбора документа\nНе могу найти начало текста вопроса\nСтрока 9\n"
        << "default"
        << "";
    QTest::newRow("missing file") << QStringList{"--import", "{dir}/нет.txt", "--tema", "1", "--doc", "5"}
                                  << 1 << "Не удалось открыть файл \"{dir}/нет.txt\"\n"
                                  << "default"
                                  << "";
    QTest::newRow("no --doc") << QStringList{"--import", "{file}", "--tema", "1"} << 1
                              << "Не указан параметр --doc" + usage << "default"
                              << "";
    QTest::newRow("unknown option") << QStringList{"--import", "{file}", "--tema",   "1",
                                                   "--doc",    "5",      "--verbose"}
                                    << 1 << "Неизвестный параметр: --verbose" + usage << "default"
                                    << "";
    // "--import" as the last argument has no value after it.
    QTest::newRow("option without value") << QStringList{"--tema", "1", "--doc", "5", "--import"} << 1
                                          << "Не указано значение параметра --import" + usage << "default"
                                          << "";
    QTest::newRow("option twice") << QStringList{"--import", "{file}", "--tema", "1",
                                                 "--tema",   "1",      "--doc",  "5"}
                                  << 1 << "Параметр --tema указан дважды" + usage << "default"
                                  << "";
    QTest::newRow("code not a number") << QStringList{"--import", "{file}", "--tema", "1:x", "--doc", "5"}
                                       << 1 << "Неверное значение параметра --tema: 1:x" + usage << "default"
                                       << "";
}

void TestImport::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, bank);
    QFETCH(QString, stored);

    // The program's default bank under its working directory, and another.
    TestDatabases dbs;
    // The bank at Base/ZELV_BTZ.demo under the working directory is the one written when no --bank
    // is given.
    QVERIFY(QDir(dbs.dir()).mkpath(QStringLiteral("Base")));
    auto def = copyBank(dbs, QStringLiteral("default.fdb"), QStringLiteral("Base/ZELV_BTZ.demo"));
    auto other = copyBank(dbs, QStringLiteral("other.fdb"), QStringLiteral("other.fdb"));
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dbs.path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // q.txt holds two questions in 1251, u.txt one question in UTF-8, and bad.txt a good block
    // followed by a broken one.
    write(QStringLiteral("q.txt"),
          cp1251::fromUnicode(block("1|1|1", "Ёж", {"1:да"}) + block("1|1|2", "Уж")));
    write(QStringLiteral("u.txt"), block("1|1|1", "Щука").toUtf8());
    write(QStringLiteral("bad.txt"), cp1251::fromUnicode(block("1|1|1", "Ёж") + "/*\n1|1|1\nЁж\n"));
    // Placeholders are replaced with real paths in both the arguments and the expected output, so
    // messages that echo a path compare exactly.
    const auto fill = [&](QString s) {
        return s.replace(QStringLiteral("{file}"), dbs.path(QStringLiteral("q.txt")))
            .replace(QStringLiteral("{utf8}"), dbs.path(QStringLiteral("u.txt")))
            .replace(QStringLiteral("{bad}"), dbs.path(QStringLiteral("bad.txt")))
            .replace(QStringLiteral("{other}"), dbs.path(QStringLiteral("other.fdb")))
            .replace(QStringLiteral("{dir}"), dbs.dir());
    };
    for (QString& a : args)
        a = fill(a);

    // Records any message window. The command must print to the stream only and show none.
    RecordingMessages windows;
    AppContext ctx(ProgramKind::Bankcraft, dbs.dir(), dbs.dir(), dbs.path(QStringLiteral("bankcraft.ini")),
                   &windows);
    QString err;
    QTextStream stream(&err);
    QCOMPARE(runImportCommand(ctx, args, stream), exitCode);
    // An expected output ending in "…" is compared as a prefix, because the rest of the server's
    // text is not fixed here.
    if (output.endsWith(u'…'))
        QVERIFY2(err.startsWith(fill(output.chopped(1))), qPrintable(err));
    else
        QCOMPARE(err, fill(output));
    QVERIFY(windows.shown.isEmpty());
    // The context must keep the message service it was given.
    QCOMPARE(&ctx.messages(), static_cast<MessageService*>(&windows));

    // Only the bank named in the row may hold questions afterwards. The other must stay empty, as
    // must both after a failure.
    for (db::Connection* conn : {def.get(), other.get()}) {
        QStringList rows;
        db::Transaction& tr = conn->defaultTransaction();
        for (const db::Row& q : db::query(tr, QStringLiteral("select * from QUEST order by SysQuestCode")))
            rows << QStringLiteral("%1:%2/%3:%4 %5")
                        .arg(q.integer("TemaCode"))
                        .arg(q.integer("TemaLevel"))
                        .arg(q.integer("DocCode"))
                        .arg(q.integer("DocLevel"))
                        .arg(q.text("QuestText"));
        // Stored questions must carry the level the bank was created with: 1 for the default bank,
        // 0 for the other.
        const int levels =
            db::scalar(tr, QStringLiteral("select count(*) from QUEST where SysQuestLevel <> :L"),
                       {{"L", conn == def.get() ? 1 : 0}})
                .toInt();
        tr.commit();
        QCOMPARE(rows.join(QStringLiteral("; ")),
                 (conn == def.get()) == (bank == QLatin1String("default")) ? stored : QString());
        QCOMPARE(levels, 0);
    }
}

// Valid texts of each format mutated at random, a few hundred times with a fixed seed: the import
// never crashes, and after each one the bank holds either every question and option the text gives
// or nothing new.
void TestImport::mutatedTextsStoreEveryBlockOrNothing_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("valid");
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QString>("chars");
    // Per format: a valid text, whole lines that may be inserted, and characters that may replace
    // a single character.
    QTest::newRow("own") << int(ImportFormat::Own)
                         << block("1|1|1", "Что?", {"1:Да", "0:Нет"}) + u'\n' + block("2 | 1 | 3", "Кто?\n\nон") +
                                block("1|1|1", "Где?", {"0:там", "1:здесь", "0:нигде"})
                         << QStringList{"/*", "*/", "/-", "-/", "0", "1", "2", "1|2|3", "1|2", "", "  ", "\t", "текст", "/ *"}
                         << QStringLiteral("/*-|01 \r\nяx");
    QTest::newRow("gift") << int(ImportFormat::Gift)
                          << QStringLiteral("// тема\n::Q1:: Что? {=Да ~Нет#нет}\n\nКто\nон? {\n~%50%я\n~%50%ты\n~мы\n}\n\n"
                                            "Где {=здесь ~там} сейчас?\n")
                          << QStringList{"{", "}", "{}", "{T}", "=", "~", "::t::", "//", "$CATEGORY: x", "", "#", "%50%", "->", "текст"}
                          << QStringLiteral("{}=~#%:\\ \r\nяx");
    QTest::newRow("aiken") << int(ImportFormat::Aiken)
                           << QStringLiteral("Что?\nA. Да\nB) Нет\nANSWER: A\n\nКто\nон?\nA) я\nB) ты\nANSWER: B\n")
                           << QStringList{"A. x", "B) y", "ANSWER: A", "ANSWER: C", "ANSWER:", "", "текст", "A."}
                           << QStringLiteral("AB.) :\r\nяx");
}

void TestImport::mutatedTextsStoreEveryBlockOrNothing() {
    QFETCH(int, format);
    QFETCH(QString, valid);
    QFETCH(QStringList, tokens);
    QFETCH(QString, chars);
    TestDatabases dbs;
    auto bank = copyBank(dbs, QStringLiteral("pair.fdb"), QStringLiteral("bank.fdb"));
    // The fixed seed makes every run produce the same 300 texts, so a failing round can be
    // reproduced from its number.
    QRandomGenerator rng(20120612);
    QSet<int> seen;

    for (int round = 0; round < 300; ++round) {
        QStringList lines = valid.split(u'\n');
        // One to three mutations per round. bounded excludes its upper limit.
        const int mutations = 1 + rng.bounded(3);
        for (int m = 0; m < mutations; ++m) {
            const int at = rng.bounded(int(lines.size()));
            switch (rng.bounded(7)) {
            case 0:
                lines.removeAt(at);
                break;
            case 1:
                lines.insert(at, lines.at(at));
                break;
            case 2:
                // Swaps with any line, possibly the same one.
                lines.swapItemsAt(at, rng.bounded(int(lines.size())));
                break;
            case 3:
                lines.insert(at, tokens.at(rng.bounded(int(tokens.size()))));
                break;
            case 4:
                if (!lines.at(at).isEmpty())
                    lines[at][rng.bounded(int(lines.at(at).size()))] =
                        chars.at(rng.bounded(int(chars.size())));
                break;
            case 5:
                // Keeps lines up to and including the picked one and drops the rest.
                lines = lines.mid(0, at + 1);
                break;
            case 6: // longer than a question's or an option's column holds
                lines[at] += QString(4001, u'ж');
                break;
            }
            // Keeps at least one line, because bounded needs a limit above zero and the next
            // mutation picks a line.
            if (lines.isEmpty())
                lines << QString();
        }
        const QString text = lines.join(u'\n');
        // Counts taken before each round, because the bank keeps what earlier rounds stored.
        const int questsBefore = count(*bank, QStringLiteral("select count(*) from QUEST"));
        const int answersBefore = count(*bank, QStringLiteral("select count(*) from ANSWER"));

        const ImportOutcome out = importQuestionText(*bank, kTarget, text, ImportFormat(format));
        seen.insert(int(out.kind));

        int questions = 0;
        int answers = 0;
        // On success the expected growth is whatever parsing the same text finds. On any failure
        // it is zero.
        if (out.ok()) {
            const ParsedQuestions parsed = parseImportText(text, ImportFormat(format)).questions;
            questions = int(parsed.size());
            for (const ParsedQuestion& q : parsed)
                answers += int(q.answers.size());
            QCOMPARE(out.stored, questions);
        }
        // The failure message carries the round and the first 200 characters of its text.
        const QByteArray where = "round " + QByteArray::number(round) + ": " + text.left(200).toUtf8();
        QVERIFY2(count(*bank, QStringLiteral("select count(*) from QUEST")) == questsBefore + questions,
                 where);
        QVERIFY2(count(*bank, QStringLiteral("select count(*) from ANSWER")) == answersBefore + answers,
                 where);
    }
    // The mutations reached every way an import can end.
    for (const auto kind :
         {ImportOutcome::Kind::Stored, ImportOutcome::Kind::ParseFailed, ImportOutcome::Kind::WriteFailed})
        QVERIFY2(seen.contains(int(kind)), QByteArray::number(int(kind)));
}

// Runs without a GUI application object, because these tests use no widgets.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
