#pragma once
#include "Row.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class MessageService;

namespace db {
class Transaction;
}

// The search input that converts as a whole to an integer is a record code: leading blanks are
// skipped, then an optional sign and decimal digits only, within the range of a 32-bit integer.
// Anything else (trailing blanks, inner blanks, letters, an empty line) is a text to look for.
std::optional<int> searchCode(const QString& text);

// The values of `fields` in `row`, keyed by the names as written in `fields`.
QVariantMap keyOf(const db::Row& row, const QStringList& fields);
// Exact match of a row on every field of a key (numbers compared as numbers).
bool rowMatchesKey(const db::Row& row, const QVariantMap& key);

// How a search for a code runs in a window.
enum class CodeMode {
    Query,          // the code query gives the hits, stepped like those of a text search
    LocateDirectly, // no query: the main list is located on its key field = the code, counter "1 из 1"
    SingleHit,      // the code query's first hit is shown as "1 из 1" and the hit list is closed
};

// One list of a window that a hit locates, with the fields of the hit that make its key.
struct SearchStep {
    QString list;
    QStringList keyFields;
};

// One window's search: its two queries (the typed text or the code is bound as :TextToFind),
// the lists a hit locates in turn, and the further values the window binds.
struct SearchConfig {
    QString codeSql;
    QString textSql;
    CodeMode codeMode = CodeMode::Query;
    QList<SearchStep> steps;
    // Names of the further parameters of both queries, set with RecordSearch::setParameter.
    QStringList parameters;
    // The programme-membership window reports a hit whose question its list does not hold.
    bool reportUnavailable = false;
};

// The search of one list window: "Найти" runs a code or text query and keeps its rows as the hit
// list, "<" and ">" step through them; every hit shown locates the window's lists in turn. The
// state (counter text and the enabling of "<" and ">") is exposed for the window's controls.
class RecordSearch : public QObject {
    Q_OBJECT
  public:
    // Locates one list on a key (field names as in the step's key fields); false when no row
    // matches, in which case the list stays where it was.
    using Locate = std::function<bool(const QVariantMap& key)>;
    // Asks the user for the search line; an empty answer means cancelled.
    using AskText = std::function<QString()>;

    RecordSearch(SearchConfig config, db::Transaction& tr, MessageService& messages,
                 QObject* parent = nullptr);

    const SearchConfig& config() const { return m_config; }
    MessageService& messages() const { return m_messages; }
    void setTransaction(db::Transaction& tr) { m_tr = &tr; }

    // One locate function per step of the configuration, in the same order.
    void setLocators(QList<Locate> locators) { m_locators = std::move(locators); }
    void setParameter(const QString& name, const QVariant& value) { m_params.insert(name, value); }
    void setAskText(AskText ask) { m_ask = std::move(ask); }
    bool hasAskText() const { return bool(m_ask); }

    // "Найти": asks for the line, then searches it.
    void find();
    // Searches a line; an empty line changes nothing. Database failures propagate as db::Error.
    void search(const QString& text);
    // "<" and ">"; outside the hit list they do nothing.
    void prev();
    void next();
    // Closes the hit list: counter empty, "<" and ">" disabled.
    void close();

    QString counterText() const { return m_counter; }
    bool prevEnabled() const { return m_prevEnabled; }
    bool nextEnabled() const { return m_nextEnabled; }
    const db::Rows& hits() const { return m_hits; }
    int hitCount() const { return int(m_hits.size()); }
    // Number of the current hit counted from 1; 0 without a hit list.
    int currentHit() const { return m_current + 1; }

  signals:
    // The counter text or the enabling of "<" or ">" changed.
    void stateChanged();

  private:
    db::Rows runQuery(const QString& sql, const QVariantMap& params) const;
    void locateDirectly(const QString& text, int code);
    void showCurrent();
    bool locate(int step, const QVariantMap& key) const;
    void setState(const QString& counter, bool prevEnabled, bool nextEnabled);
    void reportNotFound(const QString& text) const;
    QString counterFor(int k) const;

    SearchConfig m_config;
    db::Transaction* m_tr;
    MessageService& m_messages;
    QList<Locate> m_locators;
    QVariantMap m_params;
    AskText m_ask;

    db::Rows m_hits;
    int m_current = -1;
    std::optional<int> m_code;
    QString m_counter;
    bool m_prevEnabled = false;
    bool m_nextEnabled = false;
};
