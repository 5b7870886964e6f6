#pragma once
#include "bankcraft/core/ImportFormat.h"
#include "bankcraft/core/QuestionTextExport.h"
#include "protocols/ModalRunner.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class QPlainTextEdit;
class QSplitter;
class QToolButton;
class RecordNavigator;
class RecordSearch;

namespace bankcraft {

class QuestionEditor;
class Tdm;

// "Редактирование тестовых заданий": the topics and the documents of the current topic above; below,
// the current question of the pair under its navigator (its place, level, code, text and library link,
// the picture and link buttons, the bank-wide search) with its options under theirs, and on the right
// the text panel of the import. The rules are QuestionEditor's.
//
// Keys anywhere in the window: Ctrl+Right or Ctrl+Down the next question, Ctrl+Left or Ctrl+Up the one
// before; Page Down and Page Up likewise (without Ctrl); F10 in the options while one is being edited
// opens its text in "Ввод текста".
class TfmQuest : public QDialog {
    Q_OBJECT
  public:
    // Throws db::Error when the topics cannot be read.
    explicit TfmQuest(Tdm& dm, QWidget* parent = nullptr);
    ~TfmQuest() override;

    QuestionEditor& editor() const { return *m_editor; }
    // How "Ввод текста" is shown; modal by default.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }

    DataGrid* topicGrid() const { return m_topics; }
    DataGrid* documentGrid() const { return m_docs; }
    DataGrid* answerGrid() const { return m_answers; }
    RecordNavigator* questNavigator() const { return m_navQuest; }
    RecordNavigator* answerNavigator() const { return m_navAns; }
    RecordSearch& search() const { return *m_search; }
    QPlainTextEdit* textPanel() const { return m_text; }

    // The library link of the current question, as the link picker writes it: the question is edited,
    // its HELPFILE set and saved by the editor's rules, and the new link shown at once. False (nothing
    // written) without a question or for one below the current level.
    bool setCurrentHelpFile(const QString& reference);

    // Opens the library link picker on a page chosen in "Прикрепить файл библиотеки": `pagePath` is
    // the page's local path inside the library folder, `oldAnchor` the anchor name of the question's
    // previous link (without "#"; empty when it had none). The window's own picker by default; when it
    // is cleared, the chosen page alone is written as the link.
    std::function<void(const QString& pagePath, const QString& oldAnchor)> openLibraryPicker;
    // The open picker: brought to the front instead of asking for a page again, closed with this window.
    QPointer<QWidget> libraryPicker;

  signals:
    // The current question changed (another question, or the lists read again): its library link and
    // whether the level rule lets it be changed.
    void currentQuestionChanged(const QString& helpFile, bool writable);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* buildLists(QWidget* parent);
    QWidget* buildQuestion(QWidget* parent);
    QWidget* buildAnswers(QWidget* parent);
    QWidget* buildTextPanel(QWidget* parent);
    QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint,
                            void (TfmQuest::*action)());
    bool questNavAction(int button);
    void questionChanged();
    void showQuestion();
    void updateControls();
    void followLibraryViewer();
    void applyProportions();
    void step(int by);

    void attachPicture();
    void viewPicture();
    void removePicture();
    void viewLibrary();
    void attachLibraryFile();
    void openPicker(const QString& pagePath, const QString& oldAnchor);
    void removeLibraryLink();
    void editAnswerText();
    void loadText();
    void saveText();
    void importText();
    ImportFormat textFormat() const;
    void showFormat();
    void writeText(TextExportScope::Kind kind);

    Tdm& m_dm;
    std::unique_ptr<QuestionEditor> m_editor;
    ModalRunner m_runner;
    QWidget* m_body = nullptr;
    QSplitter* m_split = nullptr;
    QSplitter* m_listSplit = nullptr;
    QSplitter* m_leftSplit = nullptr;
    DataGrid* m_topics = nullptr;
    DataGrid* m_docs = nullptr;
    DataGrid* m_answers = nullptr;
    RecordNavigator* m_navQuest = nullptr;
    RecordNavigator* m_navAns = nullptr;
    QList<std::pair<QLineEdit*, QString>> m_fields; // edit box, column
    QLineEdit* m_code = nullptr;
    QLineEdit* m_link = nullptr;
    QPlainTextEdit* m_quest = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QComboBox* m_format = nullptr;
    QLabel* m_formatShown = nullptr;
    QLineEdit* m_place = nullptr;
    QTimer* m_recognise = nullptr;
    RecordSearch* m_search = nullptr;
    int m_loading = 0; // the boxes being filled from the row
    int m_typing = 0;  // the row being changed from the boxes
};

} // namespace bankcraft
