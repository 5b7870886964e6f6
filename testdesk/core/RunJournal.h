#pragma once
#include "testdesk/core/TestContext.h"
#include "testdesk/core/TestRun.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <algorithm>
#include <memory>
#include <optional>

class QLockFile;

namespace testdesk {

// A test run as its journal keeps it: everything needed to go on with it after a crash and to record
// its protocol later, without the question bank.
struct RunRecord {
    // Running: the employee is answering (or the program stopped while he was). Finished: the test is
    // over and its protocol is not recorded yet.
    enum class State { Running, Finished };

    QString id;
    State state = State::Running;
    TestContext context;       // the choices the run was launched with
    QDateTime testDate;        // the launching window's dtDate (CURDATE)
    QDate nextDate;            // its dtNextDate (NEXTDATE when the type shows it)
    QDateTime started;         // when the questions were drawn
    int elapsedSeconds = 0;    // the clock's position
    int currentIndex = 0;      // the question on screen
    int protCode = 0;          // the protocol code reserved for the run; 0 until one is reserved
    QuestList quests;          // in the order of asking, options in display order, with the choices

    int limitSeconds() const { return std::max(context.TestTime, 0) * 60; }
    int remainingSeconds() const { return std::max(limitSeconds() - elapsedSeconds, 0); }

    QJsonObject toJson() const;
    // None when the object is not a run journal this program can read.
    static std::optional<RunRecord> fromJson(const QJsonObject& json);
};

// Minutes and seconds of the clock: "12:34".
QString clockText(int seconds);

// The journal of one test run: a folder of its own under the journal directory, holding the run
// (written whole on every change: a new file is written and renamed over the old one, so a crash or
// a power loss leaves either the state before the change or the one after it) and copies of the
// run's pictures. While a window has the run, a lock file in the folder tells every other instance
// of the program that the run is alive; a lock left by a process that is gone does not count.
class RunJournal {
  public:
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // The user's journal directory: the environment variable ZELV_RUN_JOURNALS when set, otherwise
    // "runs" in the user's own application data folder (a folder that survives a restart, unlike TMP).
    static QString defaultDirectory();

    // A journal for a new run under `directory`, locked at once; nothing is written before save().
    // Null, with the reason in `error`, when the folder cannot be made or locked.
    static std::unique_ptr<RunJournal> create(const QString& directory, RunRecord record, QString* error);
    // The journal in `folder`, locked for this window; null (reason in `error`) when it is gone,
    // unreadable, or its run is alive in another instance.
    static std::unique_ptr<RunJournal> open(const QString& folder, QString* error);

    // A run whose program has gone: finished and waiting to be recorded, or cut short while running.
    struct Pending {
        QString folder;
        RunRecord record;
    };
    // The runs journaled under `directory` that no living program holds, oldest first. Folders that
    // hold no readable journal are left out.
    static QList<Pending> pending(const QString& directory);

    // The run as it was created or read.
    RunRecord& record() { return m_record; }
    const RunRecord& record() const { return m_record; }
    QString folder() const { return m_folder; }

    // Writes `run` as the journal's run (the window keeps its own record and hands it in, so the
    // journal holds no second copy of it); false, and why in `error`, when the file cannot be written.
    bool save(const RunRecord& run, QString* error = nullptr);
    // Writes the journal's own record.
    bool save(QString* error = nullptr) { return save(m_record, error); }
    // Copies the pictures of the questions into the folder, so that the protocol gets them even when
    // the picture cache has been emptied. A picture missing from the cache is skipped.
    bool keepPictures(const QuestList& quests, QString* error = nullptr);
    // Points the questions' pictures into the picture cache `cacheDir` and puts back those missing
    // there from the folder's copies (the cache is emptied when the program closes).
    void restorePictures(QuestList& quests, const QString& cacheDir) const;
    // Deletes the folder with everything in it; the run is gone.
    bool remove();

  private:
    RunJournal(QString folder, RunRecord record, std::unique_ptr<QLockFile> lock);

    QString m_folder;
    RunRecord m_record;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace testdesk
