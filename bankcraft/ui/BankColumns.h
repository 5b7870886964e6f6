#pragma once
#include "RowSetModel.h"

class DataGrid;
class QWidget;

namespace bankcraft::columns {

// The columns of the topic list: "Код", "Ур.", "Тема", "Заданий"; the name is typed in place
// where `editable`.
QList<GridColumn> topics(bool editable);
// The columns of the document list: "Код", "Ур.", "Документ", "Библиотека", "Заданий".
QList<GridColumn> documents();
// The documents of one topic: "Код", "Ур.", "Документ" (up to 2000 characters) and "Заданий" (the
// topic's questions in the document).
QList<GridColumn> topicDocuments();
// The programme list: "Код", "Ур.", "Номер", the name ("Программа" unless another caption is given)
// and "Заданий"; the number and the name are typed in place where `editable`.
QList<GridColumn> programmes(bool editable = true, const QString& nameCaption = QStringLiteral("Программа"));
// A code, level or count column: narrow and right-aligned.
GridColumn number(const QString& field, const QString& caption, int width);

// A footer's figure as a whole number.
QString countText(double n);
// A grid that is only looked at and chosen from: nothing is typed in it, Tab leaves it.
DataGrid* readOnlyGrid(RowSet& rows, QList<GridColumn> columns, const QString& name, QWidget* parent);
// The topics ("dxTemaList") and the documents of a topic ("dxDocList") as the question windows show
// them: read-only, with the number of rows and the sum of the questions beneath.
DataGrid* topicGrid(RowSet& rows, QWidget* parent);
DataGrid* topicDocumentGrid(RowSet& rows, QWidget* parent);

} // namespace bankcraft::columns
