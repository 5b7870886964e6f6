#pragma once
#include "Row.h"

#include <QList>
#include <memory>

class QTextDocument;

namespace db {
class Transaction;
}

namespace bankcraft {

// One card of a set as it is printed: its row (QCARDCODE, QCARDNAME) and its questions (TEMANAME,
// DOCNAME, TEMACODE, TEMALEVEL, DOCCODE, DOCLEVEL, SYSQUESTCODE, SYSQUESTLEVEL, RAZDCODE, GLAVACODE,
// PARACODE, QUESTCODE, QUESTTEXT) in the order of topic and document.
struct PrintedCard {
    db::Row card;
    db::Rows questions;
};

// The cards of a set in number order with their questions. Throws db::Error.
QList<PrintedCard> readCardSet(db::Transaction& tr, int setCode);

// The printout of a card set on A4 sheets: "КОМПЛЕКТ БИЛЕТОВ" and the set's name, then every card
// under a full-width line ("БИЛЕТ № " and its number, its name), printed also when it has no
// questions, and its questions under dotted lines, numbered from 1 on every card, each with its
// topic, document, place in the document and text (<b>, <i>, <u> keep their meaning).
std::unique_ptr<QTextDocument> cardSetReport(const QString& setName, const QList<PrintedCard>& cards);

} // namespace bankcraft
