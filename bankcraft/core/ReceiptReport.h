#pragma once
#include <QString>
#include <memory>

class QTextDocument;

namespace bankcraft {

struct QuestionLists;
struct ReportQuestion;

// The report of new and obsolete questions shown before a receipt: the title, the questions to be
// removed, each with the programmes that hold it, then the questions to be added. A4 portrait with
// 10 mm margins.
std::unique_ptr<QTextDocument> buildReceiptReport(const QuestionLists& lists);

// The two heading lines of a question in the report.
QString reportQuestionTitle(const ReportQuestion& q);
QString reportQuestionPlace(const ReportQuestion& q);

// What is said instead of the report when the package neither adds nor removes a question.
inline const QString kNothingToReport = QStringLiteral("Новых или устаревших заданий не найдено");

} // namespace bankcraft
