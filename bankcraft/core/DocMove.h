#pragma once
#include "bankcraft/core/BankKeys.h"

namespace bankcraft {

class Tdm;

// Moving a document, with all its questions, from one topic to another, without windows.
// - The questions keep their identity, answers, pictures and programmes; only their topic and,
//   where the place is taken in the target, their number change. The document's link leaves the
//   source topic for the target.
// - When the target already has the document, the questions go one by one in the order of section,
//   chapter, paragraph and number; one whose number is taken at its place in the target (by a
//   question of the target or one moved before it) gets the largest number there plus 1. The
//   database's rule that a number is unique within a topic, document and place does not look at
//   levels, so neither does the test of a taken number. Into a topic without the document every
//   number stays.
// - The move is one unit of work of the data module's detail transaction: committed whole, or, when
//   the database refuses any row, rolled back whole and the db::Error thrown.
struct DocMoveResult {
    int moved = 0;
    int renumbered = 0;
};

// Moving a document to the topic it is in already changes nothing.
DocMoveResult moveDocument(Tdm& dm, const TemaKey& from, const DocKey& doc, const TemaKey& to);

} // namespace bankcraft
