#pragma once
#include <QDialog>
#include <QTextCursor>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;
class QTextDocument;

// Finds `text` in `document` after `from` (before it when `backward`), going round the page once when
// the end (the start) is reached. A null cursor when the page does not hold the text.
QTextCursor findInPage(QTextDocument* document, const QTextCursor& from, const QString& text, bool backward,
                       bool caseSensitive);

// The find dialog of the library browser: searches the page shown and selects what it finds; when
// the page does not hold the text the dialog says so itself.
class FindInPageDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FindInPageDialog(QTextBrowser* browser, QWidget* parent);

    // Searches from the current selection; true when something was found and selected.
    bool findNext();
    bool findPrevious();

  private:
    bool find(bool backward);
    void updateButtons();

    QTextBrowser* m_browser;
    QLineEdit* m_text;
    QCheckBox* m_case;
    QPushButton* m_next;
    QPushButton* m_previous;
    QLabel* m_result;
};
