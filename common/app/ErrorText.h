#pragma once
#include <QString>

namespace db {
class Error;
}

// The words the programs put before a database's own text, so that the user reads first, in
// Russian, what happened: "Файл базы данных не найден.", "Сервер базы данных недоступен." and so on.
namespace errortext {

// The Russian first line for the kind of failure; empty when the codes tell nothing more than the
// server's text does.
QString headline(const db::Error& error);

// The headline (when there is one), a line break and the error's own text.
QString describe(const db::Error& error);

} // namespace errortext
