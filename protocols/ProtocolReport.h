#pragma once
#include "protocols/ProtocolData.h"

#include <QMarginsF>
#include <QSizeF>
#include <functional>
#include <memory>

class QTextDocument;
class QTextTable;

namespace db {
class Transaction;
}

namespace protocols {

// The printout of a protocol as a QTextDocument: the title, the header block, the table of results
// per topic with totals, one block per printed question and the commission. Report units are those
// of the page layout: 1 cm = 37.7953 units, the content is 19 cm wide on an A4 sheet with 1 cm
// margins. Question texts, option texts and topic names honour the simple tags <b>, <i>, <u>, <sub>
// and <sup>; every other character, blanks included, is printed as it is.
namespace ReportGeometry {
constexpr double Cm = 37.7953;
constexpr double ContentWidth = 19 * Cm;
constexpr double Margin = 1 * Cm;
// The whole A4 sheet in report units.
QSizeF a4();
} // namespace ReportGeometry

// What the viewer hands to the printout besides the protocol.
struct ReportOptions {
    bool allQuestions = true; // "Все вопросы": print every question, not only the ones not fully answered
    bool cardSet = false; // a card-set protocol: "Билет", no topic heading, no topic names, no totals
    bool showNextDate = false;
};

// The figures of one topic or of the whole protocol.
struct ReportFigures {
    int questions = 0;
    int correct = 0;
    int wrong = 0;
    int incomplete = 0;
    double points = 0;
    void count(QuestionClass cls, double ball);
    void add(const ReportFigures& other);
};

// Builds the printout topic by topic, so the caller can read each topic's questions when it needs
// them and follow the progress.
class ProtocolReport {
  public:
    ProtocolReport(const ProtocolHeader& header, const ReportOptions& options);
    ~ProtocolReport();
    ProtocolReport(const ProtocolReport&) = delete;
    ProtocolReport& operator=(const ProtocolReport&) = delete;

    // Counts the topic's questions, prints those that are to be printed, and gives the topic its line
    // in the topic table when it has a question. `questionDone` runs after every question, printed
    // or not.
    void addTopic(const ProtTopic& topic, const std::function<void()>& questionDone = {});
    // Adds the totals, the result and the commission and lays the document out on A4 sheets.
    std::unique_ptr<QTextDocument> finish();

    const ReportFigures& totals() const { return m_totals; }

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
    ReportFigures m_totals;
};

// What runs while the printout is built from the database: `started` with the protocol's question
// count, `questionDone` after every question, `topicDone` after every topic.
struct ReportProgress {
    std::function<void(int questCnt)> started;
    std::function<void()> questionDone;
    std::function<void()> topicDone;
};

// Reads the protocol `protCode` (header, topics, their questions and options) and builds its
// printout. Throws db::Error when the database cannot be read.
std::unique_ptr<QTextDocument> buildProtocolReport(db::Transaction& tr, int protCode,
                                                   const ReportOptions& options,
                                                   const ReportProgress& progress = {});

// The parts of a printout, for whoever inspects or lays it out. PageHeader is the line at the top of
// every page, with the employee's name and "Страница N из M"; it is a paragraph, the rest are tables.
enum class ReportPart { None, Header, Topics, Question, Commission, PageHeader };
ReportPart partOf(const QTextTable* table);
QList<QTextTable*> reportTables(const QTextDocument& doc, ReportPart part);
// A cell's text with its lines joined by "\n".
QString cellText(const QTextTable* table, int row, int column);

// Lays the document out on sheets of `sheet` (report units) within `margins` (1 cm on every side
// unless the page set-up chose others). Every page begins with the employee's name and "Страница N
// из M". A block that would be split across two pages starts on a new page instead, unless it is
// longer than a page (its continuation pages then have no heading line of their own). The commission
// never stands alone on a page: when it would start one, the block before it goes along. Laying out
// again (another sheet) replaces what an earlier layout did.
void paginate(QTextDocument& doc, const QSizeF& sheet,
              const QMarginsF& margins = QMarginsF(ReportGeometry::Margin, ReportGeometry::Margin,
                                                   ReportGeometry::Margin, ReportGeometry::Margin));
// The heading lines of the pages as the last layout left them, in page order.
QStringList pageHeaders(const QTextDocument& doc);

} // namespace protocols
