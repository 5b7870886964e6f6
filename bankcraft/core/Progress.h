#pragma once
#include <QString>

namespace bankcraft {

// What a long administration action reports while it runs: the stage it has reached with its
// position on a 0..100 scale, and its end (success or failure), after which nothing more comes.
// The designer shows it in its progress window, the command line on stderr.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    virtual void stage(const QString& text, int position) = 0;
    virtual void finish() = 0;
};

// A sink that shows nothing, for callers that need no progress.
class NoProgress : public ProgressSink {
  public:
    void stage(const QString&, int) override {}
    void finish() override {}
};

// The stages of the copies and of the receipt.
namespace Stage {
inline const QString Topics = QStringLiteral("Перенос сведений о темах и документах");
inline const QString Questions = QStringLiteral("Перенос сведений о вопросах");
inline const QString Answers = QStringLiteral("Перенос сведений об ответах");
inline const QString Programmes = QStringLiteral("Перенос сведений о программах обучения");
} // namespace Stage

} // namespace bankcraft
