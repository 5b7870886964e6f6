/*
 * Records a finished test run as a protocol in a separate protocol database. record drives the
 * flow: it opens the connection when needed and draws a code from the GN_PROTCODE generator in a
 * committed transaction of its own. It then uses lookUp to check whether a protocol already sits
 * under that code and whether it belongs to this run. Only after that does writeAll insert every
 * row in one transaction. The caller's protCode variable carries the code between attempts and
 * between calls, which lets a retried call recognise a protocol that was already committed.
 */
#include "testdesk/core/ProtocolWriter.h"

#include "testdesk/core/Scoring.h"

#include "Connection.h"
#include "DbError.h"
#include "Statement.h"
#include "Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace testdesk {

namespace {

const char* const kProtocol =
    "insert into Protocol (ProtCode, CurDate, flQCardSet, ProgName, TemaText, Mark, TestName, TestType, "
    "Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner, KeepQuest, ShowAnsCnt, ShowNextDate, "
    "NextDate, QuestCnt, FIO, FirmName, PostName) values (:ProtCode, :CurDate, :flQCardSet, :ProgName, "
    ":TemaText, :Mark, :TestName, :TestType, :Correct, :Wrong, :Missed, :Ex, :Good, :Satisf, :TestTime, "
    ":Examiner, :KeepQuest, :ShowAnsCnt, :ShowNextDate, :NextDate, :QuestCnt, :FIO, :FirmName, :PostName)";

const char* const kTema =
    "insert into Tema (ProtCode, TemaCode, TemaLevel, TemaName) values (:ProtCode, :TemaCode, :TemaLevel, "
    ":TemaName)";

const char* const kQuest =
    "insert into ProtQuest (ProtCode, TemaCode, TemaLevel, SysQuestCode, SysQuestLevel, QuestText, HelpFile, "
    "PictFile, PictComment, PictBody) values (:ProtCode, :TemaCode, :TemaLevel, :SysQuestCode, "
    ":SysQuestLevel, :QuestText, :HelpFile, :PictFile, :PictComment, :PictBody)";

const char* const kAns =
    "insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, SelectAns, "
    "CorAns) values (:ProtCode, :SysQuestCode, :SysQuestLevel, :AnsCode, :AnsText, :Correct, :SelectAns, "
    ":CorAns)";

const char* const kQuestCounts =
    "update ProtQuest set ANSCNT = :ANSCNT, BALL = :BALL, CORRANS = :CORRANS, SELANS = :SELANS where "
    "PROTCODE = :PROTCODE AND SYSQUESTCODE = :SYSQUESTCODE AND SYSQUESTLEVEL = :SYSQUESTLEVEL";

int flag(bool b) {
    return b ? 1 : 0;
}

// The picture of a question as the protocol keeps it: the cache file's extension with its point and
// its bytes. A cache file that cannot be read leaves the question without picture rather than the
// test without protocol.
struct Picture {
    QString ext;
    QVariant body;
};

// An empty name or a file that cannot be opened gives a null ext and body. Otherwise "pic.png"
// gives ext ".png", a name without a suffix gives a null ext, and an empty file gives a null body.
Picture readPicture(const QString& file) {
    if (file.isEmpty())
        return {QString(), QVariant()};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {QString(), QVariant()};
    const QByteArray bytes = f.readAll();
    const QString suffix = QFileInfo(file).suffix();
    return {suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix,
            bytes.isEmpty() ? QVariant() : QVariant(bytes)};
}

} // namespace

ProtocolResult ProtocolWriter::write(const TestContext& ctx, const QuestList& quests,
                                     const ProtocolRun& run) {
    // Starting from 0 makes record reserve a fresh code. The code is not handed back, so every
    // call through write draws a new one.
    int protCode = 0;
    return record(ctx, quests, run, protCode);
}

