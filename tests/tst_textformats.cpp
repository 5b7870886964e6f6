// Question texts from other assessment systems and back: the GIFT and Aiken grammars with the lines
// their errors and refusals point at, the recognition of a text's format, their import into a pair
// continuing its numbers, and the export of a pair's questions in our own format that imports back
// into the same questions.
#include "TestDatabases.h"
#include "tst_parsed_questions.h"

#include "Cp1251.h"
#include "Statement.h"
#include "Transaction.h"
#include "bankcraft/core/GiftParser.h"
#include "bankcraft/core/ImportText.h"
#include "bankcraft/core/QuestionImport.h"
#include "bankcraft/core/QuestionTextExport.h"

#include <QtTest>

using namespace bankcraft;
using importfx::describe;

namespace {

// One expected parse: the questions as describe() gives them, or the error's line and a word of it.
void addParse(const char* name, const QString& text, const QString& questions) {
    // A row that must parse puts 0 in the error line and an empty word. checkParse treats an error
    // line of 0 as the sign that the row expects success.
    QTest::newRow(name) << text << questions << 0 << QString();
}
// A failing row expects no questions. Its line is the 1-based line the error must point at, and
// its word is a piece of text the message must contain, such as «C» or «эссе».
void addError(const char* name, const QString& text, int line, const QString& word) {
    QTest::newRow(name) << text << QString() << line << word;
}

// The expected values come from the current data row through QFETCH, so this may only be called
// from a test whose _data function called columns(). The text is passed in again so that the
// error's span can be checked against its line.
void checkParse(const ParseResult& result, const QString& text) {
    QFETCH(QString, questions);
    QFETCH(int, errorLine);
    QFETCH(QString, errorWord);
    if (errorLine == 0) {
        // The message is read only when result.ok() is false, so a successful result never has its
        // empty error dereferenced.
        QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error->message));
        QCOMPARE(describe(result.questions), questions);
        return;
    }
    // A failure must return no questions at all, not the ones before the bad line. For example, in
    // the "essay refused" row the first question parses, yet the list must still be empty.
    QVERIFY2(!result.ok(), qPrintable(describe(result.questions)));
    QVERIFY(result.questions.isEmpty());
    QCOMPARE(result.error->span.line, errorLine);
    QVERIFY2(result.error->message.contains(errorWord), qPrintable(result.error->message));
    // Every error message ends with a "Строка N" suffix whose number matches span.line.
    QVERIFY(result.error->message.endsWith(QStringLiteral("Строка %1").arg(errorLine)));
    // The span selects the offending line exactly as written.
    LineReader lines(text);
    // Each next() call returns one more line, so after errorLine calls `line` holds the line the
    // error names. For the "answer letter without its option" row, that is the fourth line,
    // "ANSWER: C".
    TextLine line;
    for (int n = 1; n <= errorLine; ++n)
        QVERIFY(lines.next(line));
    QCOMPARE(result.error->span.offset, line.offset);
    QCOMPARE(result.error->span.length, int(line.text.size()));
}

// The column order must match the order in which addParse and addError stream their values into
// newRow.
void columns() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("questions");
    QTest::addColumn<int>("errorLine");
    QTest::addColumn<QString>("errorWord");
}

// The questions and options of the pair's document in order, with their places and texts.
QStringList pairContent(db::Connection& bank, int docCode) {
    // The read runs in a transaction of its own, after the test's writes have been committed.
    db::Transaction tr(bank);
    // The left join keeps questions that have no options: their three ANSWER fields are null,
    // which gives rows like "2|1|3|7|Старый|||". Sorting by place, then question number, then
    // AnsCode makes the list comparable between two documents.
    db::Statement q(
        tr, QStringLiteral("select q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode, q.QuestText, "
                           "a.AnsCode, a.Correct, a.AnsText from QUEST q left join ANSWER a on "
                           "a.SysQuestCode = q.SysQuestCode and a.SysQuestLevel = q.SysQuestLevel "
                           "where q.TemaCode = 1 and q.DocCode = :D order by q.RazdCode, q.GlavaCode, "
                           "q.ParaCode, q.QuestCode, a.AnsCode"));
    q.bind(QStringLiteral("D"), docCode);
    q.execute();
    QStringList out;
    // Each row becomes its eight columns joined by '|'. A null value's toString() is empty, which
    // leaves adjacent bars.
    for (const db::Row& r : q.fetchAll()) {
        QStringList fields;
        for (int i = 0; i < r.count(); ++i)
            fields << r.at(i).toString();
        out << fields.join(u'|');
    }
    return out;
}

} // namespace

