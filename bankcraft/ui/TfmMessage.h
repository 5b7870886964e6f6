#pragma once
#include "bankcraft/core/Progress.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace bankcraft {

// The progress window of the administration actions: "Пожалуйста, подождите", the stage text and a
// bar from 0 to 100, above the other windows. At most one exists; it does not block the window
// under it, and it is destroyed when its action ends, well or badly.
class TfmMessage : public QDialog {
    Q_OBJECT
  public:
    // The progress window that exists, if any.
    static TfmMessage* current();
    // The progress window, created and shown when none exists.
    static TfmMessage* open(QWidget* parent);
    // Closes and destroys the progress window, if any.
    static void closeCurrent();

    // Shows a stage and lets the window paint it before the work goes on.
    void setStage(const QString& text, int position);

    QString stageText() const;
    int position() const;

  protected:
    // The action cannot be interrupted: Esc leaves the window where it is.
    void reject() override {}

  private:
    explicit TfmMessage(QWidget* parent);

    QLabel* m_mess;
    QProgressBar* m_bar;
};

// An action's progress in the progress window: opened at the first stage, destroyed at the end or
// when the action is left in any way.
class WindowProgress : public ProgressSink {
  public:
    explicit WindowProgress(QWidget* parent) : m_parent(parent) {}
    ~WindowProgress() override { TfmMessage::closeCurrent(); }
    WindowProgress(const WindowProgress&) = delete;
    WindowProgress& operator=(const WindowProgress&) = delete;

    void stage(const QString& text, int position) override {
        TfmMessage::open(m_parent)->setStage(text, position);
    }
    void finish() override { TfmMessage::closeCurrent(); }

  private:
    QWidget* m_parent;
};

} // namespace bankcraft
