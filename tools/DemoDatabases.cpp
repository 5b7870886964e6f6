/*
 * Writes the demo model into three new databases: the question bank, the personnel register and
 * the test protocols. Each public writer creates its database file from a schema script and opens
 * one transaction on it. It prepares each insert once and rebinds it per row, writing a row only
 * after the rows whose codes it names. It then commits, moves each table's generator to the
 * highest code written and commits again. Every string goes through text(), so a character that
 * Windows-1251 cannot hold aborts the run instead of being stored as '?'.
 */
#include "DemoDatabases.h"

#include "Connection.h"
#include "Cp1251.h"
#include "ScriptRunner.h"
#include "Statement.h"
#include "Transaction.h"

#include <algorithm>
#include <stdexcept>

namespace demo {

namespace {

// The database layer turns characters outside Windows-1251 into '?'; demo texts must not lose any.
QVariant text(const QString& s) {
    // Round trip through the code page: a string made only of Windows-1251 characters comes back
    // unchanged, while one holding, say, a CJK ideograph comes back with '?' in its place,
    // differs, and raises std::runtime_error, which aborts the whole writer before its commit.
    if (cp1251::toUnicode(cp1251::fromUnicode(s)) != s)
        throw std::runtime_error(
            QStringLiteral("Текст не укладывается в кодировку Windows-1251: %1").arg(s).toStdString());
    // The checked string is returned unchanged, wrapped implicitly in a QVariant, so callers can
    // place text(...) straight into a bind list.
    return s;
}

// An empty picture becomes a null QVariant, so questions without a picture get NULL in PictBody
// rather than a zero-length blob.
QVariant bytesOrNull(const QByteArray& bytes) {
    return bytes.isEmpty() ? QVariant() : QVariant(bytes);
}

// The generator name and value are formatted into the statement text rather than bound as
// parameters. After this, the next value the generator hands out is value + 1.
void setGenerator(db::Transaction& tr, const char* generator, int value) {
    db::exec(tr, QStringLiteral("SET GENERATOR %1 TO %2").arg(QLatin1String(generator)).arg(value));
}

// Returns the largest code in the list, starting from 0: codes {3, 7, 5} give 7, and an empty list
// gives 0, which leaves the generator at its start. Codes below zero never win.
template <typename List, typename Code> int maxOf(const List& list, Code code) {
    int m = 0;
    for (const auto& item : list)
        m = std::max(m, code(item));
    return m;
}

// Points the connection at the new file with the account's user name and password, then builds the
// database from the schema script. The caller opens its transaction on this same connection
// afterwards.
void create(db::Connection& conn, const QString& file, const QString& script,
            const DatabaseAccount& account) {
    db::ConnectParams params;
    params.database = file;
    params.user = account.user;
    params.password = account.password;
    conn.setParams(params);
    db::createDatabaseFromScript(conn, script);
}

// Topics go in first, then each document followed at once by its TEMADOC links. Every link carries
// the levels of both keys, so the topic's level is looked up in the model rather than taken from
// the document. Topic names are UTF-8 literals from the tables, while document names and files are
// already QStrings in DocumentRow.
void writeTopicsAndDocuments(db::Transaction& tr, const Model& model) {
    db::Statement tema(tr, QStringLiteral("insert into TEMA (TemaCode, TemaLevel, TemaName) "
                                          "values (:TemaCode, :TemaLevel, :TemaName)"));
    for (const TopicDef& t : model.topics) {
        tema.bind(QStringLiteral("TemaCode"), t.code);
        tema.bind(QStringLiteral("TemaLevel"), t.level);
        tema.bind(QStringLiteral("TemaName"), text(QString::fromUtf8(t.name)));
        tema.execute();
    }
    db::Statement doc(tr, QStringLiteral("insert into DOC (DocCode, DocLevel, DocName, DocFile) "
                                         "values (:DocCode, :DocLevel, :DocName, :DocFile)"));
    db::Statement pair(tr, QStringLiteral("insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) "
                                          "values (:TemaCode, :TemaLevel, :DocCode, :DocLevel)"));
    for (const DocumentRow& d : model.documents) {
        doc.bindAll({{QStringLiteral("DocCode"), d.code},
                     {QStringLiteral("DocLevel"), d.level},
                     {QStringLiteral("DocName"), text(d.name)},
                     {QStringLiteral("DocFile"), text(d.file)}});
        doc.execute();
        for (int topic : d.def->topics) {
            pair.bindAll({{QStringLiteral("TemaCode"), topic},
                          {QStringLiteral("TemaLevel"), model.topic(topic).level},
                          {QStringLiteral("DocCode"), d.code},
                          {QStringLiteral("DocLevel"), d.level}});
            pair.execute();
        }
    }
}

// Each QUEST row is followed by its ANSWER rows, which repeat the question's (code, level) key.
// Correct is stored as the integer 1 or 0, and a question with no answers simply writes none.
void writeQuestions(db::Transaction& tr, const Model& model) {
    db::Statement quest(
        tr, QStringLiteral(
                "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                "RazdCode, GlavaCode, ParaCode, QuestCode, QuestText, HelpFile, PictFile, PictComment, "
                "PictBody) values (:SysQuestCode, :SysQuestLevel, :TemaCode, :TemaLevel, :DocCode, "
                ":DocLevel, :RazdCode, :GlavaCode, :ParaCode, :QuestCode, :QuestText, :HelpFile, "
                ":PictFile, :PictComment, :PictBody)"));
    db::Statement answer(tr,
                         QStringLiteral("insert into ANSWER (SysQuestCode, SysQuestLevel, AnsCode, AnsText, "
                                        "Correct) values (:SysQuestCode, :SysQuestLevel, :AnsCode, "
                                        ":AnsText, :Correct)"));
    for (const QuestionRow& q : model.questions) {
        quest.bindAll({{QStringLiteral("SysQuestCode"), q.key.code},
                       {QStringLiteral("SysQuestLevel"), q.key.level},
                       {QStringLiteral("TemaCode"), q.topic},
                       {QStringLiteral("TemaLevel"), q.topicLevel},
                       {QStringLiteral("DocCode"), q.doc},
                       {QStringLiteral("DocLevel"), q.docLevel},
                       {QStringLiteral("RazdCode"), q.razd},
                       {QStringLiteral("GlavaCode"), q.glava},
                       {QStringLiteral("ParaCode"), q.para},
                       {QStringLiteral("QuestCode"), q.number},
                       {QStringLiteral("QuestText"), text(q.text)},
                       {QStringLiteral("HelpFile"), text(q.helpFile)},
                       {QStringLiteral("PictFile"), text(q.pictFile)},
                       {QStringLiteral("PictComment"), text(q.pictComment)},
                       {QStringLiteral("PictBody"), bytesOrNull(q.pictBody)}});
        quest.execute();
        for (const AnswerRow& a : q.answers) {
            answer.bindAll({{QStringLiteral("SysQuestCode"), q.key.code},
                            {QStringLiteral("SysQuestLevel"), q.key.level},
                            {QStringLiteral("AnsCode"), a.code},
                            {QStringLiteral("AnsText"), text(a.text)},
                            {QStringLiteral("Correct"), a.correct ? 1 : 0}});
            answer.execute();
        }
    }
}

// Writes each programme and then one QUESTPROG row per question key the model assigned to it.
// QUESTPROG repeats the programme's code and level next to each question's key.
void writeProgrammes(db::Transaction& tr, const Model& model) {
    db::Statement prog(tr, QStringLiteral("insert into PROGRAMM (ProgCode, ProgLevel, ProgNum, ProgName) "
                                          "values (:ProgCode, :ProgLevel, :ProgNum, :ProgName)"));
    db::Statement member(tr, QStringLiteral("insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, "
                                            "SysQuestLevel) values (:ProgCode, :ProgLevel, :SysQuestCode, "
                                            ":SysQuestLevel)"));
    for (const ProgrammeRow& p : model.programmes) {
        prog.bindAll({{QStringLiteral("ProgCode"), p.code},
                      {QStringLiteral("ProgLevel"), p.level},
                      {QStringLiteral("ProgNum"), p.number},
                      {QStringLiteral("ProgName"), text(p.name)}});
        prog.execute();
        for (const QuestKey& k : p.questions) {
            member.bindAll({{QStringLiteral("ProgCode"), p.code},
                            {QStringLiteral("ProgLevel"), p.level},
                            {QStringLiteral("SysQuestCode"), k.code},
                            {QStringLiteral("SysQuestLevel"), k.level}});
            member.execute();
        }
    }
}

// Test types carry their scoring weights, time limit and retest interval as given in the tables.
// The Examiner text keeps its "\r\n" line breaks. Tasks and their lines follow, after the test
// types and programmes they name.
void writeTestTypesAndTasks(db::Transaction& tr, const Model& model) {
    db::Statement opt(
        tr,
        QStringLiteral("insert into TESTOPT (TestCode, TestName, TestType, Correct, Wrong, Missed, Ex, Good, "
                       "Satisf, TestTime, Examiner, KeepQuest, ShowAnsCnt, NextDate, ShowNextDate) values "
                       "(:TestCode, :TestName, :TestType, :Correct, :Wrong, :Missed, :Ex, :Good, :Satisf, "
                       ":TestTime, :Examiner, :KeepQuest, :ShowAnsCnt, :NextDate, :ShowNextDate)"));
    for (const TestTypeDef& t : model.testTypes) {
        opt.bindAll({{QStringLiteral("TestCode"), t.code},
                     {QStringLiteral("TestName"), text(QString::fromUtf8(t.name))},
                     {QStringLiteral("TestType"), t.type},
                     {QStringLiteral("Correct"), t.correct},
                     {QStringLiteral("Wrong"), t.wrong},
                     {QStringLiteral("Missed"), t.missed},
                     {QStringLiteral("Ex"), t.ex},
                     {QStringLiteral("Good"), t.good},
                     {QStringLiteral("Satisf"), t.satisf},
                     {QStringLiteral("TestTime"), t.minutes},
                     {QStringLiteral("Examiner"), text(QString::fromUtf8(t.examiner))},
                     {QStringLiteral("KeepQuest"), t.keepQuest},
                     {QStringLiteral("ShowAnsCnt"), t.showAnsCnt},
                     {QStringLiteral("NextDate"), t.nextDateYears},
                     {QStringLiteral("ShowNextDate"), t.showNextDate}});
        opt.execute();
    }
    db::Statement task(tr,
                       QStringLiteral("insert into TASK (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) "
                                      "values (:TaskCode, :TaskName, :ProgCode, :ProgLevel, :TestCode)"));
    db::Statement line(
        tr, QStringLiteral("insert into TASKLIST (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, "
                           "QuestCnt, Grp) values (:TaskCode, :TemaCode, :TemaLevel, :DocCode, "
                           ":DocLevel, :QuestCnt, :Grp)"));
    for (const TaskDef& t : model.tasks) {
        // TaskDef.programme is a 1-based position in model.programmes, not a code: programme 2
        // reads element 1, and 0 or a value past the end throws std::out_of_range from at().
        // ProgCode and ProgLevel are then taken from that row.
        const ProgrammeRow& prog = model.programmes.at(t.programme - 1);
        task.bindAll({{QStringLiteral("TaskCode"), t.code},
                      {QStringLiteral("TaskName"), text(QString::fromUtf8(t.name))},
                      {QStringLiteral("ProgCode"), prog.code},
                      {QStringLiteral("ProgLevel"), prog.level},
                      {QStringLiteral("TestCode"), t.testType}});
        task.execute();
        for (const TaskLineDef& l : t.lines) {
            // A task line's document is likewise a 1-based position, used only to fetch the
            // document's level. Its number is written unchanged as DocCode. Grp keeps the pooling
            // number from the table, where 0 means a line drawn on its own.
            line.bindAll({{QStringLiteral("TaskCode"), t.code},
                          {QStringLiteral("TemaCode"), l.topic},
                          {QStringLiteral("TemaLevel"), model.topic(l.topic).level},
                          {QStringLiteral("DocCode"), l.document},
                          {QStringLiteral("DocLevel"), model.documents.at(l.document - 1).level},
                          {QStringLiteral("QuestCnt"), l.questCnt},
                          {QStringLiteral("Grp"), l.group}});
            line.execute();
        }
    }
}

// Three nested levels, each written before the level below it: the card set, then each of its
// cards, then each card's question keys.
void writeCards(db::Transaction& tr, const Model& model) {
    db::Statement set(tr, QStringLiteral("insert into QCARDSET (QCardSetCode, QCardSetName) "
                                         "values (:QCardSetCode, :QCardSetName)"));
    db::Statement card(tr, QStringLiteral("insert into QCARD (QCardSetCode, QCardCode, QCardName) "
                                          "values (:QCardSetCode, :QCardCode, :QCardName)"));
    db::Statement entry(tr, QStringLiteral("insert into QCARDLIST (QCardSetCode, QCardCode, SysQuestCode, "
                                           "SysQuestLevel) values (:QCardSetCode, :QCardCode, :SysQuestCode, "
                                           ":SysQuestLevel)"));
    for (const CardSetRow& s : model.cardSets) {
        set.bindAll(
            {{QStringLiteral("QCardSetCode"), s.code}, {QStringLiteral("QCardSetName"), text(s.name)}});
        set.execute();
        for (const CardRow& c : s.cards) {
            card.bindAll({{QStringLiteral("QCardSetCode"), s.code},
                          {QStringLiteral("QCardCode"), c.code},
                          {QStringLiteral("QCardName"), text(c.name)}});
            card.execute();
            for (const QuestKey& k : c.questions) {
                entry.bindAll({{QStringLiteral("QCardSetCode"), s.code},
                               {QStringLiteral("QCardCode"), c.code},
                               {QStringLiteral("SysQuestCode"), k.code},
                               {QStringLiteral("SysQuestLevel"), k.level}});
                entry.execute();
            }
        }
    }
}

} // namespace

// Builds the question bank. The schema script creates no rows, so the three SYS settings are
// inserted here before any data.
void writeBankDatabase(const QString& file, const QString& script, const DatabaseAccount& account,
                       const Model& model) {
    db::Connection conn;
    create(conn, file, script, account);
    db::Transaction tr(conn);
    // The schema script holds no rows: a bank's SYS rows come with its data.
    const QList<QPair<QString, QString>> sys = {{QStringLiteral("VersionDB"), QStringLiteral("2.2_DEMO")},
                                                {QStringLiteral("DBType"), QStringLiteral("BTZ")},
                                                {QStringLiteral("CurLevel"), QStringLiteral("1")}};
    for (const auto& [param, content] : sys)
        db::exec(tr, QStringLiteral("insert into SYS (Param, Content) values (:Param, :Content)"),
                 {{QStringLiteral("Param"), param}, {QStringLiteral("Content"), content}});
    // The order matters only through the references between tables. Topics and documents come
    // before the questions that name them, and questions before the programmes and cards that list
    // them. Programmes and test types come before the tasks that use them.
    writeTopicsAndDocuments(tr, model);
    writeQuestions(tr, model);
    writeProgrammes(tr, model);
    writeTestTypesAndTasks(tr, model);
    writeCards(tr, model);
    // The data is committed first. The same Transaction object is then reused for the generator
    // statements, which get a commit of their own.
    tr.commit();

    // Each generator is set to the highest code its table received. If the largest topic code is
    // 12, GN_TEMACODE becomes 12, and a topic added later through the generator gets 13 rather
    // than clashing with demo rows.
    setGenerator(tr, "GN_TEMACODE", maxOf(model.topics, [](const TopicDef& t) { return t.code; }));
    setGenerator(tr, "GN_DOCCODE", maxOf(model.documents, [](const DocumentRow& d) { return d.code; }));
    setGenerator(tr, "GN_PROGCODE", maxOf(model.programmes, [](const ProgrammeRow& p) { return p.code; }));
    setGenerator(tr, "GN_SYSQUESTCODE",
                 maxOf(model.questions, [](const QuestionRow& q) { return q.key.code; }));
    setGenerator(tr, "GN_TASKCODE", maxOf(model.tasks, [](const TaskDef& t) { return t.code; }));
    setGenerator(tr, "GN_TESTCODE", maxOf(model.testTypes, [](const TestTypeDef& t) { return t.code; }));
    setGenerator(tr, "GN_QCARDSET", maxOf(model.cardSets, [](const CardSetRow& s) { return s.code; }));
    tr.commit();
    conn.close();
}

// Builds the personnel register. Firms, posts and people get codes from their positions, i + 1.
// PersonDef.firm and PersonDef.post must therefore be 1-based positions in firmNames() and
// postNames().
void writePersonnelDatabase(const QString& file, const QString& script, const DatabaseAccount& account,
                            const Model& model) {
    db::Connection conn;
    create(conn, file, script, account);
    db::Transaction tr(conn);
    db::Statement firm(tr,
                       QStringLiteral("insert into FIRM (FirmCode, FirmName) values (:FirmCode, :FirmName)"));
    for (int i = 0; i < model.firms.size(); ++i) {
        firm.bindAll(
            {{QStringLiteral("FirmCode"), i + 1}, {QStringLiteral("FirmName"), text(model.firms[i])}});
        firm.execute();
    }
    db::Statement post(tr,
                       QStringLiteral("insert into POST (PostCode, PostName) values (:PostCode, :PostName)"));
    for (int i = 0; i < model.posts.size(); ++i) {
        post.bindAll(
            {{QStringLiteral("PostCode"), i + 1}, {QStringLiteral("PostName"), text(model.posts[i])}});
        post.execute();
    }
    db::Statement person(tr, QStringLiteral("insert into PERSON (PersCode, FIO, FirmCode, PostCode) "
                                            "values (:PersCode, :FIO, :FirmCode, :PostCode)"));
    for (int i = 0; i < model.people.size(); ++i) {
        const PersonDef& p = model.people[i];
        person.bindAll({{QStringLiteral("PersCode"), i + 1},
                        {QStringLiteral("FIO"), text(QString::fromUtf8(p.fio))},
                        {QStringLiteral("FirmCode"), p.firm},
                        {QStringLiteral("PostCode"), p.post}});
        person.execute();
    }
    tr.commit();
    // Because codes run 1..n with no gaps, each table's row count is also its highest code, so the
    // counts can go straight into the generators without maxOf.
    setGenerator(tr, "GN_FIRMCODE", int(model.firms.size()));
    setGenerator(tr, "GN_POSTCODE", int(model.posts.size()));
    setGenerator(tr, "GN_PERSCODE", int(model.people.size()));
    tr.commit();
    conn.close();
}

// Builds the protocol database. Each PROTOCOL row stores copies of the names, texts and test
// settings rather than codes into the other databases. Its Tema, ProtQuest and ProtAns rows
// follow, all keyed by the same ProtCode.
void writeProtocolDatabase(const QString& file, const QString& script, const DatabaseAccount& account,
                           const Model& model) {
    db::Connection conn;
    create(conn, file, script, account);
    db::Transaction tr(conn);
    db::Statement protocol(
        tr, QStringLiteral(
                "insert into PROTOCOL (PROTCODE, CURDATE, FIO, FIRMNAME, POSTNAME, PROGNAME, TEMATEXT, "
                "TESTNAME, TESTTYPE, CORRECT, WRONG, MISSED, EX, GOOD, SATISF, EXAMINER, KEEPQUEST, "
                "SHOWANSCNT, SHOWNEXTDATE, NEXTDATE, TESTTIME, QUESTCNT, MARK, FLQCARDSET) values "
                "(:PROTCODE, :CURDATE, :FIO, :FIRMNAME, :POSTNAME, :PROGNAME, :TEMATEXT, :TESTNAME, "
                ":TESTTYPE, :CORRECT, :WRONG, :MISSED, :EX, :GOOD, :SATISF, :EXAMINER, :KEEPQUEST, "
                ":SHOWANSCNT, :SHOWNEXTDATE, :NEXTDATE, :TESTTIME, :QUESTCNT, :MARK, :FLQCARDSET)"));
    db::Statement tema(tr, QStringLiteral("insert into Tema (ProtCode, TemaCode, TemaLevel, TemaName) "
                                          "values (:ProtCode, :TemaCode, :TemaLevel, :TemaName)"));
    db::Statement quest(
        tr,
        QStringLiteral("insert into ProtQuest (ProtCode, TemaCode, TemaLevel, SysQuestCode, SysQuestLevel, "
                       "QuestText, HelpFile, PictFile, PictComment, PictBody, ANSCNT, SELANS, CORRANS, BALL) "
                       "values (:ProtCode, :TemaCode, :TemaLevel, :SysQuestCode, :SysQuestLevel, :QuestText, "
                       ":HelpFile, :PictFile, :PictComment, :PictBody, :ANSCNT, :SELANS, :CORRANS, :BALL)"));
    db::Statement ans(tr,
                      QStringLiteral("insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, "
                                     "AnsText, Correct, SelectAns, CorAns) values (:ProtCode, :SysQuestCode, "
                                     ":SysQuestLevel, :AnsCode, :AnsText, :Correct, :SelectAns, :CorAns)"));
    for (const ProtocolRow& p : model.protocols) {
        protocol.bindAll({{QStringLiteral("PROTCODE"), p.code},
                          {QStringLiteral("CURDATE"), p.date},
                          {QStringLiteral("FIO"), text(p.fio)},
                          {QStringLiteral("FIRMNAME"), text(p.firmName)},
                          {QStringLiteral("POSTNAME"), text(p.postName)},
                          {QStringLiteral("PROGNAME"), text(p.progName)},
                          {QStringLiteral("TEMATEXT"), text(p.temaText)},
                          {QStringLiteral("TESTNAME"), text(p.testName)},
                          {QStringLiteral("TESTTYPE"), p.testType},
                          {QStringLiteral("CORRECT"), p.correct},
                          {QStringLiteral("WRONG"), p.wrong},
                          {QStringLiteral("MISSED"), p.missed},
                          {QStringLiteral("EX"), p.ex},
                          {QStringLiteral("GOOD"), p.good},
                          {QStringLiteral("SATISF"), p.satisf},
                          {QStringLiteral("EXAMINER"), text(p.examiner)},
                          {QStringLiteral("KEEPQUEST"), p.keepQuest},
                          {QStringLiteral("SHOWANSCNT"), p.showAnsCnt},
                          {QStringLiteral("SHOWNEXTDATE"), p.showNextDate},
                          {QStringLiteral("NEXTDATE"), p.nextDate},
                          {QStringLiteral("TESTTIME"), p.testTime},
                          {QStringLiteral("QUESTCNT"), int(p.questions.size())},
                          {QStringLiteral("MARK"), p.mark},
                          {QStringLiteral("FLQCARDSET"), p.cardTest}});
        protocol.execute();
        // These topic rows repeat the topic name as text, alongside its code and level, so the
        // protocol can be read without the bank.
        for (const ProtTopicRow& t : p.topics) {
            tema.bindAll({{QStringLiteral("ProtCode"), p.code},
                          {QStringLiteral("TemaCode"), t.code},
                          {QStringLiteral("TemaLevel"), t.level},
                          {QStringLiteral("TemaName"), text(t.name)}});
            tema.execute();
        }
        // Each asked question is copied with its text and picture. ANSCNT, SELANS, CORRANS and
        // BALL hold the counts and score computed in the model. Its answer rows then record, for
        // every offered answer, whether it was correct, whether it was selected, and whether it
        // was selected correctly.
        for (const ProtQuestionRow& q : p.questions) {
            quest.bindAll({{QStringLiteral("ProtCode"), p.code},
                           {QStringLiteral("TemaCode"), q.topic},
                           {QStringLiteral("TemaLevel"), q.topicLevel},
                           {QStringLiteral("SysQuestCode"), q.key.code},
                           {QStringLiteral("SysQuestLevel"), q.key.level},
                           {QStringLiteral("QuestText"), text(q.text)},
                           {QStringLiteral("HelpFile"), text(q.helpFile)},
                           {QStringLiteral("PictFile"), text(q.pictFile)},
                           {QStringLiteral("PictComment"), text(q.pictComment)},
                           {QStringLiteral("PictBody"), bytesOrNull(q.pictBody)},
                           {QStringLiteral("ANSCNT"), q.ansCnt},
                           {QStringLiteral("SELANS"), q.selAns},
                           {QStringLiteral("CORRANS"), q.corrAns},
                           {QStringLiteral("BALL"), q.ball}});
            quest.execute();
            for (const ProtAnswerRow& a : q.answers) {
                ans.bindAll({{QStringLiteral("ProtCode"), p.code},
                             {QStringLiteral("SysQuestCode"), q.key.code},
                             {QStringLiteral("SysQuestLevel"), q.key.level},
                             {QStringLiteral("AnsCode"), a.code},
                             {QStringLiteral("AnsText"), text(a.text)},
                             {QStringLiteral("Correct"), a.correct},
                             {QStringLiteral("SelectAns"), a.selected},
                             {QStringLiteral("CorAns"), a.correctSelected}});
                ans.execute();
            }
        }
    }
    tr.commit();
    // As in the other writers, GN_PROTCODE is set to the highest protocol code, or 0 when the
    // model holds no protocols. This runs in its own commit after the rows.
    setGenerator(tr, "GN_PROTCODE", maxOf(model.protocols, [](const ProtocolRow& p) { return p.code; }));
    tr.commit();
    conn.close();
}

} // namespace demo
