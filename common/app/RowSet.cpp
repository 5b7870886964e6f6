/*
 * Keeps the result of one select in memory as rows, with a current index and a state of Closed,
 * Browse, Insert or Edit. Edits go to a separate copy of a row. post writes that copy with the
 * insert or update statement, remove uses the delete statement, and each commits the transaction.
 * After every write the select runs again and the current row is found anew by its key fields.
 * Optional callbacks let the owner fill a new row, veto a delete, run extra statements in the same
 * transaction or handle a write error itself.
 */
#include "RowSet.h"

#include "Connection.h"
#include "DbError.h"
#include "MessageService.h"
#include "Statement.h"
#include "Transaction.h"

RowSet::RowSet(db::Transaction& tr, RowSetSql sql, MessageService* messages, QObject* parent)
    : QObject(parent), m_tr(tr), m_sql(std::move(sql)), m_messages(messages) {}

db::Rows RowSet::fetch() {
    db::Statement st(m_tr, m_sql.select);
    st.bindAll(m_params);
    st.execute();
    db::Rows rows = st.fetchAll();
    m_fields = st.fieldNames();
    // The shared field list lets rows built by emptyRow carry the same field names as fetched
    // rows.
    m_fieldPtr = QSharedPointer<const QStringList>::create(m_fields);
    return rows;
}

void RowSet::open() {
    m_rows = fetch();
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_edited = {};
    m_editIndex = -1;
    setState(State::Browse);
    emit rowsReset();
    emit currentChanged(m_current);
}

void RowSet::close() {
    m_rows.clear();
    m_current = -1;
    m_edited = {};
    setState(State::Closed);
    emit rowsReset();
}

void RowSet::refresh() {
    if (isEditing())
        cancel();
    // The current row's key is taken before refetching, so the same record is found again even if
    // its position changed.
    reopenAt(m_current >= 0 ? keyOf(m_rows.at(m_current)) : QVariantMap(), m_current);
}

void RowSet::reopenAt(const QVariantMap& key, int fallbackIndex) {
    m_rows = fetch();
    m_edited = {};
    m_editIndex = -1;
    setState(State::Browse);
    // The fallback is clamped, so with 5 rows a fallback of 7 gives 4. The key search below
    // overrides it while the record still exists.
    m_current = m_rows.isEmpty() ? -1 : qBound(0, fallbackIndex, int(m_rows.size()) - 1);
    if (!key.isEmpty()) {
        for (int i = 0; i < m_rows.size(); ++i)
            if (keyOf(m_rows.at(i)) == key) {
                m_current = i;
                break;
            }
    }
    emit rowsReset();
    emit currentChanged(m_current);
}

const db::Row& RowSet::current() const {
    static const db::Row none;
    // While editing, views see the edited copy, not the stored row.
    if (isEditing())
        return m_edited;
    // An invalid index returns a static empty row, so callers always get a reference.
    return m_current >= 0 && m_current < m_rows.size() ? m_rows.at(m_current) : none;
}

void RowSet::setCurrentIndex(int index) {
    if (m_rows.isEmpty() || isEditing())
        return;
    index = qBound(0, index, int(m_rows.size()) - 1);
    if (index == m_current)
        return;
    m_current = index;
    emit currentChanged(m_current);
}

QVariantMap RowSet::keyOf(const db::Row& row) const {
    QVariantMap key;
    for (const QString& f : m_sql.keyFields)
        key.insert(f.toUpper(), row.has(f) ? row.value(f) : QVariant());
    return key;
}

bool RowSet::locate(const QVariantMap& key) {
    if (isEditing())
        return false;
    for (int i = 0; i < m_rows.size(); ++i) {
        const db::Row& r = m_rows.at(i);
        bool match = true;
        // Every field of the given key must match. An empty map matches the first row.
        for (auto it = key.cbegin(); it != key.cend() && match; ++it)
            match = r.has(it.key()) && r.value(it.key()) == it.value();
        if (match) {
            if (i != m_current) {
                m_current = i;
                emit currentChanged(m_current);
            }
            return true;
        }
    }
    return false;
}

db::Row RowSet::emptyRow() const { return db::Row(m_fieldPtr, QVector<QVariant>(m_fields.size())); }

