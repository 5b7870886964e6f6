#pragma once
#include "protocols/ModalRunner.h"

#include <QDialog>
#include <memory>

class DataGrid;
class RowSet;

namespace bankcraft {

class Tdm;

// "Просмотр связей "Тема -- Документы"": the topics (the data module's list) and, for the selected
// one, the documents linked to it with the number of their questions in the topic. "Изменить"
// opens the pair editor for the topic and reads the documents again afterwards.
class TfmTemaDoc : public QDialog {
    Q_OBJECT
  public:
    // Throws db::Error when the lists cannot be read.
    TfmTemaDoc(Tdm& dm, QWidget* parent = nullptr);
    ~TfmTemaDoc() override;

    // How the pair editor is shown; modal by default.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }

    DataGrid* topicGrid() const { return m_topics; }
    DataGrid* docGrid() const { return m_docs; }
    RowSet& documents() const { return *m_docRows; }

    void changeClicked();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void readDocuments();

    Tdm& m_dm;
    std::unique_ptr<RowSet> m_docRows;
    DataGrid* m_topics = nullptr;
    DataGrid* m_docs = nullptr;
    ModalRunner m_runner;
};

} // namespace bankcraft
