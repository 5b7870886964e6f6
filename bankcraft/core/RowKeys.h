#pragma once
#include "RowSet.h"
#include "bankcraft/core/BankKeys.h"

namespace bankcraft {

// The key of a list's current row, from its upper-case columns (PROGCODE, PROGLEVEL and so on); a
// default key when the list has no row.
template <class Key> Key currentKey(const RowSet& rows, const char* code, const char* level) {
    if (rows.isEmpty())
        return {};
    const db::Row& r = rows.current();
    return {r.integer(QLatin1String(code)), r.integer(QLatin1String(level))};
}
inline ProgKey progKeyOf(const RowSet& rows) {
    return currentKey<ProgKey>(rows, "PROGCODE", "PROGLEVEL");
}
inline TemaKey temaKeyOf(const RowSet& rows) {
    return currentKey<TemaKey>(rows, "TEMACODE", "TEMALEVEL");
}
inline DocKey docKeyOf(const RowSet& rows) {
    return currentKey<DocKey>(rows, "DOCCODE", "DOCLEVEL");
}
inline QuestKey questKeyOf(const RowSet& rows) {
    return currentKey<QuestKey>(rows, "SYSQUESTCODE", "SYSQUESTLEVEL");
}

// A list that is only read, its rows known by their code and level columns.
inline RowSetSql readOnlyList(const QString& select, const char* code, const char* level) {
    return {select, {}, {}, {}, {QString::fromLatin1(code), QString::fromLatin1(level)}, {}, {}};
}

} // namespace bankcraft
