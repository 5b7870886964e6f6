#pragma once
#include "RowSet.h"

// The card sets of the bank with their number of cards (QCNT), by code: the list that the card
// windows of the testing and the self-study programs choose from. Read only.
inline RowSetSql cardSetListSql() {
    return {QStringLiteral("Select QCardSetCode, QCardSetName, (Select Count(*) from QCard qc where "
                           "qc.QCardSetCode= qcs.QCardSetCode) as qCnt from QCARDSET qcs ORDER BY "
                           "qcs.QCardSetCode"),
            {},
            {},
            {},
            {QStringLiteral("QCARDSETCODE")},
            {},
            {}};
}
