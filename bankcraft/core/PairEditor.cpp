/*
 * Keeps the documents of one topic in two in-memory lists (linked and available) for editing its
 * TEMADOC pairs. The constructor fills both lists using the data module's second transaction.
 * unlink and link only move entries between the lists. changes() compares the lists with the
 * topic's TEMADOC rows read through dstTemaDoc. save() runs the deletes and then the inserts on
 * that same transaction and commits, or rolls back and rethrows. Either way it closes the row set.
 */
#include "bankcraft/core/PairEditor.h"

#include "DbError.h"
#include "RowSet.h"
#include "Statement.h"
#include "Transaction.h"
#include "bankcraft/core/Tdm.h"

#include <algorithm>

namespace bankcraft {

const QString PairEditor::RefusalText =
    QStringLiteral("Разрыв связи между темой и документом невозможен.\r\nНеобходимо удалить все прикрепленные "
                   "тестовые задания.\r\nЛибо воспользуйтесь функцией \"Перенос документов\"");

namespace {

// The pair key of a row that carries DocCode and DocLevel columns.
DocKey docKeyOf(const db::Row& row) {
    return {row.integer(QStringLiteral("DocCode")), row.integer(QStringLiteral("DocLevel"))};
}

// A linear search, so changes() costs the number of TEMADOC rows times the number of available
// documents.
bool contains(const QList<PairDoc>& docs, const DocKey& key) {
    return std::any_of(docs.cbegin(), docs.cend(), [&](const PairDoc& d) { return d.key == key; });
}

} // namespace

PairEditor::PairEditor(Tdm& dm, const TemaKey& topic, const QString& topicName)
    : m_dm(dm), m_topic(topic), m_topicName(topicName) {
    db::Transaction& tr = dm.IBTransaction2();
    const QVariantMap params = topic.params();
    // Linked documents with qCnt, the number of Quest rows for this topic and document. This
    // select has no ORDER BY, so the list keeps the order the database returns.
    for (const db::Row& r :
         db::query(tr,
                   QStringLiteral("Select d.DocCode, d.DocName, d.DocLevel, (Select COUNT(*) from Quest where "
                                  "Quest.DocCode=d.DocCode AND Quest.TemaCode= :TemaCode AND Quest.TemaLevel= "
                                  ":TemaLevel AND Quest.DocLevel= d.DocLevel) as qCnt from DOC d where EXISTS "
                                  "(Select td.DocCode, td.DocLevel from TEMADOC td where TemaCode= :TemaCode AND "
                                  "TemaLevel= :TemaLevel AND d.DocCode= td.DocCode AND d.DocLevel= td.DocLevel) "
                                  "GROUP BY d.DocCode, d.DocName, d.DocLevel"),
                   params))
        m_linked.append({docKeyOf(r), r.text(QStringLiteral("DocName")), r.integer(QStringLiteral("qCnt"))});
    // Documents with no TEMADOC row for this topic. They start with qCnt 0.
    for (const db::Row& r :
         db::query(tr,
                   QStringLiteral("select d.DocCode, d.DocLevel, d.DocName from DOC d where NOT EXISTS (Select "
                                  "td.DocCode, td.DocLevel from TEMADOC td where TemaCode= :TemaCode AND "
                                  "TemaLevel= :TemaLevel AND d.DocCode= td.DocCode AND d.DocLevel= td.DocLevel) "
                                  "ORDER BY d.DocCode, d.DocLevel"),
                   params))
        m_available.append({docKeyOf(r), r.text(QStringLiteral("DocName")), 0});
}

bool PairEditor::unlink(int row) {
    // An out-of-range row gives false, just as a refused one does.
    if (row < 0 || row >= m_linked.size())
        return false;
    // A document with questions in this topic is refused. The caller can show RefusalText.
    if (m_linked.at(row).qCnt > 0)
        return false;
    PairDoc doc = m_linked.takeAt(row);
    doc.qCnt = 0;
    m_available.append(doc);
    return true;
}

void PairEditor::link(int row) {
    if (row < 0 || row >= m_available.size())
        return;
    PairDoc doc = m_available.takeAt(row);
    doc.qCnt = 0;
    m_linked.append(doc);
}

// Example: TEMADOC holds A and B, and the user unlinked B and linked C, so removed is {B} and
// added is {C}. A document linked and then unlinked before saving appears in neither list.
PairEditor::Changes PairEditor::changes() {
    RowSet& pairs = m_dm.dstTemaDoc();
    pairs.setParams(m_topic.params());
    pairs.open();
    Changes result;
    QList<DocKey> existing;
    for (const db::Row& r : pairs.rows()) {
        const DocKey key = docKeyOf(r);
        existing.append(key);
        if (contains(m_available, key))
            result.removed.append(key);
    }
    for (const PairDoc& d : std::as_const(m_linked))
        if (!existing.contains(d.key))
            result.added.append(d.key);
    return result;
}

void PairEditor::save() {
    RowSet& pairs = m_dm.dstTemaDoc();
    db::Transaction& tr = m_dm.IBTransaction2();
    try {
        const Changes diff = changes();
        const QVariantMap topic{{QStringLiteral("TEMACODE"), m_topic.code},
                                {QStringLiteral("TEMALEVEL"), m_topic.level}};
        // The delete statement takes the pair key under OLD_-prefixed names, while the insert
        // below takes the plain names.
        for (const DocKey& doc : diff.removed)
            db::exec(tr, pairs.sql().remove,
                     {{QStringLiteral("OLD_TEMACODE"), m_topic.code},
                      {QStringLiteral("OLD_TEMALEVEL"), m_topic.level},
                      {QStringLiteral("OLD_DOCCODE"), doc.code},
                      {QStringLiteral("OLD_DOCLEVEL"), doc.level}});
        for (const DocKey& doc : diff.added) {
            QVariantMap row = topic;
            row.insert(QStringLiteral("DOCCODE"), doc.code);
            row.insert(QStringLiteral("DOCLEVEL"), doc.level);
            db::exec(tr, pairs.sql().insert, row);
        }
        tr.commit();
    } catch (const db::Error&) {
        // The rollback comes before the row set is closed, and the caught db::Error is rethrown
        // unchanged.
        tr.rollbackQuietly();
        pairs.close();
        throw;
    }
    pairs.close();
}

} // namespace bankcraft
