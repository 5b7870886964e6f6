/*
 * Builds the fixed search configuration of each kind of list and returns it by SearchInstance from
 * a table built once. Every entry pairs an exact code query with a CONTAINING text query on the
 * same table; both bind the typed input as :TextToFind. Each entry also names the lists a hit
 * locates, with the hit fields that form each list's key. The question searches share one select
 * and locate topic, document and question in that order. Entries differ in the further parameters
 * the window must set (TargetLevel, SelProgCode, SelProgLevel) and in the code mode.
 */
#include "SearchConfigs.h"

#include <array>

namespace {

// The select ends with "where", so each query appends its own condition after a leading space.
const QString kQuestSelect =
    QStringLiteral("Select SysQuestCode, SysQuestLevel, QuestText, TemaCode, TemaLevel, "
                   "DocCode, DocLevel from Quest where");
// Membership by the question's whole key: a programme holding the same code at another level does
// not make this question one of its own.
const QString kSelProgClause =
    QStringLiteral(" AND EXISTS (Select * from QuestProg qp where qp.SysQuestCode= Quest.SysQuestCode AND "
                   "qp.SysQuestLevel= Quest.SysQuestLevel AND qp.ProgCode=:SelProgCode AND "
                   "qp.ProgLevel=:SelProgLevel)");

// This order is also the order in which the question windows hand over their locate functions:
// topic, then document, then question, each keyed by code and level.
QList<SearchStep> questionSteps() {
    return {{searchlist::Topics, {QStringLiteral("TemaCode"), QStringLiteral("TemaLevel")}},
            {searchlist::Documents, {QStringLiteral("DocCode"), QStringLiteral("DocLevel")}},
            {searchlist::Questions, {QStringLiteral("SysQuestCode"), QStringLiteral("SysQuestLevel")}}};
}

QList<SearchStep> programmeSteps() {
    return {{searchlist::Programmes, {QStringLiteral("ProgCode"), QStringLiteral("ProgLevel")}}};
}

// The positional values follow SearchConfig's member order: code query, text query, code mode,
// steps, further parameters, reportUnavailable.
SearchConfig questionConfig() {
    return {kQuestSelect + QStringLiteral(" SysQuestCode = :TextToFind"),
            kQuestSelect + QStringLiteral(" QuestText CONTAINING :TextToFind ORDER BY SysQuestCode"),
            CodeMode::Query,
            questionSteps(),
            {},
            false};
}

// Same queries and steps as the question list; only reportUnavailable differs.
SearchConfig membershipConfig() {
    SearchConfig c = questionConfig();
    c.reportUnavailable = true;
    return c;
}

// With LocateDirectly the code query is an empty string; every other mode gets a PersCode select.
// The text query and the single employee step keyed by PersCode are the same in every mode.
SearchConfig personnelConfig(CodeMode mode) {
    return {
        mode == CodeMode::LocateDirectly
            ? QString()
            : QStringLiteral(
                  "Select PersCode, FIO from Person where PersCode= :TextToFind ORDER BY PersCode"),
        QStringLiteral("Select PersCode, FIO from Person where FIO CONTAINING :TextToFind ORDER BY PersCode"),
        mode,
        {{searchlist::Employees, {QStringLiteral("PersCode")}}},
        {},
        false};
}

// The two saved-test variants differ only in code mode; the text query orders by TaskCode.
SearchConfig savedTestsConfig(CodeMode mode) {
    return {
        QStringLiteral("Select TaskCode, TaskName from Task where TaskCode = :TextToFind"),
        QStringLiteral(
            "Select TaskCode, TaskName from Task where TaskName CONTAINING :TextToFind ORDER BY TaskCode"),
        mode,
        {{searchlist::Tests, {QStringLiteral("TaskCode")}}},
        {},
        false};
}

// Indexed by SearchInstance.
static_assert(std::size_t(SearchInstance::CardSets) + 1 == 12, "one configuration per instance");
// Entries are looked up by the enum's value, so they must stay in SearchInstance order. The
// static_assert above checks only their count, taken from the last enumerator, CardSets.
const std::array<SearchConfig, 12>& table() {
    // The function-local static is built once, on the first call, so every returned reference
    // stays valid for the rest of the program.
    static const std::array<SearchConfig, 12> configs{{
        // Topics
        {QStringLiteral(
             "Select TemaCode, TemaLevel, TemaName from Tema where TemaCode= :TextToFind ORDER BY TemaCode"),
         QStringLiteral("Select TemaCode, TemaLevel, TemaName from Tema where TemaName CONTAINING "
                        ":TextToFind ORDER BY TemaCode"),
         CodeMode::Query,
         {{searchlist::Topics, {QStringLiteral("TemaCode"), QStringLiteral("TemaLevel")}}},
         {},
         false},
        // Documents
        {QStringLiteral(
             "Select DocCode, DocLevel, DocName from Doc where DocCode= :TextToFind ORDER BY DocCode"),
         QStringLiteral("Select DocCode, DocLevel, DocName from Doc where DocName CONTAINING :TextToFind "
                        "ORDER BY DocCode"),
         CodeMode::Query,
         {{searchlist::Documents, {QStringLiteral("DocCode"), QStringLiteral("DocLevel")}}},
         {},
         false},
        // Programmes
        {QStringLiteral("Select ProgCode, ProgLevel, ProgName from Programm where ProgCode= :TextToFind "
                        "ORDER BY ProgCode"),
         QStringLiteral(
             "Select ProgCode, ProgLevel, ProgName from Programm where ProgName CONTAINING :TextToFind "
             "ORDER BY ProgCode"),
         CodeMode::Query,
         programmeSteps(),
         {},
         false},
        // CopyTargetProgrammes
        {QStringLiteral("Select ProgCode, ProgLevel, ProgName from Programm where ProgLevel=:TargetLevel AND "
                        "ProgCode= :TextToFind ORDER BY ProgCode"),
         QStringLiteral("Select ProgCode, ProgLevel, ProgName from Programm where ProgLevel=:TargetLevel AND "
                        "ProgName CONTAINING :TextToFind ORDER BY ProgCode"),
         CodeMode::Query,
         programmeSteps(),
         {QStringLiteral("TargetLevel")},
         false},
        // Questions
        questionConfig(),
        // ProgrammeMembership
        membershipConfig(),
        // Learning
        {kQuestSelect + QStringLiteral(" SysQuestCode = :TextToFind") + kSelProgClause,
         kQuestSelect + QStringLiteral(" QuestText CONTAINING :TextToFind") + kSelProgClause +
             QStringLiteral(" ORDER BY SysQuestCode"),
         CodeMode::Query,
         questionSteps(),
         {QStringLiteral("SelProgCode"), QStringLiteral("SelProgLevel")},
         false},
        // PersonnelBankcraft
        personnelConfig(CodeMode::Query),
        // PersonnelTestdesk
        personnelConfig(CodeMode::LocateDirectly),
        // SavedTestsBankcraft
        savedTestsConfig(CodeMode::Query),
        // SavedTestsTestdesk
        savedTestsConfig(CodeMode::SingleHit),
        // CardSets
        {QStringLiteral("Select QCardSetCode, QCardSetName from QCardSet where QCardSetCode = :TextToFind"),
         QStringLiteral(
             "Select QCardSetCode, QCardSetName from QCardSet where QCardSetName CONTAINING :TextToFind "
             "ORDER BY QCardSetCode"),
         CodeMode::Query,
         {{searchlist::CardSets, {QStringLiteral("QCardSetCode")}}},
         {},
         false},
    }};
    return configs;
}

} // namespace

const SearchConfig& searchConfig(SearchInstance instance) {
    // at throws std::out_of_range for a value outside the twelve entries instead of reading past
    // the array.
    return table().at(std::size_t(instance));
}
