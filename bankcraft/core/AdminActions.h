#pragma once
#include <QString>
#include <functional>
#include <memory>

class AppContext;
class QTextDocument;

namespace bankcraft {

class ProgressSink;
struct ExportChoice;

// The administration actions as the designer's windows and its command line both run them, from
// the moment the file is known. Every message and question goes through the context's message
// service; the progress ends (ProgressSink::finish) before the closing message. Each returns
// whether the action was carried out.

// "Подготовка обновления": asks before replacing an existing file, connects the bank if it is not
// open, and writes the update package.
bool prepareUpdate(AppContext& ctx, const QString& file, ProgressSink& progress);

// Shows or writes the report of new and obsolete questions; false when it could not, which stops
// the receipt before anything is written.
using ReportSink = std::function<bool(std::unique_ptr<QTextDocument> report)>;

// "Прием обновления": refuses a file that does not exist, opens the package and reads its level,
// asks whether to build the report of new and obsolete questions and hands it to `showReport`,
// then receives the package and takes its level as the program's CurLevel.
bool receiveUpdate(AppContext& ctx, const QString& file, ProgressSink& progress,
                   const ReportSink& showReport);

// "Вся БД" and "По программам": asks before replacing an existing file, connects the bank if it is
// not open, and writes the export.
bool exportBankTo(AppContext& ctx, const QString& file, const ExportChoice& choice, ProgressSink& progress);

// The question asked before an existing file is replaced.
QString overwriteQuestion(const QString& file);

} // namespace bankcraft
