#pragma once
// The large question bank the benchmarks run on, generated the same way every time: topics,
// documents and their pairs, programmes, and questions with four options each, a picture of 30 KB on
// every 50th and programme memberships.
#include "Connection.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace benchbank {

inline constexpr int kDocuments = 500;
inline constexpr int kTopics = 100;
inline constexpr int kProgrammes = 50;
inline constexpr int kPictureEvery = 50;
inline constexpr int kPictureBytes = 30 * 1024;

// Programme 1 is the largest: every third question besides its own share.
bool inProgramme(int quest, int prog);
int documentOf(int quest, int questions);
int topicOf(int doc);
// A deterministic Russian text of `count` words.
QString words(int seed, int count);
// The deterministic bytes of a question's picture.
QByteArray picture(int quest);

// Fills an empty bank (all at level 0) with `questions` questions; commits as it goes.
void generateBank(db::Connection& conn, int questions);
// Creates the database from the bank's schema script and fills it; the connection stays attached.
void createBank(db::Connection& conn, int questions);

// Connection parameters of the programs' own account.
db::ConnectParams paramsFor(const QString& database);

// A database of this run on the server that ZELV_TEST_SERVER and ZELV_TEST_SERVER_DIR name
// ("host:dir/stem_pid.fdb"); empty when no server is set.
QString serverDatabase(const QString& stem);

// Runs the benchmark on the embedded engine (`embedded` gets a file in a temporary folder) and, when a
// server is set, on the server (`server` gets a database there; otherwise that is said). Returns the
// program's exit code: 1 on a database error, else 0 when both met what they measure.
int runEmbeddedAndServer(const QString& stem,
                         const std::function<bool(const char* where, const QString& file)>& run);

} // namespace benchbank
