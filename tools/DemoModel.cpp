/*
 * Builds the whole demo data set in memory from fixed definition tables and a random generator
 * seeded with a constant. buildModel copies the topics, documents, test types, tasks, firms, posts
 * and people, then runs the builders in a fixed order, each working on what the earlier ones
 * added. That order is: questions per document, programmes chosen from those questions, a check of
 * the tasks against the programmes, card sets drawn from the questions, and protocols that answer
 * questions from programmes or cards. Any inconsistency in the tables stops the build through
 * contentError. Lookups by key rely on question codes being handed out in order from 1.
 */
#include "DemoModel.h"

#include "DemoPictures.h"
#include "DemoRandom.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace demo {

namespace {

// Facts supply their own number of questions, and statement questions fill the rest up to this
// total.
constexpr int kQuestionTotal = 200;
// Share of questions left without a library link, as in a bank where not every question got one.
constexpr int kNoLinkPercent = 12;

// Every content check reports through this one exception, with the problem text appended.
[[noreturn]] void contentError(const QString& what) {
    throw std::runtime_error(QStringLiteral("Ошибка в демонстрационных данных: %1").arg(what).toStdString());
}

// number counts points from 1 across the whole document and section counts from 1. chapter groups
// every three points of a section: the points at indexes 0 to 2 are chapter 1 and those at 3 to 5
// are chapter 2.
struct Point {
    int number;
    int section;
    int chapter;
    QString text;
};

// Points are numbered in the same order the library pages number their p anchors, so m_points[n -
// 1] is the point a #p<n> link lands on.
QList<Point> numberedPoints(const DocumentDef& doc) {
    QList<Point> points;
    int number = 0;
    for (int s = 0; s < int(doc.sections.size()); ++s) {
        const auto& section = doc.sections[s];
        for (int i = 0; i < int(section.points.size()); ++i)
            points.append({++number, s + 1, 1 + i / 3, QString::fromUtf8(section.points[i])});
    }
    return points;
}

// A point of 0 or less links to the document page without an anchor; point 5 gives the folder
// followed by \Index.htm#p5.
QString link(const DocumentDef& doc, int point) {
    QString file = QString::fromLatin1(doc.folder) + QStringLiteral("\\Index.htm");
    if (point > 0)
        file += QStringLiteral("#p%1").arg(point);
    return file;
}

struct Option {
    QString text;
    bool correct;
};

// Places the questions of one document: topic by turns among the document's topics, position by
// the point they test, and the number within topic, document, section, chapter and paragraph.
class DocumentQuestions {
  public:
    DocumentQuestions(Model& model, DemoRandom& rng, const DocumentRow& doc, bool picturesWithText)
        : m_model(model), m_rng(rng), m_doc(doc), m_def(*doc.def), m_points(numberedPoints(*doc.def)),
          m_picturesWithText(picturesWithText) {}

    // Every right option is kept and wrong ones fill the rest. With 2 right and 4 wrong, lo is 3
    // and hi is 5, so 1 to 3 wrong options are drawn; 1 right and 1 wrong gives lo 3 above hi 2,
    // which is an error.
    void addFacts() {
        for (const FactDef& fact : m_def.facts) {
            const int rights = int(fact.right.size());
            const int wrongs = int(fact.wrong.size());
            const int lo = std::max(3, rights + 1);
            const int hi = std::min(5, rights + wrongs);
            if (rights < 1 || lo > hi)
                contentError(QStringLiteral("вопрос «%1»: нужно от 3 до 5 вариантов и хотя бы один неверный")
                                 .arg(QString::fromUtf8(fact.text)));
            const int n = m_rng.between(lo, hi);
            QList<Option> options;
            for (const char* r : fact.right)
                options.append({QString::fromUtf8(r), true});
            for (int w : m_rng.sample(wrongs, n - rights))
                options.append({QString::fromUtf8(fact.wrong[w]), false});
            // q is a reference into model.questions and stays usable only until the next question
            // is appended, so the picture is set right away.
            QuestionRow& q = add(QString::fromUtf8(fact.text), fact.point, options, link(m_def, fact.point));
            if (fact.picture != PictureKind::None) {
                q.pictFile = pictureExtension(fact.picture);
                q.pictBody = renderPicture(fact.picture, m_picturesWithText);
                q.pictComment = QString::fromUtf8(fact.pictComment);
            }
        }
    }

