#pragma once
#include "RowSet.h"
#include "bankcraft/core/BankKeys.h"
#include "bankcraft/core/QuestionImport.h"
#include "bankcraft/core/QuestionTextExport.h"

#include <QObject>
#include <memory>
#include <optional>

namespace bankcraft {

class Tdm;

// Numbers within a parent: question numbers in their numbering group (topic code, document code,
// section, chapter, paragraph) and option numbers within a question.
namespace numbering {
// The number a group offers next: its largest number plus 1, or 1 for an empty group.
int freeNumber(const QList<int>& inUse);
// Whether `number` is held by another row than the one being saved; `ownStored` is that row's number
// as stored when it is stored in the same group (counted once, as itself).
bool heldByAnother(QList<int> inUse, int number, std::optional<int> ownStored);
// A new option's number: the count of options shown plus 1, or the largest number plus 1 when the
// question already has an option with that number.
int newAnswerNumber(int shown, const QList<int>& inUse);
} // namespace numbering

// The question editor's work without windows: topics, the documents of the current topic, the
// questions of the pair and the options of the current question, each list following the one above.
// - A question below the current level is read-only (its options too); it can still be deleted.
// - A new question belongs to the current pair and the current level, its SysQuestCode drawn from
//   GN_SYSQUESTCODE when it is begun; without a document in the topic there is no pair for it, and
//   the insert is refused with a message.
// - A question saved after one of its numbers (or its level) changed is checked against its group:
//   a number another question holds is told and replaced by the group's free number. A save the
//   database refuses (the group's unique key held by another designer's save included) is told as a
//   number to change and the change is dropped. Either way the lists are read again for their counts
//   and the cursor returns to the question.
// - Deleting a question takes its options and programme memberships with it in one transaction;
//   "Нет" leaves all three.
// - A new option is numbered by numbering::newAnswerNumber; an option whose number was changed is
//   checked like a question's number.
// Every write is committed at once on the data module's detail transaction.
class QuestionEditor : public QObject {
    Q_OBJECT
  public:
    explicit QuestionEditor(Tdm& dm, QObject* parent = nullptr);
    ~QuestionEditor() override;

    Tdm& dm() const { return m_dm; }
    // TEMACODE, TEMALEVEL, TEMANAME, QCNT: the data module's topic list.
    RowSet& topics() const;
    // DOCCODE, DOCNAME, DOCFILE, DOCLEVEL, TEMACODE, TEMALEVEL, QCNT.
    RowSet& documents() const { return *m_docs; }
    // Every column of QUEST.
    RowSet& questions() const { return *m_quests; }
    // Every column of ANSWER.
    RowSet& answers() const { return *m_answers; }

    // Reads the four lists from the first topic down. Throws db::Error.
    void open();
    // Drops an edit in progress and closes the lists; the detail transaction is rolled back.
    void close();
    // Reads the lists again (their counts change) and returns to the current question.
    void reread();

    bool hasDocument() const;
    bool hasQuestion() const;
    // Whether the current question may be changed here (its level is not below the current level).
    bool questionEditable() const;
    // The current question's key; nothing without a question.
    std::optional<QuestKey> currentQuestion() const;
    // Moves the lists to a question of the bank: its topic, its document, then the question. False
    // when the bank has no such question, the lists do not show it, or an edit is open. Throws
    // db::Error when the question's place cannot be read.
    bool locateQuestion(const QuestKey& quest);

    // The questions.
    bool insertQuestion();
    bool editQuestion();
    // Sets a column of the question being edited (begins the edit); a number or the level marks the
    // question for the number check.
    void setQuestField(const QString& field, const QVariant& value);
    bool numberChanged() const { return m_numberChanged; }
    // Checks and saves the question being edited; false when it stays in editing (a number missing)
    // or the database refused it (the change is then dropped).
    bool postQuestion();
    void cancelQuestion();
    // Asks first; true when the question is gone.
    bool deleteQuestion();

    // Picture and library link of the current question; each saves it at once. False when there is
    // no question, it is read-only, or nothing changed.
    bool attachPicture(const QString& file);
    bool removePicture();
    bool setHelpFile(const QString& reference);
    bool removeHelpFile();

    // The options. Insert, edit, post, cancel and delete are those of answers(); these add the
    // numbering and the level rule.
    bool answerNumberChanged() const { return m_ansNumberChanged; }

    // Imports a text into the current pair: an edit in progress is dropped, and the lists are read
    // again afterwards (unless there was no text to import).
    // GIFT and Aiken questions go to `place`.
    ImportOutcome importText(const QString& text, ImportFormat format = ImportFormat::Own,
                             const QuestionPlace& place = {});
    // The place of a GIFT or Aiken text's questions as typed ("2|1|4"); any place for our own format,
    // whose blocks carry theirs. Nothing (the refusal shown) when the text is no place.
    std::optional<QuestionPlace> importPlace(ImportFormat format, const QString& typed) const;
    // The questions of the current pair, of its document in every topic, or of its whole topic, as
    // committed, written in the import format. Nothing (the refusal shown) without a current document.
    std::optional<TextExport> exportText(TextExportScope::Kind kind);

  signals:
    // The current question moved, or the lists were read again.
    void questionChanged();

  private:
    void readDocuments();
    void readQuestions();
    void readAnswers();
    QList<int> questCodesInUse(const db::Row& row) const;
    QList<int> ansCodesInUse() const;
    bool checkRequired(const db::Row& row);
    void checkNumber();
    void checkAnswerNumber(db::Row& answer);
    bool changeQuestion(const QString& field, const QVariant& value);
    void information(const QString& text) const;

    Tdm& m_dm;
    std::unique_ptr<RowSet> m_docs;
    std::unique_ptr<RowSet> m_quests;
    std::unique_ptr<RowSet> m_answers;
    int m_quiet = 0; // lists being read again: no following
    bool m_numberChanged = false;
    bool m_ansNumberChanged = false;
    bool m_posting = false;
    QVariant m_ansCodeAtStart;
};

} // namespace bankcraft
