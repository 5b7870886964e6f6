/*
 * Menu actions on update packages and exports. Each checks the bank connection where it needs one,
 * asks for a .fdb file, and hands the file to its action in core together with a progress window.
 * An empty file name ends the action with nothing done.
 */
#include "bankcraft/ui/AdminMenu.h"

#include "bankcraft/core/AdminActions.h"
#include "bankcraft/core/BankCopy.h"
#include "bankcraft/ui/TfmDBCopy.h"
#include "bankcraft/ui/TfmMessage.h"

#include "AppContext.h"
#include "ConnectDB.h"
#include "DbError.h"
#include "MessageService.h"
#include "protocols/ReportPreview.h"

#include <QTextDocument>

namespace bankcraft {

namespace {

const QString kFilter = QStringLiteral("Файлы БД|*.fdb");
const QString kSuffix = QStringLiteral("fdb");

QString chooseNewFile(AppContext& ctx, QWidget* parent) {
    // Starts in the program's start directory, limited to .fdb files, with the suffix added when
    // missing.
    return ctx.messages().saveFile(parent, ctx.StartDir, kFilter, kSuffix);
}

} // namespace

void runPrepareUpdate(AppContext& ctx, QWidget* parent) {
    const QString file = chooseNewFile(ctx, parent);
    if (file.isEmpty())
        return;
    // The progress window lives only for the duration of the action.
    WindowProgress progress(parent);
    prepareUpdate(ctx, file, progress);
}

void runReceiveUpdate(AppContext& ctx, QWidget* parent, const ModalRunner& runner) {
    if (!ensureConnected(ctx, DbKind::Bank))
        return;
    const QString file = ctx.messages().openFile(parent, ctx.StartDir, kFilter, kSuffix);
    if (file.isEmpty())
        return;
    WindowProgress progress(parent);
    // The preview takes over the report and gets parent as its parent, and runner decides how the
    // modal window is driven.
    receiveUpdate(ctx, file, progress, [&](std::unique_ptr<QTextDocument> report) {
        auto* preview = new protocols::ReportPreview(ctx, std::move(report), parent);
        runModal(runner, *preview);
        return true;
    });
}

void runExportAll(AppContext& ctx, QWidget* parent) {
    if (!ensureConnected(ctx, DbKind::Bank))
        return;
    const QString file = chooseNewFile(ctx, parent);
    if (file.isEmpty())
        return;
    WindowProgress progress(parent);
    exportBankTo(ctx, file, ExportChoice::wholeBank(), progress);
}

void runExportByProgrammes(AppContext& ctx, QWidget* parent, const ModalRunner& runner) {
    if (!ensureConnected(ctx, DbKind::Bank))
        return;
    // A programme list that cannot be read is reported with the server's text rather than letting
    // the error leave the menu.
    try {
        TfmDBCopy::showWindow(ctx, parent, runner);
    } catch (const db::Error& e) {
        ctx.messages().error(QStringLiteral("Ошибка"),
                             QStringLiteral("Не удается прочитать список программ") + QStringLiteral("\r\n") +
                                 e.message());
    }
}

} // namespace bankcraft