ProtocolResult ProtocolWriter::record(const TestContext& ctx, const QuestList& quests, const ProtocolRun& run,
                                      int& protCode, const std::function<void()>& codeReserved) {
    ProtocolResult result;
    // The mark is computed before any database work and is returned even when recording fails.
    result.mark = Mark(ctx, quests);
    // The new code is stored in the caller's variable before the caller is notified, so the caller
    // can keep it before any protocol row exists.
    const auto reserve = [&] {
        protCode = reserveCode();
        if (codeReserved)
            codeReserved();
    };
    // There are at most two passes. The loop continues only after a lost connection on the first
    // attempt; every other path returns.
    for (int attempt = 0;; ++attempt) {
        try {
            if (!m_prot.isOpen())
                m_prot.open();
            // A code of 0 or less means nothing has been reserved for this run yet.
            if (protCode <= 0)
                reserve();
            switch (lookUp(protCode, ctx, run)) {
            // A protocol of this run is already committed under the code, for example by a commit
            // whose reply never arrived, so nothing is written again.
            case Found::Ours:
                result.protCode = protCode;
                return result;
            // Another run's protocol holds the code, so a new code is reserved and the write goes
            // ahead under it.
            case Found::Foreign:
                reserve();
                break;
            case Found::None:
                break;
            }
            writeAll(ctx, quests, run, result.mark, protCode);
            result.protCode = protCode;
            return result;
        } catch (const db::Error& e) {
            // The attachment is dead: nothing more goes through it, a fresh one may.
            if (e.isConnectionLost()) {
                m_prot.close();
                if (attempt == 0)
                    continue;
            }
            // Only the result's code is zeroed. The caller's protCode keeps the reserved code for
            // the next try.
            result.protCode = 0;
            result.error = e.message();
            return result;
        }
    }
}

int ProtocolWriter::reserveCode() {
    // A generator's step is kept whatever becomes of the transaction that made it.
    db::Transaction tr(m_prot);
    // gen_id with step 1 advances the generator and returns its new value. Selecting from
    // rdb$database yields exactly one row.
    const int code = db::scalar(tr, QStringLiteral("select gen_id(GN_PROTCODE, 1) from rdb$database")).toInt();
    tr.commit();
    return code;
}

ProtocolWriter::Found ProtocolWriter::lookUp(int protCode, const TestContext& ctx, const ProtocolRun& run) {
    db::Transaction tr(m_prot);
    const db::Rows rows =
        db::query(tr, QStringLiteral("select FIO, TESTNAME, CURDATE from Protocol where ProtCode= :ProtCode"),
                  {{QStringLiteral("ProtCode"), protCode}});
    tr.commit();
    if (rows.isEmpty())
        return Found::None;
    const db::Row& r = rows.first();
    // The code is ours unless the generator has been set back since and another run took it.
    const QDateTime curDate = r.value(QStringLiteral("CURDATE")).toDateTime();
    // All three must match: same FIO, same TestName, and a stored date within one second of the
    // run's. For example, 10:00:00.000 stored against 10:00:00.400 differs by 400 ms and counts as
    // ours.
    const bool ours = r.text(QStringLiteral("FIO")) == ctx.FIO &&
                      r.text(QStringLiteral("TESTNAME")) == ctx.TestName &&
                      std::abs(curDate.msecsTo(run.curDate)) < 1000;
    return ours ? Found::Ours : Found::Foreign;
}

