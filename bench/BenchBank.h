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
// Creates and fills a bank of `questions` questions in the embedded engine's file `file`, and prints
// how long that took.
void createTimedBank(const QString& file, int questions);

// Connection parameters of the programs' own account.
db::ConnectParams paramsFor(const QString& database);

// A database of this run on the server that ZELV_TEST_SERVER and ZELV_TEST_SERVER_DIR name
// ("host:dir/stem_pid.fdb"); empty when no server is set.
QString serverDatabase(const QString& stem);

// A run of a benchmark on a bank and a protocol database at the given paths, on the engine named by
// `where`; false when a result was wrong.
using Suite = std::function<bool(const char* where, const QString& bankFile, const QString& protFile)>;
// Runs `suite` on the embedded engine in a temporary folder and, when ZELV_TEST_SERVER (and
// ZELV_TEST_SERVER_DIR) name a server, against that server as well, with files named `prefix`_bank
// and `prefix`_prot; the exit code of the benchmark: 1 when a run failed or the database did.
int runEverywhere(const QString& prefix, const Suite& suite);
// The same for a benchmark on one database.
int runEmbeddedAndServer(const QString& stem,
                         const std::function<bool(const char* where, const QString& file)>& run);

} // namespace benchbank
