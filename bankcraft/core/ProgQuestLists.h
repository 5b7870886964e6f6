#pragma once
#include "RowSet.h"
#include "bankcraft/core/BankKeys.h"
#include "bankcraft/core/Membership.h"

#include <QObject>
#include <memory>

namespace bankcraft {

class Tdm;

// The lists of the programme-to-questions editor, without windows: the programmes of the current
// level, every topic, the documents of the current topic and the questions of the current pair, all
// seen through the selected programme in one of two modes.
// - Adding mode: the questions not yet in the programme, and counts of those (the programme's count
//   covers the whole bank). Removal mode: the programme's members and counts of them.
// - Each list follows the one above it. Switching the mode keeps the programme, topic and document
//   and shows the questions from the first; switching to the active mode does nothing.
// - act() adds (or removes) the questions of a scope in the mode's sense, as one unit of work, then
//   reads the counts again where they stood; after a single question the question list stands on
//   the one that followed it (adding) or preceded it (removing).
// All lists read on the data module's reference transaction, so they see every committed change.
class ProgQuestLists : public QObject {
    Q_OBJECT
  public:
    enum class Mode { Adding, Removal };

    explicit ProgQuestLists(Tdm& dm, QObject* parent = nullptr);
    ~ProgQuestLists() override;

    // PROGCODE, PROGNUM, PROGNAME, PROGLEVEL, QCNT.
    RowSet& programmes() const { return *m_progs; }
    // TEMACODE, TEMALEVEL, TEMANAME, PROGCODE, PROGLEVEL, QCNT.
    RowSet& topics() const { return *m_topics; }
    // DOCCODE, DOCLEVEL, DOCNAME, TEMACODE, TEMALEVEL, QCNT.
    RowSet& documents() const { return *m_docs; }
    // The QUEST rows of the pair in order of section, chapter, paragraph and number.
    RowSet& questions() const { return *m_quests; }

    Mode mode() const { return m_mode; }
    // Opens every list in adding mode. Throws db::Error.
    void open();
    void close();
    // Throws db::Error; false when the mode was active already.
    bool setMode(Mode mode);

    // The current rows; a default key when the list has none.
    ProgKey programme() const;
    TemaKey topic() const;
    DocKey document() const;
    QuestKey question() const;

    // Writes or deletes the scope's memberships for the current programme in the mode's sense and
    // reads the lists again. Throws db::Error (nothing written, the lists read again).
    int act(const MemberScope& scope);
    // The programme, topic and document lists again at their rows, and the questions at `row`
    // (the nearest row that exists). Throws db::Error.
    void reread(int questionRow);

  signals:
    // The lists were read again (after a move in a list above, a switch or an action).
    void listsRead();

  private:
    // Each list and those below it, the questions at `questionRow`.
    void readTopics(int questionRow = 0);
    void readDocuments(int questionRow = 0);
    void readQuestions(int questionRow);
    void useModeTexts();

    Tdm& m_dm;
    Mode m_mode = Mode::Adding;
    bool m_reading = false;
    std::unique_ptr<RowSet> m_progs;
    std::unique_ptr<RowSet> m_topics;
    std::unique_ptr<RowSet> m_docs;
    std::unique_ptr<RowSet> m_quests;
};

} // namespace bankcraft
