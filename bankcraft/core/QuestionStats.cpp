#include "bankcraft/core/QuestionStats.h"

#include "RussianText.h"
#include "Statement.h"
#include "Transaction.h"

#include <QCollator>
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace bankcraft {

std::optional<double> QuestionStat::discrimination() const {
    if (!pTop || !pBottom)
        return std::nullopt;
    return *pTop - *pBottom;
}

QString QuestionStat::flagText() const {
    static const std::pair<QuestFlag, QString> words[] = {
        {QuestFlag::TooEasy, QStringLiteral("слишком лёгкий")},
        {QuestFlag::TooHard, QStringLiteral("слишком трудный")},
        {QuestFlag::CheckKey, QStringLiteral("проверьте ключ")},
        {QuestFlag::FewData, QStringLiteral("мало данных")}};
    QStringList out;
    for (const auto& [flag, word] : words)
        if (has(flag))
            out << word;
    return out.join(QStringLiteral(", "));
}

// The protocols of one total score that asked a question: how often, how often it was answered fully
// correctly, and how often each option was chosen.
struct QuestionTally::Bin {
    double score = 0;
    int count = 0;
    int full = 0;
    std::vector<std::pair<int, int>> chosen; // AnsCode, times chosen
};

struct QuestionTally::OptionAcc {
    int ansCode = 0;
    bool keyed = false;
    int shown = 0;
    int chosen = 0;
};

struct QuestionTally::Acc {
    QuestKey key;
    int lastProtCode = 0;
    int asked = 0;
    int full = 0;
    int partial = 0;
    // Sums over the protocols of two or more questions: x is 1 when the question was answered fully
    // correctly, y the share of the protocol's other questions answered so.
    int pairs = 0;
    double sx = 0, sy = 0, syy = 0, sxy = 0;
    std::vector<OptionAcc> options;
    std::vector<Bin> bins;
};

// A question of the protocol being read, until the protocol's score is known.
struct QuestionTally::Pending {
    int acc = 0;
    bool full = false;
    bool partial = false;
    int firstChoice = 0; // its chosen AnsCodes in m_pendingChoices
    int choices = 0;
};

QuestionTally::QuestionTally() = default;
QuestionTally::~QuestionTally() = default;

int QuestionTally::accFor(const QuestKey& quest) {
    const auto it = m_index.constFind(quest);
    if (it != m_index.cend())
        return *it;
    m_accs.push_back({});
    m_accs.back().key = quest;
    const int index = int(m_accs.size()) - 1;
    m_index.insert(quest, index);
    return index;
}

void QuestionTally::option(int protCode, const QuestKey& quest, int ansCode, bool keyed, bool chosen) {
    if (m_inProtocol && protCode != m_protCode) {
        endQuestion();
        endProtocol();
    }
    if (!m_inProtocol) {
        m_inProtocol = true;
        m_protCode = protCode;
    }
    if (m_acc < 0 || m_accs[size_t(m_acc)].key != quest) {
        endQuestion();
        m_acc = accFor(quest);
        m_accs[size_t(m_acc)].lastProtCode = protCode;
        m_pending.push_back({m_acc, false, false, int(m_pendingChoices.size()), 0});
    }
    Acc& acc = m_accs[size_t(m_acc)];
    auto option = std::find_if(acc.options.begin(), acc.options.end(),
                               [ansCode](const OptionAcc& o) { return o.ansCode == ansCode; });
    if (option == acc.options.end()) {
        acc.options.push_back({ansCode, keyed, 0, 0});
        option = acc.options.end() - 1;
    }
    // The rows come by protocol, so the key of the latest protocol wins: a key corrected in the bank
    // shows as corrected.
    option->keyed = keyed;
    ++option->shown;
    m_allMatch = m_allMatch && chosen == keyed;
    if (chosen) {
        ++option->chosen;
        (keyed ? m_keyedChosen : m_wrongChosen) = true;
        m_pendingChoices.push_back(ansCode);
        ++m_pending.back().choices;
    }
}

void QuestionTally::endQuestion() {
    if (m_acc < 0)
        return;
    Pending& p = m_pending.back();
    p.full = m_allMatch;
    p.partial = !m_allMatch && m_keyedChosen && !m_wrongChosen;
    m_acc = -1;
    m_allMatch = true;
    m_keyedChosen = m_wrongChosen = false;
}

void QuestionTally::endProtocol() {
    m_inProtocol = false;
    if (m_pending.empty())
        return;
    const int q = int(m_pending.size());
    const int c =
        int(std::count_if(m_pending.cbegin(), m_pending.cend(), [](const Pending& p) { return p.full; }));
    // Equal fractions give equal doubles (1/2 and 2/4 alike), so a score is a key of its own.
    const double score = double(c) / q;
    ++m_scores[score];
    ++m_protocols;
    for (const Pending& p : m_pending) {
        Acc& acc = m_accs[size_t(p.acc)];
        const int x = p.full ? 1 : 0;
        ++acc.asked;
        acc.full += x;
        acc.partial += p.partial ? 1 : 0;
        if (q >= 2) {
            const double y = double(c - x) / (q - 1);
            ++acc.pairs;
            acc.sx += x;
            acc.sy += y;
            acc.syy += y * y;
            acc.sxy += x * y;
        }
        auto bin = std::find_if(acc.bins.begin(), acc.bins.end(),
                                [score](const Bin& b) { return b.score == score; });
        if (bin == acc.bins.end()) {
            acc.bins.push_back({score, 0, 0, {}});
            bin = acc.bins.end() - 1;
        }
        ++bin->count;
        bin->full += x;
        for (int i = p.firstChoice; i < p.firstChoice + p.choices; ++i) {
            const int code = m_pendingChoices[size_t(i)];
            auto chosen = std::find_if(bin->chosen.begin(), bin->chosen.end(),
                                       [code](const std::pair<int, int>& e) { return e.first == code; });
            if (chosen == bin->chosen.end())
                bin->chosen.emplace_back(code, 1);
            else
                ++chosen->second;
        }
    }
    m_pending.clear();
    m_pendingChoices.clear();
}

// How much of each score belongs to the best (or the worst) 27% of the protocols: whole scores from
// the end inwards, and of the score on the boundary the fraction of its protocols that makes the
// group exactly 27% (with 10 protocols the group is 2.7 protocols: two whole ones and 0.7 of the next
// score's).
std::map<double, double> QuestionTally::groupWeights(bool top) const {
    std::map<double, double> weights;
    double left = double(m_protocols) * 27 / 100; // 27 / 100 rather than 0.27, which rounds
    const auto take = [&](double score, int count) {
        const double part = std::min(double(count), left);
        weights[score] = part / count;
        left -= part;
    };
    if (top) {
        for (auto it = m_scores.crbegin(); it != m_scores.crend() && left > 0; ++it)
            take(it->first, it->second);
    } else {
        for (auto it = m_scores.cbegin(); it != m_scores.cend() && left > 0; ++it)
            take(it->first, it->second);
    }
    return weights;
}

namespace {

// The share of a group: weighted sums over the question's bins.
struct GroupShare {
    double asked = 0;
    double full = 0;
    std::map<int, double> chosen;
};

std::optional<double> share(double part, double whole) {
    if (whole <= 0)
        return std::nullopt;
    return part / whole;
}

// Pearson's r of a 0/1 variable x and y from their sums over n pairs; none when either never varies
// (checked before dividing, so no zero divides and no NaN comes out).
std::optional<double> correlation(int n, double sx, double sy, double syy, double sxy) {
    if (n < 2)
        return std::nullopt;
    const double mx = sx / n, my = sy / n;
    const double varX = mx - mx * mx; // x² = x for a 0/1 variable
    const double varY = syy / n - my * my;
    const double cov = sxy / n - mx * my;
    // Equal y values summed leave rounding dust, not variance.
    constexpr double kDust = 1e-12;
    if (varX <= kDust || varY <= kDust)
        return std::nullopt;
    return std::clamp(cov / std::sqrt(varX * varY), -1.0, 1.0);
}

} // namespace

QuestionStat QuestionTally::result(const Acc& acc, const std::map<double, double>& top,
                                   const std::map<double, double>& bottom) const {
    QuestionStat s;
    s.key = acc.key;
    s.lastProtCode = acc.lastProtCode;
    s.asked = acc.asked;
    s.fullyCorrect = acc.full;
    s.partial = acc.partial;
    s.pointBiserial = correlation(acc.pairs, acc.sx, acc.sy, acc.syy, acc.sxy);

    GroupShare best, worst;
    for (const Bin& bin : acc.bins) {
        for (auto [weights, group] : {std::pair{&top, &best}, std::pair{&bottom, &worst}}) {
            const auto w = weights->find(bin.score);
            if (w == weights->end() || w->second <= 0)
                continue;
            group->asked += w->second * bin.count;
            group->full += w->second * bin.full;
            for (const auto& [code, times] : bin.chosen)
                group->chosen[code] += w->second * times;
        }
    }
    s.pTop = share(best.full, best.asked);
    s.pBottom = share(worst.full, worst.asked);

    std::vector<OptionAcc> options = acc.options;
    std::sort(options.begin(), options.end(),
              [](const OptionAcc& a, const OptionAcc& b) { return a.ansCode < b.ansCode; });
    std::optional<double> leastKeyedTop, mostWrongTop;
    for (const OptionAcc& o : options) {
        OptionStat os;
        os.ansCode = o.ansCode;
        os.keyed = o.keyed;
        os.shown = o.shown;
        os.chosen = o.chosen;
        os.rate = double(o.chosen) / acc.asked;
        os.top = share(best.chosen[o.ansCode], best.asked);
        os.bottom = share(worst.chosen[o.ansCode], worst.asked);
        if (os.top) {
            std::optional<double>& extreme = o.keyed ? leastKeyedTop : mostWrongTop;
            extreme = o.keyed ? std::min(extreme.value_or(*os.top), *os.top)
                              : std::max(extreme.value_or(*os.top), *os.top);
        }
        s.options << os;
    }

    const double p = s.facility();
    if (p >= statlimits::Easy)
        s.flags |= int(QuestFlag::TooEasy);
    if (p <= statlimits::Hard)
        s.flags |= int(QuestFlag::TooHard);
    const bool bestPreferWrong = leastKeyedTop && mostWrongTop && *mostWrongTop > *leastKeyedTop;
    if ((s.pointBiserial && *s.pointBiserial < 0) || bestPreferWrong)
        s.flags |= int(QuestFlag::CheckKey);
    if (s.asked < statlimits::FewAsked)
        s.flags |= int(QuestFlag::FewData);
    return s;
}

QList<QuestionStat> QuestionTally::finish() {
    if (m_inProtocol) {
        endQuestion();
        endProtocol();
    }
    const std::map<double, double> top = groupWeights(true);
    const std::map<double, double> bottom = groupWeights(false);
    QList<QuestionStat> out;
    out.reserve(qsizetype(m_accs.size()));
    for (const Acc& acc : m_accs)
        if (acc.asked > 0)
            out << result(acc, top, bottom);
    std::sort(out.begin(), out.end(), [](const QuestionStat& a, const QuestionStat& b) {
        return std::pair(a.key.code, a.key.level) < std::pair(b.key.code, b.key.level);
    });
    return out;
}

namespace QuestStatsDb {

namespace {

// The protocols of the filter first, then their option rows by a range of codes on the index of
// PROTANS: joining every option row to its protocol costs the pass more than reading the rows of
// the protocols it leaves out.
const QString kProtocols =
    QStringLiteral("select p.ProtCode from Protocol p where p.CurDate >= :DateFrom and p.CurDate < :DateTo");
const QString kByProgramme = QStringLiteral(" and p.ProgName = :ProgName");
const QString kByTestName = QStringLiteral(" and p.TestName = :TestName");
const QString kRows = QStringLiteral(
    "select pa.ProtCode, pa.SysQuestCode, pa.SysQuestLevel, pa.AnsCode, pa.Correct, pa.SelectAns from "
    "ProtAns pa "
    "where pa.ProtCode >= :ProtFrom and pa.ProtCode <= :ProtTo order by pa.ProtCode, pa.SysQuestCode, "
    "pa.SysQuestLevel");

const QString kBankQuestions = QStringLiteral(
    "select q.SysQuestCode, q.SysQuestLevel, q.QuestText, t.TemaName, d.DocName from Quest q left join Tema "
    "t on "
    "t.TemaCode = q.TemaCode and t.TemaLevel = q.TemaLevel left join Doc d on d.DocCode = q.DocCode and "
    "d.DocLevel = q.DocLevel");
const QString kOfProgramme = QStringLiteral(
    " where exists (select * from QuestProg qp join Programm pr on pr.ProgCode = qp.ProgCode and "
    "pr.ProgLevel = "
    "qp.ProgLevel where pr.ProgName = :ProgName and qp.SysQuestCode = q.SysQuestCode and qp.SysQuestLevel = "
    "q.SysQuestLevel)");
const QString kOneQuestion =
    QStringLiteral(" where q.SysQuestCode = :SysQuestCode and q.SysQuestLevel = :SysQuestLevel");

const QString kProtocolQuestion = QStringLiteral(
    "select pq.QuestText, t.TemaName from ProtQuest pq left join Tema t on t.ProtCode = pq.ProtCode and "
    "t.TemaCode = pq.TemaCode and t.TemaLevel = pq.TemaLevel where pq.ProtCode = :ProtCode and "
    "pq.SysQuestCode = :SysQuestCode and pq.SysQuestLevel = :SysQuestLevel");

QStringList sortedTexts(db::Transaction& tr, const QString& sql) {
    QStringList out;
    db::Statement st(tr, sql);
    st.execute();
    while (st.next())
        if (!st.row().at(0).toString().isEmpty())
            out << st.row().at(0).toString();
    QCollator collator(ru::locale());
    std::sort(out.begin(), out.end(), collator);
    return out;
}

BankQuestion bankQuestion(const db::Row& r) {
    return {{r.at(0).toInt(), r.at(1).toInt()}, r.at(3).toString(), r.at(4).toString(), r.at(2).toString()};
}

void setTexts(QuestionStat& s, const BankQuestion& q) {
    s.inBank = true;
    s.topic = q.topic;
    s.document = q.document;
    s.text = q.text;
}

} // namespace

QStringList programmes(db::Transaction& prot) {
    return sortedTexts(
        prot, QStringLiteral("select distinct ProgName from Protocol where coalesce(flQCardSet, 0) = 0"));
}

QStringList testNames(db::Transaction& prot) {
    return sortedTexts(prot, QStringLiteral("select distinct TestName from Protocol"));
}

QuestStats compute(db::Transaction& prot, db::Transaction& bank, const QuestStatsFilter& filter) {
    const bool byProgramme = !filter.progName.isEmpty();
    const bool byTestName = !filter.testName.isEmpty();
    std::vector<int> codes;
    {
        db::Statement st(prot, kProtocols + (byProgramme ? kByProgramme : QString()) +
                                   (byTestName ? kByTestName : QString()) +
                                   QStringLiteral(" order by p.ProtCode"));
        st.bind(QStringLiteral("DateFrom"), QDateTime(filter.from, QTime(0, 0)));
        st.bind(QStringLiteral("DateTo"), QDateTime(filter.to.addDays(1), QTime(0, 0)));
        if (byProgramme)
            st.bind(QStringLiteral("ProgName"), filter.progName);
        if (byTestName)
            st.bind(QStringLiteral("TestName"), filter.testName);
        st.execute();
        while (st.next())
            codes.push_back(st.row().at(0).toInt());
    }
    QuestionTally tally;
    if (!codes.empty()) {
        db::Statement rows(prot, kRows);
        rows.bind(QStringLiteral("ProtFrom"), codes.front());
        rows.bind(QStringLiteral("ProtTo"), codes.back());
        rows.execute();
        // Both come by protocol code: the rows of a protocol outside the filter are stepped over.
        auto wanted = codes.cbegin();
        while (rows.next()) {
            const db::Row& r = rows.row();
            const int protCode = r.at(0).toInt();
            while (wanted != codes.cend() && *wanted < protCode)
                ++wanted;
            if (wanted == codes.cend() || *wanted != protCode)
                continue;
            tally.option(protCode, {r.at(1).toInt(), r.at(2).toInt()}, r.at(3).toInt(), r.at(4).toInt() == 1,
                         r.at(5).toInt() == 1);
        }
    }
    QuestStats out;
    out.questions = tally.finish();
    out.protocols = tally.protocols();

    // The bank's questions that the never-asked list chooses from; their texts serve the asked ones.
    QHash<QuestKey, int> row;
    for (int i = 0; i < out.questions.size(); ++i)
        row.insert(out.questions[i].key, i);
    {
        db::Statement st(bank, kBankQuestions + (byProgramme ? kOfProgramme : QString()) +
                                   QStringLiteral(" order by q.SysQuestCode, q.SysQuestLevel"));
        if (byProgramme)
            st.bind(QStringLiteral("ProgName"), filter.progName);
        st.execute();
        while (st.next()) {
            const BankQuestion q = bankQuestion(st.row());
            const auto it = row.constFind(q.key);
            if (it == row.cend()) {
                out.neverAsked << q;
                continue;
            }
            setTexts(out.questions[*it], q);
            row.erase(it);
        }
    }
    // What the pass above did not meet: a question outside the programme as it stands now, or one
    // deleted from the bank, whose texts only its latest protocol still holds.
    if (!row.isEmpty()) {
        db::Statement inBank(bank, kBankQuestions + kOneQuestion);
        db::Statement inProtocol(prot, kProtocolQuestion);
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            QuestionStat& s = out.questions[*it];
            inBank.bindAll(s.key.params());
            inBank.execute();
            if (inBank.next()) {
                setTexts(s, bankQuestion(inBank.row()));
                inBank.closeCursor();
                continue;
            }
            inProtocol.bindAll(s.key.params());
            inProtocol.bind(QStringLiteral("ProtCode"), s.lastProtCode);
            inProtocol.execute();
            if (inProtocol.next()) {
                s.text = inProtocol.row().at(0).toString();
                s.topic = inProtocol.row().at(1).toString();
                inProtocol.closeCursor();
            }
        }
    }
    return out;
}

std::map<int, QString> optionTexts(db::Transaction& prot, int protCode, const QuestKey& quest) {
    db::Statement st(prot,
                     QStringLiteral("select AnsCode, AnsText from ProtAns where ProtCode = :ProtCode and "
                                    "SysQuestCode = :SysQuestCode and SysQuestLevel = :SysQuestLevel"));
    st.bindAll(quest.params());
    st.bind(QStringLiteral("ProtCode"), protCode);
    st.execute();
    std::map<int, QString> out;
    while (st.next())
        out[st.row().at(0).toInt()] = st.row().at(1).toString();
    return out;
}

} // namespace QuestStatsDb

} // namespace bankcraft