class TestTextFormats : public QObject {
    Q_OBJECT

  private slots:
    // An expected question reads "razd|glava|para [text]" followed by each option as
    // correct-flag[text]. Its place 2|1|3 is the one that aiken() passes.
    void aiken_data() {
        columns();
        addParse("both option styles", "Сколько фаз?\nA. Одна\nB) Три\nANSWER: B\n",
                 "2|1|3 [Сколько фаз?] 0[Одна] 1[Три]");
        // The answer letter matches its option regardless of case. Several blank lines between
        // questions still count as a single separator. Lines of a question's text are joined with
        // \r\n.
        addParse("text over lines, questions apart, letter in lower case",
                 "Первая строка\nвторая строка\n\nA) да\nB) нет\nANSWER: a\n\n\nВопрос 2\nA. x\nANSWER: A",
                 "2|1|3 [Первая строка\r\nвторая строка] 1[да] 0[нет]; 2|1|3 [Вопрос 2] 1[x]");
        addParse("a blank line inside the text is kept", "Строка 1\n\nСтрока 3\nA. да\nANSWER: A\n",
                 "2|1|3 [Строка 1\r\n\r\nСтрока 3] 1[да]");
        addError("no ANSWER line at the end", "Вопрос?\nA. да\nB. нет\n", 3, "ANSWER");
        addError("no ANSWER line before the next question",
                 "Вопрос?\nA. да\n\nДругой вопрос?\nA. x\nANSWER: A", 4, "ANSWER");
        addError("answer letter without its option", "Вопрос?\nA. да\nB. нет\nANSWER: C\n", 4, "«C»");
        addError("an option before any text", "A. да\nANSWER: A\n", 1, "без текста вопроса");
        addError("ANSWER without options", "Вопрос?\nANSWER: A\n", 2, "Нет вариантов");
        addError("one letter twice", "Вопрос?\nA. x\nA. y\nANSWER: A\n", 3, "дважды");
        // A question text with nothing after it is reported at its own first line.
        addError("text that ends without options", "Вопрос?\n", 1, "Нет вариантов");
    }
    void aiken() {
        QFETCH(QString, text);
        checkParse(parseImportText(text, ImportFormat::Aiken, {2, 1, 3}), text);
    }

