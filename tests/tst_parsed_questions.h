#pragma once
// Parsed questions written out for comparison in tests of the import formats.
#include "bankcraft/core/ImportBlocks.h"

#include <QStringList>

namespace importfx {

// The parsed questions in one line each: "2|1|4 [question] 1[right option] 0[wrong option]".
inline QString describe(const bankcraft::ParsedQuestions& questions) {
    QStringList out;
    for (const bankcraft::ParsedQuestion& q : questions) {
        QString s =
            QStringLiteral("%1|%2|%3 [%4]").arg(q.razdCode).arg(q.glavaCode).arg(q.paraCode).arg(q.text);
        for (const bankcraft::ParsedAnswer& a : q.answers)
            s += QStringLiteral(" %1[%2]").arg(a.correct).arg(a.text);
        out << s;
    }
    return out.join(QStringLiteral("; "));
}

} // namespace importfx
