#pragma once
#include "MessageService.h"

#include "bankcraft/core/Progress.h"

#include <QTextStream>

namespace bankcraft::cli {

// The message service of a command-line run: every message goes to stderr, a question is printed
// with the answer the command line gave beforehand (its options decide it), and no file dialog
// is ever offered.
class ConsoleMessages : public MessageService {
  public:
    ConsoleMessages(QTextStream& err, bool answer) : m_err(err), m_answer(answer) {}
    void setAnswer(bool answer) { m_answer = answer; }

    void show(const QString& caption, const QString& text, Icon icon) override;
    bool question(const QString& caption, const QString& text, Default defaultButton) override;
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }

  private:
    QTextStream& m_err;
    bool m_answer;
};

// The stages of a long action, one line each on stderr.
class ConsoleProgress : public ProgressSink {
  public:
    explicit ConsoleProgress(QTextStream& err) : m_err(err) {}
    void stage(const QString& text, int position) override;
    void finish() override {}

  private:
    QTextStream& m_err;
};

} // namespace bankcraft::cli