    // gift() passes no place, and every expected question shows 1|1|1.
    void gift_data() {
        columns();
        // The comment line and the $CATEGORY line produce nothing, and the ::Q1:: title is dropped
        // from the question text.
        addParse("title, comments and a category",
                 "// комментарий\n$CATEGORY: $course$/Электробезопасность\n\n::Q1:: Сколько фаз в сети? "
                 "{=Три ~Одна "
                 "~Две}\n",
                 "1|1|1 [Сколько фаз в сети?] 1[Три] 0[Одна] 0[Две]");
        // Feedback after '#' is dropped from each option, and the space before it is trimmed.
        addParse("text over lines, options on lines of their own with feedback",
                 "Что такое\nзаземление?\n{\n=Соединение с землёй#Верно\n~Изоляция #Нет\n}\n",
                 "1|1|1 [Что такое\r\nзаземление?] 1[Соединение с землёй] 0[Изоляция]");
        addParse("escapes", "Отношение 1\\:2, знаки \\=, \\{ \\}, \\# и \\~ {=a\\=b ~c\\#d ~e\\\\f}",
                 "1|1|1 [Отношение 1:2, знаки =, { }, # и ~] 1[a=b] 0[c#d] 0[e\\f]");
        // The weight decides correctness, not the sign. Positive weights count as right; 0% and
        // -100% count as wrong, even on an option marked '='.
        addParse("several right answers by weight",
                 "Выберите два {~%50%Первый ~%50%Второй ~%-100%Третий ~%0%Четвёртый =%0%Пятый}",
                 "1|1|1 [Выберите два] 1[Первый] 1[Второй] 0[Третий] 0[Четвёртый] 0[Пятый]");
        // Entities are decoded after the [html] mark. &nbsp; becomes U+00A0 rather than a plain
        // space, and an unknown entity such as &bogus; is kept as written.
        addParse(
            "HTML entities and a format mark",
            "[html]Напряжение &lt; 42&nbsp;В &amp; ток {=&#8451; ~&#x401;лка ~&quot;да&quot; ~&bogus; x}",
            QStringLiteral("1|1|1 [Напряжение < 42") + QChar(0xA0) +
                "В & ток] 1[℃] 0[Ёлка] 0[\"да\"] 0[&bogus; x]");
        // A block in the middle of the text is replaced by "_____", which makes a missing-word
        // question.
        addParse("missing word", "Ток измеряют {=амперметром ~вольтметром} в цепи.",
                 "1|1|1 [Ток измеряют _____ в цепи.] 1[амперметром] 0[вольтметром]");
        // An escaped \n inside the text becomes a real line break. A comment line between blank
        // lines does not start a question.
        addParse("questions apart, a line break by \\n",
                 "Строка\\nвторая {=a ~b}\n\n\n// c\nДругой {~x =y}\n",
                 "1|1|1 [Строка\r\nвторая] 1[a] 0[b]; 1|1|1 [Другой] 0[x] 1[y]");
        addParse("a blank line inside an open block", "Вопрос {\n=a\n\n~b\n}", "1|1|1 [Вопрос] 1[a] 0[b]");
        addError("essay refused on its line", "Первый {=a ~b}\n\n// c\nОпишите порядок {}\n", 4, "«эссе»");
        addError("true/false refused", "Вопрос {=a ~b}\n\nЗемля круглая\n{TRUE#верно}", 4, "«верно/неверно»");
        addError("numeric refused", "Сколько? {#3:1}", 1, "«числовой»");
        addError("matching refused", "Сопоставьте {\n=a -> 1\n=b -> 2\n~c -> 3\n}", 2, "«на соответствие»");
        // Only '=' options and no '~' are read as a short-answer question, which is refused.
        addError("short answer refused", "Столица? {=Москва =москва}", 1, "«короткий ответ»");
        // Text with no block is refused as a description, at its own line.
        addError("description refused", "Вопрос {=a ~b}\n\nПросто текст без вариантов\n", 3, "«описание»");
        // An unclosed block is reported at the line where it opens, before the next question's
        // text begins.
        addError("an unclosed block", "Вопрос\n{=a ~b\n\nДругой {=c ~d}", 2, "«}»");
        addError("a bad weight", "Вопрос {~%много%a =b}", 1, "вес");
        addError("text before the first option", "Вопрос {a =b ~c}", 1, "«=» или «~»");
        addError("an unclosed title", "::Название Вопрос {=a ~b}", 1, "«::»");
    }
    void gift() {
        QFETCH(QString, text);
        checkParse(parseImportText(text, ImportFormat::Gift), text);
    }

