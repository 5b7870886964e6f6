#pragma once
#include "RecordSearch.h"

#include <QObject>
#include <array>
#include <memory>

class MessageService;
class RowSet;
namespace db {
class Transaction;
}

namespace studydesk {

// The three chained levels of the learning browser over one programme: its topics, the documents of
// the current topic and the questions of the current topic and document, each holding only what
// leads to a question of the programme. A level's list is re-run whenever its master moves to another
// row, and its first row becomes current.
//
// Each level also has a scroll bar whose position stands for the number of the current row. The bars
// follow the user, not the lists: moving a bar moves its list by the difference between the new and
// the old position, one row at a time, and a list moved otherwise (by a search) leaves its bar where
// it was. Only a re-run puts a bar back to 1, with the new list's size as its maximum.
class LearnLevels : public QObject {
    Q_OBJECT
  public:
    enum Level { Topic, Document, Question };
    struct Bar {
        int position = 1;
        int maximum = 1;
    };

    // Database failures of a bar move are shown through `messages`.
    LearnLevels(db::Transaction& tr, MessageService& messages, QObject* parent = nullptr);
    ~LearnLevels() override;

    // Reads the programme's topics, the documents of its first topic, their first document's
    // questions and the sizes of the three lists. Throws db::Error.
    void open(int progCode, int progLevel);
    void close();

    RowSet& topics() const { return *m_lists[Topic]; }
    RowSet& documents() const { return *m_lists[Document]; }
    RowSet& questions() const { return *m_lists[Question]; }
    RowSet& list(Level level) const { return *m_lists[level]; }

    // The sizes the count queries gave: topics of the programme, documents of the current topic,
    // questions of the current topic and document.
    int count(Level level) const { return m_counts[level]; }
    Bar bar(Level level) const { return m_bars[level]; }

    // The user moved the level's bar to `position`. Every row passed on the way becomes current in
    // turn, with the re-runs below it; a move past the first or last row stops there. A database
    // failure is reported and ends the move.
    void moveBar(Level level, int position);

    // How a search hit is shown: its topic, its document and the question itself made current in
    // this order, each by its code and level.
    QList<RecordSearch::Locate> locators();

  signals:
    // The current row of `level` is another one (or its list was re-run); the levels below it have
    // been re-run as well. Emitted once for every row passed.
    void changed(studydesk::LearnLevels::Level level);
    // A bar's position or maximum changed.
    void barsChanged();

  private:
    QVariantMap programme() const;
    void reload(Level level);
    void step(Level level, int index);
    bool locate(Level level, const QVariantMap& key);

    db::Transaction& m_tr;
    MessageService& m_messages;
    std::array<std::unique_ptr<RowSet>, 3> m_lists;
    std::array<int, 3> m_counts{};
    std::array<Bar, 3> m_bars{};
    int m_progCode = 0;
    int m_progLevel = 0;
};

} // namespace studydesk
