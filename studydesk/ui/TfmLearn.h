#pragma once
#include "studydesk/core/LearnLevels.h"

#include <QDialog>
#include <array>

class LibBrowser;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QScrollBar;
class RecordSearch;

namespace studydesk {

class QuestionButtons;
class Tdm;

// "Обучение": one programme read topic by topic, document by document and question by question, each
// level with its scroll bar, the question's picture and the library page it refers to (shown beside
// the question text and in the library browser), and the search among the programme's questions.
class TfmLearn : public QDialog {
    Q_OBJECT
  public:
    // Reads the programme chosen last in the data module; throws db::Error when the bank cannot be read.
    explicit TfmLearn(Tdm& dm, QWidget* parent = nullptr);
    ~TfmLearn() override;

    // The open browser, if any: there is at most one.
    static TfmLearn* instance();

    // The header: the programme's name and its number of questions.
    void setProgramme(const QString& name, int questionCount);

    LearnLevels& levels() const { return *m_levels; }
    RecordSearch& search() const { return *m_search; }
    QuestionButtons& buttons() const { return *m_buttons; }
    // The page shown beside the question text; "about:blank" when there is none.
    QUrl embeddedPage() const;

  private:
    struct PaneNames;
    QFrame* levelPane(LearnLevels::Level level, const PaneNames& names, QWidget* content,
                      const QList<QWidget*>& extra = {});
    QWidget* questionText();
    void showLevels(LearnLevels::Level from);
    void showPage();
    void showBars();

    Tdm& m_dm;
    LearnLevels* m_levels;
    RecordSearch* m_search = nullptr;
    QuestionButtons* m_buttons = nullptr;
    std::array<QLabel*, 3> m_code{};
    std::array<QLabel*, 3> m_count{};
    std::array<QPlainTextEdit*, 3> m_text{};
    std::array<QScrollBar*, 3> m_bars{};
    LibBrowser* m_page = nullptr;
};

} // namespace studydesk