    // Questions made of the document's own points (true statements) and its distortions (false ones),
    // in three wordings by turns: one true among false, several true among false, one false among true.
    void addStatements(int count, bool lastAtOwnLevel) {
        const int pointCount = int(m_points.size());
        const int falseCount = int(m_def.falseStatements.size());
        // Four of each are needed because one wording can sample up to four true points or up to
        // four false statements at once.
        if (pointCount < 4 || falseCount < 4)
            contentError(QStringLiteral("документ %1: мало пунктов или ложных утверждений")
                             .arg(QString::fromUtf8(m_def.folder)));
        QSet<QString> used;
        for (int j = 0; j < count; ++j) {
            // j cycles through the three wordings, and j / 3 walks through the stems of each one:
            // j = 0, 3 and 6 take the first, second and third one-true stem.
            const int kind = j % 3;
            const auto& stems = kind == 0   ? trueStatementStems()
                                : kind == 1 ? severalTrueStatementStems()
                                            : falseStatementStems();
            const QString text =
                QString::fromUtf8(stems[(j / 3) % stems.size()]).arg(QString::fromUtf8(m_def.shortName));
            QList<int> truePoints, falses;
            // Up to 30 draws look for a set of points and false statements not yet used with this
            // wording; if every draw repeats, the last one is used anyway.
            for (int attempt = 0; attempt < 30; ++attempt) {
                int trueN, falseN;
                if (kind == 0) {
                    trueN = 1;
                    falseN = m_rng.between(2, 4);
                } else if (kind == 1) {
                    trueN = m_rng.between(2, 3);
                    // Keeps 3 to 5 options: 2 true points take 1 to 3 false ones, and 3 true
                    // points take 1 or 2.
                    falseN = m_rng.between(std::max(1, 3 - trueN), 5 - trueN);
                } else {
                    falseN = 1;
                    trueN = m_rng.between(2, 4);
                }
                truePoints = m_rng.sample(pointCount, trueN);
                falses = m_rng.sample(falseCount, falseN);
                // Sorting makes the same sets drawn in another order collide; for kind 1, points 5
                // and 2 with false statements 3 and 1 give the key "12,5,|,1,3".
                QList<int> signature = truePoints;
                std::sort(signature.begin(), signature.end());
                QStringList parts;
                for (int p : signature)
                    parts << QString::number(p);
                parts << QStringLiteral("|");
                QList<int> f = falses;
                std::sort(f.begin(), f.end());
                for (int p : f)
                    parts << QString::number(p);
                const QString key = QString::number(kind) + parts.join(u',');
                if (!used.contains(key)) {
                    used.insert(key);
                    break;
                }
            }
            QList<Option> options;
            for (int p : truePoints)
                options.append({m_points[p].text, kind != 2});
            for (int f : falses)
                options.append({QString::fromUtf8(m_def.falseStatements[f]), kind == 2});
            // Sample indexes start at zero, so the question is filed under the lowest true point,
            // whose number is that index plus one.
            const int point = m_points[*std::min_element(truePoints.begin(), truePoints.end())].number;
            // A question about what is wrong cites the whole document rather than one point.
            QuestionRow& q = add(text, point, options, link(m_def, kind == 2 ? 0 : point));
            // The level is raised after add, so the key keeps its code but any later lookup must
            // use level 1.
            if (lastAtOwnLevel && j == count - 1)
                q.key.level = 1;
        }
    }

  private:
    // Shuffles the options and takes the document's topics in turn through m_index. It gives the
    // question the next code in the model, its position plus one, which Model::question relies on.
    // It also counts the question's number within the same topic, section, chapter and point of
    // this document, and drops the help link whenever chance(kNoLinkPercent) comes up.
    QuestionRow& add(const QString& text, int point, QList<Option> options, const QString& help) {
        if (point < 1 || point > int(m_points.size()))
            contentError(
                QStringLiteral("документ %1: нет пункта %2").arg(QString::fromUtf8(m_def.folder)).arg(point));
        m_rng.shuffle(options);
        const Point& p = m_points[point - 1];
        const TopicDef& topic = m_model.topic(m_def.topics[m_index++ % m_def.topics.size()]);

        QuestionRow q;
        q.key = {int(m_model.questions.size()) + 1, m_doc.level};
        q.topic = topic.code;
        q.topicLevel = topic.level;
        q.doc = m_doc.code;
        q.docLevel = m_doc.level;
        q.razd = p.section;
        q.glava = p.chapter;
        q.para = p.number;
        q.number =
            ++m_numbers
                [QStringLiteral("%1/%2/%3/%4").arg(topic.code).arg(p.section).arg(p.chapter).arg(p.number)];
        q.text = text;
        q.helpFile = m_rng.chance(kNoLinkPercent) ? QString() : help;
        for (int i = 0; i < options.size(); ++i)
            q.answers.append({i + 1, options[i].text, options[i].correct});
        m_model.questions.append(q);
        return m_model.questions.last();
    }

