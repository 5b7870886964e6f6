#pragma once
#include "bankcraft/core/Progress.h"

#include <QList>
#include <QPair>

// Records the stages an action reports and whether it ended.
class RecordingProgress : public bankcraft::ProgressSink {
  public:
    void stage(const QString& text, int position) override { stages << qMakePair(text, position); }
    void finish() override { ++finished; }

    QList<QPair<QString, int>> stages;
    int finished = 0;
};
