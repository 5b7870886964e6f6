#pragma once
#include <QString>

namespace bankcraft::queries {

// The documents linked to a topic (:TemaCode, :TemaLevel), with the topic's questions in each
// (qCnt): DOCCODE, DOCNAME, DOCFILE, DOCLEVEL, TEMACODE, TEMALEVEL, QCNT.
QString topicDocuments();
// The questions of a topic and document (:TemaCode, :TemaLevel, :DocCode, :DocLevel) in their order
// within the document.
QString pairQuestions();

} // namespace bankcraft::queries
