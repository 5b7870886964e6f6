/*
 * Keeps a journal of a running test on disk so that an interrupted run can be found and resumed.
 * Each run lives in a folder named run-<start stamp>-<id> that holds run.json with the record and
 * a run.lock lock file. create and open both take the lock and hand it to the RunJournal, which
 * keeps it until remove or destruction. save replaces run.json atomically, and keepPictures and
 * restorePictures copy question pictures into the folder and back into a picture cache. pending
 * lists unlocked folders with a readable record, oldest start first.
 */
#include "testdesk/core/RunJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

namespace testdesk {

namespace {

const QString kRunFile = QStringLiteral("run.json");
const QString kLockFile = QStringLiteral("run.lock");
// RunRecord::fromJson rejects any record whose format field differs from this.
constexpr int kFormat = 1;

QString isoDateTime(const QDateTime& dt) {
    // An invalid date-time is written as an empty string, which parses back as an invalid value.
    return dt.isValid() ? dt.toString(Qt::ISODateWithMs) : QString();
}

// ---- the context ----

QJsonObject contextToJson(const TestContext& c) {
    // Every topic and document field is written under its own key, and contextFromJson reads the
    // same keys, so a field added to one must be added to the other.
    QJsonArray topics;
    for (const TTema& t : c.Composition) {
        QJsonArray docs;
        for (const TDoc& d : t.Docs)
            docs.append(QJsonObject{{"DocLevel", d.DocLevel},
                                    {"DocCode", d.DocCode},
                                    {"QCnt", d.QCnt},
                                    {"SelCnt", d.SelCnt},
                                    {"Grp", d.Grp},
                                    {"DocName", d.DocName}});
        topics.append(QJsonObject{{"TemaLevel", t.TemaLevel},
                                  {"TemaCode", t.TemaCode},
                                  {"QCnt", t.QCnt},
                                  {"SelCnt", t.SelCnt},
                                  {"TemaName", t.TemaName},
                                  {"Docs", docs}});
    }
    return {{"TestCode", c.TestCode},
            {"TestType", c.TestType},
            {"TestName", c.TestName},
            {"Examiner", c.Examiner},
            {"Correct", c.Correct},
            {"Wrong", c.Wrong},
            {"Missed", c.Missed},
            {"Ex", c.Ex},
            {"Good", c.Good},
            {"Satisf", c.Satisf},
            {"TestTime", c.TestTime},
            {"NextDateYears", c.NextDateYears},
            {"KeepQuest", c.KeepQuest},
            {"ShowAnsCnt", c.ShowAnsCnt},
            {"ShowNextDate", c.ShowNextDate},
            {"PersCode", c.PersCode},
            {"FIO", c.FIO},
            {"FirmName", c.FirmName},
            {"PostName", c.PostName},
            {"ProgCode", c.ProgCode},
            {"ProgLevel", c.ProgLevel},
            {"ProgName", c.ProgName},
            {"QCardSetCode", c.QCardSetCode},
            {"QCardCode", c.QCardCode},
            {"QCardName", c.QCardName},
            {"CardMode", c.CardMode},
            {"Composition", topics}};
}

// Missing or mistyped keys read as 0, 0.0, false or an empty string, so a partial object still
// yields a context.
TestContext contextFromJson(const QJsonObject& o) {
    TestContext c;
    c.TestCode = o["TestCode"].toInt();
    c.TestType = o["TestType"].toInt();
    c.TestName = o["TestName"].toString();
    c.Examiner = o["Examiner"].toString();
    c.Correct = o["Correct"].toDouble();
    c.Wrong = o["Wrong"].toDouble();
    c.Missed = o["Missed"].toDouble();
    c.Ex = o["Ex"].toDouble();
    c.Good = o["Good"].toDouble();
    c.Satisf = o["Satisf"].toDouble();
    c.TestTime = o["TestTime"].toInt();
    c.NextDateYears = o["NextDateYears"].toDouble();
    c.KeepQuest = o["KeepQuest"].toBool();
    c.ShowAnsCnt = o["ShowAnsCnt"].toBool();
    c.ShowNextDate = o["ShowNextDate"].toBool();
    c.PersCode = o["PersCode"].toInt();
    c.FIO = o["FIO"].toString();
    c.FirmName = o["FirmName"].toString();
    c.PostName = o["PostName"].toString();
    c.ProgCode = o["ProgCode"].toInt();
    c.ProgLevel = o["ProgLevel"].toInt();
    c.ProgName = o["ProgName"].toString();
    c.QCardSetCode = o["QCardSetCode"].toInt();
    c.QCardCode = o["QCardCode"].toInt();
    c.QCardName = o["QCardName"].toString();
    c.CardMode = o["CardMode"].toBool();
    for (const QJsonValue& tv : o["Composition"].toArray()) {
        const QJsonObject to = tv.toObject();
        TTema t;
        t.TemaLevel = to["TemaLevel"].toInt();
        t.TemaCode = to["TemaCode"].toInt();
        t.QCnt = to["QCnt"].toInt();
        t.SelCnt = to["SelCnt"].toInt();
        t.TemaName = to["TemaName"].toString();
        for (const QJsonValue& dv : to["Docs"].toArray()) {
            const QJsonObject d = dv.toObject();
            TDoc doc;
            doc.DocLevel = d["DocLevel"].toInt();
            doc.DocCode = d["DocCode"].toInt();
            doc.QCnt = d["QCnt"].toInt();
            doc.SelCnt = d["SelCnt"].toInt();
            doc.Grp = d["Grp"].toInt();
            doc.DocName = d["DocName"].toString();
            t.Docs.append(doc);
        }
        c.Composition.append(t);
    }
    return c;
}

// ---- the questions ----

QJsonArray questsToJson(const QuestList& quests) {
    QJsonArray out;
    for (const TQuestEl& q : quests) {
        QJsonArray answers;
        for (const TAnsEl& a : q.Answers)
            answers.append(QJsonObject{{"Num", a.Num},
                                       {"AnsCode", a.AnsCode},
                                       {"Correct", a.Correct},
                                       {"AnsText", a.AnsText},
                                       {"Selected", a.Selected}});
        out.append(QJsonObject{{"SysQuestCode", q.SysQuestCode},
                               {"SysQuestLevel", q.SysQuestLevel},
                               {"TemaCode", q.TemaCode},
                               {"TemaLevel", q.TemaLevel},
                               {"QuestText", q.QuestText},
                               {"HelpFile", q.HelpFile},
                               {"DocName", q.DocName},
                               {"PictTmpFile", q.PictTmpFile},
                               {"PictComment", q.PictComment},
                               {"Marked", q.Marked},
                               {"Answers", answers}});
    }
    return out;
}

// Questions and their options come back in the arrays' order.
QuestList questsFromJson(const QJsonArray& array) {
    QuestList quests;
    for (const QJsonValue& qv : array) {
        const QJsonObject o = qv.toObject();
        TQuestEl q;
        q.SysQuestCode = o["SysQuestCode"].toInt();
        q.SysQuestLevel = o["SysQuestLevel"].toInt();
        q.TemaCode = o["TemaCode"].toInt();
        q.TemaLevel = o["TemaLevel"].toInt();
        q.QuestText = o["QuestText"].toString();
        q.HelpFile = o["HelpFile"].toString();
        q.DocName = o["DocName"].toString();
        q.PictTmpFile = o["PictTmpFile"].toString();
        q.PictComment = o["PictComment"].toString();
        q.Marked = o["Marked"].toBool();
        for (const QJsonValue& av : o["Answers"].toArray()) {
            const QJsonObject a = av.toObject();
            TAnsEl el;
            el.Num = a["Num"].toInt();
            el.AnsCode = a["AnsCode"].toInt();
            el.Correct = a["Correct"].toInt();
            el.AnsText = a["AnsText"].toString();
            el.Selected = a["Selected"].toBool();
            q.Answers.append(el);
        }
        quests.append(q);
    }
    return quests;
}

std::optional<RunRecord> readRecord(const QString& folder) {
    QFile f(QDir(folder).filePath(kRunFile));
    // A missing or unreadable run.json gives no record. So does text that is not a JSON object, or
    // one that RunRecord::fromJson rejects.
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    return doc.isObject() ? RunRecord::fromJson(doc.object()) : std::nullopt;
}

std::unique_ptr<QLockFile> lockFolder(const QString& folder) {
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(kLockFile));
    // A lock is never taken for stale by its age: a test may run for hours. It is stale only when the
    // process that took it is gone.
    lock->setStaleLockTime(0);
    // tryLock(0) does not wait: a lock held elsewhere gives null at once. A returned lock stays
    // held until its pointer is destroyed.
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

} // namespace

QString clockText(int seconds) {
    // Negative counts show as 0:00. Minutes are neither padded nor wrapped into hours, so 125
    // gives 2:05 and 3725 gives 62:05.
    seconds = std::max(seconds, 0);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// ---- RunRecord ----

QJsonObject RunRecord::toJson() const {
    // fromJson checks format, id and state and takes every other key as it comes.
    return {{"format", kFormat},
            {"id", id},
            {"state", state == State::Running ? "running" : "finished"},
            {"testDate", isoDateTime(testDate)},
            {"nextDate", nextDate.isValid() ? nextDate.toString(Qt::ISODate) : QString()},
            {"started", isoDateTime(started)},
            {"elapsedSeconds", elapsedSeconds},
            {"currentIndex", currentIndex},
            {"protCode", protCode},
            {"context", contextToJson(context)},
            {"quests", questsToJson(quests)}};
}

std::optional<RunRecord> RunRecord::fromJson(const QJsonObject& json) {
    // A record is accepted only with the current format, a non-empty id and a state of running or
    // finished.
    if (json["format"].toInt() != kFormat || json["id"].toString().isEmpty())
        return std::nullopt;
    const QString state = json["state"].toString();
    if (state != u"running" && state != u"finished")
        return std::nullopt;
    RunRecord r;
    r.id = json["id"].toString();
    r.state = state == u"running" ? State::Running : State::Finished;
    // An empty or malformed date string gives an invalid date, the same value toJson wrote as
    // empty.
    r.testDate = QDateTime::fromString(json["testDate"].toString(), Qt::ISODateWithMs);
    r.nextDate = QDate::fromString(json["nextDate"].toString(), Qt::ISODate);
    r.started = QDateTime::fromString(json["started"].toString(), Qt::ISODateWithMs);
    r.elapsedSeconds = json["elapsedSeconds"].toInt();
    r.currentIndex = json["currentIndex"].toInt();
    r.protCode = json["protCode"].toInt();
    r.context = contextFromJson(json["context"].toObject());
    r.quests = questsFromJson(json["quests"].toArray());
    return r;
}

// ---- RunJournal ----

RunJournal::RunJournal(QString folder, RunRecord record, std::unique_ptr<QLockFile> lock)
    : m_folder(std::move(folder)), m_record(std::move(record)), m_lock(std::move(lock)) {}

RunJournal::~RunJournal() = default;

QString RunJournal::defaultDirectory() {
    // A non-empty ZELV_RUN_JOURNALS overrides the per-user application data folder.
    const QString set = qEnvironmentVariable("ZELV_RUN_JOURNALS");
    if (!set.isEmpty())
        return set;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("runs"));
}

std::unique_ptr<RunJournal> RunJournal::create(const QString& directory, RunRecord record, QString* error) {
    // An empty id gets a fresh UUID without braces, so runs started in the same second still get
    // distinct folders.
    if (record.id.isEmpty())
        record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The stamp is the run's start time, or the current time when none is set, formatted
    // yyyyMMdd-HHmmss so folder names sort by start.
    const QString stamp = (record.started.isValid() ? record.started : QDateTime::currentDateTime())
                              .toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString folder = QDir(directory).filePath(QStringLiteral("run-%1-%2").arg(stamp, record.id));
    // mkpath also succeeds for a folder that already exists. The lock below then decides whether
    // it can be used.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Не удалось создать папку ") + QDir::toNativeSeparators(folder);
        return nullptr;
    }
    std::unique_ptr<QLockFile> lock = lockFolder(folder);
    if (!lock) {
        if (error)
            *error = QStringLiteral("Не удалось занять папку ") + QDir::toNativeSeparators(folder);
        return nullptr;
    }
    return std::unique_ptr<RunJournal>(new RunJournal(folder, std::move(record), std::move(lock)));
}

