#pragma once
#include "studydesk/core/LearnLevels.h"

#include <QDialog>

class LibBrowser;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QScrollBar;
class RecordSearch;

namespace studydesk {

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
    // The page shown beside the question text; empty when it is blank.
    QUrl embeddedPage() const;

    // "Рисунок" and "Библиотека".
    void showPicture();
    void showLibrary();

  private:
    QWidget* topicPane();
    QWidget* documentPane();
    QWidget* questionPane();
    QScrollBar* levelBar(LearnLevels::Level level, const QString& name);
    void showLevels(LearnLevels::Level from);
    void showQuestion();
    void showBars();

    Tdm& m_dm;
    LearnLevels* m_levels;
    RecordSearch* m_search = nullptr;
    QLabel* m_temNum = nullptr;
    QLabel* m_docNum = nullptr;
    QLabel* m_docInTem = nullptr;
    QLabel* m_voprNum = nullptr;
    QLabel* m_questInDoc = nullptr;
    QPlainTextEdit* m_tema = nullptr;
    QPlainTextEdit* m_doc = nullptr;
    QPlainTextEdit* m_quest = nullptr;
    QAbstractButton* m_pict = nullptr;
    QCheckBox* m_autoPict = nullptr;
    QAbstractButton* m_lib = nullptr;
    LibBrowser* m_page = nullptr;
    QScrollBar* m_bars[3] = {};
};

} // namespace studydesk
