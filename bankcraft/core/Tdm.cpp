/*
 * Holds the editable lists of the test bank's reference tables and the queries their editors run.
 * Topics, documents, programmes, tests and card sets are read on the connection's default
 * transaction. The topic–document links and the two views of programme–question links use a second
 * transaction owned here, which commitWork and rollbackWork end. The constructor also attaches
 * hooks: new rows get the current level, deletions ask for confirmation, topics and documents are
 * refused while questions refer to them, and a deleted test takes its TaskList lines along. count,
 * execute, questProgCnt and taskListDel run in the second transaction as well.
 */
#include "bankcraft/core/Tdm.h"

#include "bankcraft/core/AccessLevel.h"

#include "AppContext.h"
#include "DbError.h"
#include "MessageService.h"
#include "Statement.h"
#include "Transaction.h"
#include "bankcraft/core/BankErrors.h"

namespace bankcraft {

namespace {

const QString kAttention = QStringLiteral("Внимание!");
// Breaks most delete questions so the quoted name stands on its own line.
const QString kCrLf = QStringLiteral("\r\n");

// The counts name their rows by the alias of the outer select: the server does not let a subquery
// reach an aliased table by its own name.
RowSetSql temaSql() {
    // Each topic carries qCnt, the number of questions in it; rows are ordered by level, then
    // code.
    return {QStringLiteral("Select t.TemaCode, t.TemaName, t.TemaLevel, (Select COUNT(*) from Quest where "
                           "Quest.TemaCode= t.TemaCode and Quest.TemaLevel= t.TemaLevel) as qCnt from TEMA t "
                           "GROUP BY t.TemaCode, t.TemaName, t.TemaLevel ORDER BY t.TemaLevel, t.TemaCode"),
            QStringLiteral("insert into TEMA (TEMANAME, TEMACODE, TEMALEVEL) values (:TEMANAME, :TEMACODE, "
                           ":TEMALEVEL)"),
            QStringLiteral("update TEMA set TEMANAME = :TEMANAME, TEMACODE = :TEMACODE, TEMALEVEL = :TEMALEVEL "
                           "where TEMACODE = :OLD_TEMACODE AND TEMALEVEL = :OLD_TEMALEVEL"),
            QStringLiteral("delete from TEMA where TEMACODE = :OLD_TEMACODE AND TEMALEVEL = :OLD_TEMALEVEL"),
            {QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")},
            QStringLiteral("GN_TEMACODE"),
            QStringLiteral("TEMACODE")};
}

RowSetSql docSql() {
    return {QStringLiteral("Select d.DocCode, d.DocName, d.DocFile, d.DocLevel, (Select COUNT(*) from Quest "
                           "where Quest.DocCode=d.DocCode and Quest.DocLevel= d.DocLevel) as qCnt from DOC d "
                           "GROUP BY d.DocCode, d.DocName, d.DocFile, d.DocLevel ORDER BY d.DocLevel, "
                           "d.DocCode"),
            QStringLiteral("insert into DOC (DOCCODE, DOCFILE, DOCLEVEL, DOCNAME) values (:DOCCODE, :DOCFILE, "
                           ":DOCLEVEL, :DOCNAME)"),
            QStringLiteral("update DOC set DOCCODE = :DOCCODE, DOCFILE = :DOCFILE, DOCLEVEL = :DOCLEVEL, "
                           "DOCNAME = :DOCNAME where DOCCODE = :OLD_DOCCODE AND DOCLEVEL = :OLD_DOCLEVEL"),
            QStringLiteral("delete from DOC where DOCCODE = :OLD_DOCCODE AND DOCLEVEL = :OLD_DOCLEVEL"),
            {QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")},
            QStringLiteral("GN_DOCCODE"),
            QStringLiteral("DOCCODE")};
}

// Unlike topics and documents, programmes are ordered by ProgNum, and their qCnt counts QuestProg
// links instead of Quest rows.
RowSetSql progSql() {
    return {QStringLiteral("Select p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel, (Select COUNT(*) from "
                           "QuestProg where QuestProg.ProgCode= p.ProgCode AND QuestProg.ProgLevel= "
                           "p.ProgLevel) as qCnt from Programm p GROUP BY p.ProgNum, p.ProgCode, p.ProgName, "
                           "p.ProgLevel Order By p.ProgNum"),
            QStringLiteral("insert into PROGRAMM (PROGCODE, PROGLEVEL, PROGNUM, PROGNAME) values (:PROGCODE, "
                           ":PROGLEVEL, :PROGNUM, :PROGNAME)"),
            QStringLiteral("update PROGRAMM set PROGCODE = :PROGCODE, PROGLEVEL = :PROGLEVEL, PROGNUM = "
                           ":PROGNUM, PROGNAME = :PROGNAME where PROGCODE = :OLD_PROGCODE AND PROGLEVEL = "
                           ":OLD_PROGLEVEL"),
            QStringLiteral("delete from PROGRAMM where PROGCODE = :OLD_PROGCODE AND PROGLEVEL = :OLD_PROGLEVEL"),
            {QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL")},
            QStringLiteral("GN_PROGCODE"),
            QStringLiteral("PROGCODE")};
}

// The list edits a test's name only; its programme and testing type are written by the test
// editor, so the list never writes back values it read before the editor changed them.
RowSetSql taskSql() {
    return {QStringLiteral("Select * from Task ORDER BY TaskCode"),
            QStringLiteral("insert into TASK (TASKCODE, TASKNAME) values (:TASKCODE, :TASKNAME)"),
            QStringLiteral("update TASK set TASKNAME = :TASKNAME where TASKCODE = :OLD_TASKCODE"),
            QStringLiteral("delete from TASK where TASKCODE = :OLD_TASKCODE"),
            {QStringLiteral("TASKCODE")},
            QStringLiteral("GN_TASKCODE"),
            QStringLiteral("TASKCODE")};
}

// qCnt counts the cards that belong to each card set.
RowSetSql qcardSetSql() {
    return {QStringLiteral("Select QCardSetCode, QCardSetName, (Select Count(*) from QCard qc where "
                           "qc.QCardSetCode= qcs.QCardSetCode) as qCnt from QCARDSET qcs ORDER BY "
                           "qcs.QCardSetCode"),
            QStringLiteral("insert into QCARDSET (QCARDSETCODE, QCARDSETNAME) values (:QCARDSETCODE, "
                           ":QCARDSETNAME)"),
            QStringLiteral("update QCARDSET set QCARDSETCODE = :QCARDSETCODE, QCARDSETNAME = :QCARDSETNAME "
                           "where QCARDSETCODE = :OLD_QCARDSETCODE"),
            QStringLiteral("delete from QCARDSET where QCARDSETCODE = :OLD_QCARDSETCODE"),
            {QStringLiteral("QCARDSETCODE")},
            QStringLiteral("GN_QCARDSET"),
            QStringLiteral("QCARDSETCODE")};
}

// The select takes a topic's code and level, so the list holds only the document links of one
// topic; its rows are identified by all four columns.
RowSetSql temaDocSql() {
    return {QStringLiteral("select * from TEMADOC where TemaCode=:TemaCode AND TemaLevel= :TemaLevel"),
            QStringLiteral("insert into TEMADOC (DOCCODE, DOCLEVEL, TEMACODE, TEMALEVEL) values (:DOCCODE, "
                           ":DOCLEVEL, :TEMACODE, :TEMALEVEL)"),
            QStringLiteral("update TEMADOC set DOCCODE = :DOCCODE, DOCLEVEL = :DOCLEVEL, TEMACODE = :TEMACODE, "
                           "TEMALEVEL = :TEMALEVEL where DOCCODE = :OLD_DOCCODE AND DOCLEVEL = :OLD_DOCLEVEL "
                           "AND TEMACODE = :OLD_TEMACODE AND TEMALEVEL = :OLD_TEMALEVEL"),
            QStringLiteral("delete from TEMADOC where DOCCODE = :OLD_DOCCODE AND DOCLEVEL = :OLD_DOCLEVEL AND "
                           "TEMACODE = :OLD_TEMACODE AND TEMALEVEL = :OLD_TEMALEVEL"),
            {QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL"), QStringLiteral("DOCCODE"),
             QStringLiteral("DOCLEVEL")},
            {},
            {}};
}

// Shared by the programme-side and question-side link lists, which write the same table.
const QString kQuestProgInsert =
    QStringLiteral("insert into QUESTPROG (PROGCODE, PROGLEVEL, SYSQUESTCODE, SYSQUESTLEVEL) values "
                   "(:PROGCODE, :PROGLEVEL, :SYSQUESTCODE, :SYSQUESTLEVEL)");
const QString kQuestProgDelete =
    QStringLiteral("delete from QUESTPROG where PROGCODE = :OLD_PROGCODE AND PROGLEVEL = :OLD_PROGLEVEL AND "
                   "SYSQUESTCODE = :OLD_SYSQUESTCODE AND SYSQUESTLEVEL = :OLD_SYSQUESTLEVEL");
const QStringList kQuestProgKey{QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL"),
                                QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")};

// The links of one programme; this list has no update statement, so a link here is only ever added
// or removed.
RowSetSql pqSql() {
    return {QStringLiteral("select * from QUESTPROG where ProgCode= :ProgCode AND ProgLevel= :ProgLevel"),
            kQuestProgInsert,
            {},
            kQuestProgDelete,
            kQuestProgKey,
            {},
            {}};
}

// The links of one question, which unlike the programme-side list may also be updated.
RowSetSql qpSql() {
    return {QStringLiteral(
                "select * from QUESTPROG where SysQuestCode= :SysQuestCode  AND SysQuestLevel= :SysQuestLevel"),
            kQuestProgInsert,
            QStringLiteral("update QUESTPROG set PROGCODE = :PROGCODE, PROGLEVEL = :PROGLEVEL, SYSQUESTCODE = "
                           ":SYSQUESTCODE, SYSQUESTLEVEL = :SYSQUESTLEVEL where PROGCODE = :OLD_PROGCODE AND "
                           "PROGLEVEL = :OLD_PROGLEVEL AND SYSQUESTCODE = :OLD_SYSQUESTCODE AND SYSQUESTLEVEL "
                           "= :OLD_SYSQUESTLEVEL"),
            kQuestProgDelete,
            kQuestProgKey,
            {},
            {}};
}

// Wraps a column's text in double quotes, for example Tax as "Tax", for use in the delete
// questions.
QString quoted(const db::Row& row, const char* field) {
    return u'"' + row.text(QLatin1String(field)) + u'"';
}

} // namespace

Tdm::Tdm(AppContext& ctx, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_tr2(std::make_unique<db::Transaction>(ctx.DB_BTZ())) {
    db::Transaction& tr1 = IBTransaction1();
    m_tema = makeList(tr1, temaSql());
    m_doc = makeList(tr1, docSql());
    m_prog = makeList(tr1, progSql());
    m_task = makeList(tr1, taskSql());
    m_qcardSet = makeList(tr1, qcardSetSql());
    m_temaDoc = makeList(*m_tr2, temaDocSql());
    m_pq = makeList(*m_tr2, pqSql());
    m_qp = makeList(*m_tr2, qpSql());

    // New topics, documents and programmes belong to this installation's level from the start.
    m_tema->afterInsert = [this](db::Row& row) { row.set(QStringLiteral("TEMALEVEL"), curLevel()); };
    m_doc->afterInsert = [this](db::Row& row) { row.set(QStringLiteral("DOCLEVEL"), curLevel()); };
    m_prog->afterInsert = [this](db::Row& row) { row.set(QStringLiteral("PROGLEVEL"), curLevel()); };

    // The refusal is checked first and && stops there, so no confirmation is asked about a topic
    // that still has questions; true lets the deletion go on.
    m_tema->beforeDelete = [this](const db::Row& row) {
        return !refuseIfHasQuestions(
                   QStringLiteral("Select COUNT(*) as qCnt from Quest where TemaCode= :TemaCode AND TemaLevel= "
                                  ":TemaLevel"),
                   TemaKey{row.integer(QStringLiteral("TEMACODE")), row.integer(QStringLiteral("TEMALEVEL"))}
                       .params(),
                   QStringLiteral("Нельзя удалить тему, так как она содержит несколько вопросов")) &&
               askDelete(QStringLiteral("Удалить ") + quoted(row, "TEMANAME") + u'?');
    };
    m_doc->beforeDelete = [this](const db::Row& row) {
        return !refuseIfHasQuestions(
                   QStringLiteral(
                       "Select COUNT(*) as qCnt from Quest where DocCode= :DocCode AND DocLevel= :DocLevel"),
                   DocKey{row.integer(QStringLiteral("DOCCODE")), row.integer(QStringLiteral("DOCLEVEL"))}
                       .params(),
                   QStringLiteral("Нельзя удалить документ, так как он содержит несколько вопросов")) &&
               askDelete(QStringLiteral("Удалить") + kCrLf + quoted(row, "DOCNAME") + u'?');
    };
    // Programmes, tests and card sets are checked only by confirmation, with no count of what
    // refers to them.
    m_prog->beforeDelete = [this](const db::Row& row) {
        return askDelete(QStringLiteral("Удалить") + kCrLf + quoted(row, "PROGNAME") + u'?');
    };
    m_task->beforeDelete = [this](const db::Row& row) {
        return askDelete(QStringLiteral("Удалить") + kCrLf + quoted(row, "TASKNAME") + u'?');
    };
    m_qcardSet->beforeDelete = [this](const db::Row& row) {
        return askDelete(QStringLiteral("Удалить") + kCrLf + quoted(row, "QCARDSETNAME") + u'?');
    };
    // A deleted test leaves no lines behind: they go in the deletion's own transaction.
    m_task->alsoOnRemove = [this](const db::Row& row) {
        // Runs in the default transaction, the one the test list itself writes in, so the lines go
        // or stay together with the test.
        db::exec(IBTransaction1(), QStringLiteral("Delete from TaskList where TaskCode= :TaskCode"),
                 {{QStringLiteral("TaskCode"), row.value(QStringLiteral("TASKCODE"))}});
    };
}

Tdm::~Tdm() = default;

// Each list reports its write failures through reportWriteFailure, and the handler answers true to
// the list.
std::unique_ptr<RowSet> Tdm::makeList(db::Transaction& tr, RowSetSql sql) {
    auto list = std::make_unique<RowSet>(tr, std::move(sql), &m_ctx.messages());
    list->onWriteError = [this](const db::Error& error) {
        reportWriteFailure(messages(), error);
        return true;
    };
    return list;
}

MessageService& Tdm::messages() const {
    return m_ctx.messages();
}

// The default transaction of the DB_BTZ connection, in which the first five lists were opened.
db::Transaction& Tdm::IBTransaction1() const {
    return m_ctx.DB_BTZ().defaultTransaction();
}

bool Tdm::askDelete(const QString& question) {
    return messages().ask(kAttention, question);
}

// Returns true when the deletion is refused, after showing the refusal; a count of zero or less
// shows nothing and returns false.
bool Tdm::refuseIfHasQuestions(const QString& countSql, const QVariantMap& key, const QString& refusal) {
    if (count(countSql, key) <= 0)
        return false;
    messages().information(kAttention, refusal);
    return true;
}

// After a delete, the test and card set lists move to the preceding row; every other list moves to
// the following row.
RowSet::AfterDelete Tdm::afterDelete(const RowSet& list) const {
    return &list == m_task.get() || &list == m_qcardSet.get() ? RowSet::AfterDelete::Preceding
                                                             : RowSet::AfterDelete::Following;
}

// Counts the questions of one topic–document pair that belong to the programme; the three keys'
// parameters are merged into one map for the query.
int Tdm::questProgCnt(const ProgKey& prog, const TemaKey& tema, const DocKey& doc) {
    QVariantMap params = prog.params();
    params.insert(tema.params());
    params.insert(doc.params());
    return db::scalar(*m_tr2,
                      QStringLiteral("Select Count(*) as qCnt from Quest q where q.DocCode= :DocCode AND "
                                     "q.DocLevel= :DocLevel AND q.TemaCode= :TemaCode AND q.TemaLevel= :TemaLevel "
                                     "AND EXISTS (Select * from QuestProg qp where qp.ProgCode= :ProgCode AND "
                                     "qp.ProgLevel= :ProgLevel AND qp.SysQuestCode= q.SysQuestCode AND "
                                     "qp.SysQuestLevel= q.SysQuestLevel)"),
                      params)
        .toInt();
}

// Deletes the TaskList lines of the topic–document pair, but only for tests whose programme is the
// given one; returns what db::exec returns.
int Tdm::taskListDel(const DocKey& doc, const TemaKey& tema, const ProgKey& prog) {
    QVariantMap params = doc.params();
    params.insert(tema.params());
    params.insert(prog.params());
    return execute(QStringLiteral("Delete from TaskList where DocCode= :DocCode AND DocLevel= :DocLevel AND "
                                  "TemaCode= :TemaCode AND TemaLevel= :TemaLevel AND TaskCode IN (Select "
                                  "TaskCode from Task where ProgCode= :ProgCode AND ProgLevel= :ProgLevel)"),
                   params);
}

int Tdm::count(const QString& sql, const QVariantMap& params) {
    return db::scalar(*m_tr2, sql, params).toInt();
}

int Tdm::execute(const QString& sql, const QVariantMap& params) {
    return db::exec(*m_tr2, sql, params);
}

// Ends only the second transaction; work in the default transaction is not committed here.
void Tdm::commitWork() {
    m_tr2->commit();
}

void Tdm::rollbackWork() {
    m_tr2->rollbackQuietly();
}

int Tdm::curLevel() const {
    return m_ctx.CurLevel;
}

bool Tdm::isEditable(int level) const {
    return isEditableLevel(level, curLevel());
}

bool Tdm::isEditableRow(const db::Row& row, const QString& levelField) const {
    // A row without the level column counts as having a null level and is treated as editable.
    const QVariant level = row.has(levelField) ? row.value(levelField) : QVariant();
    // A row being inserted has its level from the start; one without a level is new.
    return level.isNull() || isEditable(level.toInt());
}

// Refreshes only the five main lists that are open; the link lists are left as they are.
// levelChanged is emitted even when the level is unchanged.
void Tdm::bankReplaced() {
    for (RowSet* list : {m_tema.get(), m_doc.get(), m_prog.get(), m_task.get(), m_qcardSet.get()})
        if (list->isOpen())
            list->refresh();
    emit levelChanged(m_ctx.CurLevel);
}

void Tdm::writeCurLevel(int level) {
    // The level is written to the database before memory changes, so if the write throws, CurLevel
    // keeps its old value and no signal is sent.
    AccessLevel::write(m_ctx.DB_BTZ(), level);
    m_ctx.CurLevel = level;
    emit levelChanged(level);
}

} // namespace bankcraft
