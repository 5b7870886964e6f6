#pragma once
#include "protocols/ModalRunner.h"

#include <QDialog>

class DataGrid;
class QLineEdit;
class RecordNavigator;
class RecordSearch;

namespace bankcraft {

class CardSetEditor;
class Tdm;

// "Формирование билетов в комплекте "<set>"": the cards of the data module's SelQCardSetCode, named and
// numbered in place under the navigator; the questions on the current card; beneath them the bank's
// topics, the documents of the topic and the questions of the pair, with the current question's place
// in its document. A double-click (or Enter) on a bank question puts it on the card, on a question of
// the card takes it off. "Найти" looks for bank questions by code or text; "Печать" shows the
// printout of the whole set. The rules are CardSetEditor's.
class TfmQCard : public QDialog {
    Q_OBJECT
  public:
    // Throws db::Error when the lists cannot be read.
    TfmQCard(Tdm& dm, const QString& setName, QWidget* parent = nullptr);
    ~TfmQCard() override;

    // How the print preview is shown; modal by default.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }

    CardSetEditor& editor() const { return *m_editor; }
    DataGrid* cardGrid() const { return m_cards; }
    DataGrid* lineGrid() const { return m_lines; }
    DataGrid* topicGrid() const { return m_topics; }
    DataGrid* documentGrid() const { return m_docs; }
    DataGrid* questionGrid() const { return m_quests; }
    RecordNavigator* navigator() const { return m_nav; }
    RecordSearch& search() const { return *m_search; }

    // "Печать".
    void print();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* bankPane();
    void showPlace();
    void addCurrentQuestion();

    Tdm& m_dm;
    QString m_setName;
    CardSetEditor* m_editor;
    ModalRunner m_runner;
    DataGrid* m_cards = nullptr;
    DataGrid* m_lines = nullptr;
    DataGrid* m_topics = nullptr;
    DataGrid* m_docs = nullptr;
    DataGrid* m_quests = nullptr;
    QList<QLineEdit*> m_place;
    RecordNavigator* m_nav = nullptr;
    RecordSearch* m_search = nullptr;
};

} // namespace bankcraft
