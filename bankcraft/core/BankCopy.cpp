/*
 * Copies the bank's tables into a newly created database, either as an update package or as an
 * export. A CopyRun holds a snapshot transaction on the bank and opens a write transaction on the
 * new database at the first table copied. Each table goes through copyTable with a select, an
 * insert and an optional row callback, which may change the row and returns false for rows the
 * export leaves out. Both entry points report their progress stages, copy tables in a fixed order
 * and must end with commit. The export also sets the code generators by script and filters
 * questions, answers, programmes and tasks by the marked programme codes.
 */
#include "bankcraft/core/BankCopy.h"

#include "bankcraft/core/AccessLevel.h"
#include "bankcraft/core/NewDatabase.h"
#include "bankcraft/core/Progress.h"
#include "bankcraft/core/RowCopy.h"

#include "Connection.h"
#include "DbError.h"
#include "ScriptRunner.h"
#include "Statement.h"

#include <memory>

namespace bankcraft {

namespace {

using QuestKey = QPair<int, int>; // SysQuestCode, SysQuestLevel

const QString kTema = QStringLiteral("Insert into Tema (TemaCode, TemaName, TemaLevel) values (:TemaCode, "
                                     ":TemaName, :TemaLevel)");
const QString kDoc = QStringLiteral("Insert into Doc (DocCode, DocName, DocFile, DocLevel) values (:DocCode, "
                                    ":DocName, :DocFile, :DocLevel)");
const QString kTemaDoc = QStringLiteral("Insert into TemaDoc (TemaCode, DocCode, DocLevel, TemaLevel) values "
                                        "(:TemaCode, :DocCode, :DocLevel, :TemaLevel)");
// The picture body goes with the insert itself rather than with an update of the row just written.
const QString kQuest = QStringLiteral(
    "Insert into Quest (TEMACODE, TEMALEVEL, DOCCODE, DocLEVEL, RazdCode, Glavacode, ParaCode, QuestCode, "
    "SysQuestCode, SysQuestLevel, QuestText, HelpFile, PictFile, PictComment, PictBody) values (:TEMACODE, "
    ":TemaLevel, :DocCODE, :DocLevel, :RazdCode, :Glavacode, :ParaCode, :QuestCode, :SysQuestCode, "
    ":SysQuestLevel, :QuestText, :HelpFile, :PictFile, :PictComment, :PictBody)");
const QString kAnswer = QStringLiteral("Insert into Answer (AnsCode, SysQuestCode, SysQuestLevel, AnsText, "
                                       "Correct) values (:AnsCode, :SysQuestCode, :SysQuestLevel, :AnsText, "
                                       ":Correct)");
const QString kSys = QStringLiteral("Insert into Sys (Param, Content) values (:Param, :Content)");
// The programs choose programmes, memberships and tests by level and test lines by group, so an
// export carries those columns too.
const QString kProgramm =
    QStringLiteral("Insert into Programm (ProgCode, ProgLevel, ProgNum, ProgName) values "
                   "(:ProgCode, :ProgLevel, :ProgNum, :ProgName)");
const QString kQuestProg = QStringLiteral("Insert into QuestProg (ProgCode, ProgLevel, SysQuestCode, "
                                          "SysQuestLevel) values (:ProgCode, :ProgLevel, :SysQuestCode, "
                                          ":SysQuestLevel)");
const QString kTestOpt = QStringLiteral(
    "Insert into TestOpt (TestCode, TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, "
    "Examiner, KeepQuest, ShowAnsCnt, NextDate, ShowNextDate) values (:TestCode, :TestName, :TestType, "
    ":Correct, :Wrong, :Missed, :Ex, :Good, :Satisf, :TestTime, :Examiner, :KeepQuest, :ShowAnsCnt, "
    ":NextDate, :ShowNextDate)");
const QString kTask = QStringLiteral("Insert into Task (TaskCode, TestCode, ProgCode, ProgLevel, TaskName) "
                                     "values (:TaskCode, :TestCode, :ProgCode, :ProgLevel, :TaskName)");
const QString kTaskList = QStringLiteral("Insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, "
                                         "DocLevel, QuestCnt, Grp) values (:TaskCode, "
                                         ":TemaCode, :TemaLevel, :DocCode, :DocLevel, :QuestCnt, :Grp)");

// Compared case-sensitively with the PARAM column, so only a row named exactly "CurLevel" is
// raised.
const QString kCurLevel = QStringLiteral("CurLevel");

// Reads the upper-case column names of a Quest, Answer or QuestProg row. The same key gathers
// programme members and tests each copied question and answer, so an answer goes with its
// question.
QuestKey questKey(const db::Row& r) {
    return {r.integer(QStringLiteral("SYSQUESTCODE")), r.integer(QStringLiteral("SYSQUESTLEVEL"))};
}

// One copy from the bank into a new database. The bank is read in one snapshot, so a change that
// another station commits meanwhile cannot leave the copy half old and half new; the copy is written
// in one transaction, and a copy that fails removes the new database.
class CopyRun {
  public:
    // The source is a read-only snapshot ("concurrency") that does not wait on locks ("nowait").
    // Members are built in declaration order, so the snapshot starts before the new database is
    // created.
    CopyRun(db::Connection& bank, const QString& file, const Settings& settings)
        : m_source(bank, {{QStringLiteral("read"), QStringLiteral("concurrency"), QStringLiteral("nowait")}}),
          m_target(std::make_unique<NewDatabase>(file, settings)) {}

