#pragma once
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

class MessageService;
class RowSet;
namespace db {
class Transaction;
}

namespace studydesk {

// The chained lists of card study: the cards of one set, the questions of the current card (in the
// database's order) and the names of the current question's topic and document, each at the
// question's own level. Moving to another card re-runs its questions and the first becomes current;
// moving to another question reads the two names again.
class CardStudy : public QObject {
    Q_OBJECT
  public:
    // Failures of a re-run that a row change sets off are shown through `messages`.
    CardStudy(db::Transaction& tr, MessageService& messages, QObject* parent = nullptr);
    ~CardStudy() override;

    // Opens the cards of the set, the questions of its first card and their names; a null code (no
    // set chosen) gives no cards. Throws db::Error.
    void open(const QVariant& cardSetCode);
    void close();

    RowSet& cards() const { return *m_cards; }
    RowSet& questions() const { return *m_questions; }
    QString topicName() const { return m_topicName; }
    QString documentName() const { return m_docName; }

  signals:
    // The questions were read again for another card.
    void questionsReloaded();
    // Another question is current (none when the card has no questions); the names are read.
    void questionChanged();

  private:
    void reloadQuestions();
    void reloadNames();
    // Runs a re-run from a row change: a database failure is reported, not thrown.
    void guarded(void (CardStudy::*reload)());

    db::Transaction& m_tr;
    MessageService& m_messages;
    std::unique_ptr<RowSet> m_cards;
    std::unique_ptr<RowSet> m_questions;
    QString m_topicName;
    QString m_docName;
    // Set while this class runs the chain itself, so that the lists' own row signals do not run it
    // a second time.
    bool m_chaining = false;
};

} // namespace studydesk