    Model& m_model;
    DemoRandom& m_rng;
    const DocumentRow& m_doc;
    const DocumentDef& m_def;
    QList<Point> m_points;
    bool m_picturesWithText;
    int m_index = 0;
    QHash<QString, int> m_numbers;
};

void buildQuestions(Model& model, DemoRandom& rng, bool picturesWithText) {
    int facts = 0;
    for (const DocumentRow& d : model.documents)
        facts += int(d.def->facts.size());
    const int statements = kQuestionTotal - facts;
    const int docCount = int(model.documents.size());
    // Every document must be able to get at least one statement question.
    if (statements < docCount)
        contentError(QStringLiteral("слишком много вопросов с готовыми вариантами: %1").arg(facts));
    for (int i = 0; i < docCount; ++i) {
        const DocumentRow& doc = model.documents[i];
        DocumentQuestions questions(model, rng, doc, picturesWithText);
        // Facts come before statements for each document, so question codes stay grouped by
        // document.
        questions.addFacts();
        // The first statements % docCount documents get one extra question: 170 statements over 12
        // documents give 15 to the first two and 14 to the rest.
        const int quota = statements / docCount + (i < statements % docCount ? 1 : 0);
        // The enterprise added a question of its own (level 1) to every other central document.
        questions.addStatements(quota, doc.level == 0 && i % 2 == 0);
    }
}

void buildProgrammes(Model& model) {
    for (const ProgrammeDef& def : programmeDefs()) {
        ProgrammeRow p{def.code, def.level, def.number, QString::fromUtf8(def.name), {}};
        int position = 0;
        for (const QuestionRow& q : model.questions) {
            if (std::find(def.documents.begin(), def.documents.end(), q.doc) == def.documents.end())
                continue;
            // A programme received from the centre holds only the centre's questions.
            if (def.level == 0 && q.key.level != 0)
                continue;
            // position counts only the questions that passed both filters, so an everyNth of 3
            // keeps the 1st, 4th, 7th and so on of them.
            if (position++ % def.everyNth == 0)
                p.questions.append(q.key);
        }
        if (p.questions.isEmpty())
            contentError(QStringLiteral("программа %1 без вопросов").arg(def.code));
        model.programmes.append(p);
    }
}

void checkTasks(const Model& model) {
    for (const TaskDef& task : model.tasks) {
        // When several programmes share the code, the last one is used.
        const ProgrammeRow* prog = nullptr;
        for (const ProgrammeRow& p : model.programmes)
            if (p.code == task.programme)
                prog = &p;
        if (!prog)
            contentError(QStringLiteral("тест %1: нет программы").arg(task.code));
        QHash<QString, int> groupAvailable, groupAsked;
        for (const TaskLineDef& line : task.lines) {
            int available = 0;
            for (const QuestKey& k : prog->questions) {
                const QuestionRow& q = model.question(k);
                if (q.topic == line.topic && q.doc == line.document)
                    ++available;
            }
            if (available == 0)
                contentError(QStringLiteral("тест %1: в программе нет вопросов темы %2 документа %3")
                                 .arg(task.code)
                                 .arg(line.topic)
                                 .arg(line.document));
            // Lines with a group share one pool of questions. Group 0 keys the line by its negated
            // document code, so it forms its own group and cannot merge with a positive group
            // number.
            const QString group =
                QStringLiteral("%1/%2").arg(line.topic).arg(line.group == 0 ? -line.document : line.group);
            groupAvailable[group] += available;
            // Availability adds up over a group's lines while the asked count is overwritten, so
            // the last line of a group sets it: lines with 4 and 3 questions available in one
            // group allow at most 7.
            groupAsked[group] = line.questCnt;
        }
        for (auto it = groupAsked.cbegin(); it != groupAsked.cend(); ++it)
            if (it.value() > groupAvailable.value(it.key()))
                contentError(QStringLiteral("тест %1 просит больше вопросов, чем есть").arg(task.code));
    }
}

void buildCardSets(Model& model, DemoRandom& rng) {
    for (const CardSetDef& def : cardSetDefs()) {
        QList<QuestKey> pool;
        for (const QuestionRow& q : model.questions)
            if (q.key.level == 0 &&
                std::find(def.documents.begin(), def.documents.end(), q.doc) != def.documents.end())
                pool.append(q.key);
        const int needed = def.cards * def.questionsPerCard;
        if (pool.size() < needed)
            contentError(QStringLiteral("комплект %1: мало вопросов").arg(def.code));
        // Sampling the whole pool gives a random order of it. Card c takes the positions from c *
        // questionsPerCard onwards, and whatever the cards leave becomes spare.
        const QList<int> drawn = rng.sample(int(pool.size()), int(pool.size()));
        QList<QuestKey> spare; // drawn beyond what the cards take
        for (int i = needed; i < drawn.size(); ++i)
            spare.append(pool[drawn[i]]);
        const auto several = [&](const QuestKey& k) { return model.question(k).correctCount() > 1; };
        CardSetRow set{def.code, QString::fromUtf8(def.name), {}};
        for (int c = 0; c < def.cards; ++c) {
            CardRow card{c + 1, QStringLiteral("Билет №%1").arg(c + 1), {}};
            for (int i = 0; i < def.questionsPerCard; ++i)
                card.questions.append(pool[drawn[c * def.questionsPerCard + i]]);
            // Every card asks at least one question with several correct options.
            if (std::none_of(card.questions.begin(), card.questions.end(), several)) {
                // A spare question with several correct options replaces the card's last question
                // and leaves spare, so no two cards get the same replacement; the replaced
                // question drops out of the set.
                const auto it = std::find_if(spare.begin(), spare.end(), several);
                if (it == spare.end())
                    contentError(
                        QStringLiteral("комплект %1: мало вопросов с несколькими ответами").arg(def.code));
                card.questions.last() = *it;
                spare.erase(it);
            }
            set.cards.append(card);
        }
        model.cardSets.append(set);
    }
}

// The employee's choices: mostly right, sometimes one wrong option more, sometimes an incomplete
// answer, now and then nothing at all. `incomplete` asks for some of the correct options and no
// wrong one, so that every protocol shows partial credit.
QList<bool> chooseOptions(DemoRandom& rng, const QuestionRow& q, bool incomplete) {
    QList<bool> chosen(q.answers.size(), false);
    QList<int> rightIdx, wrongIdx;
    for (int i = 0; i < q.answers.size(); ++i)
        (q.answers[i].correct ? rightIdx : wrongIdx).append(i);
    // r picks the branch: below 72, all correct options; 72 to 83, a random part of them plus one
    // wrong; 84 to 93, all but one correct, or one wrong when only one is correct; 94 and above,
    // nothing. incomplete fixes r at 90, the all-but-one branch.
    const int r = incomplete ? 90 : rng.below(100);
    if (r < 72) {
        for (int i : rightIdx)
            chosen[i] = true;
    } else if (r < 84) {
        for (int i : rightIdx)
            chosen[i] = rng.chance(50);
        chosen[wrongIdx[rng.below(int(wrongIdx.size()))]] = true;
    } else if (r < 94) {
        if (rightIdx.size() > 1) {
            const QList<int> keep = rng.sample(int(rightIdx.size()), int(rightIdx.size()) - 1);
            for (int k : keep)
                chosen[rightIdx[k]] = true;
        } else {
            chosen[wrongIdx[rng.below(int(wrongIdx.size()))]] = true;
        }
    }
    return chosen;
}

ProtQuestionRow askQuestion(DemoRandom& rng, const QuestionRow& q, bool cardTest, const TestTypeDef& type,
                            bool incomplete) {
    ProtQuestionRow pq;
    // Card tests carry no topic, which is marked by -1.
    pq.topic = cardTest ? -1 : q.topic;
    pq.topicLevel = cardTest ? -1 : q.topicLevel;
    pq.key = q.key;
    pq.text = q.text;
    pq.helpFile = q.helpFile;
    pq.pictFile = q.pictFile;
    pq.pictComment = q.pictComment;
    pq.pictBody = q.pictBody;
    QList<int> order;
    for (int i = 0; i < q.answers.size(); ++i)
        order << i;
    // The options are stored in shuffled order, while chosen stays indexed by the question's own
    // order.
    rng.shuffle(order);
    const QList<bool> chosen = chooseOptions(rng, q, incomplete);
    int c = 0, s = 0, k = 0;
    for (int i : order) {
        const AnswerRow& a = q.answers[i];
        const int sel = chosen[i] ? 1 : 0;
        const int cor = a.correct ? 1 : 0;
        pq.answers.append({a.code, a.text, cor, sel, sel & cor});
        c += cor;
        s += sel;
        k += sel & cor;
    }
    pq.ansCnt = c;
    pq.selAns = s;
    pq.corrAns = k;
    // c counts correct options, s selected ones and k selected correct ones. Type 2 gives correct
    // for an exact answer, k / c of missed when something but nothing wrong was picked, else 0.
    // Type 3 gives correct, missed or wrong by the same cases, and picking nothing counts as
    // missed. Other types leave ball untouched.
    if (type.type == 2)
        pq.ball = (c == s && s == k) ? type.correct : (s == k && s > 0) ? k * type.missed / c : 0.0;
    else if (type.type == 3)
        pq.ball = (c == s && s == k) ? type.correct : (s == k) ? type.missed : type.wrong;
    return pq;
}

// An exact answer selects every option that is correct and no other.
bool fullyCorrect(const ProtQuestionRow& q) {
    return std::all_of(q.answers.begin(), q.answers.end(),
                       [](const ProtAnswerRow& a) { return a.selected == a.correct; });
}

void buildProtocols(Model& model, DemoRandom& rng) {
    int code = 0;
    for (const ProtocolDef& def : protocolDefs()) {
        // testType, person, firm, post, cardSet, card and programme in the tables are positions
        // counted from 1.
        const TestTypeDef& type = model.testTypes.at(def.testType - 1);
        const PersonDef& person = model.people.at(def.person - 1);
        // A programme of 0 marks the protocol as a card test.
        const bool cardTest = def.programme == 0;
        ProtocolRow p;
        p.code = ++code;
        p.date = QDateTime(QDate(def.year, def.month, def.day), QTime(def.hour, def.minute));
        p.fio = QString::fromUtf8(person.fio);
        p.firmName = model.firms.at(person.firm - 1);
        p.postName = model.posts.at(person.post - 1);
        p.testName = QString::fromUtf8(type.name);
        p.testType = type.type;
        p.correct = type.correct;
        p.wrong = type.wrong;
        p.missed = type.missed;
        p.ex = type.ex;
        p.good = type.good;
        p.satisf = type.satisf;
        p.examiner = QString::fromUtf8(type.examiner);
        p.keepQuest = type.keepQuest;
        p.showAnsCnt = type.showAnsCnt;
        p.showNextDate = type.showNextDate;
        p.nextDate =
            type.showNextDate ? QVariant(nextTestDate(type.nextDateYears, p.date.date())) : QVariant();
        p.testTime = std::min(def.minutesSpent, type.minutes);
        p.cardTest = cardTest ? 1 : 0;

        QList<QuestKey> asked;
        if (cardTest) {
            const CardSetRow& set = model.cardSets.at(def.cardSet - 1);
            const CardRow& card = set.cards.at(def.card - 1);
            p.progName = set.name + QStringLiteral(". ") + card.name;
            asked = card.questions;
            rng.shuffle(asked);
            p.topics.append({-1, -1, QString()});
        } else {
            const ProgrammeRow& prog = model.programmes.at(def.programme - 1);
            p.progName = prog.name;
            for (int i : rng.sample(int(prog.questions.size()), def.questionCount))
                asked.append(prog.questions[i]);
            // Every composed test asks at least one question with several correct options.
            const auto several = [&](const QuestKey& k) { return model.question(k).correctCount() > 1; };
            // If no sampled question has several correct options, the last one is replaced by the
            // programme's first that has. That question cannot already be among those asked,
            // because none of them has several.
            if (std::none_of(asked.begin(), asked.end(), several)) {
                const auto it = std::find_if(prog.questions.begin(), prog.questions.end(), several);
                if (it == prog.questions.end())
                    contentError(
                        QStringLiteral("программа %1 без вопросов с несколькими ответами").arg(prog.code));
                asked.last() = *it;
            }
            QList<const TopicDef*> topics;
            for (const QuestKey& k : asked) {
                const TopicDef* t = &model.topic(model.question(k).topic);
                if (!topics.contains(t))
                    topics.append(t);
            }
            // Topics are listed once each, ordered by level and then by code.
            std::sort(topics.begin(), topics.end(), [](const TopicDef* a, const TopicDef* b) {
                return std::pair(a->level, a->code) < std::pair(b->level, b->code);
            });
            QStringList names;
            for (const TopicDef* t : topics) {
                names << QString::fromUtf8(t->name);
                p.topics.append({t->code, t->level, QString::fromUtf8(t->name)});
            }
            p.temaText = names.join(QStringLiteral("\r\n"));
        }
        int right = 0;
        double points = 0;
        bool partialShown = false;
        for (const QuestKey& k : asked) {
            const QuestionRow& q = model.question(k);
            // Only the first question with several correct options in each protocol is answered
            // incompletely.
            const bool incomplete = !partialShown && q.correctCount() > 1;
            partialShown = partialShown || incomplete;
            p.questions.append(askQuestion(rng, q, cardTest, type, incomplete));
            right += fullyCorrect(p.questions.last()) ? 1 : 0;
            points += p.questions.last().ball.toDouble();
        }
        if (type.type == 1) {
            const double share = double(right) / double(asked.size());
            // Type 1 grades the share of exact answers against the thresholds: 8 right out of 10
            // is 0.8, which gives 4 if ex were 0.9 and good 0.75.
            p.mark = share >= type.ex ? 5 : share >= type.good ? 4 : share >= type.satisf ? 3 : 2;
        } else {
            // Other types record the summed points as the mark.
            p.mark = points;
        }
        model.protocols.append(p);
    }
}

} // namespace

