/*
 * Column sets and grid builders shared by the bank's list windows. Each column gives a field, a
 * caption, a width, an alignment, whether it can be typed in, and an optional display formatter.
 * The counted grids add footers under the name column and under QCNT, both formatted as whole
 * numbers.
 */
#include "bankcraft/ui/BankColumns.h"

#include "DataGrid.h"

#include <QTableView>

namespace bankcraft::columns {

namespace {
// Names are left-aligned and centred vertically, to match the right-aligned number columns.
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// A document's name is shown up to 2000 characters.
GridColumn documentName(int width, bool editable) {
    // The formatter only cuts the shown text down to its first 2000 characters; the stored value
    // is left as it is.
    return {
        QStringLiteral("DOCNAME"), QStringLiteral("Документ"), width, kLeft, editable, [](const QVariant& v) {
            return v.toString().left(2000);
        }};
}
} // namespace

GridColumn number(const QString& field, const QString& caption, int width) {
    // Number columns are never editable and have no formatter.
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

// Read-only and wider than in the document list, because it has no "Библиотека" column.
QList<GridColumn> topicDocuments() {
    return {number(QStringLiteral("DOCCODE"), QStringLiteral("Код"), 50),
            number(QStringLiteral("DOCLEVEL"), QStringLiteral("Ур."), 35), documentName(500, false),
            number(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 70)};
}

// Unlike in the other sets, the name and the library here can always be typed in, whatever the
// caller asks.
QList<GridColumn> documents() {
    return {number(QStringLiteral("DOCCODE"), QStringLiteral("Код"), 50),
            number(QStringLiteral("DOCLEVEL"), QStringLiteral("Ур."), 35),
            documentName(380, true),
            {QStringLiteral("DOCFILE"), QStringLiteral("Библиотека"), 160, kLeft, true, {}},
            number(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 70)};
}

QString countText(double n) {
    // The cast drops the fraction toward zero, so 12.7 shows as "12".
    return QString::number(qint64(n));
}

DataGrid* readOnlyGrid(RowSet& rows, QList<GridColumn> columns, const QString& name, QWidget* parent) {
    auto* grid = new DataGrid(rows, std::move(columns), parent);
    grid->setObjectName(name);
    // With no edit triggers, nothing can be typed in any cell, whatever the columns allow.
    grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then moves focus out of the grid instead of from cell to cell.
    grid->view()->setTabKeyNavigation(false);
    return grid;
}

namespace {
DataGrid* countedGrid(RowSet& rows, QList<GridColumn> columns, const char* name, const QString& nameField,
                      QWidget* parent) {
    DataGrid* grid = readOnlyGrid(rows, std::move(columns), name, parent);
    // One footer counts the rows under the name column and the other sums the question counts
    // under QCNT.
    grid->setFooter(nameField, DataGrid::Footer::Count, countText);
    grid->setFooter(QStringLiteral("QCNT"), DataGrid::Footer::Sum, countText);
    return grid;
}
} // namespace

DataGrid* topicGrid(RowSet& rows, QWidget* parent) {
    return countedGrid(rows, topics(false), "dxTemaList", QStringLiteral("TEMANAME"), parent);
}

DataGrid* topicDocumentGrid(RowSet& rows, QWidget* parent) {
    return countedGrid(rows, topicDocuments(), "dxDocList", QStringLiteral("DOCNAME"), parent);
}

} // namespace bankcraft::columns
