#pragma once
#include "Row.h"

#include <QObject>
#include <QVariantMap>
#include <functional>

class MessageService;
namespace db {
class Error;
class Transaction;
}

// The statements of an editable list: its select, and the insert, update and delete that write one
// row. Write statements name the row's fields as `:Field` and the values before the edit as
// `:OLD_Field`. `keyFields` identify a row; `generator` fills `generatorField` of a new row the
// moment it is begun, so an abandoned row still uses up its code.
struct RowSetSql {
    QString select;
    QString insert;
    QString update;
    QString remove;
    QStringList keyFields;
    QString generator;
    QString generatorField;
};

// A list window's rows: the rows of one select, fetched, with a current row, and the editing cycle
// every list uses. Each change is its own unit of work: post applies the row's statement, commits,
// reopens and returns to the row; cancel or a declined delete rolls back; a delete that went through
// leaves the cursor on the chosen neighbour. A write the database refuses is reported with the
// server's text, rolled back, and leaves the list as it was (a refused post stays in editing so the
// user can correct it or cancel).
class RowSet : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Browse, Insert, Edit };
    // Where the cursor goes after a deletion: the row that followed the deleted one (the last row
    // when it was the last), or the row before it (the first when it was the first).
    enum class AfterDelete { Following, Preceding };

    RowSet(db::Transaction& tr, RowSetSql sql, MessageService* messages, QObject* parent = nullptr);

    const RowSetSql& sql() const { return m_sql; }
    // Another select for the same rows (a window showing them in one of two senses, say); it counts
    // from the next open or refresh.
    void setSelect(const QString& select) { m_sql.select = select; }
    db::Transaction& transaction() { return m_tr; }
    // Values of the select's own parameters (the master row of a detail list, for example).
    void setParams(const QVariantMap& params) { m_params = params; }
    const QVariantMap& params() const { return m_params; }

    void open();
    void close();
    // Reads the rows again and returns to the current row by its key (or its position).
    void refresh();
    bool isOpen() const { return m_state != State::Closed; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Insert || m_state == State::Edit; }

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const db::Rows& rows() const { return m_rows; }
    const QStringList& fieldNames() const { return m_fields; }
    int currentIndex() const { return m_current; }
    // Position of the row being inserted or edited among the rows shown (-1 when browsing).
    int editIndex() const { return isEditing() ? m_editIndex : -1; }
    // The current row; while editing, the row as edited.
    const db::Row& current() const;
    QVariant value(const QString& field) const { return current().value(field); }
    void setCurrentIndex(int index);
    void first() { setCurrentIndex(0); }
    void last() { setCurrentIndex(count() - 1); }
    void next() { setCurrentIndex(m_current + 1); }
    void prior() { setCurrentIndex(m_current - 1); }

    // Moves to the row whose fields equal every value given; false (and no move) when none does.
    bool locate(const QVariantMap& key);
    QVariantMap keyOf(const db::Row& row) const;

    // Begins a new row after the current one; its generator code is drawn now.
    void insert();
    void edit();
    void setValue(const QString& field, const QVariant& value);
    bool post();
    void cancel();
    // Deletes the current row if `beforeDelete` agrees (no hook: it does).
    bool remove(AfterDelete after = AfterDelete::Following);

    // Hooks of the owning window or data module.
    std::function<void(db::Row& row)> afterInsert;
    // Runs before a post writes the row (new or edited) and may still change it.
    std::function<void(db::Row& row)> beforePost;
    // Further writes of a post (what follows the row's key, say): run in the same transaction after
    // the insert or update statement and before its commit, with the row as written and as it was
    // read (empty for a new row). A db::Error they throw takes the whole post back.
    std::function<void(const db::Row& row, const db::Row& old)> alsoOnPost;
    std::function<bool(const db::Row& row)> beforeDelete;
    // Further writes of a deletion (the rows that belong to the deleted one): run in the same
    // transaction after the delete statement and before its commit. A db::Error they throw takes
    // the whole deletion back.
    std::function<void(const db::Row& row)> alsoOnRemove;
    // Reports a write the database refused in the owner's own words; true when it did, so the
    // generic message is not shown. The transaction is already rolled back when it is called.
    std::function<bool(const db::Error& error)> onWriteError;

signals:
    void rowsReset();
    void currentChanged(int index);
    void stateChanged(RowSet::State state);
    void rowChanged(int index);

private:
    db::Rows fetch();
    void reopenAt(const QVariantMap& key, int fallbackIndex);
    void setState(State s);
    // Runs a write statement for `row` (old values from `old`), then commits; false when refused.
    bool apply(const QString& sql, const db::Row& row, const db::Row& old,
               const std::function<void()>& more = {});
    db::Row emptyRow() const;

    db::Transaction& m_tr;
    RowSetSql m_sql;
    MessageService* m_messages;
    QVariantMap m_params;
    db::Rows m_rows;
    QStringList m_fields;
    QSharedPointer<const QStringList> m_fieldPtr;
    int m_current = -1;
    State m_state = State::Closed;
    db::Row m_edited;  // the row being inserted or edited
    int m_editIndex = -1;
};

// Rows of a level below the installation's current level are shown but cannot be edited.
inline bool isEditableLevel(int level, int curLevel) { return level >= curLevel; }
