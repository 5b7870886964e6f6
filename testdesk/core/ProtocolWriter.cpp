#include "testdesk/core/ProtocolWriter.h"

#include "testdesk/core/Scoring.h"

#include "DbError.h"
#include "Statement.h"
#include "Transaction.h"

#include <QFile>
#include <QFileInfo>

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
    ProtocolResult result;
    result.mark = Mark(ctx, quests);
    try {
        result.protCode = writeAll(ctx, quests, run, result.mark);
    } catch (const db::Error& e) {
        result.protCode = 0;
        result.error = e.message();
    }
    return result;
}

int ProtocolWriter::writeAll(const TestContext& ctx, const QuestList& quests, const ProtocolRun& run,
                             double mark) {
    // A transaction of its own: rolling back a failed protocol must take nothing else with it, and
    // nothing of the protocol is visible before its commit.
    db::Transaction tr(m_prot);
    try {
        const bool card = ctx.CardMode;
        const int protCode =
            db::scalar(tr, QStringLiteral("select gen_id(GN_PROTCODE, 1) from rdb$database")).toInt();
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
        tr.commit();
        return protCode;
    } catch (...) {
        tr.rollbackQuietly();
        throw;
    }
}

} // namespace testdesk
