#pragma once
#include "RowSet.h"
#include "bankcraft/core/BankKeys.h"

#include <QObject>
#include <QVariantMap>
#include <memory>

class AppContext;
class MessageService;

namespace db {
class Transaction;
}

namespace bankcraft {

// The designer's data module: the bank's transactions, the lists that several windows share, and
// the rules those lists keep.
// - A new topic, document or programme has the current level from the moment it is begun.
// - A topic or document that has questions is not deleted; any other deletion is asked first
//   ("Нет" is offered first and changes nothing).
// - Every change is its own unit of work: written, committed, the list read again and the cursor
//   back on the row (after a deleted test or card set: on the row before it).
// - Deleting a test deletes its TASKLIST rows in the same transaction.
// - A write the database refuses (another designer holding the row included) is reported in
//   Russian with the server's text and leaves nothing half-written.
// - A row below the current level is not editable (isEditable); a new level reaches every open
//   window through levelChanged.
// The connections and the program-wide values stay in the AppContext the module serves.
class Tdm : public QObject {
    Q_OBJECT
  public:
    explicit Tdm(AppContext& ctx, QObject* parent = nullptr);
    ~Tdm() override;

    AppContext& app() const { return m_ctx; }
    MessageService& messages() const;

    // The reference lists' transaction: the bank connection's default one.
    db::Transaction& IBTransaction1() const;
    // The transaction of detail and membership work (pairs, programme membership, the statement
    // runner, the question editor's sets); its users commit it after each unit of work.
    db::Transaction& IBTransaction2() const { return *m_tr2; }

    // The shared lists (IBTransaction1). Their columns are those of their selects, in upper case:
    // TEMACODE, TEMALEVEL, TEMANAME, QCNT; DOCCODE, DOCLEVEL, DOCNAME, DOCFILE, QCNT; PROGCODE,
    // PROGLEVEL, PROGNUM, PROGNAME, QCNT; TASKCODE, TASKNAME, PROGCODE, PROGLEVEL, TESTCODE;
    // QCARDSETCODE, QCARDSETNAME, QCNT.
    RowSet& dstTema() const { return *m_tema; }
    RowSet& dstDoc() const { return *m_doc; }
    RowSet& dstProg() const { return *m_prog; }
    RowSet& dstTask() const { return *m_task; }
    RowSet& dstQCardSet() const { return *m_qcardSet; }
    // Detail sets of IBTransaction2, opened with their master's key as parameters: the TEMADOC rows
    // of a topic (TemaCode, TemaLevel), the members of a programme (ProgCode, ProgLevel) and the
    // programmes of a question (SysQuestCode, SysQuestLevel).
    RowSet& dstTemaDoc() const { return *m_temaDoc; }
    RowSet& dstPQ() const { return *m_pq; }
    RowSet& dstQP() const { return *m_qp; }

    // Where the cursor goes after a confirmed deletion in one of the lists: the row before for tests
    // and card sets, the row that followed for the others.
    RowSet::AfterDelete afterDelete(const RowSet& list) const;

    // The questions of a programme that lie in a topic and document (dstQuestProgCnt), as the detail
    // work in progress sees them: a removal counts what it leaves. Read from the pair's questions, it
    // costs what the pair holds, not what the programme holds.
    int questProgCnt(const ProgKey& prog, const TemaKey& tema, const DocKey& doc);
    // Deletes the TASKLIST rows of a topic and document from the tests of a programme (qTaskListDel);
    // IBTransaction2, committed by its user. Returns the number of rows deleted.
    int taskListDel(const DocKey& doc, const TemaKey& tema, const ProgKey& prog);

    // The statement runner (dstDel) on IBTransaction2: `count` runs a query yielding qCnt,
    // `execute` runs a statement once. Neither commits: the caller's next commit of IBTransaction2
    // does, so they run before the caller's own writes and go with them. Values are bound.
    int count(const QString& sql, const QVariantMap& params = {});
    int execute(const QString& sql, const QVariantMap& params = {});
    void commitWork();
    void rollbackWork();

    // The bank's current level (CurLevel) and the rule it makes: a record below it is read-only.
    int curLevel() const;
    bool isEditable(int level) const;
    bool isEditableRow(const db::Row& row, const QString& levelField) const;
    // Writes a new level into the bank's SYS row (in a transaction of its own) and, once committed,
    // makes it the program's level and tells every open window. A failure is rolled back and thrown
    // as db::Error with the program's level unchanged; a bank without the row counts as a failure.
    void writeCurLevel(int level);
    // After a received update package: the open shared lists are read again and every open window
    // learns the level the bank now has.
    void bankReplaced();

    // The text dialog's shared result (the question editor's longer texts).
    QString TextIn;
    // The card set whose cards are being edited: set by the card-set list before it opens the card
    // editor.
    int SelQCardSetCode = 0;

  signals:
    void levelChanged(int level);

  private:
    std::unique_ptr<RowSet> makeList(db::Transaction& tr, RowSetSql sql);
    bool askDelete(const QString& question);
    bool refuseIfHasQuestions(const QString& countSql, const QVariantMap& key, const QString& refusal);

    AppContext& m_ctx;
    std::unique_ptr<db::Transaction> m_tr2;
    std::unique_ptr<RowSet> m_tema;
    std::unique_ptr<RowSet> m_doc;
    std::unique_ptr<RowSet> m_prog;
    std::unique_ptr<RowSet> m_task;
    std::unique_ptr<RowSet> m_qcardSet;
    std::unique_ptr<RowSet> m_temaDoc;
    std::unique_ptr<RowSet> m_pq;
    std::unique_ptr<RowSet> m_qp;
};

} // namespace bankcraft
