// The question statistics over a large protocol database, each figure beside its floor measured in
// the same run:
//   - the statistics of every protocol (one pass over the option rows, the texts from the bank, the
//     never-asked list) and those of one programme;
//   - the floor: the same option rows fetched and thrown away.
// The protocols are generated the same way every time: PROTOCOLS protocols of 30 questions with four
// options each, drawn from a bank of 5000 questions (and a few questions since deleted from it); an
// employee of ability a answers a question of difficulty d fully correctly with the probability
// 1/(1 + e^(d − a)), otherwise partly or wrongly. Every figure is checked for its result, so a fast
// wrong answer fails the run. Runs on the embedded engine and, when ZELV_TEST_SERVER (and
// ZELV_TEST_SERVER_DIR) name a server, also against that server.
//   bench_queststats [PROTOCOLS [REPEATS]]   (default 10000 protocols, 3 repetitions, medians shown)
#include "BenchBank.h"
#include "BenchTiming.h"

#include "bankcraft/core/QuestionStats.h"

#include "ScriptRunner.h"
#include "Settings.h"
#include "Statement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <random>

using namespace benchbank;
using namespace benchtiming;

namespace {

constexpr int kBankQuestions = 5000;
constexpr int kDeleted = 20; // codes past the bank's last one
constexpr int kPerProtocol = 30;
constexpr int kOptions = 4;
constexpr int kProgNames = 10;
const QDate kFirstDay(2025, 1, 1);

struct Failure {
    QString what;
};

void check(bool ok, const QString& what) {
    if (!ok)
        throw Failure{what};
}

// The key of a bank question as BenchBank writes it: option 1, and option 3 on every fourth question.
bool keyed(int quest, int option) {
    return option == 1 || (option == 3 && quest % 4 == 0);
}

void generateProtocols(db::Connection& conn, int protocols) {
    std::mt19937 rng(20260101);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> difficulty(kBankQuestions + kDeleted + 1);
    for (double& d : difficulty)
        d = normal(rng);
    std::vector<int> codes(kBankQuestions + kDeleted);
    for (int i = 0; i < int(codes.size()); ++i)
        codes[size_t(i)] = i + 1;

    db::Transaction& tr = conn.defaultTransaction();
    db::Statement head(
        tr, "insert into Protocol (ProtCode, CurDate, FIO, ProgName, TestName, TestType, QuestCnt, "
            "flQCardSet, Mark) values (:ProtCode, :CurDate, :FIO, :ProgName, :TestName, 1, :QuestCnt, "
            "0, :Mark)");
    db::Statement quest(tr,
                        "insert into ProtQuest (ProtCode, TemaCode, TemaLevel, SysQuestCode, SysQuestLevel, "
                        "QuestText, AnsCnt, SelAns, CorrAns) values (:ProtCode, 1, 0, :SysQuestCode, 0, "
                        ":QuestText, :AnsCnt, :SelAns, :CorrAns)");
    db::Statement ans(
        tr, "insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, "
            "SelectAns, CorAns) values (:ProtCode, :SysQuestCode, 0, :AnsCode, :AnsText, :Correct, "
            ":SelectAns, :CorAns)");
    for (int p = 1; p <= protocols; ++p) {
        const double ability = normal(rng);
        std::vector<int> asked;
        std::sample(codes.cbegin(), codes.cend(), std::back_inserter(asked), kPerProtocol, rng);
        head.bindAll({{"ProtCode", p},
                      {"CurDate", QDateTime(kFirstDay.addDays(p % 365), QTime(9, 0).addSecs(p % 3600))},
                      {"FIO", QStringLiteral("Сотрудник %1").arg(p % 2000)},
                      {"ProgName", QStringLiteral("Программа %1").arg(1 + p % kProgNames)},
                      {"TestName", p % 3 ? QStringLiteral("Аттестация") : QStringLiteral("Проверка")},
                      {"QuestCnt", kPerProtocol},
                      {"Mark", 4}});
        head.execute();
        for (int q : asked) {
            const bool right = unit(rng) < 1.0 / (1.0 + std::exp(difficulty[size_t(q)] - ability));
            // A wrong answer is a partial one (the first key alone), a wrong option, or nothing.
            const double how = unit(rng);
            int c = 0, s = 0, k = 0;
            for (int a = 1; a <= kOptions; ++a) {
                const bool key = keyed(q, a);
                const bool chosen =
                    right ? key : (how < 0.3 ? a == 1 && q % 4 == 0 : how < 0.9 && a == 2 + (q + p) % 3);
                c += key;
                s += chosen;
                k += chosen && key;
                ans.bindAll({{"ProtCode", p},
                             {"SysQuestCode", q},
                             {"AnsCode", a},
                             {"AnsText", QStringLiteral("Вариант %1 вопроса %2").arg(a).arg(q)},
                             {"Correct", key ? 1 : 0},
                             {"SelectAns", chosen ? 1 : 0},
                             {"CorAns", chosen && key ? 1 : 0}});
                ans.execute();
            }
            quest.bindAll({{"ProtCode", p},
                           {"SysQuestCode", q},
                           {"QuestText", QStringLiteral("Вопрос %1 в протоколе").arg(q)},
                           {"AnsCnt", c},
                           {"SelAns", s},
                           {"CorrAns", k}});
            quest.execute();
        }
        if (p % 500 == 0)
            tr.commit();
    }
    tr.commit();
    db::exec(tr, QStringLiteral("set generator GN_PROTCODE to ") + QString::number(protocols));
    tr.commit();
}

// The floor: the option rows of the pass, fetched and dropped.
int fetchRows(db::Connection& prot) {
    db::Transaction tr(prot, db::TransactionParams::readOnlyCommitted());
    db::Statement st(tr,
                     QStringLiteral("select pa.ProtCode, pa.SysQuestCode, pa.SysQuestLevel, pa.AnsCode, "
                                    "pa.Correct, pa.SelectAns from ProtAns pa where pa.ProtCode >= :ProtFrom "
                                    "and pa.ProtCode <= :ProtTo order by pa.ProtCode, pa.SysQuestCode, "
                                    "pa.SysQuestLevel"));
    st.bind(QStringLiteral("ProtFrom"), 1);
    st.bind(QStringLiteral("ProtTo"), std::numeric_limits<int>::max());
    st.execute();
    int n = 0;
    while (st.next())
        n += st.row().at(0).toInt() > 0;
    tr.commit();
    return n;
}

bankcraft::QuestStats statistics(db::Connection& prot, db::Connection& bank, const QString& progName) {
    db::Transaction p(prot, db::TransactionParams::readOnlyCommitted());
    db::Transaction b(bank, db::TransactionParams::readOnlyCommitted());
    bankcraft::QuestStats out =
        bankcraft::QuestStatsDb::compute(p, b, {kFirstDay, kFirstDay.addYears(2).addDays(-1), progName, {}});
    p.commit();
    b.commit();
    return out;
}

bool runOn(const char* where, const QString& bankFile, const QString& protFile, int protocols, int repeats) {
    const Settings settings = Settings::load(nullptr);
    db::Connection bank(paramsFor(bankFile));
    db::Connection prot(paramsFor(protFile));
    QElapsedTimer t;
    t.start();
    createBank(bank, kBankQuestions);
    db::createDatabaseFromScript(prot, settings.protSchemaScript);
    generateProtocols(prot, protocols);
    std::printf("%s: bank of %d questions and %d protocols (%d option rows) generated in %lld ms\n", where,
                kBankQuestions, protocols, protocols * kPerProtocol * kOptions,
                static_cast<long long>(t.elapsed()));
    bool ok = true;
    try {
        Figure all, one;
        for (int r = 0; r < repeats; ++r) {
            measure(
                all, r,
                [&] {
                    const bankcraft::QuestStats s = statistics(prot, bank, {});
                    check(s.protocols == protocols, QStringLiteral("protocols counted: %1").arg(s.protocols));
                    int asked = 0;
                    for (const bankcraft::QuestionStat& q : s.questions)
                        asked += q.asked;
                    check(asked == protocols * kPerProtocol,
                          QStringLiteral("questions counted: %1").arg(asked));
                    // Every question of the bank is either asked or never asked; those past its end are
                    // asked and read from their protocols.
                    qsizetype inBank = s.neverAsked.size();
                    for (const bankcraft::QuestionStat& q : s.questions) {
                        check(q.inBank == (q.key.code <= kBankQuestions) && !q.text.isEmpty(),
                              QStringLiteral("texts of question %1").arg(q.key.code));
                        inBank += q.inBank;
                    }
                    check(inBank == kBankQuestions, QStringLiteral("bank questions: %1").arg(inBank));
                },
                [&] {
                    check(fetchRows(prot) == protocols * kPerProtocol * kOptions,
                          QStringLiteral("rows fetched"));
                });
            measure(
                one, r,
                [&] {
                    const bankcraft::QuestStats s = statistics(prot, bank, QStringLiteral("Программа 3"));
                    check(s.protocols == protocols / kProgNames,
                          QStringLiteral("programme's protocols: %1").arg(s.protocols));
                },
                [&] {
                    check(fetchRows(prot) == protocols * kPerProtocol * kOptions,
                          QStringLiteral("rows fetched"));
                });
        }
        std::printf("%s:\n", where);
        report("statistics of every protocol", all);
        report("statistics of one programme", one);
    } catch (const Failure& f) {
        std::printf("%s: WRONG RESULT: %s\n", where, qPrintable(f.what));
        ok = false;
    }
    bank.drop();
    prot.drop();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as it comes, also into a file
    const int protocols = std::max(argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000, kProgNames);
    const int repeats = std::max(argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 3, 1);
    return runEverywhere(QStringLiteral("bench_qs"),
                         [&](const char* where, const QString& bank, const QString& prot) {
                             return runOn(where, bank, prot, protocols, repeats);
                         });
}
