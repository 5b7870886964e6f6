/*
 * Reads an update package under the package account and merges its content into a bank. The
 * constructor opens the package, binds the read-only snapshot m_read to it, and reads the
 * package's access level from SYS. compareQuestions reports which questions the package adds and
 * which bank questions below that level it lacks. receive merges topics, documents, their links,
 * questions and answers through mergeTable, reading the bank from a snapshot and writing through a
 * second transaction, then stores the level, so a failure anywhere leaves the bank unchanged.
 */
#include "bankcraft/core/PackageReceipt.h"

#include "bankcraft/core/AccessLevel.h"
#include "bankcraft/core/NewDatabase.h"
#include "bankcraft/core/Progress.h"
#include "bankcraft/core/RowCopy.h"

#include "DbError.h"
#include "Settings.h"
#include "Statement.h"

#include <algorithm>

namespace bankcraft {

namespace {

// A read-only snapshot transaction; nowait makes a lock conflict fail at once instead of waiting.
const db::TransactionParams kSnapshot{
    {QStringLiteral("read"), QStringLiteral("concurrency"), QStringLiteral("nowait")}};

const QString kQuestionOfReport =
    QStringLiteral("Select SysQuestCode, SysQuestLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestText "
                   "from Quest where "
                   "SysQuestLevel= :SysQuestLevel AND SysQuestCode= :SysQuestCode");
const QString kProgrammesOfQuestion = QStringLiteral(
    "Select ProgCode, ProgName from Programm where ProgCode IN (Select ProgCode from QuestProg where "
    "SysQuestCode= :SysQuestCode AND SysQuestLevel= :SysQuestLevel ) order by ProgCode, ProgLevel");

// Level first, then code: the order of the report's lists.
using Key = QPair<int, int>; // SysQuestLevel, SysQuestCode

// The keys are sorted because std::set_difference in compareQuestions needs sorted input. With
// level first, (1,50) comes before (2,3).
QList<Key> questionKeys(db::Transaction& tr, const QString& sql, const QVariantMap& params = {}) {
    QList<Key> keys;
    db::Statement st(tr, sql);
    st.bindAll(params);
    st.execute();
    while (st.next())
        keys << Key{st.row().integer(QStringLiteral("SYSQUESTLEVEL")),
                    st.row().integer(QStringLiteral("SYSQUESTCODE"))};
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Both statements are prepared once and rerun for each key; an empty key list returns before
// either is prepared.
QList<ReportQuestion> questionsOf(db::Transaction& tr, const QList<Key>& keys, bool withProgrammes) {
    QList<ReportQuestion> out;
    if (keys.isEmpty())
        return out;
    db::Statement quest(tr, kQuestionOfReport);
    db::Statement progs(tr, kProgrammesOfQuestion);
    for (const Key& k : keys) {
        quest.bind(QStringLiteral("SysQuestLevel"), k.first);
        quest.bind(QStringLiteral("SysQuestCode"), k.second);
        quest.execute();
        ReportQuestion q;
        q.sysQuestLevel = k.first;
        q.sysQuestCode = k.second;
        // A key with no row keeps only its level and code. After the single row is read its cursor
        // is closed, so the statement can run again for the next key.
        if (quest.next()) {
            const db::Row& r = quest.row();
            q.razdCode = r.integer(QStringLiteral("RAZDCODE"));
            q.glavaCode = r.integer(QStringLiteral("GLAVACODE"));
            q.paraCode = r.integer(QStringLiteral("PARACODE"));
            q.questCode = r.integer(QStringLiteral("QUESTCODE"));
            q.questText = r.text(QStringLiteral("QUESTTEXT"));
            quest.closeCursor();
        }
        // Only the obsolete questions, which are read from the bank, list the programmes that use
        // them.
        if (withProgrammes) {
            progs.bind(QStringLiteral("SysQuestLevel"), k.first);
            progs.bind(QStringLiteral("SysQuestCode"), k.second);
            progs.execute();
            while (progs.next())
                q.programmes << qMakePair(progs.row().integer(QStringLiteral("PROGCODE")),
                                          progs.row().text(QStringLiteral("PROGNAME")));
        }
        out << q;
    }
    return out;
}

// Column names as rows report them, in upper case.
const QString kTC = QStringLiteral("TEMACODE"), kTL = QStringLiteral("TEMALEVEL");
const QString kDC = QStringLiteral("DOCCODE"), kDL = QStringLiteral("DOCLEVEL");
const QString kQC = QStringLiteral("SYSQUESTCODE"), kQL = QStringLiteral("SYSQUESTLEVEL");

const MergeTable kTema{QStringLiteral("TEMA"), {kTC, kTL}, {QStringLiteral("TEMANAME")}, {}, {}};
const MergeTable kDoc{
    QStringLiteral("DOC"), {kDC, kDL}, {QStringLiteral("DOCNAME"), QStringLiteral("DOCFILE")}, {}, {}};
// An existing pair has nothing to update.
const MergeTable kTemaDoc{QStringLiteral("TEMADOC"), {kTC, kTL, kDC, kDL}, {}, {}, {}};
const MergeTable kQuest{QStringLiteral("QUEST"),
                        {kQC, kQL},
                        {kTC, kTL, kDC, kDL, QStringLiteral("RAZDCODE"), QStringLiteral("GLAVACODE"),
                         QStringLiteral("PARACODE"), QStringLiteral("QUESTCODE"), QStringLiteral("QUESTTEXT"),
                         QStringLiteral("HELPFILE"), QStringLiteral("PICTFILE"),
                         QStringLiteral("PICTCOMMENT"), QStringLiteral("PICTBODY")},
                        [](db::Row& r) { dropPictureWithoutFile(r); },
                        {kTC, kDC, QStringLiteral("RAZDCODE"), QStringLiteral("GLAVACODE"),
                         QStringLiteral("PARACODE"), QStringLiteral("QUESTCODE")}};
// An answer is identified by its question together with ANSCODE.
const MergeTable kAnswer{QStringLiteral("ANSWER"),
                         {kQC, kQL, QStringLiteral("ANSCODE")},
                         {QStringLiteral("ANSTEXT"), QStringLiteral("CORRECT")},
                         {},
                         {}};

} // namespace

// m_package is declared before m_read, so the connection exists when the snapshot is bound to it.
// The attach itself happens in the body.
PackageReceipt::PackageReceipt(const QString& file, const Settings& settings)
    : m_package(accountParams(file, settings.packageUser, settings.packagePassword)),
      m_read(m_package, kSnapshot) {
    m_package.open();
    const QVariant content =
        db::scalar(m_read, QStringLiteral("Select Content from Sys where Param='CurLevel'"));
    // scalar yields an invalid QVariant when SYS has no CurLevel row; a package without a level is
    // refused.
    if (!content.isValid())
        throw db::Error::client(QStringLiteral("В пакете нет уровня доступа (SYS \"CurLevel\")"));
    const std::optional<int> level = AccessLevel::fromContent(content.toString());
    // A content that AccessLevel::fromContent cannot read as an integer is refused, and its text
    // is quoted in the message.
    if (!level)
        throw db::Error::client(
            QStringLiteral("Уровень доступа пакета не является целым числом: %1").arg(content.toString()));
    m_level = *level;
}

PackageReceipt::~PackageReceipt() {
    m_package.close();
}

QuestionLists PackageReceipt::compareQuestions(db::Connection& bank) {
    db::Transaction bankRead(bank, kSnapshot);
    const QList<Key> incoming =
        questionKeys(m_read, QStringLiteral("Select SysQuestCode, SysQuestLevel from Quest"));
    // Only bank questions below the package's level take part, so questions at that level or above
    // are never listed as obsolete.
    const QList<Key> present = questionKeys(
        bankRead, QStringLiteral("Select SysQuestCode, SysQuestLevel from Quest where SysQuestLevel< :Level"),
        {{QStringLiteral("Level"), m_level}});
    QList<Key> added, obsolete;
    // Incoming {(1,1),(1,2)} and present {(1,2),(1,3)} give added (1,1) and obsolete (1,3).
    std::set_difference(incoming.cbegin(), incoming.cend(), present.cbegin(), present.cend(),
                        std::back_inserter(added));
    std::set_difference(present.cbegin(), present.cend(), incoming.cbegin(), incoming.cend(),
                        std::back_inserter(obsolete));
    QuestionLists lists;
    // Obsolete questions are described from the bank, added ones from the package, since each
    // exists only on its own side.
    lists.obsolete = questionsOf(bankRead, obsolete, true);
    lists.added = questionsOf(m_read, added, false);
    bankRead.commit();
    return lists;
}

ReceiptCounts PackageReceipt::receive(db::Connection& bank, ProgressSink& progress) {
    // The bank as it was is read from a snapshot taken before the first write, while every write goes
    // into one transaction that is committed only after the level: a failure anywhere leaves nothing.
    db::Transaction bankRead(bank, kSnapshot);
    db::Transaction bankWrite(bank);
    // The snapshot starts first, so it shows the bank as it was before bankWrite changes anything.
    bankRead.start();
    bankWrite.start();
    ReceiptCounts counts;
    // Each table's name is paired with the count that mergeTable returns for it, in merge order.
    const auto merge = [&](const MergeTable& t) {
        counts << qMakePair(t.table, mergeTable(m_read, bankRead, bankWrite, t));
    };
    // Topics and documents are merged before their links, questions come next, and answers last,
    // so every table's rows follow the rows they refer to. The stage figures 0, 10 and 60 mark the
    // progress at each step.
    progress.stage(Stage::Topics, 0);
    merge(kTema);
    merge(kDoc);
    merge(kTemaDoc);
    progress.stage(Stage::Questions, 10);
    merge(kQuest);
    progress.stage(Stage::Answers, 60);
    merge(kAnswer);
    // The package's level is written last, in the same transaction, so it changes only when every
    // table has merged.
    db::exec(bankWrite, QStringLiteral("Update SYS Set Content=:Content where Param='CurLevel'"),
             {{QStringLiteral("Content"), QString::number(m_level)}});
    bankWrite.commit();
    bankRead.commit();
    return counts;
}

} // namespace bankcraft
