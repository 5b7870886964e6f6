#pragma once
#include <QDialog>
#include <memory>

class DataGrid;
class QPushButton;
class RecordSearch;
class RowSet;

namespace bankcraft {

class QuestionPanel;
class Tdm;

// "Редактирование программ" from a question to its programmes: the bank's topics, the documents of
// the topic and the questions of the pair on the left; beside them the programmes of the current
// level that contain the current question (dxProgAdd) and those that do not (dxProgDel). "<" puts
// the question into the programme chosen on the right, "<<" into all of them; ">" takes it out of the
// programme chosen on the left, ">>" out of all. Each is enabled while its grid has rows; nothing is
// asked.
class TfmQuestProg : public QDialog {
    Q_OBJECT
  public:
    // Throws db::Error when the lists cannot be read.
    TfmQuestProg(Tdm& dm, QWidget* parent = nullptr);
    ~TfmQuestProg() override;

    RowSet& documents() const { return *m_docRows; }
    RowSet& questions() const { return *m_questRows; }
    RowSet& containing() const { return *m_inRows; }
    RowSet& notContaining() const { return *m_outRows; }
    RecordSearch& search() const { return *m_search; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    enum class Action { Add, AddAll, Del, DelAll };
    void readDocuments();
    void readQuestions();
    void readProgrammes();
    void run(Action action);
    // Runs a read started by a move in a list; a failure is told and leaves the lists below empty.
    void follow(void (TfmQuestProg::*read)());

    Tdm& m_dm;
    bool m_reading = false;
    std::unique_ptr<RowSet> m_docRows;
    std::unique_ptr<RowSet> m_questRows;
    std::unique_ptr<RowSet> m_inRows;
    std::unique_ptr<RowSet> m_outRows;
    DataGrid* m_topics = nullptr;
    DataGrid* m_docs = nullptr;
    QuestionPanel* m_panel = nullptr;
    DataGrid* m_in = nullptr;
    DataGrid* m_out = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_addAll = nullptr;
    QPushButton* m_del = nullptr;
    QPushButton* m_delAll = nullptr;
    RecordSearch* m_search = nullptr;
};

} // namespace bankcraft
