#pragma once
#include "RecordSearch.h"

// The list windows that offer the record search, one entry per kind of list.
enum class SearchInstance {
    Topics,               // TfmTemaList
    Documents,            // TfmDocList
    Programmes,           // TfmProg, TfmProgList, TfmSelProg, source list of TfmProgCopy
    CopyTargetProgrammes, // target list of TfmProgCopy; binds TargetLevel
    Questions,            // TfmQuest, TfmQuestProg, TfmQCard
    ProgrammeMembership,  // TfmProgQuest
    Learning,             // TfmLearn; binds SelProgCode and SelProgLevel
    PersonnelBankcraft,   // TfmPersList of bankcraft
    PersonnelTestdesk,    // TfmPersList of testdesk
    SavedTestsBankcraft,  // TfmTaskList of bankcraft
    SavedTestsTestdesk,   // TfmTaskList of testdesk
    CardSets,             // TfmQCardSet
};

// Names of the lists the steps locate, in the order a window hands its locate functions over.
namespace searchlist {
inline const QString Topics = QStringLiteral("topics");
inline const QString Documents = QStringLiteral("documents");
inline const QString Questions = QStringLiteral("questions");
inline const QString Programmes = QStringLiteral("programmes");
inline const QString Employees = QStringLiteral("employees");
inline const QString Tests = QStringLiteral("tests");
inline const QString CardSets = QStringLiteral("card sets");
} // namespace searchlist

const SearchConfig& searchConfig(SearchInstance instance);