int QuestionRow::correctCount() const {
    return int(std::count_if(answers.begin(), answers.end(), [](const AnswerRow& a) { return a.correct; }));
}

const QuestionRow& Model::question(const QuestKey& key) const {
    // Codes are drawn in order from 1, so the code is the position; the level is checked all the same.
    const QuestionRow& q = questions.at(key.code - 1);
    // The whole key is compared, so {5, 0} fails once question 5 has been raised to level 1.
    if (!(q.key == key))
        contentError(QStringLiteral("нет вопроса %1/%2").arg(key.code).arg(key.level));
    return q;
}

const TopicDef& Model::topic(int code) const {
    for (const TopicDef& t : topics)
        if (t.code == code)
            return t;
    // contentError throws, so no value is returned after the loop.
    contentError(QStringLiteral("нет темы %1").arg(code));
}

QDate nextTestDate(double years, const QDate& date) {
    QDate next;
    // Fractional years count 365 days each, less one: 0.5 gives 182.5, which rounds to 182, so 181
    // days are added.
    if (years != std::floor(years)) {
        next = date.addDays(qint64(std::nearbyint(years * 365.0)) - 1); // nearbyint: halves to even
    } else {
        const int y = date.year() + int(years);
        QDate anniversary(y, date.month(), date.day());
        if (!anniversary.isValid()) // 29 February into a common year
            anniversary = QDate(y, 2, 28);
        // Whole years give the day before the anniversary: one year from 15 March gives 14 March,
        // and from 29 February it gives 27 February.
        next = anniversary.addDays(-1);
    }
    // A Saturday or Sunday moves back to the Friday before it.
    if (next.dayOfWeek() == 6)
        next = next.addDays(-1);
    else if (next.dayOfWeek() == 7)
        next = next.addDays(-2);
    return next;
}

Model buildModel(bool picturesWithText) {
    DemoRandom rng(20240311);
    Model model;
    model.topics = QList<TopicDef>(topicDefs().begin(), topicDefs().end());
    int code = 0;
    // Document codes run from 1 through part one and then on through part two.
    for (const auto* part : {&documentsPartOne(), &documentsPartTwo()})
        for (const DocumentDef& def : *part) {
            ++code;
            for (int t : def.topics)
                model.topic(t); // every topic named must exist
            // The document's own help link carries no point anchor.
            model.documents.append({code, def.level, QString::fromUtf8(def.name), link(def, 0), &def});
        }
    model.testTypes = QList<TestTypeDef>(testTypeDefs().begin(), testTypeDefs().end());
    model.tasks = QList<TaskDef>(taskDefs().begin(), taskDefs().end());
    for (const char* f : firmNames())
        model.firms << QString::fromUtf8(f);
    for (const char* p : postNames())
        model.posts << QString::fromUtf8(p);
    model.people = QList<PersonDef>(personDefs().begin(), personDefs().end());

    buildQuestions(model, rng, picturesWithText);
    buildProgrammes(model);
    checkTasks(model);
    buildCardSets(model, rng);
    buildProtocols(model, rng);
    return model;
}

} // namespace demo
