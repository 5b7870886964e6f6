#pragma once
#include <QString>

class QWidget;

// Every message box, question and file dialog of the programs goes through this service, so a test
// can replace it with a double that records what was shown and answers from a script.
class MessageService {
public:
    enum class Icon { Information, Warning, Error, Question };

    virtual ~MessageService() = default;
    // A message with a single OK button.
    virtual void show(const QString& caption, const QString& text, Icon icon) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool ask(const QString& caption, const QString& text) = 0;
    // File dialogs; `filter` in the "Name|*.a;*.b|Name|*.*" form. An empty result means cancelled.
    virtual QString openFile(QWidget* parent, const QString& dir, const QString& filter,
                             const QString& defaultSuffix) = 0;
    virtual QString saveFile(QWidget* parent, const QString& dir, const QString& filter,
                             const QString& defaultSuffix) = 0;

    void information(const QString& caption, const QString& text) { show(caption, text, Icon::Information); }
    void error(const QString& caption, const QString& text) { show(caption, text, Icon::Error); }
};
