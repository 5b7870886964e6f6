/*
 * Runs the bank administration actions shared by the windows and the command line: preparing an
 * update package, exporting, and receiving a package. Preparing and exporting go through
 * `writeCopy`, which refuses the open bank's own file, asks before replacing, connects, runs a
 * copy callback and reports success or the db::Error. `receiveUpdate` opens the package,
 * optionally builds a report for the caller's sink, receives the package and takes its level. All
 * user text goes through the context's MessageService, so a console service can answer the
 * questions beforehand.
 */
#include "bankcraft/core/AdminActions.h"

#include "bankcraft/core/BankCopy.h"
#include "bankcraft/core/NewDatabase.h"
#include "bankcraft/core/PackageReceipt.h"
#include "bankcraft/core/Progress.h"
#include "bankcraft/core/ReceiptReport.h"

#include "AppContext.h"
#include "ConnectDB.h"
#include "DbError.h"
#include "MessageService.h"

#include <QFileInfo>
#include <QTextDocument>

namespace bankcraft {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kAttention = QStringLiteral("Внимание");
const QString kError = QStringLiteral("Ошибка");

// The file may be written: it is not the bank itself, and an existing file may be replaced.
bool mayWrite(AppContext& ctx, const QString& file) {
    MessageService& msg = ctx.messages();
    // Writing over the bank in use is refused outright, even when replacing would otherwise be
    // allowed.
    if (isDatabaseOf(file, ctx.DB_BTZ())) {
        msg.show(kAttention,
                 QStringLiteral("Файл ") + file +
                     QStringLiteral(" - это БД тестовых заданий, с которой работает "
                                    "программа.") +
                     kCrLf + QStringLiteral("Выберите другой файл."),
                 MessageService::Icon::Information);
        return false;
    }
    // Asks only when a database already exists there; otherwise the file may be written at once.
    return !databaseExists(file, ctx.settings()) || msg.ask(QString(), overwriteQuestion(file));
}

// Runs one copy into a new database with its closing messages.
bool writeCopy(AppContext& ctx, const QString& file, ProgressSink& progress,
               const std::function<void()>& copy, const QString& doneCaption, const QString& doneText,
               const QString& failure) {
    // Both checks come before connecting, and the copy runs only once all three pass.
    if (!mayWrite(ctx, file) || !ensureConnected(ctx, DbKind::Bank))
        return false;
    try {
        copy();
    } catch (const db::Error& e) {
        progress.finish();
        ctx.messages().error(kError, failure + kCrLf + e.message());
        return false;
    }
    progress.finish();
    ctx.messages().information(doneCaption, doneText + kCrLf + file);
    return true;
}

} // namespace

QString overwriteQuestion(const QString& file) {
    return QStringLiteral("Файл ") + file + QStringLiteral(" уже существует.") + kCrLf +
           QStringLiteral("Переписать?");
}

bool prepareUpdate(AppContext& ctx, const QString& file, ProgressSink& progress) {
    // The lambda runs inside writeCopy's try block, so its db::Error becomes the failure message.
    return writeCopy(
        ctx, file, progress, [&] { prepareUpdatePackage(ctx.DB_BTZ(), file, ctx.settings(), progress); },
        QStringLiteral("Экспорт"), QStringLiteral("Подготовка обновления БД завершена. Сформирован файл"),
        QStringLiteral("Ошибка подготовки обновления БД"));
}

bool exportBankTo(AppContext& ctx, const QString& file, const ExportChoice& choice, ProgressSink& progress) {
    return writeCopy(
        ctx, file, progress, [&] { exportBank(ctx.DB_BTZ(), file, ctx.settings(), choice, progress); },
        QStringLiteral("Выгрузка"), QStringLiteral("Экспорт БД завершен. Сформирован файл"),
        QStringLiteral("Ошибка экспорта БД"));
}

bool receiveUpdate(AppContext& ctx, const QString& file, ProgressSink& progress,
                   const ReportSink& showReport) {
    MessageService& msg = ctx.messages();
    if (!ensureConnected(ctx, DbKind::Bank))
        return false;
    // Existence is checked only for a local database path; any other connection is left to the
    // package opening below.
    if (isLocalDatabase(file) && !QFileInfo::exists(file)) {
        msg.information(kAttention, QStringLiteral("Выбран несуществующий файл"));
        return false;
    }
    const QString failure = QStringLiteral("Ошибка при попытке обновления БД.");
    try {
        // Opening the package inside the try block turns its failure into the same error message.
        PackageReceipt receipt(file, ctx.settings());
        // The default is "yes", but a console run answers from the preset answer, which depends on
        // --report.
        if (msg.ask(kAttention, QStringLiteral("Сформировать списки новых и устаревших тестовых заданий?"),
                    MessageService::Default::Yes)) {
            const QuestionLists lists = receipt.compareQuestions(ctx.DB_BTZ());
            // Empty lists only inform and the receipt goes on. A sink that returns false ends the
            // action before receive writes anything.
            if (lists.isEmpty())
                msg.information(kAttention, kNothingToReport);
            else if (!showReport(buildReceiptReport(lists))) {
                msg.error(kError, failure);
                return false;
            }
        }
        receipt.receive(ctx.DB_BTZ(), progress);
        progress.finish();
        // The package's level becomes CurLevel only after the receipt has succeeded.
        ctx.CurLevel = receipt.level();
    } catch (const db::Error& e) {
        progress.finish();
        msg.error(kError, failure + kCrLf + e.message());
        return false;
    }
    msg.information(kAttention, QStringLiteral("Обновление БД выполнено успешно."));
    return true;
}

} // namespace bankcraft
