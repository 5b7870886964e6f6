#pragma once
#include "RowSetModel.h"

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

} // namespace bankcraft::columns
