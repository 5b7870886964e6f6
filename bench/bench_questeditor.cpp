// The designer's question editor on a large question bank (see BenchBank.h), on the embedded engine,
// each figure the median of several runs beside its limit:
//   - opening the editor (its window, the topics with their counts, the first topic's documents, the
//     first pair's questions and the first question's options);
//   - moving to the next topic, and to the next document of a topic, with every list beneath read
//     again and the window showing the new question.
// The same moves of the editor's lists alone, without the window, are shown beside them. Every move is
// checked for where it ended, so a fast wrong answer fails the run. Beside the wall-clock time stands
// the processor time of the process (the embedded engine's threads included), which other work on a
// shared machine disturbs less; the limit is judged on the wall-clock time when the machine is quiet
// (load below its processor count) and on the processor time otherwise.
// The window runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
//   bench_questeditor [QUESTIONS [BANK]]   (default 100000; a BANK file that exists is used as it is,
//                                          one that does not is generated and kept)
#include "AppContext.h"
#include "BenchBank.h"
#include "BenchMessages.h"
#include "BenchTiming.h"
#include "DbError.h"
#include "MessageService.h"
#include "RowSet.h"
#include "bankcraft/core/QuestionEditor.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/TfmQuest.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

using namespace benchbank;
using namespace benchtiming;

namespace {

constexpr int kRepeats = 7;
constexpr double kLimitMs = 300;

// Wall-clock and processor microseconds of every repetition.
struct Times {
    QList<qint64> wall, cpu;
};

void time(Times& t, const std::function<void()>& f) {
    const std::clock_t start = std::clock();
    t.wall << timed(f);
    t.cpu << qint64(std::clock() - start) * 1000000 / CLOCKS_PER_SEC;
}

double loadAverage() {
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    return load;
}

bool report(const char* what, const Times& t, bool busy) {
    const double wall = double(median(t.wall)) / 1000.0;
    const double cpu = double(median(t.cpu)) / 1000.0;
    const bool ok = (busy ? cpu : wall) < kLimitMs;
    std::printf("  %-36s %9.2f ms   cpu %9.2f ms   limit %6.1f ms   %s\n", what, wall, cpu, kLimitMs,
                ok ? "ok" : "OVER");
    return ok;
}

// Moves the topics (or the documents of the first topic) one row at a time from the first, timing
// each move; false when a move ends elsewhere than on the next row with its question shown.
bool stepThrough(bankcraft::QuestionEditor& e, RowSet& list, int moves, Times& times) {
    list.first();
    for (int i = 1; i <= moves && i < list.count(); ++i) {
        time(times, [&] { list.next(); });
        if (list.currentIndex() != i || !e.hasQuestion() || e.answers().count() != 4)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int questions = std::max(argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000, kDocuments * 4);
    QTemporaryDir dir;
    const QString file = argc > 2 ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath()
                                  : QDir(dir.path()).filePath("bench_quest.fdb");
    bool ok = true;
    try {
        if (!QFileInfo::exists(file))
            createTimedBank(file, questions);
        CountingMessages messages;
        AppContext ctx(ProgramKind::Bankcraft, dir.path(), dir.path(),
                       QDir(dir.path()).filePath("bankcraft.INI"), &messages);
        ctx.DB_BTZ().setParams(paramsFor(file));
        bankcraft::Tdm dm(ctx);

        Times open;
        std::unique_ptr<bankcraft::TfmQuest> window;
        for (int r = 0; r < kRepeats; ++r) {
            window.reset();
            time(open, [&] {
                window = std::make_unique<bankcraft::TfmQuest>(dm);
                window->show();
            });
        }
        bankcraft::QuestionEditor& e = window->editor();
        std::printf(
            "%d topics; the first holds %d documents, its first document %d questions (median of %d)\n",
            e.topics().count(), e.documents().count(), e.questions().count(), kRepeats);
        Times topicMoves, docMoves;
        ok = stepThrough(e, e.topics(), 20, topicMoves) && ok;
        e.topics().first();
        for (int r = 0; r < 4; ++r)
            ok = stepThrough(e, e.documents(), 4, docMoves) && ok;
        window.reset();

        bankcraft::QuestionEditor bare(dm);
        Times bareOpen;
        for (int r = 0; r < kRepeats; ++r) {
            bare.close();
            time(bareOpen, [&] { bare.open(); });
        }
        Times bareTopic, bareDoc;
        ok = stepThrough(bare, bare.topics(), 20, bareTopic) && ok;
        bare.topics().first();
        for (int r = 0; r < 4; ++r)
            ok = stepThrough(bare, bare.documents(), 4, bareDoc) && ok;
        bare.close();
        if (!ok)
            std::printf("a move ended elsewhere than on the next row with its question and options\n");

        const double load = loadAverage();
        const bool busy = load >= double(QThread::idealThreadCount());
        std::printf("load average %.1f on %d processors: the limit is judged on the %s time\n", load,
                    QThread::idealThreadCount(), busy ? "processor" : "wall-clock");
        ok = report("opening the question editor", open, busy) && ok;
        ok = report("moving to the next topic", topicMoves, busy) && ok;
        ok = report("moving to the next document", docMoves, busy) && ok;
        std::printf("  without the window:\n");
        ok = report("opening the lists", bareOpen, busy) && ok;
        ok = report("the next topic", bareTopic, busy) && ok;
        ok = report("the next document", bareDoc, busy) && ok;
        ok = ok && messages.count == 0;
        ctx.DB_BTZ().close();
    } catch (const db::Error& e) {
        std::printf("database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return ok ? 0 : 1;
}
