#pragma once
#include "bankcraft/core/ImportBlocks.h"

namespace db {
class Connection;
}

namespace bankcraft {

// Stores imported questions with their options into one topic-document pair, in one transaction of
// its own: either every question is stored or, on any failure, none (the db::Error is passed on
// after the rollback).
//
// Each question takes the next free number of its numbering group (topic code, document code,
// section, chapter, paragraph; levels are not part of it), so questions of one group continue after
// the group's largest number in the order of the text. It gets SysQuestCode from GN_SYSQUESTCODE and
// SysQuestLevel = the current level; its options are numbered 1, 2, 3 ... in their order. The
// library link and the picture stay empty.
class ImportWriter {
  public:
    explicit ImportWriter(db::Connection& bank) : m_bank(bank) {}

    void write(const ImportTarget& target, const ParsedQuestions& questions);

  private:
    db::Connection& m_bank;
};

} // namespace bankcraft
