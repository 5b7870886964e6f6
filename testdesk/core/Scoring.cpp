/*
 * Counts each asked question's options into correct, chosen and correctly chosen, then turns those
 * counts into a test result or a per-question BALL according to ctx.TestType. The file also lists
 * the topics that supplied questions.
 */
#include "testdesk/core/Scoring.h"

#include <algorithm>

namespace testdesk {

AnswerCounts countAnswers(const TQuestEl& quest) {
    AnswerCounts n;
    for (const TAnsEl& a : quest.Answers) {
        // Only the value 1 counts as correct. An option with any other value that is chosen sets
        // wrongChosen.
        const bool correct = a.Correct == 1;
        n.correct += correct ? 1 : 0;
        // The correct options are counted over every option, and the rest only over the chosen
        // ones.
        if (!a.Selected)
            continue;
        ++n.selected;
        if (correct)
            ++n.correctChosen;
        else
            n.wrongChosen = true;
    }
    return n;
}

namespace {

double fourPointMark(const TestContext& ctx, const QuestList& quests) {
    // An empty list gives 2 rather than dividing by zero.
    if (quests.isEmpty())
        return 2;
    const auto right = std::count_if(quests.cbegin(), quests.cend(),
                                     [](const TQuestEl& q) { return countAnswers(q).fullyCorrect(); });
    // The thresholds are compared with a share between 0 and 1. For example, 7 of 10 questions
    // gives 0.7, which reaches a Good of 0.7 but not an Ex of 0.9, so the mark is 4.
    const double share = double(right) / double(quests.size());
    if (share >= ctx.Ex)
        return 5;
    if (share >= ctx.Good)
        return 4;
    if (share >= ctx.Satisf)
        return 3;
    return 2;
}

double correctAnswerPoints(const TestContext& ctx, const AnswerCounts& n) {
    // A question gives nothing if it has a wrong choice or no correct option was found. With c = 4
    // and k = 3 it earns 3 × Missed / 4.
    if (n.wrongChosen || n.correct == 0 || n.correctChosen == 0)
        return 0;
    if (n.correctChosen == n.correct)
        return ctx.Correct;
    return n.correctChosen * ctx.Missed / n.correct;
}

double pointsAndPenalties(const TestContext& ctx, const AnswerCounts& n) {
    // A wrong choice outweighs everything, even when every correct option was also chosen.
    if (n.wrongChosen)
        return ctx.Wrong;
    if (n.correct == 0)
        return 0;
    return n.correctChosen == n.correct ? ctx.Correct : ctx.Missed;
}

} // namespace

double Mark(const TestContext& ctx, const QuestList& quests) {
    if (ctx.TestType == 1)
        return fourPointMark(ctx, quests);
    if (ctx.TestType != 2 && ctx.TestType != 3)
        return 0;
    double sum = 0;
    for (const TQuestEl& q : quests) {
        const AnswerCounts n = countAnswers(q);
        sum += ctx.TestType == 2 ? correctAnswerPoints(ctx, n) : pointsAndPenalties(ctx, n);
    }
    return sum;
}

QVariant BALL(const TestContext& ctx, const AnswerCounts& n) {
    const int c = n.correct, s = n.selected, k = n.correctChosen;
    if (ctx.TestType == 2) {
        if (c == s && s == k)
            return ctx.Correct;
        // s == k means no wrong option was chosen, and s > 0 then makes c at least k, so c is
        // above 0 in the division.
        if (s == k && s > 0)
            return k * ctx.Missed / c;
        return 0.0;
    }
    if (ctx.TestType == 3) {
        if (c == s && s == k)
            return ctx.Correct;
        // s == k also covers an empty answer, so a question with correct options and nothing
        // chosen gets Missed.
        return s == k ? ctx.Missed : ctx.Wrong;
    }
    // A default QVariant is null.
    return {};
}

TemaList contributingTopics(const TestContext& ctx) {
    TemaList topics;
    // A card test gives no topics even when a composition is still filled.
    if (ctx.CardMode)
        return topics;
    for (const TTema& t : ctx.Composition)
        if (std::any_of(t.Docs.cbegin(), t.Docs.cend(), [](const TDoc& d) { return d.SelCnt > 0; }))
            topics.append(t);
    return topics;
}

QString topicText(const TestContext& ctx) {
    QStringList names;
    for (const TTema& t : contributingTopics(ctx))
        names << t.TemaName;
    return names.join(QStringLiteral("\r\n"));
}

} // namespace testdesk
