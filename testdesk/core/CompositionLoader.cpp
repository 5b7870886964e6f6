/*
 * Reads a training programme's composition from the question bank. One query lists the topics that
 * hold at least one question linked to the programme through QuestProg. Then a single prepared
 * document statement is re-bound and run once per topic to list that topic's documents with their
 * question counts. Both queries read through the transaction given at construction, and the
 * Variant decides which topic query runs and whether documents must also be paired with the topic
 * in TEMADOC. taskList reads a saved test's TaskList rows on its own.
 */
#include "testdesk/core/CompositionLoader.h"

#include "Statement.h"

namespace testdesk {

namespace {

const char* const kTopics =
    "select t.TemaLevel, t.TemaCode, t.TemaName from Tema t where EXISTS(Select * from Quest q where "
    "q.TemaCode = t.TemaCode AND q.TemaLevel = t.TemaLevel AND EXISTS(Select * from QuestProg qp where "
    "q.SysQuestCode= qp.SysQuestCode AND q.SysQuestLevel= qp.SysQuestLevel AND qp.ProgCode= :ProgCode AND "
    "qp.ProgLevel= :ProgLevel)) ORDER BY t.TemaLevel, t.TemaCode";

const char* const kCountedTopics =
    "select t.TemaLevel, t.TemaCode, t.TemaName, COUNT(q.SYSQUESTCODE) as qCnt from Tema t, QUEST q where "
    "q.TemaCode = t.TemaCode AND q.TemaLevel = t.TemaLevel AND EXISTS(Select * from QuestProg qp where "
    "q.SysQuestCode= qp.SysQuestCode AND q.SysQuestLevel= qp.SysQuestLevel AND qp.ProgCode= :ProgCode AND "
    "qp.ProgLevel= :ProgLevel) GROUP BY t.TemaCode, t.TemaName, t.TemaLevel ORDER BY t.TemaLevel, t.TemaCode";

const char* const kDocsHead =
    "select d.DocLevel, d.DOCCODE, d.DocName, COUNT(q.SYSQUESTCODE) as qCnt from DOC d, QUEST q where "
    "q.DocCode= d.DocCode AND q.DocLevel= d.DocLevel AND q.TemaCode = :TemaCode AND q.TemaLevel = :TemaLevel "
    "AND EXISTS (Select * from QuestProg qp where qp.SysQuestCode= q.SysQuestCode AND qp.SysQuestLevel= "
    "q.SysQuestLevel AND qp.ProgCode= :ProgCode AND qp.ProgLevel= :ProgLevel) ";

// Spliced between kDocsHead and kDocsTail only for PairedDocuments. It reuses the :TemaCode and
// :TemaLevel parameters the head already binds.
const char* const kDocsPaired =
    "AND EXISTS (Select * from TEMADOC td where td.DocCode= d.DocCode AND td.DocLevel= d.DocLevel AND "
    "td.TemaCode = :TemaCode AND td.TemaLevel= :TemaLevel) ";

const char* const kDocsTail = "GROUP BY d.DocLevel, d.DOCCODE, d.DocName ORDER BY d.DocLevel, d.DOCCODE";

} // namespace

TemaList CompositionLoader::load(int progCode, int progLevel, Variant variant) {
    const bool paired = variant == Variant::PairedDocuments;
    const QVariantMap prog{{QStringLiteral("ProgCode"), progCode}, {QStringLiteral("ProgLevel"), progLevel}};
    const db::Rows topics = db::query(m_bank, QString::fromUtf8(paired ? kCountedTopics : kTopics), prog);

    // Prepared once outside the loop. Each topic only rebinds the parameters and executes again.
    db::Statement docs(m_bank, QString::fromUtf8(kDocsHead) +
                                   (paired ? QString::fromUtf8(kDocsPaired) : QString()) +
                                   QString::fromUtf8(kDocsTail));
    TemaList composition;
    composition.reserve(topics.size());
    for (const db::Row& t : topics) {
        TTema tema;
        tema.TemaLevel = t.integer(QStringLiteral("TemaLevel"));
        tema.TemaCode = t.integer(QStringLiteral("TemaCode"));
        tema.TemaName = t.text(QStringLiteral("TemaName"));
        // The programme parameters are bound anew on every pass, before the topic's own code and
        // level.
        docs.bindAll(prog);
        docs.bind(QStringLiteral("TemaCode"), tema.TemaCode);
        docs.bind(QStringLiteral("TemaLevel"), tema.TemaLevel);
        docs.execute();
        while (docs.next()) {
            const db::Row& r = docs.row();
            TDoc d;
            d.DocLevel = r.integer(QStringLiteral("DocLevel"));
            d.DocCode = r.integer(QStringLiteral("DocCode"));
            d.DocName = r.text(QStringLiteral("DocName"));
            d.QCnt = r.integer(QStringLiteral("qCnt"));
            // The topic's count is built from its listed documents: documents counting 3 and 5
            // questions give the topic 8. A topic whose document query returns no rows is still
            // appended, with no documents.
            tema.QCnt += d.QCnt;
            tema.Docs.append(d);
        }
        composition.append(tema);
    }
    return composition;
}

QVector<TaskListRow> CompositionLoader::taskList(int taskCode) {
    const db::Rows rows =
        db::query(m_bank,
                  QStringLiteral("Select t.TemaCode, t.TemaLevel, t.DocCode, t.DocLevel, t.QuestCnt, "
                                 "t.Grp from TaskList t where TaskCode= :TaskCode"),
                  {{QStringLiteral("TaskCode"), taskCode}});
    QVector<TaskListRow> result;
    result.reserve(rows.size());
    // Each row becomes a TaskListRow with fields in the select's column order. The query has no
    // ORDER BY, so rows come in the order the database returns them.
    for (const db::Row& r : rows)
        result.append({r.integer(QStringLiteral("TemaCode")), r.integer(QStringLiteral("TemaLevel")),
                       r.integer(QStringLiteral("DocCode")), r.integer(QStringLiteral("DocLevel")),
                       r.integer(QStringLiteral("QuestCnt")), r.integer(QStringLiteral("Grp"))});
    return result;
}

} // namespace testdesk
