#pragma once
#include "DemoModel.h"

#include <QString>

namespace demo {

struct DatabaseAccount {
    QString user;
    QString password;
};

// Each function creates the database file through the embedded engine, gives it its schema by
// running the schema script, fills it from the model, sets its generators to the highest codes
// used and detaches. The file must not exist yet. Throws db::Error from the database layer, or
// std::runtime_error for a text that does not fit the Windows-1251 code page.
void writeBankDatabase(const QString& file, const QString& script, const DatabaseAccount& account,
                       const Model& model);
void writePersonnelDatabase(const QString& file, const QString& script, const DatabaseAccount& account,
                            const Model& model);
void writeProtocolDatabase(const QString& file, const QString& script, const DatabaseAccount& account,
                           const Model& model);

} // namespace demo
