#pragma once
// The large question bank of the benchmarks and the small tools they time with.
//   100 topics of 5 documents each (500 documents), QUESTIONS questions spread evenly over the
//   documents with 4 options each, a picture of 30 KB on every 50th, a library reference on every
//   one, and 50 programmes; programme 1 is the largest (every third question besides its share).
#include "Connection.h"

#include <QList>
#include <QString>
#include <functional>

namespace benchbank {

constexpr int kDocuments = 500;
constexpr int kTopics = 100;
constexpr int kProgrammes = 50;

// Whether the question belongs to the programme.
bool inProgramme(int quest, int prog);

// Parameters of a connection to `database` as the programs' user.
db::ConnectParams paramsFor(const QString& database);

// Creates the database from the bank's schema script and fills it; the connection stays attached.
void createBank(db::Connection& conn, int questions);

// Runs `f` and returns how long it took, in microseconds.
qint64 timed(const std::function<void()>& f);
qint64 median(QList<qint64> v);

} // namespace benchbank
