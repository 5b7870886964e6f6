#pragma once
#include "bankcraft/core/BankKeys.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace db {
class Transaction;
}

namespace bankcraft {

// Which protocols the statistics read: those of the test dates from `from` to `to`, both days
// included; an empty programme or testing type means any.
struct QuestStatsFilter {
    QDate from;
    QDate to;
    QString progName; // PROGNAME as the protocols record it
    QString testName; // TESTNAME as the protocols record it
};

// One option of a question as the employees chose it. The rates are shares of the times the
// question was asked; the top and bottom rates are those of the best and the worst 27% of the
// protocols, none when that group never met the question.
struct OptionStat {
    int ansCode = 0;
    bool keyed = false; // correct by the latest protocol that showed it
    int shown = 0;
    int chosen = 0;
    double rate = 0;
    std::optional<double> top;
    std::optional<double> bottom;
};

// What the statistics say of a question.
enum class QuestFlag {
    TooEasy = 1,  // "слишком лёгкий": facility at least 0.95
    TooHard = 2,  // "слишком трудный": facility at most 0.20
    CheckKey = 4, // "проверьте ключ": negative point-biserial, or the best choose a wrong option
    FewData = 8,  // "мало данных": asked fewer than 20 times
};

// One question asked in the period.
struct QuestionStat {
    QuestKey key;
    int lastProtCode = 0; // the latest protocol that asked it: its texts when the bank has lost it
    bool inBank = false;
    QString topic;
    QString document;
    QString text;

    int asked = 0;        // N
    int fullyCorrect = 0; // every option chosen if and only if it is keyed
    int partial = 0;      // some keyed option chosen, no wrong one, not fully correct
    // The correlation between answering this question fully correctly and the share of the other
    // questions of the same protocol answered fully correctly, over the protocols of two or more
    // questions; none when either side never varies.
    std::optional<double> pointBiserial;
    std::optional<double> pTop;    // facility within the best 27% of the protocols
    std::optional<double> pBottom; // facility within the worst 27%
    QList<OptionStat> options;     // by AnsCode
    int flags = 0;                 // QuestFlag bits

    double facility() const { return asked ? double(fullyCorrect) / asked : 0.0; }
    double partialShare() const { return asked ? double(partial) / asked : 0.0; }
    // The upper-lower discrimination pTop − pBottom; none when either group never met the question.
    std::optional<double> discrimination() const;
    bool has(QuestFlag flag) const { return flags & int(flag); }
    // The flags in words, in the order of QuestFlag, joined by ", ".
    QString flagText() const;
};

// A question of the bank as the never-asked list shows it.
struct BankQuestion {
    QuestKey key;
    QString topic;
    QString document;
    QString text;
};

struct QuestStats {
    QList<QuestionStat> questions;  // by SysQuestCode and SysQuestLevel
    QList<BankQuestion> neverAsked; // by SysQuestCode and SysQuestLevel
    int protocols = 0;              // protocols with at least one question in the filter
};

// The thresholds of the flags.
namespace statlimits {
inline constexpr double Easy = 0.95;
inline constexpr double Hard = 0.20;
inline constexpr int FewAsked = 20;
} // namespace statlimits

// The tally of one pass over the option rows of the protocols, fed in the order of protocol and question
// (every row of a protocol before the next protocol begins, those of a question together). A protocol's
// questions are held until the protocol ends; then each question's counts and sums take them in, and a small
// histogram per question by the protocol's total score (fully correct answers / questions) keeps
// what the best and the worst 27% need. Memory grows with the questions and the distinct scores,
// never with the protocols.
class QuestionTally {
  public:
    QuestionTally();
    ~QuestionTally();

    void option(int protCode, const QuestKey& quest, int ansCode, bool keyed, bool chosen);
    // Ends the last protocol and gives one row per question, by key; texts are left empty.
    QList<QuestionStat> finish();
    int protocols() const { return m_protocols; }

  private:
    struct Bin;
    struct OptionAcc;
    struct Acc;
    struct Pending;

    int accFor(const QuestKey& quest);
    void endQuestion();
    void endProtocol();
    std::map<double, double> groupWeights(bool top) const;
    QuestionStat result(const Acc& acc, const std::map<double, double>& top,
                        const std::map<double, double>& bottom) const;

    std::vector<Acc> m_accs;
    QHash<QuestKey, int> m_index;   // → m_accs
    std::map<double, int> m_scores; // protocols per total score
    int m_protocols = 0;

    // The protocol and the question being read.
    int m_protCode = 0;
    bool m_inProtocol = false;
    int m_acc = -1;
    bool m_allMatch = true;
    bool m_keyedChosen = false;
    bool m_wrongChosen = false;
    std::vector<Pending> m_pending;
    std::vector<int> m_pendingChoices; // the chosen AnsCodes of the pending questions, end to end
};

// Reading the protocols (DB_Prot) and the bank (DB_BTZ).
namespace QuestStatsDb {
// The programme names and testing type names that the protocols record, sorted; the names of card
// tests (a card set's and card's name) are left out of the programmes.
QStringList programmes(db::Transaction& prot);
QStringList testNames(db::Transaction& prot);

// The protocols in `filter`, then one pass over their option rows, ordered by protocol and
// question; then the texts: from the bank for the questions it still holds (topic, document, text),
// from the latest protocol that asked it for a question the bank no longer has. The never-asked list
// holds the bank's questions of the programme named in the filter (its PROGRAMM row by that name),
// or of the whole bank when none is named, that were not asked. A question recorded without option
// rows tells nothing of how it was answered and is not counted. Throws db::Error.
QuestStats compute(db::Transaction& prot, db::Transaction& bank, const QuestStatsFilter& filter);

// The texts of a question's options as its latest protocol showed them, by AnsCode.
std::map<int, QString> optionTexts(db::Transaction& prot, int protCode, const QuestKey& quest);
} // namespace QuestStatsDb

} // namespace bankcraft
