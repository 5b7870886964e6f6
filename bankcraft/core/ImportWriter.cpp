#include "bankcraft/core/ImportWriter.h"

#include "Connection.h"
#include "Statement.h"
#include "Transaction.h"

#include <map>
#include <tuple>

namespace bankcraft {

namespace {

const char* const kMaxQuestCode =
    "Select  MAX(QuestCode) as mQCode from Quest where TemaCode= :TemaCode AND DocCode= :DocCode and "
    "RazdCode=:RazdCode and GlavaCode=:GlavaCode and ParaCode=:ParaCode";

// The library link and the picture's extension and comment of an imported question are empty.
const char* const kQuest =
    "insert into QUEST (DOCCODE, DOCLEVEL, GLAVACODE, HELPFILE, PARACODE, PICTCOMMENT, PICTFILE, QUESTCODE, "
    "QUESTTEXT, RAZDCODE, SYSQUESTCODE, SYSQUESTLEVEL, TEMACODE, TEMALEVEL) values (:DOCCODE, :DOCLEVEL, "
    ":GLAVACODE, '', :PARACODE, '', '', :QUESTCODE, :QUESTTEXT, :RAZDCODE, :SYSQUESTCODE, :SYSQUESTLEVEL, "
    ":TEMACODE, :TEMALEVEL)";

const char* const kAnswer =
    "insert into ANSWER (ANSCODE, ANSText, CORRECT, SYSQUESTCODE, SysQuestLevel) values "
    "(:ANSCODE, :ANSText, :CORRECT, :SYSQUESTCODE, :SysQuestLevel)";

// Draws `count` values of GN_SYSQUESTCODE at once and gives the first: one step of the generator by
// `count` is as atomic as `count` steps by one, and saves a round trip per question.
qint64 drawQuestCodes(db::Transaction& tr, int count) {
    const qint64 last =
        db::scalar(tr,
                   QStringLiteral("select gen_id(GN_SYSQUESTCODE, cast(:Step as integer)) from "
                                  "rdb$database"),
                   {{QStringLiteral("Step"), count}})
            .toLongLong();
    return last - count + 1;
}

} // namespace

void ImportWriter::write(const ImportTarget& target, const ParsedQuestions& questions) {
    if (questions.isEmpty())
        return;
    db::Transaction tr(m_bank);
    try {
        qint64 sysQuestCode = drawQuestCodes(tr, int(questions.size()));
        db::Statement maxCode(tr, QString::fromUtf8(kMaxQuestCode));
        db::Statement quest(tr, QString::fromUtf8(kQuest));
        db::Statement answer(tr, QString::fromUtf8(kAnswer));
        quest.bindAll({{QStringLiteral("TEMACODE"), target.temaCode},
                       {QStringLiteral("TEMALEVEL"), target.temaLevel},
                       {QStringLiteral("DOCCODE"), target.docCode},
                       {QStringLiteral("DOCLEVEL"), target.docLevel},
                       {QStringLiteral("SYSQUESTLEVEL"), target.curLevel}});
        answer.bind(QStringLiteral("SysQuestLevel"), target.curLevel);
        maxCode.bindAll(
            {{QStringLiteral("TemaCode"), target.temaCode}, {QStringLiteral("DocCode"), target.docCode}});

        // The largest number of each group is read once; this transaction's own inserts are the only
        // numbers the group gains meanwhile, so the next ones follow on without asking again. A
        // number that another designer commits in between is refused by the group's unique key.
        std::map<std::tuple<int, int, int>, qint64> lastNumber;
        for (const ParsedQuestion& q : questions) {
            const auto group = std::make_tuple(q.razdCode, q.glavaCode, q.paraCode);
            auto it = lastNumber.find(group);
            if (it == lastNumber.end()) {
                maxCode.bind(QStringLiteral("RazdCode"), q.razdCode);
                maxCode.bind(QStringLiteral("GlavaCode"), q.glavaCode);
                maxCode.bind(QStringLiteral("ParaCode"), q.paraCode);
                maxCode.execute();
                const qint64 max = maxCode.next() ? maxCode.row().at(0).toLongLong() : 0;
                maxCode.closeCursor();
                it = lastNumber.emplace(group, max).first;
            }
            const qint64 number = ++it->second;
            quest.bind(QStringLiteral("RAZDCODE"), q.razdCode);
            quest.bind(QStringLiteral("GLAVACODE"), q.glavaCode);
            quest.bind(QStringLiteral("PARACODE"), q.paraCode);
            quest.bind(QStringLiteral("QUESTCODE"), number);
            quest.bind(QStringLiteral("QUESTTEXT"), q.text);
            quest.bind(QStringLiteral("SYSQUESTCODE"), sysQuestCode);
            quest.execute();
            answer.bind(QStringLiteral("SYSQUESTCODE"), sysQuestCode);
            int ansCode = 0;
            for (const ParsedAnswer& a : q.answers) {
                answer.bind(QStringLiteral("ANSCODE"), ++ansCode);
                answer.bind(QStringLiteral("ANSText"), a.text);
                answer.bind(QStringLiteral("CORRECT"), a.correct);
                answer.execute();
            }
            ++sysQuestCode;
        }
        tr.commit();
    } catch (...) {
        tr.rollbackQuietly();
        throw;
    }
}

} // namespace bankcraft
