#pragma once
#include <QDialog>
#include <memory>

class DataGrid;
class QPushButton;
class RowSet;

namespace bankcraft {

class Tdm;

// "Перемещение документов": the bank's topics ("Из темы"), the documents of the selected topic
// ("Перенести документ") and every other topic ("В тему"). "Перенести" asks, then moves the selected
// document with its questions into the target topic in one unit of work; a move the database refuses
// is taken back whole and told, in Russian with the server's text after it.
class TfmDocMove : public QDialog {
    Q_OBJECT
  public:
    // Throws db::Error when the lists cannot be read.
    TfmDocMove(Tdm& dm, QWidget* parent = nullptr);
    ~TfmDocMove() override;

    RowSet& documents() const { return *m_docRows; }
    RowSet& targets() const { return *m_targetRows; }

    // "Перенести".
    void move();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void readFromTopic();
    void updateButtons();

    Tdm& m_dm;
    bool m_reading = false;
    std::unique_ptr<RowSet> m_docRows;
    std::unique_ptr<RowSet> m_targetRows;
    DataGrid* m_topics = nullptr;
    DataGrid* m_docs = nullptr;
    DataGrid* m_targets = nullptr;
    QPushButton* m_move = nullptr;
};

} // namespace bankcraft
