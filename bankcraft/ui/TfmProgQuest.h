#pragma once
#include "bankcraft/core/Membership.h"
#include "bankcraft/core/ProgQuestLists.h"

#include <QDialog>

class DataGrid;
class QPushButton;
class RecordSearch;

namespace bankcraft {

class QuestionPanel;
class Tdm;

// "Редактирование программ" from a programme to its questions: the programmes of the current level,
// every topic, the documents of the topic and the questions of the pair, in adding mode (questions
// not yet in the programme) or removal mode (its members). "Добавить" or "Исключить" acts on the
// area that last had the focus: the topic grid means the whole topic, the document grid the
// document, the question panel the current question (the scope at opening). A document or a topic
// is asked about first. Both are enabled exactly when the question list has rows.
class TfmProgQuest : public QDialog {
    Q_OBJECT
  public:
    // Throws db::Error when the lists cannot be read.
    TfmProgQuest(Tdm& dm, QWidget* parent = nullptr);
    ~TfmProgQuest() override;

    ProgQuestLists& lists() const { return *m_lists; }
    MemberScope::Kind scope() const { return m_scope; }
    RecordSearch& search() const { return *m_search; }
    DataGrid* programmeGrid() const { return m_progs; }
    DataGrid* topicGrid() const { return m_topics; }
    DataGrid* documentGrid() const { return m_docs; }
    QuestionPanel* questionPanel() const { return m_panel; }

    void setMode(ProgQuestLists::Mode mode);
    // "Добавить" and "Исключить".
    void act();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void showMode();
    bool confirm(const MemberScope& scope);

    Tdm& m_dm;
    ProgQuestLists* m_lists;
    MemberScope::Kind m_scope = MemberScope::Kind::Question;
    DataGrid* m_progs = nullptr;
    DataGrid* m_topics = nullptr;
    DataGrid* m_docs = nullptr;
    QuestionPanel* m_panel = nullptr;
    QPushButton* m_modeAdd = nullptr;
    QPushButton* m_modeDel = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_del = nullptr;
    RecordSearch* m_search = nullptr;
};

} // namespace bankcraft
