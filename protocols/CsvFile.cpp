/*
 * Builds CSV bytes from rows of text and writes them to a file. A file is replaced only when the
 * whole write commits, and each failure is reported through MessageService.
 */
#include "protocols/CsvFile.h"

#include "Cp1251.h"
#include "MessageService.h"

#include <QDir>
#include <QSaveFile>
#include <algorithm>

namespace protocols {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Only a field holding a special character is quoted: a"b;c becomes "a""b;c", while abc stays as
// it is.
QString csvField(const QString& text) {
    static const QString special = QStringLiteral(";\"\r\n");
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return special.contains(c); }))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QByteArray csvText(const QList<QStringList>& lines) {
    QString text;
    for (const QStringList& fields : lines) {
        QStringList quoted;
        for (const QString& f : fields)
            quoted << csvField(f);
        // Every line ends with CR LF, the last one included.
        text += quoted.join(u';') + kCrLf;
    }
    return cp1251::fromUnicode(text);
}

bool writeCsvFile(MessageService& messages, const QString& file, const QByteArray& bytes) {
    QSaveFile out(file);
    // QSaveFile writes to a temporary file and replaces the target only on commit. After a failure
    // at any step, the target is untouched and errorString says why.
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) >= 0 && out.commit())
        return true;
    messages.error(QStringLiteral("Ошибка"), QStringLiteral("Не удалось записать файл ") +
                                                 QDir::toNativeSeparators(file) + kCrLf + out.errorString());
    return false;
}

bool saveCsvAs(MessageService& messages, QWidget* parent, const QString& dir, const QString& baseName,
               const QByteArray& bytes) {
    const QString proposed = QDir(dir).filePath(baseName + QStringLiteral(".csv"));
    const QString file = messages.saveFile(parent, proposed, QStringLiteral("Файл CSV (Excel, Calc)|*.csv"),
                                           QStringLiteral("csv"));
    // An empty name from the dialog means it was cancelled, and nothing is reported.
    if (file.isEmpty() || !writeCsvFile(messages, file, bytes))
        return false;
    messages.information(QStringLiteral("Внимание!"),
                         QStringLiteral("Файл записан:") + kCrLf + QDir::toNativeSeparators(file));
    return true;
}

} // namespace protocols
