#include "bankcraft/ui/BankColumns.h"

namespace bankcraft::columns {

namespace {
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// A document's name is shown up to 2000 characters.
GridColumn documentName(int width, bool editable) {
    return {QStringLiteral("DOCNAME"), QStringLiteral("Документ"), width, kLeft, editable,
            [](const QVariant& v) { return v.toString().left(2000); }};
}
} // namespace

GridColumn number(const QString& field, const QString& caption, int width) {
    return {field, caption, width, Qt::AlignRight | Qt::AlignVCenter, false, {}};
}

QList<GridColumn> topics(bool editable) {
    return {number(QStringLiteral("TEMACODE"), QStringLiteral("Код"), 50),
            number(QStringLiteral("TEMALEVEL"), QStringLiteral("Ур."), 35),
            {QStringLiteral("TEMANAME"), QStringLiteral("Тема"), 480, kLeft, editable, {}},
            number(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 70)};
}

QList<GridColumn> programmes(bool editable, const QString& nameCaption) {
    return {number(QStringLiteral("PROGCODE"), QStringLiteral("Код"), 50),
            number(QStringLiteral("PROGLEVEL"), QStringLiteral("Ур."), 35),
            {QStringLiteral("PROGNUM"), QStringLiteral("Номер"), 60, Qt::AlignRight | Qt::AlignVCenter, editable, {}},
            {QStringLiteral("PROGNAME"), nameCaption, 420, kLeft, editable, {}},
            number(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 70)};
}

QList<GridColumn> topicDocuments() {
    return {number(QStringLiteral("DOCCODE"), QStringLiteral("Код"), 50),
            number(QStringLiteral("DOCLEVEL"), QStringLiteral("Ур."), 35), documentName(500, false),
            number(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 70)};
}

QList<GridColumn> documents() {
    return {number(QStringLiteral("DOCCODE"), QStringLiteral("Код"), 50),
            number(QStringLiteral("DOCLEVEL"), QStringLiteral("Ур."), 35),
            documentName(380, true),
            {QStringLiteral("DOCFILE"), QStringLiteral("Библиотека"), 160, kLeft, true, {}},
            number(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 70)};
}

} // namespace bankcraft::columns
