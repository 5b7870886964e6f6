#include "bankcraft/core/QuestionTextExport.h"

#include "bankcraft/core/TextImportParser.h"

#include "Cp1251.h"
#include "Statement.h"
#include "Transaction.h"

#include <QRegularExpression>
#include <QSaveFile>

namespace bankcraft {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Document and Topic each filter on one pair of codes; Pair, and any kind not returned above,
// filters on both.
QString whereOf(TextExportScope::Kind kind) {
    switch (kind) {
    case TextExportScope::Kind::Document:
        return QStringLiteral("DocCode = :DocCode and DocLevel = :DocLevel");
    case TextExportScope::Kind::Topic:
        return QStringLiteral("TemaCode = :TemaCode and TemaLevel = :TemaLevel");
    case TextExportScope::Kind::Pair:
        break;
    }
    return QStringLiteral(
        "TemaCode = :TemaCode and TemaLevel = :TemaLevel and DocCode = :DocCode and DocLevel = :DocLevel");
}

// A line that the import would read as one of its tags instead of as text.
bool readsAsTag(const QString& line) {
    // What counts as a tag is decided by importTagForm's form of the line, so it matches how that
    // parser helper sees it.
    const QString tag = importTagForm(line);
    return tag == QLatin1String("/*") || tag == QLatin1String("*/") || tag == QLatin1String("/-") ||
           tag == QLatin1String("-/");
}

// The text between "/-" and "-/": every line as stored, a break at the end kept as an empty line.
// Blank lines before the first line with text are dropped, as the import drops them.
bool appendText(QString& out, const QString& text) {
    // Any of CRLF, CR or LF ends a line, so "a\nb\r\nc" gives three lines, each written back with
    // CRLF.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    // One element is always kept, so an all-blank text ends as a single empty line; "\n\nx"
    // becomes just "x".
    while (lines.size() > 1 && lines.first().isEmpty())
        lines.removeFirst();
    out += QStringLiteral("/-") + kCrLf;
    bool fits = true;
    // An empty text writes "-/" right after "/-". A trailing break, as in "x\n", gives "x" and
    // then an empty line.
    if (!(lines.size() == 1 && lines.first().isEmpty())) {
        for (const QString& line : lines) {
            // Once a line reads as a tag, fits stays false, but every line is still written.
            fits = fits && !readsAsTag(line);
            out += line + kCrLf;
        }
    }
    out += QStringLiteral("-/") + kCrLf;
    return fits;
}

} // namespace

TextExport exportQuestionText(db::Transaction& tr, const TextExportScope& scope) {
    TextExport out;
    db::Statement quest(
        tr, QStringLiteral("select SysQuestCode, SysQuestLevel, RazdCode, GlavaCode, ParaCode, "
                           "QuestCode, QuestText from QUEST where %1 order by TemaCode, TemaLevel, "
                           "DocCode, DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, "
                           "SysQuestLevel, SysQuestCode")
                .arg(whereOf(scope.kind)));
    const QVariantMap all{{QStringLiteral("TemaCode"), scope.temaCode},
                          {QStringLiteral("TemaLevel"), scope.temaLevel},
                          {QStringLiteral("DocCode"), scope.docCode},
                          {QStringLiteral("DocLevel"), scope.docLevel}};
    // Only the names present in the chosen condition are bound; the scope's other codes go unused
    // for that kind.
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        if (quest.hasParam(it.key()))
            quest.bind(it.key(), it.value());
    // Prepared once and re-bound and re-executed for each question.
    db::Statement answers(tr,
                          QStringLiteral("select Correct, AnsText from ANSWER where SysQuestCode = :Code and "
                                         "SysQuestLevel = :Level order by AnsCode"));
    quest.execute();
    for (const db::Row& q : quest.fetchAll()) {
        const QString place = QStringLiteral("%1|%2|%3")
                                  .arg(q.value(QStringLiteral("RAZDCODE")).toInt())
                                  .arg(q.value(QStringLiteral("GLAVACODE")).toInt())
                                  .arg(q.value(QStringLiteral("PARACODE")).toInt());
        // RazdCode 1, GlavaCode 2 and ParaCode 3 give the line "1|2|3".
        out.text += QStringLiteral("/*") + kCrLf + place + kCrLf;
        bool fits = appendText(out.text, q.value(QStringLiteral("QUESTTEXT")).toString());
        answers.bind(QStringLiteral("Code"), q.value(QStringLiteral("SYSQUESTCODE")));
        answers.bind(QStringLiteral("Level"), q.value(QStringLiteral("SYSQUESTLEVEL")));
        answers.execute();
        for (const db::Row& a : answers.fetchAll()) {
            // Any Correct value other than 1 is written as 0.
            out.text += (a.value(QStringLiteral("CORRECT")).toInt() == 1 ? QStringLiteral("1")
                                                                         : QStringLiteral("0")) +
                        kCrLf;
            // appendText comes first in the && so the answer is always written, even when fits is
            // already false.
            fits = appendText(out.text, a.value(QStringLiteral("ANSTEXT")).toString()) && fits;
        }
        // An empty line separates one question block from the next.
        out.text += QStringLiteral("*/") + kCrLf + kCrLf;
        ++out.questions;
        // The place is shown with dots, as in "1.2.3", followed by QuestCode and SysQuestCode.
        if (!fits)
            out.problems << QStringLiteral("Вопрос %1.%2 (код %3): строка текста совпадает с тегом формата")
                                .arg(place.split(u'|').join(u'.'))
                                .arg(q.value(QStringLiteral("QUESTCODE")).toInt())
                                .arg(q.value(QStringLiteral("SYSQUESTCODE")).toLongLong());
    }
    return out;
}

// A heading line, then one problem per CRLF-separated line.
QString problemsText(const QStringList& problems) {
    return QStringLiteral("Эти вопросы нельзя записать в формате импорта, файл не записан:") + kCrLf +
           problems.join(kCrLf);
}

bool writeTextFile(const QString& file, const QString& text, QString* error) {
    // QSaveFile replaces the target only on commit(), so a failed open, write or commit leaves any
    // existing file as it was.
    QSaveFile f(file);
    if (f.open(QIODevice::WriteOnly) && f.write(cp1251::fromUnicode(text)) >= 0 && f.commit())
        return true;
    *error = QStringLiteral("Не удалось записать файл \"%1\"").arg(file) + kCrLf + f.errorString();
    return false;
}

} // namespace bankcraft
