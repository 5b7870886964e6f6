#pragma once
#include "bankcraft/core/Membership.h"

#include <QDialog>
#include <memory>

class DataGrid;
class QPushButton;
class RecordSearch;
class RowSet;

namespace bankcraft {

class Tdm;

// "Копирование программ": a source programme of any level on the left, a target programme of the
// current level (not the source) on the right, each with the topics that have its members and the
// documents of the topic that have them there. ">" under the documents copies the selected
// document's members, ">" under the topics the selected topic's, ">>" every topic's; what the target
// has already stays as it is. Nothing is asked. Each side has its own programme search.
class TfmProgCopy : public QDialog {
    Q_OBJECT
  public:
    // Throws db::Error when the lists cannot be read.
    TfmProgCopy(Tdm& dm, QWidget* parent = nullptr);
    ~TfmProgCopy() override;

    // One side: its programmes, its topics and its documents.
    struct Side {
        std::unique_ptr<RowSet> progs;
        std::unique_ptr<RowSet> topics;
        std::unique_ptr<RowSet> docs;
        QList<DataGrid*> grids;
    };
    const Side& source() const { return m_from; }
    const Side& target() const { return m_to; }
    RecordSearch& sourceSearch() const { return *m_searchFrom; }
    RecordSearch& targetSearch() const { return *m_searchTo; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void readTargets();
    void readTopics(Side& side);
    void readDocuments(Side& side);
    void copy(CopyScope::Kind kind);
    void updateButtons();
    void guarded(const std::function<void()>& read);

    Tdm& m_dm;
    bool m_reading = false;
    Side m_from;
    Side m_to;
    QPushButton* m_copyAll = nullptr;
    QPushButton* m_copyTopic = nullptr;
    QPushButton* m_copyDoc = nullptr;
    RecordSearch* m_searchFrom = nullptr;
    RecordSearch* m_searchTo = nullptr;
};

} // namespace bankcraft
