#pragma once
#include <QString>

namespace bankcraft::queries {

// The documents linked to a topic (:TemaCode, :TemaLevel), with the topic's questions in each
// (qCnt): DOCCODE, DOCNAME, DOCFILE, DOCLEVEL, TEMACODE, TEMALEVEL, QCNT.
QString topicDocuments();
// The questions of a topic and document (:TemaCode, :TemaLevel, :DocCode, :DocLevel) in their order
// within the document.
QString pairQuestions();
// The test that the question q is a member of the programme whose code and level are the SQL
// expressions given (parameters or columns): "EXISTS (...)", to follow a NOT where it is not.
QString memberOf(const QString& progCode, const QString& progLevel);

} // namespace bankcraft::queries
