// The protocol printout built as a document from protocols written as testdesk writes them, its
// layout on pages, its export, and "Печать" in the viewer.
#include "AppContext.h"
#include "Connection.h"
#include "DemoWriter.h"
#include "RecordingMessages.h"
#include "TestDatabases.h"
#include "protocols/ProtocolReport.h"
#include "protocols/ReportPreview.h"
#include "protocols/TfmProtView.h"
#include "tst_protocol_fixture.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace protocols;

namespace {

// Figures are written with a decimal comma whatever the locale.
QString commaDecimal(QString text) {
    // Works on the by-value copy and swaps every dot, so "1.67" becomes "1,67" and "0.00 балла из
    // 0.00" becomes "0,00 балла из 0,00"; figures without a dot, such as "1 (25%)", pass
    // unchanged.
    return text.replace(u'.', u',');
}

// Collects cellText of every column of the given row, left to right, so a whole line of a table is
// compared in one QCOMPARE; row 0 of the topic table is its heading line.
QStringList rowTexts(const QTextTable* t, int row) {
    QStringList out;
    for (int c = 0; c < t->columns(); ++c)
        out << cellText(t, row, c);
    return out;
}

// Both helpers take the first table of their part; value(0) gives nullptr when the document has no
// table of that part.
QTextTable* topicTable(const QTextDocument& doc) {
    return reportTables(doc, ReportPart::Topics).value(0);
}
QTextTable* headerTable(const QTextDocument& doc) {
    return reportTables(doc, ReportPart::Header).value(0);
}

// The first cell of each question block holds its heading lines (an optional title, the topic line
// and "ВОПРОС № n - code"), so the list shows which questions were printed, in document order, and
// how they are numbered.
QStringList headings(const QTextDocument& doc) {
    QStringList out;
    for (const QTextTable* t : reportTables(doc, ReportPart::Question))
        out << cellText(t, 0, 0);
    return out;
}

// The character format at the first occurrence of `text` inside the cell.
QTextCharFormat formatOf(const QTextTable* t, int row, int col, const QString& text) {
    const QTextTableCell cell = t->cellAt(row, col);
    // The search starts at the cell's first position but may run on past the cell, so the check
    // below treats a match beyond the cell's last position as belonging to a later cell and
    // returns a default format.
    const QTextCursor found = t->document()->find(text, cell.firstCursorPosition());
    if (found.isNull() || found.position() > cell.lastCursorPosition().position())
        return {};
    QTextCursor at(t->document());
    // A cursor reports the format of the character before it, so placing it one past the match
    // start yields the format of the match's first character.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

// Four questions, one of each kind the classes tell apart.
QList<fixture::Question> fourKinds() {
    // Judging by the options printed for question 33 below, the numbers read as option count, how
    // many of the first options are correct, and the options chosen: question 1 picks both correct
    // ones, question 2 two of its three, question 3 nothing, question 4 one correct and one wrong.
    return {fixture::question(1, QStringLiteral("Всё верно"), 3, 2, {1, 2}),
            fixture::question(2, QStringLiteral("Два из трёх верных"), 4, 3, {1, 2}),
            fixture::question(3, QStringLiteral("Ничего не выбрано"), 3, 1, {}),
            fixture::question(4, QStringLiteral("Верный и неверный"), 3, 1, {1, 3})};
}

QString tool(const char* name) {
    // Returns an empty string when the program is not on the PATH, which the PDF checks use to
    // decide to skip.
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Waits at most 30 seconds and returns only what the program wrote to standard output, read as
    // UTF-8; standard error and the exit code are not looked at.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each test function runs against a protocol database of its own, made in init and dropped in
// cleanup; the temporary directory lives as long as the object and collects the exported files and
// the INI path.
class TestProtReport : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void questionsAreClassedByTheScoringMethod_data();
    void questionsAreClassedByTheScoringMethod();
    void topicTableHasALinePerTopicWithQuestionsAndTotals();
    void withoutAllQuestionsOnlyTheNotFullyAnsweredArePrintedNumberedWithoutGaps();
    void questionBlockShowsCountsChosenAndAllOptions();
    void cardSetPrintoutHasNoTopicNamesNoTotalsAndSaysBilet();
    void resultLineGivesPointsOutOfTheMaximum_data();
    void resultLineGivesPointsOutOfTheMaximum();
    void protocolWithoutQuestionsShowsZeroShares();
    void nextDateIsPrintedOnlyWhenShown();
    void figuresSitLevelWithTheLastLineOfALongTopicName();
    void longProtocolKeepsEveryQuestionOnOnePageAndExports();
    void titleAndPagesNameTheProtocolAndKeepTheCommissionInCompany();
    void printInTheViewerRunsTheProgressAndShowsThePreview();
    void previewShowsEveryActionAndKeepsToThePageSetUpsMargins();
    void demoProtocolsPrint();

  private:
    // Builds the printout inside one transaction that is committed once the document exists; the
    // defaults print all questions, no card-set layout and no next-check date.
    std::unique_ptr<QTextDocument> report(int code, bool all = true, bool card = false, bool next = false) {
        db::Transaction tr(*m_conn);
        ReportOptions o;
        o.allQuestions = all;
        o.cardSet = card;
        o.showNextDate = next;
        auto doc = buildProtocolReport(tr, code, o);
        tr.commit();
        return doc;
    }

    TestDatabases m_dbs;
    // Counter for the database file names; each init bumps it so no two tests, data rows included,
    // share a file.
    int m_n = 0;
    std::unique_ptr<db::Connection> m_conn;
    QTemporaryDir m_tmp;
};

void TestProtReport::init() {
    // Qt calls init before every test function and every data row, giving report1.fdb, report2.fdb
    // and so on.
    m_conn = m_dbs.createProt(QStringLiteral("report%1.fdb").arg(++m_n));
}

void TestProtReport::cleanup() {
    // The connection goes first so the database file is released; the default locale is put back
    // because the result-line test sets it to Russian or C.
    m_conn.reset();
    QLocale::setDefault(QLocale::system());
}

void TestProtReport::questionsAreClassedByTheScoringMethod_data() {
    QTest::addColumn<int>("testType");
    // The figures are compared cell by cell with the topic line after commaDecimal; the type 1 row
    // has four figures, the others five.
    QTest::addColumn<QStringList>("figures"); // all, correct, wrong, incomplete, points
    // All correct; 2 of 3 correct chosen and nothing else; nothing chosen; a correct and a wrong one.
    // The mark scale earns no points: no points column.
    QTest::newRow("type 1: never incomplete") << 1 << QStringList{"4", "1 (25%)", "3 (75%)", "0 (0%)"};
    // Only question 2, where a choice was made, is incomplete; question 3 with nothing chosen
    // counts as wrong with question 4. The 1.67 is question 1's full point plus the 2/3 earned by
    // question 2.
    QTest::newRow("type 2: incomplete needs a choice")
        << 2 << QStringList{"4", "1 (25%)", "2 (50%)", "1 (25%)", "1.67"};
    // Here question 3, with nothing chosen, joins question 2 as incomplete, giving 2 of 4 (50%).
    QTest::newRow("type 3: nothing chosen is incomplete")
        << 3 << QStringList{"4", "1 (25%)", "1 (25%)", "2 (50%)", "1.00"};
}

void TestProtReport::questionsAreClassedByTheScoringMethod() {
    QFETCH(int, testType);
    QFETCH(QStringList, figures);
    fixture::Protocol p;
    p.testType = testType;
    p.correct = 1;
    p.missed = testType == 3 ? 0.5 : 1; // type 2: 2 of 3 correct earn 2/3
    p.wrong = -1;
    p.topics = {{5, 1, QStringLiteral("Электробезопасность"), fourKinds()}};
    const auto doc = report(fixture::write(*m_conn, p));
    const QTextTable* t = topicTable(*doc);
    // The heading line, the single topic line and the totals line.
    QCOMPARE(t->rows(), 3);
    // Topic names are indented by two spaces in their cell.
    QStringList expected = {QStringLiteral("  Электробезопасность")};
    for (const QString& f : figures)
        expected << commaDecimal(f);
    QCOMPARE(rowTexts(t, 1), expected);
    // One topic: the totals repeat its figures.
    expected[0] = QStringLiteral("  И Т О Г О :");
    QCOMPARE(rowTexts(t, 2), expected);
}

void TestProtReport::topicTableHasALinePerTopicWithQuestionsAndTotals() {
    fixture::Protocol p;
    p.testType = 2;
    p.correct = 2;
    p.missed = 1;
    p.topics = {{1,
                 0,
                 QStringLiteral("Допуск к работам"),
                 {fixture::question(1, "a", 2, 1, {1}), fixture::question(2, "b", 2, 1, {2}),
                  fixture::question(3, "c", 2, 1, {2})}},
                {2, 0, QStringLiteral("Тема без вопросов"), {}},
                {3, 1, QStringLiteral("<b>Первая</b> помощь"), {fixture::question(4, "d", 1, 1, {1})}}};
    const auto doc = report(fixture::write(*m_conn, p));
    const QTextTable* t = topicTable(*doc);
    // Each heading text ends with a space.
    QCOMPARE(rowTexts(t, 0),
             (QStringList{"Т Е М Ы ", "Всего ", "Правильных ", "Неправильных ", "Неполных ", "Баллы "}));
    QCOMPARE(t->rows(), 4); // the topic without questions has no line
    // Questions a, b and c each have one correct option of two and only a picks it, so 1 of 3 is
    // correct (33%) and 2 wrong (67%, rounded); 2.00 is that one correct question at p.correct =
    // 2.
    QCOMPARE(rowTexts(t, 1),
             (QStringList{"  Допуск к работам", "3", "1 (33%)", "2 (67%)", "0 (0%)", commaDecimal("2.00")}));
    QCOMPARE(rowTexts(t, 2),
             (QStringList{"  Первая помощь", "1", "1 (100%)", "0 (0%)", "0 (0%)", commaDecimal("2.00")}));
    // Totals add the two printed topics: 4 questions, 2 correct and 2 wrong at 50% each, and 4.00
    // points.
    QCOMPARE(rowTexts(t, 3),
             (QStringList{"  И Т О Г О :", "4", "2 (50%)", "2 (50%)", "0 (0%)", commaDecimal("4.00")}));
    // Headings and totals are bold; a topic name keeps its own tags.
    QVERIFY(formatOf(t, 0, 0, "Т Е М Ы").fontWeight() == QFont::Bold);
    QVERIFY(formatOf(t, 3, 2, "2 (50%)").fontWeight() == QFont::Bold);
    QVERIFY(formatOf(t, 1, 2, "1 (33%)").fontWeight() != QFont::Bold);
    // The tags in the topic name are applied as formatting, not printed: only the word inside the
    // bold tag is bold.
    QVERIFY(formatOf(t, 2, 0, "Первая").fontWeight() == QFont::Bold);
    QVERIFY(formatOf(t, 2, 0, "помощь").fontWeight() != QFont::Bold);
}

void TestProtReport::withoutAllQuestionsOnlyTheNotFullyAnsweredArePrintedNumberedWithoutGaps() {
    fixture::Protocol p;
    // Questions 101 and 103 pick their correct option, 102 picks the wrong one, 201 picks nothing
    // and 202 one of its two correct options, so 102, 201 and 202 are the ones not fully answered.
    p.topics = {{1,
                 0,
                 QStringLiteral("Допуск"),
                 {fixture::question(101, "a", 2, 1, {1}), fixture::question(102, "b", 2, 1, {2}),
                  fixture::question(103, "c", 2, 1, {1})}},
                {2,
                 0,
                 QStringLiteral("Пожар"),
                 {fixture::question(201, "d", 2, 1, {}), fixture::question(202, "e", 3, 2, {1})}}};
    const int code = fixture::write(*m_conn, p);

    // With all questions off only three blocks remain, numbered 1 to 3 rather than 2, 4 and 5; the
    // title "Неверные ответы" and each topic line appear only on the first block they concern.
    const auto wrongOnly = report(code, false);
    QCOMPARE(headings(*wrongOnly), (QStringList{"Неверные ответы\nТЕМА: Допуск\nВОПРОС № 1 - 102",
                                                "ТЕМА: Пожар\nВОПРОС № 2 - 201", "ВОПРОС № 3 - 202"}));
    // The heading's rule is solid where a topic begins, dotted otherwise.
    const QList<QTextTable*> blocks = reportTables(*wrongOnly, ReportPart::Question);
    const auto rule = [](QTextTable* t) {
        // The heading rule is the top border of the block's first cell.
        return t->cellAt(0, 0).format().toTableCellFormat().topBorderStyle();
    };
    QCOMPARE(rule(blocks[1]), QTextFrameFormat::BorderStyle_Solid);
    QCOMPARE(rule(blocks[2]), QTextFrameFormat::BorderStyle_Dotted);
    QVERIFY(formatOf(blocks[0], 0, 0, "Неверные ответы").fontUnderline());
    // Every question is still counted.
    QCOMPARE(cellText(topicTable(*wrongOnly), 3, 1), QStringLiteral("5"));

    const auto all = report(code, true);
    // With all questions the numbers run 1 to 5, matching each question's place.
    QCOMPARE(headings(*all),
             (QStringList{"ТЕМА: Допуск\nВОПРОС № 1 - 101", "ВОПРОС № 2 - 102", "ВОПРОС № 3 - 103",
                          "ТЕМА: Пожар\nВОПРОС № 4 - 201", "ВОПРОС № 5 - 202"}));
    QVERIFY(!all->toPlainText().contains(QStringLiteral("Неверные ответы")));
}

void TestProtReport::questionBlockShowsCountsChosenAndAllOptions() {
    fixture::Question q;
    q.code = 31;
    // The text mixes a tag, a CRLF and a lone "<"; the checks below show the CRLF becomes a line
    // break, the tag is applied and "a < b" stays literal.
    q.text = QStringLiteral("Первая строка <b>жирно</b>\r\nвторая: a < b");
    // Options are listed out of order and the printout sorts them by number; as the "(верно)"
    // marks and the chosen list below show, option 1 is correct and chosen, option 2 correct and
    // not chosen, option 3 chosen but not correct.
    q.options = {{3, QStringLiteral("Третий\r\nв две строки"), 0, true},
                 {1, QStringLiteral("Первый"), 1, true},
                 {2, QStringLiteral("Второй"), 1, false}};
    // A question with no options at all.
    fixture::Question noOptions;
    noOptions.code = 32;
    noOptions.text = QStringLiteral("Без вариантов");
    // A question whose options exist but none is chosen.
    fixture::Question noneChosen = fixture::question(33, QStringLiteral("Без выбора"), 2, 1, {});
    fixture::Protocol p;
    p.topics = {{1, 0, QStringLiteral("Т"), {q, noOptions, noneChosen}}};
    const auto doc = report(fixture::write(*m_conn, p));
    const QList<QTextTable*> blocks = reportTables(*doc, ReportPart::Question);
    QCOMPARE(blocks.size(), 3);
    const QTextTable* b = blocks[0];

    // Rows of a block: 0 heading, 1 question text, 2 counts, 3 chosen options, 4 all options.
    QCOMPARE(cellText(b, 1, 0), QStringLiteral("Вопрос: "));
    QCOMPARE(cellText(b, 1, 1), QStringLiteral("Первая строка жирно\nвторая: a < b"));
    QVERIFY(formatOf(b, 1, 1, "жирно").fontWeight() == QFont::Bold);
    // The counts read 2, 2 and 1 here: two options carry 1 in their third field, two are chosen,
    // and of the chosen only option 1 is correct.
    QCOMPARE(cellText(b, 2, 0),
             QStringLiteral("               Всего ответов: 2             Выбрано: 2             "
                            "Из них правильных: 1"));
    // formatOf finds the first "2" of the counts line, the figure after "Всего ответов".
    QVERIFY(formatOf(b, 2, 0, "2").fontItalic());
    QCOMPARE(cellText(b, 3, 0), QStringLiteral("Ответ: "));
    // Only chosen options appear, ordered by number; a correct one gets "(верно)" after its
    // number, and a CRLF inside an option becomes a line break.
    QCOMPARE(cellText(b, 3, 1), QStringLiteral("1.  (верно) Первый\n3. Третий\nв две строки"));
    const QTextCharFormat mark = formatOf(b, 3, 1, "верно");
    QVERIFY(mark.fontWeight() == QFont::Bold && mark.fontItalic());
    QCOMPARE(cellText(b, 4, 0), QStringLiteral("      Все ответы:"));
    // The list of all options sits in column 2 of row 4, not column 1.
    QCOMPARE(cellText(b, 4, 2),
             QStringLiteral("1.  (верно) Первый\n2.  (верно) Второй\n3. Третий\nв две строки"));

    // Without options the answer cell says so in italics, while a question with options but no
    // choice leaves the cell empty.
    QCOMPARE(cellText(blocks[1], 3, 1), QStringLiteral("Ответов нет"));
    QVERIFY(formatOf(blocks[1], 3, 1, "Ответов").fontItalic());
    QCOMPARE(cellText(blocks[2], 3, 1), QString());
    // The option texts here are the fixture's own generated ones.
    QCOMPARE(cellText(blocks[2], 4, 2),
             QStringLiteral("1.  (верно) Вариант 1 вопроса 33\n2. Вариант 2 вопроса 33"));
}

void TestProtReport::cardSetPrintoutHasNoTopicNamesNoTotalsAndSaysBilet() {
    fixture::Protocol p;
    p.card = true;
    p.prog = QStringLiteral("Билеты по электробезопасности. Билет 2");
    p.topics = {
        {-1, -1, QString(), {fixture::question(7, "a", 2, 1, {1}), fixture::question(9, "b", 2, 1, {2})}}};
    const auto doc = report(fixture::write(*m_conn, p), true, true);
    const QTextTable* t = topicTable(*doc);
    // Only the heading and one line: the card-set printout has no totals line.
    QCOMPARE(t->rows(), 2);
    // The name heading is empty and there is no points column.
    QCOMPARE(rowTexts(t, 0), (QStringList{"", "Всего ", "Правильных ", "Неправильных ", "Неполных "}));
    // The empty name keeps its two-space indent.
    QCOMPARE(rowTexts(t, 1), (QStringList{"  ", "2", "1 (50%)", "1 (50%)", "0 (0%)"}));
    QVERIFY(!doc->toPlainText().contains(QStringLiteral("И Т О Г О")));
    QCOMPARE(headings(*doc), (QStringList{"ВОПРОС № 1 - 7", "ВОПРОС № 2 - 9"}));
    // Row 7 of the header labels the line "Билет" and gives the protocol's programme text.
    QCOMPARE(rowTexts(headerTable(*doc), 7), (QStringList{"Билет", p.prog}));

    // A default protocol, not a card set, labels the same row "Программа" with the fixture's
    // default programme.
    const auto programme = report(fixture::write(*m_conn, fixture::Protocol{}));
    QCOMPARE(rowTexts(headerTable(*programme), 7),
             (QStringList{"Программа", QStringLiteral("Охрана труда")}));
}

void TestProtReport::resultLineGivesPointsOutOfTheMaximum_data() {
    QTest::addColumn<int>("testType");
    QTest::addColumn<double>("mark");
    QTest::addColumn<double>("correct");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("russianDefault"); // the default locale: the text is the same
    QTest::addColumn<QString>("result");
    // The maximum is p.correct times the number of questions: 1 × 10 gives 10,00.
    QTest::newRow("type 2") << 2 << 7.5 << 1.0 << 10 << false << "7,50 балла из 10,00";
    QTest::newRow("type 2, Russian default") << 2 << 7.5 << 1.0 << 10 << true << "7,50 балла из 10,00";
    // A negative mark is printed as it is; the maximum is 2 × 3 = 6,00.
    QTest::newRow("type 3, penalties") << 3 << -1.5 << 2.0 << 3 << false << "-1,50 балла из 6,00";
    // 2/3 is rounded to two decimals, 0,67, and the maximum is 0,5 × 3 = 1,50.
    QTest::newRow("type 2, four significant digits")
        << 2 << 2.0 / 3.0 << 0.5 << 3 << false << "0,67 балла из 1,50";
    // Type 1 prints the stored mark alone, without decimals and without a maximum.
    QTest::newRow("type 1, the mark as stored") << 1 << 4.0 << 1.0 << 2 << false << "4";
}

void TestProtReport::resultLineGivesPointsOutOfTheMaximum() {
    QFETCH(int, testType);
    QFETCH(double, mark);
    QFETCH(double, correct);
    QFETCH(int, questions);
    QFETCH(bool, russianDefault);
    QFETCH(QString, result);
    // The C locale would print dots, so the commas expected in both rows show the line does not
    // follow the default locale; cleanup restores it.
    QLocale::setDefault(russianDefault ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
    fixture::Protocol p;
    p.testType = testType;
    p.mark = mark;
    p.correct = correct;
    fixture::Topic topic{1, 0, QStringLiteral("Т"), {}};
    for (int i = 1; i <= questions; ++i)
        topic.questions << fixture::question(i, "q", 2, 1, {1});
    p.topics = {topic};
    const auto doc = report(fixture::write(*m_conn, p));
    // Row 4 of the header is the result line.
    QCOMPARE(rowTexts(headerTable(*doc), 4), (QStringList{"Результат", result}));
}

void TestProtReport::protocolWithoutQuestionsShowsZeroShares() {
    fixture::Protocol p;
    p.testType = 2;
    p.mark = 0;
    const auto doc = report(fixture::write(*m_conn, p));
    const QTextTable* t = topicTable(*doc);
    // With no topics the table has only its heading and the totals line.
    QCOMPARE(t->rows(), 2);
    // Shares stay at 0% even with zero questions to divide by.
    QCOMPARE(rowTexts(t, 1),
             (QStringList{"  И Т О Г О :", "0", "0 (0%)", "0 (0%)", "0 (0%)", commaDecimal("0.00")}));
    // The maximum is p.correct times zero questions.
    QCOMPARE(cellText(headerTable(*doc), 4, 1), commaDecimal("0.00 балла из 0.00"));
    QVERIFY(reportTables(*doc, ReportPart::Question).isEmpty());
    // The commission signs, member by member, and the date of the test is printed.
    const QTextTable* commission = reportTables(*doc, ReportPart::Commission).value(0);
    // Two rows for the members of the fixture's commission and a third for the date.
    QCOMPARE(commission->rows(), 3);
    QCOMPARE(rowTexts(commission, 0),
             (QStringList{"Председатель: Сидоров С.С.", "______________________ (подпись)"}));
    QCOMPARE(rowTexts(commission, 1),
             (QStringList{"Член комиссии: Орлова О.О.", "______________________ (подпись)"}));
    QCOMPARE(rowTexts(commission, 2), (QStringList{"Дата: 15.03.2024", ""}));
}

void TestProtReport::nextDateIsPrintedOnlyWhenShown() {
    fixture::Protocol p;
    p.showNextDate = true;
    p.nextDate = QDate(2025, 9, 1);
    const int code = fixture::write(*m_conn, p);
    // All questions, not a card set, next date shown.
    const auto shown = report(code, true, false, true);
    const QTextTable* h = headerTable(*shown);
    // Row 6 holds the next check, printed as dd.MM.yyyy.
    QCOMPARE(rowTexts(h, 6),
             (QStringList{"Следующая проверка", p.nextDate.toString("dd.MM.yyyy")}));
    QCOMPARE(rowTexts(h, 0), (QStringList{"Фамилия И.О.", p.fio}));
    // The date row adds the time of the test after the date.
    QCOMPARE(rowTexts(h, 1),
             (QStringList{"Дата", p.curDate.date().toString("dd.MM.yyyy") + " 10:30:00"}));
    QCOMPARE(rowTexts(h, 2), (QStringList{"Должность", p.post}));
    QCOMPARE(rowTexts(h, 3), (QStringList{"Место работы", p.firm}));
    QCOMPARE(rowTexts(h, 5), (QStringList{"Время тестирования", "12 мин."}));

    const auto hidden = report(code, true, false, false);
    // When not shown, row 6 stays in the table with both cells empty, so row 7 keeps its place.
    QCOMPARE(rowTexts(headerTable(*hidden), 6), (QStringList{"", ""}));
}

void TestProtReport::figuresSitLevelWithTheLastLineOfALongTopicName() {
    fixture::Protocol p;
    const QString name =
        QStringLiteral("Правила технической эксплуатации электроустановок потребителей и правила "
                       "охраны труда при эксплуатации электроустановок напряжением выше тысячи вольт");
    p.topics = {{1, 0, name, {fixture::question(1, "a", 2, 1, {1})}}};
    const auto doc = report(fixture::write(*m_conn, p));
    const QTextTable* t = topicTable(*doc);
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // Each of the two cells is read through its first block; the name's block is the one that
    // wraps.
    const QTextBlock nameBlock = t->cellAt(1, 0).firstCursorPosition().block();
    const QTextBlock figure = t->cellAt(1, 1).firstCursorPosition().block();
    // Guards the premise: with fewer lines the comparison below would prove little.
    QVERIFY2(nameBlock.layout()->lineCount() >= 3, "the name should wrap to three lines or more");
    const QTextLine last = nameBlock.layout()->lineAt(nameBlock.layout()->lineCount() - 1);
    // QTextLine::y is relative to its block, so adding the block's top gives the last line's top
    // in document coordinates.
    const double lastLineTop = layout->blockBoundingRect(nameBlock).top() + last.y();
    // Up to 2 units of difference between the figure's top and the last line's top are allowed.
    QVERIFY2(qAbs(layout->blockBoundingRect(figure).top() - lastLineTop) <= 2.0,
             qPrintable(QStringLiteral("figures at %1, last line at %2")
                            .arg(layout->blockBoundingRect(figure).top())
                            .arg(lastLineTop)));
}

void TestProtReport::longProtocolKeepsEveryQuestionOnOnePageAndExports() {
    fixture::Protocol p;
    p.fio = QStringLiteral("Кузнецова Мария Андреевна");
    fixture::Topic topic{1, 0, QStringLiteral("Длинная тема"), {}};
    // Thirty questions of six options with long texts, enough to need at least three pages.
    for (int i = 1; i <= 30; ++i) {
        fixture::Question q =
            fixture::question(i,
                              QStringLiteral("Вопрос номер %1 о порядке допуска персонала к "
                                             "работам в электроустановках")
                                  .arg(i),
                              6, 2, {1, 3});
        topic.questions << q;
    }
    p.topics = {topic};
    const auto doc = report(fixture::write(*m_conn, p));
    const int pages = doc->pageCount();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    const double pageHeight = doc->pageSize().height();
    // The document is laid out on the A4 size given by ReportGeometry.
    QCOMPARE(doc->pageSize(), ReportGeometry::a4());
    for (QTextTable* t : reportTables(*doc, ReportPart::Question)) {
        const QRectF r = doc->documentLayout()->frameBoundingRect(t);
        // The page of a block's top must equal the page of its bottom minus one unit, so a block
        // ending exactly on a page boundary counts as on the page above and a block split across
        // pages fails.
        QCOMPARE(int(r.top() / pageHeight), int((r.bottom() - 1) / pageHeight));
    }
    // Every page opens with its heading line, numbered out of the whole.
    QStringList expectedHeaders;
    for (int page = 1; page <= pages; ++page)
        expectedHeaders << QStringLiteral("%1\tСтраница %2 из %3").arg(p.fio).arg(page).arg(pages);
    QCOMPARE(pageHeaders(*doc), expectedHeaders);

    const QString pdf = m_tmp.filePath("protocol.pdf");
    QString error;
    QVERIFY2(ReportExport::toPdf(*doc, pdf, &error), qPrintable(error));
    const QString html = m_tmp.filePath("protocol.htm");
    QVERIFY2(ReportExport::toHtml(*doc, html, &error), qPrintable(error));
    QFile htmlFile(html);
    QVERIFY(htmlFile.open(QIODevice::ReadOnly));
    const QString htmlText = QString::fromUtf8(htmlFile.readAll());
    // The HTML holds both the name from the page headers and the last question's heading.
    QVERIFY(htmlText.contains(p.fio) && htmlText.contains(QStringLiteral("ВОПРОС № 30 - 30")));
    const QString odt = m_tmp.filePath("protocol.odt");
    QVERIFY2(ReportExport::toOdt(*doc, odt, &error), qPrintable(error));
    QFile odtFile(odt);
    QVERIFY(odtFile.open(QIODevice::ReadOnly));
    // An ODT file is a ZIP archive, and ZIP files start with the bytes "PK".
    QVERIFY(odtFile.read(2) == "PK"); // an OpenDocument package
    // Export into a directory that does not exist must fail and fill the error text.
    QVERIFY(!ReportExport::toPdf(*doc, m_tmp.filePath("missing/dir/protocol.pdf"), &error));
    QVERIFY(!error.isEmpty());

    // The skip comes after all in-process checks, so those run even without poppler-utils.
    if (tool("pdfinfo").isEmpty() || tool("pdftotext").isEmpty())
        QSKIP("pdfinfo and pdftotext (Debian package poppler-utils) are needed to read the exported PDF");
    const QString info = run(tool("pdfinfo"), {pdf});
    // pdfinfo prints a "Pages:" line whose number must match the document's page count.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    QVERIFY2(m.hasMatch(), qPrintable(info));
    QCOMPARE(m.captured(1).toInt(), pages);
    // The "-" argument makes pdftotext write the text to standard output.
    const QString text = run(tool("pdftotext"), {pdf, "-"});
    QVERIFY2(text.contains(p.fio), qPrintable(text.left(500)));
    QVERIFY(text.contains(QStringLiteral("ВОПРОС № 30 - 30")));
    // Finding the last page's header shows the page numbering reached the PDF.
    QVERIFY(text.contains(QStringLiteral("Страница %1 из %1").arg(pages)));
}

// The title names the protocol and its testing type; every page is headed; the commission is never
// alone on a page, whatever the number of questions before it, and for some numbers the last
// question block goes to the commission's page to keep it company.
void TestProtReport::titleAndPagesNameTheProtocolAndKeepTheCommissionInCompany() {
    // The header is filled by hand and the report built directly with ProtocolReport, without the
    // database.
    ProtocolHeader h;
    h.protCode = 57;
    h.fio = QStringLiteral("Орлова Ольга Олеговна");
    h.testName = QStringLiteral("Проверка знаний ПТЭЭП");
    h.testType = 2;
    h.correct = 1;
    h.curDate = QDateTime(QDate(2024, 3, 15), QTime(10, 30));
    // Three commission members, separated by CRLF.
    h.examiner = QStringLiteral("Председатель: Сидоров С.С.\r\nЧлен комиссии: Орлова О.О.\r\nЧлен комиссии: Петров П.П.");
    int keptCompany = 0;
    // Question counts 1 to 40 move the end of the last block across the page, so some counts bring
    // it near a page end.
    for (int n = 1; n <= 40; ++n) {
        ProtTopic topic{1, 0, QStringLiteral("Тема"), {}};
        for (int i = 1; i <= n; ++i) {
            ProtQuestion q;
            q.sysQuestCode = i;
            q.questText = QStringLiteral("Вопрос %1 о допуске к работам").arg(i);
            // Each question has a "Да" and a "Нет" answer.
            q.answers = {{1, QStringLiteral("Да"), 1, 1, 1}, {2, QStringLiteral("Нет"), 0, 0, 0}};
            topic.questions << q;
        }
        // Topics are added first and the document is taken by finish once all are in.
        ProtocolReport builder(h, ReportOptions{});
        builder.addTopic(topic);
        const auto doc = builder.finish();
        if (n == 1) {
            // In plain text the page header line comes first, then the protocol number and the
            // test name.
            const QStringList lines = doc->toPlainText().split(u'\n');
            QCOMPARE(lines.mid(0, 3), (QStringList{QStringLiteral("Орлова Ольга Олеговна\tСтраница 1 из 1"),
                                                   QStringLiteral("ПРОТОКОЛ № 57"),
                                                   QStringLiteral("Проверка знаний ПТЭЭП")}));
        }
        const double pageHeight = doc->pageSize().height();
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        // Page index of a document y coordinate.
        const auto pageOf = [&](double y) { return int(y / pageHeight); };
        const QList<QTextTable*> blocks = reportTables(*doc, ReportPart::Question);
        QTextTable* last = blocks.last();
        const QRectF lastRect = layout->frameBoundingRect(last);
        const QRectF commission = layout->frameBoundingRect(reportTables(*doc, ReportPart::Commission).value(0));
        // The commission starts on the page where the last question block ends.
        QVERIFY2(pageOf(commission.top()) == pageOf(lastRect.bottom() - 1), qPrintable(QString::number(n)));
        QCOMPARE(pageOf(commission.top()), pageOf(commission.bottom() - 1));
        QCOMPARE(pageHeaders(*doc).size(), doc->pageCount());
        // Went along: the last block opens a page though it would have fit below the one before.
        if (blocks.size() > 1) {
            const QRectF before = layout->frameBoundingRect(blocks.at(blocks.size() - 2));
            // Room left under the previous block on its page: the page's lower edge minus the
            // margin minus that block's bottom.
            const double room = (pageOf(before.bottom() - 1) + 1) * pageHeight - ReportGeometry::Margin - before.bottom();
            // Counted when the last block starts a later page although it, plus 20 units of slack,
            // would fit in that room, that is, the block moved to accompany the commission.
            keptCompany += pageOf(lastRect.top()) > pageOf(before.bottom() - 1) && lastRect.height() + 20 < room;
        }
    }
    // At least one count among 1 to 40 must show that move.
    QVERIFY(keptCompany > 0);
}

void TestProtReport::printInTheViewerRunsTheProgressAndShowsThePreview() {
    RecordingMessages messages;
    // A context of the Bankcraft kind with every path in the temporary directory and a recorder
    // for messages and file dialogs.
    AppContext ctx(ProgramKind::Bankcraft, m_tmp.path(), m_tmp.path(), m_tmp.filePath("program.INI"),
                   &messages);
    // Points the context's protocol database at this test's file, so the viewer reads the protocol
    // written below.
    ctx.DB_Prot().setParams(TestDatabases::params(m_conn->databaseName()));
    ctx.DB_Prot().open();
    fixture::Protocol p;
    p.fio = QStringLiteral("Иванов И.И.");
    p.topics = {{1, 0, QStringLiteral("Допуск"), fourKinds()},
                {2, 0, QStringLiteral("Пожар"), {fixture::question(9, "x", 2, 1, {1})}}};
    const int code = fixture::write(*m_conn, p);

    QWidget owner;
    // The owner widget is the viewer's parent and deletes it when it leaves scope.
    auto* viewer = new TfmProtView(ctx, &owner);
    viewer->openProtocol(code, TfmProtView::Mode::Full);
    viewer->show();
    auto* pb = viewer->findChild<QProgressBar*>("pb");
    auto* cbAllQuest = viewer->findChild<QCheckBox*>("cbAllQuest");
    // Unchecked, only the not fully answered questions are printed.
    cbAllQuest->setChecked(false);
    QList<int> progress;
    bool boxShownWhileBuilding = false;
    // Records every value of the progress bar; while building the bar should be shown and the
    // check box hidden, so any step seeing otherwise sets the flag.
    connect(pb, &QProgressBar::valueChanged, this, [&](int v) {
        progress << v;
        boxShownWhileBuilding |= cbAllQuest->isVisible() || !pb->isVisible();
    });
    struct Seen {
        QStringList headings;
        int pages = 0;
        int previewPages = -1;
        QString pdfText;
    } seen;
    // Stands in for running the preview modally: it records what the preview holds, lays out its
    // pages, answers the coming file dialog with a path, exports a PDF and returns 0 as the dialog
    // result.
    viewer->setPreviewRunner([&](QDialog& d) {
        auto& preview = static_cast<ReportPreview&>(d);
        seen.headings = headings(*preview.document());
        seen.pages = preview.document()->pageCount();
        // updatePreview lays the pages out so the preview's count can be compared with the
        // document's.
        preview.preview()->updatePreview();
        seen.previewPages = preview.pageCount();
        // The queued path is what the recorder answers to the next file dialog.
        messages.files.enqueue(m_tmp.filePath("from-preview.pdf"));
        preview.exportAs(ReportPreview::Export::Pdf);
        return 0;
    });
    viewer->findChild<QPushButton*>("bPrint")->click();

    // Five questions in all: four in the first topic, one in the second.
    QCOMPARE(pb->maximum(), 5);
    // One step per question, starting from 0.
    QCOMPARE(progress, (QList<int>{0, 1, 2, 3, 4, 5}));
    QVERIFY(!boxShownWhileBuilding);
    // After building, the bar hides again and the check box is back.
    QVERIFY(!pb->isVisible() && cbAllQuest->isVisible());
    // Question 1 of fourKinds is all correct and question 9 picks its correct option, so only
    // codes 2, 3 and 4 print, numbered 1 to 3.
    QCOMPARE(seen.headings, (QStringList{"Неверные ответы\nТЕМА: Допуск\nВОПРОС № 1 - 2", "ВОПРОС № 2 - 3",
                                         "ВОПРОС № 3 - 4"}));
    QCOMPARE(seen.previewPages, seen.pages);
    QVERIFY(QFileInfo(m_tmp.filePath("from-preview.pdf")).size() > 0);
    // The export proposed a name of the protocol and said where the file went.
    QCOMPARE(messages.fileDialogs.size(), 1);
    // The first argument the file dialog got is the proposed path: the temporary directory with a
    // name built from the protocol code and the full name.
    QCOMPARE(messages.fileDialogs.first().first(),
             m_tmp.filePath(QStringLiteral("Протокол %1 Иванов И.И.pdf").arg(code)));
    // One message follows the export, giving the written path after a CRLF.
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.last().caption, QString("Внимание!"));
    QCOMPARE(messages.last().text, "Файл записан:\r\n" + m_tmp.filePath("from-preview.pdf"));
}

void TestProtReport::previewShowsEveryActionAndKeepsToThePageSetUpsMargins() {
    RecordingMessages messages;
    // This context opens no protocol database; the document is built from the test's own
    // connection.
    AppContext ctx(ProgramKind::Testdesk, m_tmp.path(), m_tmp.path(), m_tmp.filePath("program.INI"), &messages);
    fixture::Protocol p;
    p.topics = {{1, 0, QStringLiteral("Допуск"), fourKinds()}};
    const int code = fixture::write(*m_conn, p);
    db::Transaction tr(*m_conn);
    // An empty brace gives default-constructed ReportOptions.
    ReportPreview preview(ctx, buildProtocolReport(tr, code, {}));
    tr.commit();
    // The preview lives on the stack, so deleting it on close would destroy it a second time when
    // it leaves scope.
    preview.setAttribute(Qt::WA_DeleteOnClose, false);
    // The narrowest allowed width, where toolbar actions are most likely to overflow.
    preview.resize(preview.minimumWidth(), 500);
    preview.show();
    // Waiting for the window to be exposed lets the toolbars lay out their widgets before
    // visibility is checked.
    QVERIFY(QTest::qWaitForWindowExposed(&preview));

    // At its narrowest the window shows every action on its bars: none hides in an overflow menu.
    for (const char* name : {"bPrint", "bPageSetup", "bExportPdf", "bExportHtml", "bExportOdt", "bClose", "bZoomIn",
                             "bZoomOut", "bFitWidth", "bFitPage", "bFirst", "bPrior", "bNext", "bLast"}) {
        // Each action is found by its object name.
        auto* action = preview.findChild<QAction*>(name);
        QVERIFY2(action, name);
        QWidget* shown = nullptr;
        // An action may sit on any toolbar; the widget showing it must exist and be visible.
        for (QToolBar* bar : preview.findChildren<QToolBar*>())
            if (QWidget* w = bar->widgetForAction(action))
                shown = w;
        QVERIFY2(shown && shown->isVisible(), name);
    }
    for (QToolBar* bar : preview.findChildren<QToolBar*>()) {
        // QToolBar shows its extension button, named qt_toolbar_ext_button, when actions do not
        // fit; it must be absent or hidden.
        auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
        QVERIFY(!more || !more->isVisible());
    }

    // Margins chosen in the page set-up are the printout's, on the screen and in the PDF.
    constexpr double unitsPerMm = 96.0 / 25.4;
    QCOMPARE(qRound(preview.margins().left()), qRound(10 * unitsPerMm));
    // Left, top, right and bottom margins in millimetres.
    preview.printer().setPageMargins(QMarginsF(25, 15, 20, 30), QPageLayout::Millimeter);
    // Called directly, as after a change in the page set-up.
    preview.pageLayoutChanged();
    const auto rootMargins = [&preview] {
        // The root frame's margins are where the page margins land in the document.
        const QTextFrameFormat f = preview.document()->rootFrame()->frameFormat();
        return QList<int>{qRound(f.leftMargin()), qRound(f.topMargin()), qRound(f.rightMargin()),
                          qRound(f.bottomMargin())};
    };
    // 25, 15, 20 and 30 mm become 94, 57, 76 and 113 units after rounding.
    const QList<int> chosen{qRound(25 * unitsPerMm), qRound(15 * unitsPerMm), qRound(20 * unitsPerMm),
                            qRound(30 * unitsPerMm)};
    QCOMPARE(rootMargins(), chosen);
    QVERIFY(preview.exportTo(ReportPreview::Export::Pdf, m_tmp.filePath("margins.pdf")));
    // Exporting the PDF must leave the margins as chosen.
    QCOMPARE(rootMargins(), chosen);
    preview.close();
}

void TestProtReport::demoProtocolsPrint() {
    const QString dir = m_tmp.filePath("demo");
    demo::writeDemo(dir, false);
    // Opens the demo protocol database just written, apart from any context.
    db::Connection prot(TestDatabases::params(dir + "/Base/ZELV_Prot.demo"));
    prot.open();
    db::Transaction tr(prot);
    const db::Rows rows =
        db::query(tr, "select ProtCode, FIO, flQCardSet, ShowNextDate, QuestCnt from Protocol");
    QCOMPARE(rows.size(), 5);
    int cards = 0;
    for (const db::Row& r : rows) {
        // Each protocol is printed with the card-set and next-date flags stored with it.
        const bool card = r.integer("FLQCARDSET") == 1;
        cards += card;
        ReportOptions o;
        o.cardSet = card;
        o.showNextDate = r.integer("SHOWNEXTDATE") == 1;
        const auto doc = buildProtocolReport(tr, r.integer("PROTCODE"), o);
        QCOMPARE(cellText(headerTable(*doc), 0, 1), r.text("FIO"));
        // The block count equals the stored QuestCnt, so every question of each demo protocol
        // prints.
        QCOMPARE(reportTables(*doc, ReportPart::Question).size(), r.integer("QUESTCNT"));
        QCOMPARE(cellText(headerTable(*doc), 7, 0),
                 card ? QStringLiteral("Билет") : QStringLiteral("Программа"));
        // Only a card set gives a two-row topic table, heading and its single line; any other has
        // a topic line and a totals line as well.
        QCOMPARE(topicTable(*doc)->rows() == 2, card);
    }
    // Exactly one of the five demo protocols is a card set.
    QCOMPARE(cards, 1);
    tr.commit();
}

QTEST_MAIN(TestProtReport)
#include "tst_protreport.moc"
