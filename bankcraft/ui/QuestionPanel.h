#pragma once
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class RecordNavigator;
class RowSet;

namespace bankcraft {

// The current question of a list, read-only: its code and level, section, chapter, paragraph and
// number, its text, and a navigator to move through the list (first, prior, next, last).
class QuestionPanel : public QWidget {
    Q_OBJECT
  public:
    QuestionPanel(RowSet& questions, QWidget* parent = nullptr);

    RecordNavigator* navigator() const { return m_nav; }
    // The number fields and the text: where the focus means "the current question".
    QList<QWidget*> fields() const;

  private:
    void showCurrent();

    RowSet& m_rows;
    QList<QLineEdit*> m_edits;
    QPlainTextEdit* m_text = nullptr;
    RecordNavigator* m_nav = nullptr;
};

} // namespace bankcraft
