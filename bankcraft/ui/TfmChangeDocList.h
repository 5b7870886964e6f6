#pragma once
#include "bankcraft/core/PairEditor.h"

#include <QDialog>

class QTableWidget;

namespace bankcraft {

// "Изменение связей "Тема -- Документы"": the documents of one topic (top) and those that can be
// linked to it (bottom). A double-click or Enter on a row moves it to the other list (a document
// with questions in the topic stays); "Сохранить" writes the differences and closes, "Выход"
// closes without writing.
class TfmChangeDocList : public QDialog {
    Q_OBJECT
  public:
    // Throws db::Error when the lists cannot be read.
    TfmChangeDocList(Tdm& dm, const TemaKey& topic, const QString& topicName, QWidget* parent = nullptr);

    const PairEditor& editor() const { return m_editor; }

    // The moves, by row of the grid.
    void unlinkRow(int row);
    void linkRow(int row);
    void save();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void render();

    Tdm& m_dm;
    PairEditor m_editor;
    QTableWidget* m_sgSelDoc = nullptr;
    QTableWidget* m_sgAllDoc = nullptr;
};

} // namespace bankcraft
