// The learning browser of the self-study program on a large question bank (see BenchBank.h), on the
// embedded engine, each figure the median of several runs beside its limit:
//   - opening the browser on the largest programme (its window, the three lists and their counts);
//   - one step of the topic, the document and the question scroll bar, the library page of each
//     question shown beside its text;
//   - a jump of the topic bar over 50 topics, which steps through every topic in between.
// The window runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
//   bench_studydesk [QUESTIONS]   (default 100000)
#include "AppContext.h"
#include "BenchBank.h"
#include "BenchMessages.h"
#include "BenchTiming.h"
#include "DbError.h"
#include "MessageService.h"
#include "RowSet.h"
#include "studydesk/core/LearnLevels.h"
#include "studydesk/core/Tdm.h"
#include "studydesk/ui/TfmLearn.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace benchbank;
using namespace benchtiming;
using studydesk::LearnLevels;
using studydesk::TfmLearn;

namespace {

constexpr int kRepeats = 7;

// A page for every document of the bank, with the anchors its questions refer to, so that the page
// beside the question text is loaded as in a real library.
void writeLibrary(const QString& startDir) {
    const QDir lib(QDir(startDir).filePath(QStringLiteral("LIB")));
    for (int d = 1; d <= kDocuments; ++d) {
        const QString folder = QStringLiteral("DOC%1").arg(d);
        lib.mkpath(folder);
        QFile page(lib.filePath(folder + QStringLiteral("/Index.htm")));
        if (!page.open(QIODevice::WriteOnly))
            continue;
        QByteArray html = "<html><body><h1>Document " + QByteArray::number(d) + "</h1>";
        for (int p = 0; p < 40; ++p)
            html +=
                "<a name=\"p" + QByteArray::number(p) + "\"></a><p>" + QByteArray::number(p) +
                ". Point of the document, long enough to fill a line or two of the page beside the text of "
                "the question.</p>";
        page.write(html + "</body></html>");
    }
}

bool report(const char* what, const QList<qint64>& us, double limitMs) {
    const double ms = double(median(us)) / 1000.0;
    const bool ok = ms < limitMs;
    std::printf("  %-44s %9.2f ms   limit %7.1f ms   %s\n", what, ms, limitMs, ok ? "ok" : "OVER");
    return ok;
}

// Steps a bar one position at a time from its first to its last position, timing each step.
void stepThrough(QScrollBar* bar, QList<qint64>& times, int most) {
    for (int v = bar->value() + 1; v <= bar->maximum() && most-- > 0; ++v)
        times << timed([&] { bar->setValue(v); });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int questions = std::max(argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000, kDocuments * 4);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("bench_study.fdb");
    bool ok = true;
    try {
        createTimedBank(file, questions);
        writeLibrary(dir.path());
        CountingMessages messages;
        AppContext ctx(ProgramKind::Studydesk, dir.path(), dir.path(),
                       QDir(dir.path()).filePath("studydesk.INI"), &messages);
        ctx.DB_BTZ().setParams(paramsFor(file));
        studydesk::Tdm dm(ctx);
        dm.SelProgCode = 1;
        dm.SelProgLevel = 0;
        dm.bank();

        QList<qint64> open;
        std::unique_ptr<TfmLearn> learn;
        for (int r = 0; r < kRepeats; ++r) {
            learn.reset();
            open << timed([&] {
                learn = std::make_unique<TfmLearn>(dm);
                learn->show();
            });
        }
        const LearnLevels& lv = learn->levels();
        std::printf("largest programme: %d topics; the first holds %d documents, its first document %d "
                    "questions (median of %d)\n",
                    lv.count(LearnLevels::Topic), lv.count(LearnLevels::Document),
                    lv.count(LearnLevels::Question), kRepeats);

        auto* sbTema = learn->findChild<QScrollBar*>("sbTema");
        auto* sbDoc = learn->findChild<QScrollBar*>("sbDoc");
        auto* sbVopr = learn->findChild<QScrollBar*>("sbVopr");
        QList<qint64> topicSteps, docSteps, questSteps;
        for (int t = 0; t < 10; ++t) {
            stepThrough(sbVopr, questSteps, 20);
            stepThrough(sbDoc, docSteps, 10);
            stepThrough(sbTema, topicSteps, 1);
        }

        QList<qint64> jumps;
        for (int r = 0; r < 3; ++r) {
            sbTema->setValue(1);
            jumps << timed([&] { sbTema->setValue(51); });
        }
        if (lv.topics().currentIndex() != 50) {
            std::printf("the jump ended on topic row %d instead of 50\n", lv.topics().currentIndex());
            ok = false;
        }
        // The same steps of the lists alone, without the window: the database's share of a step.
        LearnLevels levels(dm.bank(), messages);
        levels.open(1, 0);
        QList<qint64> coreTopic, coreDoc;
        for (int t = 2; t <= 21; ++t) {
            for (int d = 2; d <= levels.count(LearnLevels::Document); ++d)
                coreDoc << timed([&] { levels.moveBar(LearnLevels::Document, d); });
            coreTopic << timed([&] { levels.moveBar(LearnLevels::Topic, t); });
        }

        ok = report("opening the learning browser", open, 500) && ok;
        ok = report("one step of the topic bar", topicSteps, 30) && ok;
        ok = report("one step of the document bar", docSteps, 30) && ok;
        ok = report("one step of the question bar", questSteps, 30) && ok;
        ok = report("a jump of the topic bar over 50 topics", jumps, 1500) && ok;
        std::printf("  without the window:\n");
        ok = report("one step of the topic list", coreTopic, 30) && ok;
        ok = report("one step of the document list", coreDoc, 30) && ok;
        learn.reset();
        ok = ok && messages.count == 0;
        ctx.DB_BTZ().close();
    } catch (const db::Error& e) {
        std::printf("database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return ok ? 0 : 1;
}
