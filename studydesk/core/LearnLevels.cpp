/*
 * Keeps three nested lists for learning a programme: its topics, the documents of the current
 * topic and the questions of the current document. Each list counts only questions that QuestProg
 * ties to the programme. Each level has a list query and a count query that take the same
 * parameters. Reloading a level opens its list, counts its rows, resets its bar and then reloads
 * the level below from the current row. `step`, `moveBar` and `locate` change the current row of a
 * level and cascade downward. `open` must run before any of them.
 */
#include "studydesk/core/LearnLevels.h"

#include "DbError.h"
#include "MessageService.h"
#include "RowSet.h"
#include "Statement.h"

namespace studydesk {

namespace {

// The membership test every level shares: the question `q` belongs to the programme.
const QString kInProgramme = QStringLiteral(
    "EXISTS (Select * from QuestProg qp where qp.ProgCode= :ProgCode AND qp.ProgLevel= :ProgLevel "
    "AND qp.SysQuestCode= q.SysQuestCode AND qp.SysQuestLevel= q.SysQuestLevel )");
// Correlated with the outer alias `t`, so one topic is tested per row.
const QString kTopicHasQuestions =
    QStringLiteral(
        "EXISTS (Select * from Quest q where q.TemaCode= t.TemaCode AND q.TemaLevel= t.TemaLevel AND ") +
    kInProgramme + QStringLiteral(" )");
// Correlated with the outer alias `d`; the topic comes from parameters because the count query has
// no `t` alias.
const QString kDocumentHasQuestions =
    QStringLiteral(
        "EXISTS (Select * from Quest q where q.TemaCode= :TemaCode AND q.TemaLevel= :TemaLevel AND "
        "q.DocCode= d.DocCode AND q.DocLevel= d.DocLevel AND ") +
    kInProgramme + QStringLiteral(" )");
// Shared tail of the question list and its count, so both apply exactly the same filter.
const QString kQuestionsOfDocument = QStringLiteral(
    "from Quest q where q.TemaLevel= :TemaLevel AND q.TemaCode= :TemaCode AND q.DocCode= :DocCode "
    "AND q.DocLevel= :DocLevel AND EXISTS (Select * from QuestProg qp where qp.SysQuestCode= "
    "q.SysQuestCode AND qp.SysQuestLevel= q.SysQuestLevel AND qp.ProgCode= :ProgCode AND "
    "qp.ProgLevel= :ProgLevel)");

// The count is read separately from the list and sets the range of that level's bar.
struct LevelSql {
    RowSetSql list;
    QString count;
};

const LevelSql& levelSql(LearnLevels::Level level) {
    // The entries follow Topic, Document, Question, because `level` is the index. The topic and
    // document queries join Programm and Tema so that their rows carry the codes that
    // `masterParams` reads for the level below.
    static const std::array<LevelSql, 3> sql{{
        {{QStringLiteral("select t.TemaCode, t.TemaLevel, t.TemaName, p.ProgCode, p.ProgLevel from TEMA t, "
                         "Programm p where ") +
              kTopicHasQuestions +
              QStringLiteral(" AND p.ProgCode= :ProgCode AND p.ProgLevel= :ProgLevel ORDER BY TemaCode"),
          {},
          {},
          {},
          {QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")},
          {},
          {}},
         QStringLiteral("Select COUNT(*) as qCnt from TEMA t where ") + kTopicHasQuestions},
        {{QStringLiteral("Select d.DocCode, d.DocLevel, d.DocName, t.TemaCode, t.TemaLevel, t.TemaName, "
                         "p.ProgCode, p.ProgLevel from Doc d, Tema t, Programm p where ") +
              kDocumentHasQuestions +
              QStringLiteral(
                  " AND t.TemaCode= :TemaCode AND t.TemaLevel= :TemaLevel AND p.ProgCode= :ProgCode "
                  "AND p.ProgLevel= :ProgLevel ORDER BY DocCode"),
          {},
          {},
          {},
          {QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")},
          {},
          {}},
         QStringLiteral("Select COUNT(*) as qCnt from Doc d where ") + kDocumentHasQuestions},
        {{QStringLiteral("Select q.SysQuestCode, q.SysQuestLevel, q.QuestText, q.PictFile, q.PictBody, "
                         "q.HelpFile ") +
              kQuestionsOfDocument + QStringLiteral(" ORDER BY SysQuestCode"),
          {},
          {},
          {},
          {QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")},
          {},
          {}},
         QStringLiteral("Select COUNT(*) as qCnt ") + kQuestionsOfDocument},
    }};
    // `at` throws std::out_of_range for any level outside the three entries.
    return sql.at(level);
}

// The parameters a detail takes from its master's current row; nulls when the master is empty.
QVariantMap masterParams(const RowSet& master, const QStringList& fields) {
    QVariantMap params;
    for (const QString& f : fields)
        params.insert(f, master.current().has(f) ? master.current().value(f) : QVariant());
    return params;
}

// ProgCode and ProgLevel are read from the current topic row, which carries them through the
// Programm join.
const QStringList kTopicFields{QStringLiteral("ProgCode"), QStringLiteral("ProgLevel"),
                               QStringLiteral("TemaCode"), QStringLiteral("TemaLevel")};
const QStringList kDocumentFields =
    kTopicFields + QStringList{QStringLiteral("DocCode"), QStringLiteral("DocLevel")};

} // namespace

LearnLevels::LearnLevels(db::Transaction& tr, MessageService& messages, QObject* parent)
    : QObject(parent), m_tr(tr), m_messages(messages) {
    // The lists are made once here; `open` and `close` only reopen and close them.
    for (Level level : {Topic, Document, Question})
        m_lists[level] = std::make_unique<RowSet>(tr, levelSql(level).list, &messages);
}

LearnLevels::~LearnLevels() = default;

QVariantMap LearnLevels::programme() const {
    return {{QStringLiteral("ProgCode"), m_progCode}, {QStringLiteral("ProgLevel"), m_progLevel}};
}

void LearnLevels::open(int progCode, int progLevel) {
    close();
    m_progCode = progCode;
    m_progLevel = progLevel;
    // Reloading the topics cascades to the documents and questions, so one call fills all three
    // levels.
    reload(Topic);
    emit changed(Topic);
    emit barsChanged();
}

void LearnLevels::close() {
    // Closed from the bottom up; every count and bar is reset to zero or empty.
    for (Level level : {Question, Document, Topic}) {
        m_lists[level]->close();
        m_counts[level] = 0;
        m_bars[level] = {};
    }
}

// Topics take the programme. Documents take the current topic row. Questions take the current
// document row, which also carries the topic and programme codes.
void LearnLevels::reload(Level level) {
    const QVariantMap params = level == Topic      ? programme()
                               : level == Document ? masterParams(topics(), kTopicFields)
                                                   : masterParams(documents(), kDocumentFields);
    RowSet& rows = list(level);
    rows.setParams(params);
    rows.open();
    m_counts[level] = db::scalar(m_tr, levelSql(level).count, params).toInt();
    m_bars[level] = {1, m_counts[level]};
    // Recursion: Topic reloads Document, which reloads Question.
    if (level != Question)
        reload(Level(level + 1));
}

// Only the stepped level emits `changed`; the lower levels are reloaded silently. The bars change
// only when a lower level was reloaded.
void LearnLevels::step(Level level, int index) {
    list(level).setCurrentIndex(index);
    if (level != Question)
        reload(Level(level + 1));
    emit changed(level);
    if (level != Question)
        emit barsChanged();
}

void LearnLevels::moveBar(Level level, int position) {
    Bar& bar = m_bars[level];
    // Example: a maximum of 5 and a request of 9 give 5; a maximum of 0 gives 1. With the bar at
    // 2, a request of 5 gives a difference of 3, which means three forward steps.
    position = qBound(1, position, qMax(1, bar.maximum));
    const int difference = position - bar.position;
    if (difference == 0)
        return;
    // The bar takes the requested position before stepping, even if the list ends early and the
    // loop breaks.
    bar.position = position;
    emit barsChanged();
    const RowSet& rows = list(level);
    const int direction = difference > 0 ? 1 : -1;
    // A failing step is reported, and any remaining steps are dropped.
    try {
        for (int i = 0; i < std::abs(difference); ++i) {
            const int next = rows.currentIndex() + direction;
            if (next < 0 || next >= rows.count())
                break;
            step(level, next);
        }
    } catch (const db::Error& e) {
        m_messages.error(QStringLiteral("Ошибка"), e.message());
    }
}

// The search is linear; it stops at the first row matching `key` and steps only if that row is not
// already current. It returns true even when the row does not move.
bool LearnLevels::locate(Level level, const QVariantMap& key) {
    const RowSet& rows = list(level);
    for (int i = 0; i < rows.count(); ++i)
        if (rowMatchesKey(rows.rows().at(i), key)) {
            if (i != rows.currentIndex())
                step(level, i);
            return true;
        }
    return false;
}

// Gives one locator per level, in Topic, Document, Question order. Each captures `this`, so it
// must not outlive this object.
QList<RecordSearch::Locate> LearnLevels::locators() {
    QList<RecordSearch::Locate> out;
    for (Level level : {Topic, Document, Question})
        out << [this, level](const QVariantMap& key) { return locate(level, key); };
    return out;
}

} // namespace studydesk
