/*
 * Provides the message service through modal Qt message boxes and file dialogs, each parented to
 * the given widget or else the active window. Buttons get Russian captions. Open and save share
 * one dialog routine and differ only in accept mode and file mode. The pipe-separated filter
 * strings that callers pass are converted by qtNameFilters before they reach the dialog.
 */
#include "QtMessageService.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {

QMessageBox::Icon boxIcon(MessageService::Icon icon) {
    switch (icon) {
    case MessageService::Icon::Information:
        return QMessageBox::Information;
    case MessageService::Icon::Warning:
        return QMessageBox::Warning;
    case MessageService::Icon::Error:
        return QMessageBox::Critical;
    case MessageService::Icon::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the four named icons.
    return QMessageBox::NoIcon;
}

QString runFileDialog(QWidget* parent, const QString& dir, const QString& filter,
                      const QString& defaultSuffix, bool save) {
    QFileDialog dialog(parent ? parent : QApplication::activeWindow());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // `dir` names a folder, or a file to propose in its folder.
    const QFileInfo start(dir);
    // Example: opening with "/data/old.txt" when that file does not exist starts in that path as
    // if it were a folder, while saving with it starts in "/data" and proposes "old.txt". An empty
    // dir leaves the dialog's own start folder.
    if (!dir.isEmpty() && (start.isDir() || (!save && !start.isFile()))) {
        dialog.setDirectory(dir);
    } else if (!dir.isEmpty()) {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    const QStringList filters = qtNameFilters(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(defaultSuffix);
    // A cancel, or an accepted dialog with no file selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void QtMessageService::show(const QString& caption, const QString& text, Icon icon) {
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("ОК"));
    box.exec();
}

bool QtMessageService::question(const QString& caption, const QString& text, Default defaultButton) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(defaultButton == Default::Yes ? QMessageBox::Yes : QMessageBox::No);
    // Escape answers No, whatever the default button is.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString QtMessageService::openFile(QWidget* parent, const QString& dir, const QString& filter,
                                   const QString& defaultSuffix) {
    return runFileDialog(parent, dir, filter, defaultSuffix, false);
}

QString QtMessageService::saveFile(QWidget* parent, const QString& dir, const QString& filter,
                                   const QString& defaultSuffix) {
    return runFileDialog(parent, dir, filter, defaultSuffix, true);
}

QStringList qtNameFilters(const QString& filter) {
    static const QRegularExpression trailingPattern(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Parts are read in name/pattern pairs, and a last name with no patterns after it is dropped.
    // An empty filter gives no pairs, so no name filters are set and the dialog keeps its default.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts.at(i);
        name.remove(trailingPattern);
        QStringList patterns;
        for (const QString& p : parts.at(i + 1).split(u';', Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        // Worked example: "Texts (*.txt)|*.txt;*.*" gives "Texts (*.txt *)".
        out << name.trimmed() + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return out;
}