    void recognition_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        QTest::newRow("own") << "\n/*\n1|1|1\n/-\nТекст {x}\n-/\n*/" << int(ImportFormat::Own);
        QTest::newRow("own, spaced tag") << " / * \n1|1|1" << int(ImportFormat::Own);
        QTest::newRow("gift block") << "Вопрос {=a ~b}" << int(ImportFormat::Gift);
        QTest::newRow("gift title") << "::Q1::\nВопрос\n{=a ~b}" << int(ImportFormat::Gift);
        QTest::newRow("gift category") << "$CATEGORY: x\n" << int(ImportFormat::Gift);
        QTest::newRow("aiken") << "Вопрос\nA. x\nANSWER: A" << int(ImportFormat::Aiken);
        // A brace inside a "//" comment or escaped with a backslash does not make the text GIFT,
        // so the A)/ANSWER lines decide the format.
        QTest::newRow("aiken with an escaped brace and a comment")
            << "// {x}\nа \\{ б\nA) x\nANSWER: A" << int(ImportFormat::Aiken);
        QTest::newRow("nothing known") << "просто текст" << int(ImportFormat::Own);
    }
    void recognition() {
        QFETCH(QString, text);
        QFETCH(int, format);
        QCOMPARE(int(recogniseImportFormat(text)), format);
    }

    void entities_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("named") << "&lt;a&gt; &amp; &quot;b&quot; &apos;"
                               << "<a> & \"b\" '";
        QTest::newRow("numeric") << "&#1025;&#x451;&#X42F;"
                                 << "ЁёЯ";
        // Each of these is left as it is: a bare '&', an unknown name, a numeric entity that is a
        // lone surrogate, an empty number, and an entity without its ';'.
        QTest::newRow("left alone") << "& ; &unknown; &#xD800; &#; &amp"
                                    << "& ; &unknown; &#xD800; &#; &amp";
    }
    void entities() {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(decodeHtmlEntities(text), decoded);
    }

    // GIFT and Aiken questions go to the place given once, numbered on from the group's largest.
    void foreignTextsContinueTheGroup() {
        TestDatabases dbs;
        // The bank already holds question 7 at place 2.1.3 of document 5. Both imports must number
        // on from it.
        auto bank = dbs.createBank(QStringLiteral("bank.fdb"), true, 3);
        db::Transaction& tr = bank->defaultTransaction();
        db::exec(tr,
                 QStringLiteral("insert into TEMA (TemaCode, TemaLevel, TemaName) values (1, 0, 'Тема')"));
        db::exec(tr,
                 QStringLiteral("insert into DOC (DocCode, DocLevel, DocName) values (5, 0, 'Документ')"));
        db::exec(tr, QStringLiteral(
                         "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 0, 5, 0)"));
        db::exec(tr, QStringLiteral(
                         "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, "
                         "DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestText) values (100, 0, 1, "
                         "0, 5, 0, 2, 1, 3, 7, 'Старый')"));
        tr.commit();
        const ImportTarget target{1, 0, 5, 0, 3};
        // A single Aiken question takes number 8. The two GIFT questions that follow take 9 and
        // 10, because each import starts from the group's current largest number.
        const ImportOutcome aiken = importQuestionText(
            *bank, target, QStringLiteral("А?\nA. x\nB. y\nANSWER: B\n"), ImportFormat::Aiken, {2, 1, 3});
        QVERIFY2(aiken.ok(), qPrintable(aiken.fullText()));
        const ImportOutcome gift = importQuestionText(
            *bank, target, QStringLiteral("Б? {=p ~q}\n\nВ? {~r =s}"), ImportFormat::Gift, {2, 1, 3});
        QVERIFY2(gift.ok(), qPrintable(gift.fullText()));
        QCOMPARE(gift.stored, 2);
        const ImportOutcome refused = importQuestionText(
            *bank, target, QStringLiteral("Г? {=t ~u}\n\nЭссе {}"), ImportFormat::Gift, {2, 1, 3});
        QCOMPARE(refused.kind, ImportOutcome::Kind::ParseFailed);
        QCOMPARE(refused.span.line, 3);
        // Options are numbered from 1 within each question. "Старый" keeps its empty option fields
        // from the left join.
        QCOMPARE(pairContent(*bank, 5),
                 (QStringList{"2|1|3|7|Старый|||", "2|1|3|8|А?|1|0|x", "2|1|3|8|А?|2|1|y", "2|1|3|9|Б?|1|1|p",
                              "2|1|3|9|Б?|2|0|q", "2|1|3|10|В?|1|0|r", "2|1|3|10|В?|2|1|s"}));
    }

    // A pair's questions written in our own format, as Windows-1251 bytes, and imported into an empty
    // pair come back the same: places, numbers, texts with their line breaks, options.
    void exportedTextImportsBack() {
        TestDatabases dbs;
        auto bank = dbs.createBank(QStringLiteral("bank.fdb"), true, 0);
        db::Transaction& tr = bank->defaultTransaction();
        db::exec(tr,
                 QStringLiteral("insert into TEMA (TemaCode, TemaLevel, TemaName) values (1, 0, 'Тема')"));
        // Documents 5 and 6 both belong to topic 1. Document 6 stays empty so it can receive the
        // re-import.
        for (int doc : {5, 6}) {
            db::exec(
                tr, QStringLiteral("insert into DOC (DocCode, DocLevel, DocName) values (:D, 0, 'Документ')"),
                {{"D", doc}});
            db::exec(
                tr,
                QStringLiteral("insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (1, 0, "
                               ":D, 0)"),
                {{"D", doc}});
        }
        struct Q {
            int code, razd, glava, para, number;
            QString text;
            QList<QPair<int, QString>> answers;
        };
        // The cases cover the awkward shapes: a trailing line break, an empty option, an option
        // with surrounding spaces, a question with no options, a blank line inside a text, and an
        // option starting with "/ *", which looks like the format's tag.
        const QList<Q> questions{
            {101, 1, 1, 1, 1, "Что такое\r\nзаземление?", {{1, "Соединение\r\nс землёй"}, {0, "Изоляция"}}},
            {102, 1, 1, 1, 2, "С переводом строки в конце\r\n", {{0, ""}, {1, "  с пробелами  "}}},
            {103, 2, 3, 4, 1, "Без вариантов; «кавычки» и ёЁ", {}},
            {104, 1, 1, 2, 1, "Строка\r\n\r\nпосле пустой", {{1, "/ * не тег, а текст"}}},
        };
        for (const Q& q : questions) {
            db::exec(tr,
                     QStringLiteral(
                         "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, "
                         "DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestText) values (:C, 0, "
                         "1, 0, 5, 0, :R, :G, :P, :N, :T)"),
                     {{"C", q.code},
                      {"R", q.razd},
                      {"G", q.glava},
                      {"P", q.para},
                      {"N", q.number},
                      {"T", q.text}});
            // AnsCode restarts at 1 for each question. The pre-increment makes the first option 1.
            int ans = 0;
            for (const auto& a : q.answers)
                db::exec(tr,
                         QStringLiteral("insert into ANSWER (SysQuestCode, SysQuestLevel, AnsCode, Correct, "
                                        "AnsText) values (:C, 0, :A, :R, :T)"),
                         {{"C", q.code}, {"A", ++ans}, {"R", a.first}, {"T", a.second}});
        }
        tr.commit();

        TextExport out;
        {
            // The export's read transaction ends with this block, before the import writes.
            db::Transaction read(*bank);
            out = exportQuestionText(read, {TextExportScope::Kind::Pair, 1, 0, 5, 0});
        }
        QVERIFY2(out.problems.isEmpty(), qPrintable(out.problems.join(u'\n')));
        QCOMPARE(out.questions, 4);
        // The text goes through Windows-1251 bytes and back, the way a saved file would, so both
        // the encoding and the decoding are part of the round trip.
        const QString text = decodeImportFile(cp1251::fromUnicode(out.text));
        QCOMPARE(int(recogniseImportFormat(text)), int(ImportFormat::Own));
        const ImportOutcome back = importQuestionText(*bank, {1, 0, 6, 0, 0}, text);
        QVERIFY2(back.ok(), qPrintable(back.fullText()));
        QCOMPARE(back.stored, 4);
        const QStringList original = pairContent(*bank, 5);
        // There are 6 rows: two options for 101, two for 102, one option-less row for 103, and one
        // option for 104.
        QCOMPARE(original.size(), 6);
        QCOMPARE(pairContent(*bank, 6), original);

        // The topic's text holds both documents; a text line that reads as a tag cannot be written.
        db::Transaction& more = bank->defaultTransaction();
        // The second line " -/ " reads as the own format's closing tag, seen in the recognition
        // data, so question 103 can no longer be written.
        db::exec(more, QStringLiteral(
                           "update QUEST set QuestText = 'Строка' || ascii_char(13) || ascii_char(10) || "
                           "' -/ ' where SysQuestCode = 103"));
        more.commit();
        db::Transaction read(*bank);
        const TextExport topic = exportQuestionText(read, {TextExportScope::Kind::Topic, 1, 0, 0, 0});
        // The topic covers documents 5 and 6, with 4 questions each, which makes 8. Only question
        // 103 in document 5 was changed; its copy in document 6 keeps the old text, so exactly one
        // problem is reported. That problem names the question's place 2.3.4.1.
        QCOMPARE(topic.questions, 8);
        QCOMPARE(topic.problems.size(), 1);
        QVERIFY2(topic.problems.first().contains(QStringLiteral("2.3.4.1")),
                 qPrintable(topic.problems.first()));
        // The Document scope selects document 6 alone, and its 4 unchanged questions export.
        QCOMPARE(exportQuestionText(read, {TextExportScope::Kind::Document, 0, 0, 6, 0}).questions, 4);
    }
};

QTEST_GUILESS_MAIN(TestTextFormats)
#include "tst_textformats.moc"
