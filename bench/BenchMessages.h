#pragma once
// The message service of the benchmarks that open windows: any message is a failure of the run, since
// the windows report database errors that way; each is printed and counted.
#include "MessageService.h"

#include <cstdio>

namespace benchtiming {

class CountingMessages : public MessageService {
  public:
    void show(const QString& caption, const QString& text, Icon) override {
        std::printf("message: %s: %s\n", qPrintable(caption), qPrintable(text));
        ++count;
    }
    bool question(const QString&, const QString&, Default) override { return false; }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    int count = 0;
};

} // namespace benchtiming