    db::Transaction& source() { return m_source; }
    db::Connection& target() { return m_target->connection(); }

    void copy(const QString& table, const QString& select, const QString& insert,
              std::function<bool(db::Row&)> adjust = {}) {
        // The write transaction starts here rather than in the constructor. As a result, the
        // generator script that exportBank runs before its first copy goes to the target
        // connection outside it.
        if (!m_write)
            m_write = std::make_unique<db::Transaction>(target());
        // One entry per call, so the counts keep the copy order, named by the upper-case table
        // name given.
        m_counts << qMakePair(table, copyTable(m_source, *m_write, {select, insert, std::move(adjust)}));
    }

    // The target's writes are committed first, then the snapshot ends, then the database is
    // sealed. If any step throws, no counts are returned.
    CopyCounts commit() {
        if (m_write)
            m_write->commit();
        // Once reset, the destruction of the run has no open write transaction to end.
        m_write.reset();
        m_source.commit();
        m_target->seal();
        return m_counts;
    }

  private:
    db::Transaction m_source;
    std::unique_ptr<NewDatabase> m_target;
    // Declared after m_target, so it is destroyed before the new database it writes to.
    std::unique_ptr<db::Transaction> m_write;
    CopyCounts m_counts;
};

// Topics and documents go before their pairs, in the same order for both kinds of copy.
void copyTopicsAndDocuments(CopyRun& run) {
    run.copy(QStringLiteral("TEMA"), QStringLiteral("Select * from Tema"), kTema);
    run.copy(QStringLiteral("DOC"), QStringLiteral("Select * from Doc"), kDoc);
    run.copy(QStringLiteral("TEMADOC"), QStringLiteral("Select * from TemaDoc"), kTemaDoc);
}

// The SYS row "CurLevel" of a package: the bank's level plus one.
bool raiseLevel(db::Row& row) {
    // Every other SYS row passes unchanged, and the function always returns true, so every SYS row
    // is copied.
    if (row.text(QStringLiteral("PARAM")) != kCurLevel)
        return true;
    // Content "3" is written back as "4". Content that is not an integer throws and ends the whole
    // copy.
    const std::optional<int> level = AccessLevel::fromContent(row.text(QStringLiteral("CONTENT")));
    if (!level)
        throw db::Error::client(
            QStringLiteral("Уровень доступа БД (SYS \"CurLevel\") не является целым числом: %1")
                .arg(row.text(QStringLiteral("CONTENT"))));
    row.set(QStringLiteral("CONTENT"), QString::number(*level + 1));
    return true;
}

// GEN_ID(g,0) reads a generator without advancing it, through the bank snapshot. With GN_DOCCODE
// at 57 the script line is "SET GENERATOR GN_DOCCODE TO 57;", and all lines run as one script on
// the target.
void copyGenerators(CopyRun& run) {
    QStringList script;
    for (const QString& g : exportedGenerators()) {
        const QVariant value =
            db::scalar(run.source(), QStringLiteral("Select GEN_ID(%1,0) as gen from RDB$DATABASE").arg(g));
        script << QStringLiteral("SET GENERATOR %1 TO %2;").arg(g).arg(value.toLongLong());
    }
    db::runScript(run.target(), script.join(u'\n'));
}

// The questions that belong to one of the marked programmes.
QSet<QuestKey> membersOf(db::Transaction& source, const QSet<int>& programmes) {
    // Filters on the client by ProgCode alone, so a programme's memberships of every level count.
    // A question in several marked programmes appears once in the set.
    QSet<QuestKey> members;
    db::Statement st(source, QStringLiteral("Select ProgCode, SysQuestCode, SysQuestLevel from QuestProg"));
    st.execute();
    while (st.next())
        if (programmes.contains(st.row().integer(QStringLiteral("PROGCODE"))))
            members.insert(questKey(st.row()));
    return members;
}

// Marked codes that no programme of the bank has: an export would quietly leave them out.
void requireProgrammes(db::Transaction& source, const QSet<int>& codes) {
    // Starts from all marked codes and strikes each one the bank has. With marked {7, 3, 12} and
    // only 12 present, the message lists "3, 7". An empty choice returns at once.
    QSet<int> unknown = codes;
    db::Statement st(source, QStringLiteral("Select ProgCode from Programm"));
    st.execute();
    while (st.next())
        unknown.remove(st.row().integer(QStringLiteral("PROGCODE")));
    if (unknown.isEmpty())
        return;
    QList<int> sorted = unknown.values();
    std::sort(sorted.begin(), sorted.end());
    QStringList list;
    for (int c : sorted)
        list << QString::number(c);
    throw db::Error::client(
        QStringLiteral("В БД нет программ с кодами: %1").arg(list.join(QStringLiteral(", "))));
}

} // namespace

// The copy writes the script lines in this order.
const QStringList& exportedGenerators() {
    static const QStringList names = {QStringLiteral("GN_DOCCODE"),      QStringLiteral("GN_PROGCODE"),
                                      QStringLiteral("GN_SYSQUESTCODE"), QStringLiteral("GN_TASKCODE"),
                                      QStringLiteral("GN_TEMACODE"),     QStringLiteral("GN_TESTCODE")};
    return names;
}

// Copies no programmes, tasks or generators. The first stage is reported before the run exists, so
// it covers the creation of the new database.
CopyCounts prepareUpdatePackage(db::Connection& bank, const QString& file, const Settings& settings,
                                ProgressSink& progress) {
    progress.stage(Stage::Topics, 0);
    CopyRun run(bank, file, settings);
    copyTopicsAndDocuments(run);
    progress.stage(Stage::Questions, 10);
    run.copy(QStringLiteral("QUEST"), QStringLiteral("Select * from Quest"), kQuest, dropPictureWithoutFile);
    progress.stage(Stage::Answers, 60);
    run.copy(QStringLiteral("ANSWER"), QStringLiteral("Select * from Answer"), kAnswer);
    run.copy(QStringLiteral("SYS"), QStringLiteral("Select * from Sys"), kSys, raiseLevel);
    return run.commit();
}

// Unknown codes are checked before any table is copied, although the new database already exists
// by then.
CopyCounts exportBank(db::Connection& bank, const QString& file, const Settings& settings,
                      const ExportChoice& choice, ProgressSink& progress) {
    progress.stage(Stage::Topics, 0);
    CopyRun run(bank, file, settings);
    if (choice.byProgrammes)
        requireProgrammes(run.source(), choice.programmes);
    copyGenerators(run);
    copyTopicsAndDocuments(run);

    // Only an export of some programmes without all questions filters questions. Otherwise the
    // member set stays empty and member accepts every row.
    const bool someQuestions = choice.byProgrammes && !choice.allQuestions;
    const QSet<QuestKey> members =
        someQuestions ? membersOf(run.source(), choice.programmes) : QSet<QuestKey>();
    const auto member = [&](db::Row& r) { return !someQuestions || members.contains(questKey(r)); };
    // Tests PROGCODE only, whatever the programme's level. For a whole-bank export it accepts
    // every row.
    const auto marked = [&](db::Row& r) {
        return !choice.byProgrammes || choice.programmes.contains(r.integer(QStringLiteral("PROGCODE")));
    };

    progress.stage(Stage::Questions, 10);
    run.copy(QStringLiteral("QUEST"), QStringLiteral("Select * from Quest"), kQuest,
             [&](db::Row& r) { return member(r) && dropPictureWithoutFile(r); });
    progress.stage(Stage::Answers, 50);
    // Answers are filtered by their question's key, so exactly the answers of copied questions
    // follow.
    run.copy(QStringLiteral("ANSWER"), QStringLiteral("Select * from Answer"), kAnswer, member);
    progress.stage(Stage::Programmes, 80);
    run.copy(QStringLiteral("PROGRAMM"), QStringLiteral("Select * from Programm"), kProgramm, marked);
    // Memberships go with the marked programmes even when allQuestions copies every question.
    run.copy(QStringLiteral("QUESTPROG"), QStringLiteral("Select * from QuestProg"), kQuestProg, marked);
    run.copy(QStringLiteral("SYS"), QStringLiteral("Select * from Sys"), kSys);
    run.copy(QStringLiteral("TESTOPT"), QStringLiteral("Select * from TestOpt"), kTestOpt);
    // Codes of the tasks actually copied; TaskList is limited to them.
    QSet<int> tasks;
    run.copy(QStringLiteral("TASK"), QStringLiteral("Select * from Task"), kTask, [&](db::Row& r) {
        if (!marked(r))
            return false;
        tasks.insert(r.integer(QStringLiteral("TASKCODE")));
        return true;
    });
    // When exporting by programmes and no task was copied, TaskList is not copied at all, and the
    // counts then have no TASKLIST entry.
    if (!choice.byProgrammes || !tasks.isEmpty())
        run.copy(QStringLiteral("TASKLIST"), QStringLiteral("Select * from TaskList"), kTaskList,
                 [&](db::Row& r) {
                     return !choice.byProgrammes || tasks.contains(r.integer(QStringLiteral("TASKCODE")));
                 });
    return run.commit();
}

} // namespace bankcraft