void ProtocolWriter::writeAll(const TestContext& ctx, const QuestList& quests, const ProtocolRun& run,
                              double mark, int protCode) {
    // A transaction of its own: rolling back a failed protocol must take nothing else with it, and
    // nothing of the protocol is visible before its commit.
    db::Transaction tr(m_prot);
    try {
        // In card mode the card's name goes into ProgName, and topics and questions carry code and
        // level -1 instead of their own.
        const bool card = ctx.CardMode;
        // TestTime is whole minutes by integer division: 150 elapsed seconds give 2, stored as
        // 2.0. NextDate gets a value only when ShowNextDate is set.
        db::exec(tr, QString::fromUtf8(kProtocol),
                 {{QStringLiteral("ProtCode"), protCode},
                  {QStringLiteral("CurDate"), run.curDate},
                  {QStringLiteral("flQCardSet"), flag(card)},
                  {QStringLiteral("ProgName"), card ? ctx.QCardName : ctx.ProgName},
                  {QStringLiteral("TemaText"), topicText(ctx)},
                  {QStringLiteral("Mark"), mark},
                  {QStringLiteral("TestName"), ctx.TestName},
                  {QStringLiteral("TestType"), ctx.TestType},
                  {QStringLiteral("Correct"), ctx.Correct},
                  {QStringLiteral("Wrong"), ctx.Wrong},
                  {QStringLiteral("Missed"), ctx.Missed},
                  {QStringLiteral("Ex"), ctx.Ex},
                  {QStringLiteral("Good"), ctx.Good},
                  {QStringLiteral("Satisf"), ctx.Satisf},
                  {QStringLiteral("TestTime"), double(run.elapsedSeconds / 60)},
                  {QStringLiteral("Examiner"), ctx.Examiner},
                  {QStringLiteral("KeepQuest"), flag(ctx.KeepQuest)},
                  {QStringLiteral("ShowAnsCnt"), flag(ctx.ShowAnsCnt)},
                  {QStringLiteral("ShowNextDate"), flag(ctx.ShowNextDate)},
                  {QStringLiteral("NextDate"), ctx.ShowNextDate ? QVariant(run.nextDate) : QVariant()},
                  {QStringLiteral("QuestCnt"), int(quests.size())},
                  {QStringLiteral("FIO"), ctx.FIO},
                  {QStringLiteral("FirmName"), ctx.FirmName},
                  {QStringLiteral("PostName"), ctx.PostName}});

        db::Statement tema(tr, QString::fromUtf8(kTema));
        const auto insertTema = [&](int code, int level, const QString& name) {
            tema.bindAll({{QStringLiteral("ProtCode"), protCode},
                          {QStringLiteral("TemaCode"), code},
                          {QStringLiteral("TemaLevel"), level},
                          {QStringLiteral("TemaName"), name}});
            tema.execute();
        };
        // A card run gets a single Tema row with code and level -1 and an empty name. Otherwise
        // there is one row per topic from contributingTopics.
        if (card)
            insertTema(-1, -1, QString());
        else
            for (const TTema& t : contributingTopics(ctx))
                insertTema(t.TemaCode, t.TemaLevel, t.TemaName);

        db::Statement quest(tr, QString::fromUtf8(kQuest));
        db::Statement ans(tr, QString::fromUtf8(kAns));
        db::Statement counts(tr, QString::fromUtf8(kQuestCounts));
        for (const TQuestEl& q : quests) {
            const Picture pict = readPicture(q.PictTmpFile);
            // Card runs store -1 as the question's topic code and level, matching the single Tema
            // row.
            quest.bindAll({{QStringLiteral("ProtCode"), protCode},
                           {QStringLiteral("TemaCode"), card ? -1 : q.TemaCode},
                           {QStringLiteral("TemaLevel"), card ? -1 : q.TemaLevel},
                           {QStringLiteral("SysQuestCode"), q.SysQuestCode},
                           {QStringLiteral("SysQuestLevel"), q.SysQuestLevel},
                           {QStringLiteral("QuestText"), q.QuestText},
                           {QStringLiteral("HelpFile"), q.HelpFile},
                           {QStringLiteral("PictFile"), pict.ext},
                           {QStringLiteral("PictComment"), q.PictComment},
                           {QStringLiteral("PictBody"), pict.body}});
            quest.execute();
            for (const TAnsEl& a : q.Answers) {
                // CorAns is 1 only for an option that was chosen and has Correct equal to 1.
                ans.bindAll({{QStringLiteral("ProtCode"), protCode},
                             {QStringLiteral("SysQuestCode"), q.SysQuestCode},
                             {QStringLiteral("SysQuestLevel"), q.SysQuestLevel},
                             {QStringLiteral("AnsCode"), a.AnsCode},
                             {QStringLiteral("AnsText"), a.AnsText},
                             {QStringLiteral("Correct"), a.Correct},
                             {QStringLiteral("SelectAns"), flag(a.Selected)},
                             {QStringLiteral("CorAns"), flag(a.Selected && a.Correct == 1)}});
                ans.execute();
            }
            // The counts update follows the question's insert in the same transaction, so its
            // WHERE clause finds the row just written.
            const AnswerCounts n = countAnswers(q);
            counts.bindAll({{QStringLiteral("ANSCNT"), n.correct},
                            {QStringLiteral("BALL"), BALL(ctx, n)},
                            {QStringLiteral("CORRANS"), n.correctChosen},
                            {QStringLiteral("SELANS"), n.selected},
                            {QStringLiteral("PROTCODE"), protCode},
                            {QStringLiteral("SYSQUESTCODE"), q.SysQuestCode},
                            {QStringLiteral("SYSQUESTLEVEL"), q.SysQuestLevel}});
            counts.execute();
        }
        // The BeforeCommit hook runs inside the try, so a failure raised there rolls the whole
        // protocol back.
        if (m_hook)
            m_hook(Stage::BeforeCommit);
        tr.commit();
    } catch (...) {
        // After the rollback the original exception is rethrown, so record sees the database
        // error.
        tr.rollbackQuietly();
        throw;
    }
    // AfterCommit runs after the commit and outside the try. A failure raised here leaves the
    // protocol committed, and the next attempt's lookUp finds it as Ours.
    if (m_hook)
        m_hook(Stage::AfterCommit);
}

} // namespace testdesk
