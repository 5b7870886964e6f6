#pragma once
#include "testdesk/core/Composition.h"
#include "testdesk/core/TestContext.h"

#include <QString>
#include <QVector>

namespace testdesk {

// One data row of the document grid sgDoc: a single document, or one group of documents.
struct DocGridRow {
    QVector<int> docs; // indexes into the topic's Docs: the document, or every member of the group
    int grp = 0;       // the group number; 0 for a single document
    QString code;      // "Код": DocCode, empty for a group
    QString level;     // "Ур.": DocLevel, empty for a group
    QString name; // "Документ": DocName; for a group "{code/level} name" per member, blank line between
    int total = 0;       // "всего": QCnt, for a group the members' sum
    QString count;       // "выбрать" as the user typed it
    bool marked = false; // the hidden mark column holds the next free group number
};

// The composition window's logic over TestContext.Composition: the document grid of the current
// topic, the count checks, marking, grouping, renumbering and the totals shown under the grids.
// Rows are counted from 0 (grid row r + 1); a topic without documents has no rows (the window shows
// one empty row).
class CompositionEditor {
  public:
    static inline const QString CountError = QStringLiteral("Введите целое число");
    static inline const QString CountErrorCaption = QStringLiteral("Ошибка");

    explicit CompositionEditor(TemaList& composition) : m_composition(composition) {}

    TemaList& composition() { return m_composition; }
    const TemaList& composition() const { return m_composition; }
    int currentTopic() const { return m_topic; }
    const QVector<DocGridRow>& rows() const { return m_rows; }
    // The number a marked row carries in the hidden column: the current topic's next free group.
    int nextFreeGroup() const { return m_nextGroup; }

    // Renders a topic into the grid (FillTemaDoc) without leaving the current one; the topic's SelCnt
    // becomes the sum of the grid's counts. An index outside the composition shows nothing. After the
    // composition has been rebuilt (another programme, a saved test) call showTopic(0), not
    // moveToTopic: the grid still holds the rows of the old composition.
    void showTopic(int topic);
    // Before the topic grid moves and before launching or saving: renumber the current topic's groups
    // and copy the grid's counts back into its documents.
    void leaveTopic();
    // leaveTopic, then showTopic(topic).
    void moveToTopic(int topic);

    // The cell editor's text for "выбрать".
    void setCount(int row, const QString& text);
    // Checks the row being left: a text that is not an integer becomes "0" and the message
    // CountError (caption CountErrorCaption, error icon) is returned for the window to show; a number
    // above "всего" becomes "всего"; a negative number becomes "0". Empty result: nothing to show.
    QString leaveRow(int row);
    // On leaving the grid: every row whose count is at least its "всего" gets "всего".
    void leaveGrid();

    // A mouse press on any column except "выбрать".
    void toggleMark(int row);
    // "Группировать": the marked rows (groups included) become one new group with count 0.
    void group();
    // "Разгруппировать": the documents of the marked rows become single rows with count 0.
    void ungroup();

    // "Выбрано по теме:": the sum of the grid's counts.
    int topicSelected() const;
    // "Выбрано всего:": the grid's sum plus every other topic's documents, each group counted once.
    int totalSelected() const;
    // "Всего вопросов:".
    int totalQuestions() const { return questionTotal(m_composition); }

  private:
    bool hasTopic() const { return m_topic >= 0 && m_topic < m_composition.size(); }
    void copyBack();
    void regroupMarked(bool intoNewGroup);
    void refreshTopicCount();

    TemaList& m_composition;
    int m_topic = -1;
    QVector<DocGridRow> m_rows;
    int m_nextGroup = 1;
};

// The grid text of a count: its value, or 0 for a text that is not an integer.
int countValue(const QString& text);

// Refusal texts of the composition window (caption "Внимание", information icon); empty when the
// action may go on.
QString launchRefusal(const TestContext& ctx, int totalSelected); // "Тестирование"
QString saveRefusal(const TestContext& ctx, int totalSelected);   // "Сохранить" of the test editor

} // namespace testdesk