void RowSet::insert() {
    if (!isOpen() || isEditing())
        return;
    m_edited = emptyRow();
    // A detail row belongs to its master: the select's parameters that name fields fill them.
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        if (m_edited.has(it.key()))
            m_edited.set(it.key(), it.value());
    if (!m_sql.generator.isEmpty())
        m_edited.set(m_sql.generatorField, m_tr.connection().genId(m_sql.generator));
    if (afterInsert)
        afterInsert(m_edited);
    // The new row sits just after the current one. With no current row (-1), it sits at index 0.
    m_editIndex = m_current + 1;
    setState(State::Insert);
    emit rowChanged(m_editIndex);
}

void RowSet::edit() {
    if (!isOpen() || isEditing() || m_current < 0)
        return;
    m_edited = m_rows.at(m_current);
    m_editIndex = m_current;
    setState(State::Edit);
}

void RowSet::setValue(const QString& field, const QVariant& value) {
    // Changing a value starts editing the current row. With no current row, edit does nothing and
    // the value is dropped.
    if (!isEditing())
        edit();
    if (!isEditing())
        return;
    m_edited.set(field, value);
    emit rowChanged(m_editIndex);
}

bool RowSet::apply(const QString& sql, const db::Row& row, const db::Row& old,
                   const std::function<void()>& more) {
    try {
        db::Statement st(m_tr, sql);
        for (const QString& name : st.paramNames()) {
            // A parameter named OLD_X binds the row's value before the edit, so update and delete
            // can find the record by its old key. Other parameters come from the edited row first,
            // then from the select's own parameters.
            if (name.startsWith(QLatin1String("OLD_")) && old.has(name.mid(4)))
                st.bind(name, old.value(name.mid(4)));
            else if (row.has(name))
                st.bind(name, row.value(name));
            else if (m_params.contains(name))
                st.bind(name, m_params.value(name));
        }
        st.execute();
        if (more)
            more();
        // The statement and the extra work in `more` commit together, and any db::Error rolls both
        // back.
        m_tr.commit();
        return true;
    } catch (const db::Error& e) {
        m_tr.rollbackQuietly();
        // onWriteError returning true means it has dealt with the error, and no message is shown
        // here.
        if (onWriteError && onWriteError(e))
            return false;
        if (m_messages)
            m_messages->show(QStringLiteral("Ошибка"), e.message(), MessageService::Icon::Error);
        return false;
    }
}

bool RowSet::post() {
    if (!isEditing())
        return true;
    const bool inserting = m_state == State::Insert;
    // For an insert the old row is empty, so OLD_ parameters bind nulls.
    const db::Row old = inserting ? emptyRow() : m_rows.at(m_editIndex);
    if (beforePost) {
        beforePost(m_edited);
        emit rowChanged(m_editIndex);
    }
    const auto more = [this, &old] {
        if (alsoOnPost)
            alsoOnPost(m_edited, old);
    };
    if (!apply(inserting ? m_sql.insert : m_sql.update, m_edited, old, more))
        return false;
    // After post the row is found again by its possibly changed key, falling back to the edited
    // position.
    reopenAt(keyOf(m_edited), m_editIndex);
    return true;
}

void RowSet::cancel() {
    if (!isEditing())
        return;
    // Cancelling an insert returns to the row that was current before it, and cancelling an edit
    // returns to the edited row.
    const int back = m_state == State::Insert ? m_current : m_editIndex;
    // The rollback also undoes anything a callback started in the transaction.
    m_tr.rollbackQuietly();
    reopenAt(back >= 0 && back < m_rows.size() ? keyOf(m_rows.at(back)) : QVariantMap(), back);
}

bool RowSet::remove(AfterDelete after) {
    if (!isOpen() || isEditing() || m_current < 0)
        return false;
    const int index = m_current;
    const db::Row row = m_rows.at(index);
    if (beforeDelete && !beforeDelete(row)) {
        m_tr.rollbackQuietly();
        reopenAt(keyOf(row), index);
        return false;
    }
    const auto more = [this, &row] {
        if (alsoOnRemove)
            alsoOnRemove(row);
    };
    if (!apply(m_sql.remove, row, row, more)) {
        reopenAt(keyOf(row), index);
        return false;
    }
    // Deleting index 3 gives fallback 3 with Following (the row that moved up) and 2 otherwise.
    // Deleting index 0 with the other choice gives -1, which reopenAt clamps to 0.
    reopenAt({}, after == AfterDelete::Following ? index : index - 1);
    return true;
}

void RowSet::setState(State s) {
    // An unchanged state emits no signal.
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}
