#pragma once
#include "RowSet.h"
#include "bankcraft/core/BankKeys.h"

#include <QObject>
#include <memory>

namespace bankcraft {

class Tdm;

// The cards of one card set and the questions on them, as the card editor works with them, without
// windows.
// - A new card gets the set's largest number plus 1 (1 in an empty set). A card saved with a number
//   that another card of the set holds is told so ("Билет с кодом N уже существует") and gets the
//   largest number plus 1; a card saved with its own number passes.
// - A card's questions go with it: a card given another number keeps them, a deleted card takes them
//   with it, each in the transaction of the card's own change. A new card never finds questions left
//   under its number.
// - A question is put on the current card once ("уже внесено в билет" the second time); it may stand on
//   other cards of the set too. Lines are written and committed one at a time in the data module's
//   detail transaction, and the card's list is read again at the same row.
// - Beneath the cards the bank's topics, the documents of the current topic and the questions of the
//   current pair are read; while following is on, moving in the card's questions (or to another card)
//   moves them to where the card's current question lives. Following is off while the editor opens
//   its data and while a list is read again.
class CardSetEditor : public QObject {
    Q_OBJECT
  public:
    // The set `setCode` of the data module's bank. Nothing is read until open().
    CardSetEditor(Tdm& dm, int setCode, QObject* parent = nullptr);
    ~CardSetEditor() override;

    int setCode() const { return m_setCode; }
    // The cards: QCARDSETCODE, QCARDCODE, QCARDNAME, QCNT (questions on the card), by number.
    RowSet& cards() const { return *m_cards; }
    // The questions on the current card: TEMACODE, TEMALEVEL, DOCCODE, DOCLEVEL, SYSQUESTCODE,
    // SYSQUESTLEVEL, RAZDCODE, GLAVACODE, PARACODE, QUESTCODE.
    RowSet& lines() const { return *m_lines; }
    // The documents of the data module's current topic with that topic's questions in each (QCNT).
    RowSet& documents() const { return *m_docs; }
    // The questions of the current topic and document, in their order within the document.
    RowSet& questions() const { return *m_quests; }

    // Reads the cards, the first card's questions, the topics, the first topic's documents and the
    // first pair's questions, then turns following on. Throws db::Error.
    void open();
    // Drops a card being typed and closes every list, the data module's topics included.
    void close();

    bool following() const { return m_following; }
    // Moves the topics, documents and questions to the card's current question.
    void follow();

    // The largest card number of the set; 0 for a set without cards. Throws db::Error.
    int maxCode() const;
    // Whether a card of the set has the number. Throws db::Error.
    bool hasCode(int code) const;

    enum class AddResult { Added, AlreadyOnCard, NoCard, Failed };
    // Puts the question on the current card; a card still being typed is saved first. Every refusal
    // and failure is told to the user.
    AddResult addLine(const QuestKey& quest);
    // Takes the current question off the current card at once; false (and "Ошибка удаления") when
    // the database refuses.
    bool removeLine();

  private:
    // Opens a list; a list the database does not give is reported and left closed.
    bool openOrReport(RowSet& rows);
    void readLines(int row);
    void readDocuments();
    void readQuestions();
    // Reads the cards (for their counts) and the card's questions again at `row`, not following.
    void reread(int row);
    void numberCard(db::Row& card);
    QVariantMap cardKey() const;

    Tdm& m_dm;
    int m_setCode;
    std::unique_ptr<RowSet> m_cards;
    std::unique_ptr<RowSet> m_lines;
    std::unique_ptr<RowSet> m_docs;
    std::unique_ptr<RowSet> m_quests;
    bool m_following = false;
};

} // namespace bankcraft
