#pragma once
#include "testdesk/core/TestContext.h"
#include "testdesk/core/TestRun.h"

#include <QVariant>

namespace testdesk {

// What the employee did with one question, counted over its options.
struct AnswerCounts {
    int correct = 0;          // c: options with Correct = 1
    int selected = 0;         // s: options chosen
    int correctChosen = 0;    // k: chosen options with Correct = 1
    bool wrongChosen = false; // w: at least one chosen option has Correct = 0
    // Every option is chosen if and only if it is correct.
    bool fullyCorrect() const { return !wrongChosen && correctChosen == correct; }
};

AnswerCounts countAnswers(const TQuestEl& quest);

// The result of a test under ctx.TestType with the scoring values of ctx:
// 1 "4-х балльная оценка": the mark 5, 4, 3 or 2 from the share of fully correct questions against
//   Ex, Good and Satisf (at least, in that order);
// 2 "Сумма баллов за правильные ответы": Correct for a fully found question, k x Missed / c for a part
//   found without a wrong choice, otherwise 0;
// 3 "Сумма баллов и штрафов": Wrong for a question with a wrong choice, otherwise Correct when all
//   correct options were chosen and Missed when not; a question without correct options adds nothing.
// Any other type gives 0.
double Mark(const TestContext& ctx, const QuestList& quests);

// The points of one question as recorded in PROTQUEST.BALL: null under type 1 (and any unknown type);
// under type 2 Correct if c = s = k, k x Missed / c if s = k > 0, else 0; under type 3 Correct if
// c = s = k, Missed if s = k, else Wrong. A question without correct options and nothing chosen thus
// has BALL = Correct although it adds nothing to Mark.
QVariant BALL(const TestContext& ctx, const AnswerCounts& counts);

// The topics that questions were drawn from: those of the composition with a document whose SelCnt
// is above 0, in topic order. None for a card test.
TemaList contributingTopics(const TestContext& ctx);

// Their names joined by carriage return and line feed; empty for a card test.
QString topicText(const TestContext& ctx);

} // namespace testdesk
