#pragma once
#include <QString>

class QWidget;

// Every message box, question and file dialog of the programs goes through this service, so a test
// can replace it with a double that records what was shown and answers from a script.
class MessageService {
public:
    enum class Icon { Information, Warning, Error, Question };
    // The button a question offers first (Enter). Whatever loses data when answered "Да" defaults
    // to "Нет".
    enum class Default { Yes, No };

    virtual ~MessageService() = default;
    // A message with a single OK button.
    virtual void show(const QString& caption, const QString& text, Icon icon) = 0;
    // A question with "Да" and "Нет"; true for "Да".
    virtual bool question(const QString& caption, const QString& text, Default defaultButton) = 0;
    bool ask(const QString& caption, const QString& text, Default defaultButton = Default::No) {
        return question(caption, text, defaultButton);
    }
    // File dialogs; `filter` in the "Name|*.a;*.b|Name|*.*" form. An empty result means cancelled.
    // `dir` may name a file: the dialog opens in its folder and proposes its name.
    virtual QString openFile(QWidget* parent, const QString& dir, const QString& filter,
                             const QString& defaultSuffix) = 0;
    virtual QString saveFile(QWidget* parent, const QString& dir, const QString& filter,
                             const QString& defaultSuffix) = 0;

    void information(const QString& caption, const QString& text) { show(caption, text, Icon::Information); }
    void error(const QString& caption, const QString& text) { show(caption, text, Icon::Error); }
};
