#include "bankcraft/core/BankQueries.h"

namespace bankcraft::queries {

// The counts name their rows by the alias of the outer select: the server does not let a subquery
// reach an aliased table by its own name.
QString topicDocuments() {
    return QStringLiteral(
        "Select d.DocCode, d.DocName, d.DocFile, d.DocLevel, t.TemaCode, t.TemaLevel, (Select COUNT(*) from "
        "Quest "
        "where Quest.DocCode=d.DocCode and Quest.TemaCode=:TemaCode AND Quest.TemaLevel = :TemaLevel AND "
        "Quest.DocLevel= d.DocLevel ) as qCnt from DOC d, TEMADOC t where d.DocCode= t.DocCode and "
        "d.DocLevel= "
        "t.DocLevel and t.TemaCode= :TemaCode and t.TemaLevel= :TemaLevel GROUP BY d.DocCode, d.DocName, "
        "d.DocFile, d.DocLevel, t.TemaCode, t.TemaLevel");
}

QString pairQuestions() {
    return QStringLiteral(
        "Select * from Quest where TemaCode= :TemaCode AND DocCode= :DocCode AND TemaLevel= "
        ":TemaLevel AND DocLevel= :DocLevel ORDER BY RazdCode, GlavaCode, ParaCode, QuestCode");
}

QString memberOf(const QString& progCode, const QString& progLevel) {
    return QStringLiteral("EXISTS (Select * from QuestProg qp where qp.ProgCode= %1 AND qp.ProgLevel= %2 AND "
                          "qp.SysQuestCode= q.SysQuestCode AND qp.SysQuestLevel= q.SysQuestLevel)")
        .arg(progCode, progLevel);
}

} // namespace bankcraft::queries