std::unique_ptr<RunJournal> RunJournal::open(const QString& folder, QString* error) {
    // The lock is taken before reading, so a second window or process opening the same run is
    // turned away before it loads anything. On a read failure the lock is released as its pointer
    // goes out of scope.
    std::unique_ptr<QLockFile> lock = lockFolder(folder);
    if (!lock) {
        if (error)
            *error = QStringLiteral("Тестирование открыто в другом окне или другой программой.");
        return nullptr;
    }
    std::optional<RunRecord> record = readRecord(folder);
    if (!record) {
        if (error)
            *error = QStringLiteral("Журнал тестирования не найден или не читается: ") +
                     QDir::toNativeSeparators(folder);
        return nullptr;
    }
    return std::unique_ptr<RunJournal>(new RunJournal(folder, std::move(*record), std::move(lock)));
}

QList<RunJournal::Pending> RunJournal::pending(const QString& directory) {
    QList<Pending> found;
    const QFileInfoList folders =
        QDir(directory).entryInfoList({QStringLiteral("run-*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : folders) {
        const QString folder = fi.absoluteFilePath();
        // A run some living program holds is not pending; the lock is only tried, then let go.
        if (!lockFolder(folder))
            continue;
        if (std::optional<RunRecord> record = readRecord(folder))
            found.append({folder, std::move(*record)});
    }
    // The sort is stable by start time, so runs with equal starts keep the folder-name order of
    // the listing.
    std::stable_sort(found.begin(), found.end(),
                     [](const Pending& a, const Pending& b) { return a.record.started < b.record.started; });
    return found;
}

bool RunJournal::save(const RunRecord& run, QString* error) {
    // QSaveFile writes to a temporary file and replaces run.json only on commit, so a failed or
    // interrupted save leaves the previous record whole.
    QSaveFile f(QDir(m_folder).filePath(kRunFile));
    if (f.open(QIODevice::WriteOnly) &&
        f.write(QJsonDocument(run.toJson()).toJson(QJsonDocument::Compact)) >= 0 && f.commit())
        return true;
    if (error)
        *error = QStringLiteral("Не удалось записать журнал тестирования ") +
                 QDir::toNativeSeparators(f.fileName()) + QStringLiteral(": ") + f.errorString();
    return false;
}

bool RunJournal::keepPictures(const QuestList& quests, QString* error) {
    bool ok = true;
    for (const TQuestEl& q : quests) {
        // Questions without a picture file, or whose cache file is gone, are skipped.
        if (q.PictTmpFile.isEmpty() || !QFileInfo::exists(q.PictTmpFile))
            continue;
        const QString copy = QDir(m_folder).filePath(QFileInfo(q.PictTmpFile).fileName());
        // A copy already in the folder is kept, so repeated calls copy each picture only once.
        if (QFileInfo::exists(copy))
            continue;
        // A failed copy does not stop the loop. The result is false, and error holds the message
        // for the last failure.
        if (!QFile::copy(q.PictTmpFile, copy)) {
            ok = false;
            if (error)
                *error = QStringLiteral("Не удалось сохранить рисунок ") + QDir::toNativeSeparators(copy);
        }
    }
    return ok;
}

void RunJournal::restorePictures(QuestList& quests, const QString& cacheDir) const {
    for (TQuestEl& q : quests) {
        if (q.PictTmpFile.isEmpty())
            continue;
        const QString name = QFileInfo(q.PictTmpFile).fileName();
        // Every picture path is pointed into cacheDir by its file name, whether or not a copy can
        // be made.
        q.PictTmpFile = QDir(cacheDir).filePath(name);
        const QString copy = QDir(m_folder).filePath(name);
        // The journal's copy is used only when the cache lacks the file, and cacheDir is created
        // first if needed.
        if (!QFileInfo::exists(q.PictTmpFile) && QFileInfo::exists(copy)) {
            QDir().mkpath(cacheDir);
            QFile::copy(copy, q.PictTmpFile);
        }
    }
}

bool RunJournal::remove() {
    // The lock file lives inside the folder, so it is released before the folder is deleted.
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    return QDir(m_folder).removeRecursively();
}

} // namespace testdesk
