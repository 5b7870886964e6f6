#pragma once
#include <QDialog>
#include <QVariant>

class DataGrid;
class QLineEdit;
class QPlainTextEdit;

namespace studydesk {

class CardStudy;
class QuestionButtons;
class Tdm;

// Card study: the cards of one set and, for the current card, its questions with their topic,
// document and place in the document, their pictures and their library pages. It shows no answers.
class TfmLearnQCard : public QDialog {
    Q_OBJECT
  public:
    explicit TfmLearnQCard(Tdm& dm, QWidget* parent = nullptr);
    ~TfmLearnQCard() override;

    // The open window, if any: there is at most one.
    static TfmLearnQCard* instance();

    // Shows the cards of the set; a null code shows none. Throws db::Error.
    void open(const QVariant& cardSetCode);

    CardStudy& study() const { return *m_study; }
    DataGrid* cardGrid() const { return m_cards; }
    DataGrid* questionGrid() const { return m_questions; }

    QuestionButtons& buttons() const { return *m_buttons; }

  private:
    QWidget* questionPane();
    void showQuestion();

    Tdm& m_dm;
    CardStudy* m_study;
    DataGrid* m_cards = nullptr;
    DataGrid* m_questions = nullptr;
    QPlainTextEdit* m_tema = nullptr;
    QPlainTextEdit* m_doc = nullptr;
    QList<QLineEdit*> m_place;
    QuestionButtons* m_buttons = nullptr;
};

} // namespace studydesk
