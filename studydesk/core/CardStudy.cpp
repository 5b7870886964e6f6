/*
 * Runs the chain of card study: the cards of a set drive the questions of the current card, which
 * drive the topic and document names of the current question. `open` walks the chain itself with
 * `m_chaining` set, so the lists' `currentChanged` handlers skip their work and any db::Error
 * reaches the caller. Later row changes go through the handlers, which run `guarded` and report
 * failures through MessageService instead of throwing. `close` empties both lists and both names.
 */
#include "studydesk/core/CardStudy.h"

#include "DbError.h"
#include "MessageService.h"
#include "RowSet.h"
#include "Statement.h"

#include <QScopedValueRollback>

namespace studydesk {

namespace {

// A missing field gives a null parameter, so an empty master binds nulls and, by SQL comparison
// with NULL, its detail query finds no rows.
QVariant valueOr(const db::Row& row, const QString& field) {
    return row.has(field) ? row.value(field) : QVariant();
}

} // namespace

CardStudy::CardStudy(db::Transaction& tr, MessageService& messages, QObject* parent)
    : QObject(parent), m_tr(tr), m_messages(messages),
      m_cards(std::make_unique<RowSet>(
          tr,
          RowSetSql{QStringLiteral(
                        "Select QCardSetCode, QCardCode, QCardName, (Select Count(*) from QCardList qcl "
                        "where qcl.QCardCode= qc.QCardCode AND qcl.QCardSetCode= qc.QCardSetCode) as qCnt "
                        "from QCard qc where qc.QCardSetCode= :QCardSetCode ORDER BY qc.QCardCode"),
                    {},
                    {},
                    {},
                    {QStringLiteral("QCARDSETCODE"), QStringLiteral("QCARDCODE")},
                    {},
                    {}},
          &messages)),
      m_questions(std::make_unique<RowSet>(
          tr,
          RowSetSql{
              QStringLiteral("Select * from Quest q where Exists (Select * from QCardList qcl where "
                             "qcl.QCardSetCode= :QCardSetCode AND qcl.QCardCode= :QCardCode AND "
                             "qcl.SysQuestCode= q.SysQuestCode AND qcl.SysQuestLevel= q.SysQuestLevel)"),
              {},
              {},
              {},
              {QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")},
              {},
              {}},
          &messages)) {
    // When the current card changes, the card's questions are read again, unless this class is
    // already running the chain.
    connect(m_cards.get(), &RowSet::currentChanged, this, [this] {
        if (!m_chaining)
            guarded(&CardStudy::reloadQuestions);
    });
    connect(m_questions.get(), &RowSet::currentChanged, this, [this] {
        if (!m_chaining)
            guarded(&CardStudy::reloadNames);
    });
}

CardStudy::~CardStudy() = default;

void CardStudy::open(const QVariant& cardSetCode) {
    // Closing first makes sure that no names from the previous set remain if opening fails.
    close();
    // The chain runs here in order, so that a failure reaches the caller instead of a message.
    const QScopedValueRollback chaining(m_chaining, true);
    m_cards->setParams({{QStringLiteral("QCardSetCode"), cardSetCode}});
    m_cards->open();
    // Called directly because the card list's own row signal was skipped while `m_chaining` was
    // set.
    reloadQuestions();
}

void CardStudy::close() {
    m_questions->close();
    m_cards->close();
    m_topicName.clear();
    m_docName.clear();
}

void CardStudy::reloadQuestions() {
    const db::Row& card = m_cards->current();
    m_questions->setParams({{QStringLiteral("QCardSetCode"), valueOr(card, QStringLiteral("QCARDSETCODE"))},
                            {QStringLiteral("QCardCode"), valueOr(card, QStringLiteral("QCARDCODE"))}});
    {
        // Set only around the open so that the question list's row signal does not read the names;
        // `reloadNames` reads them once, below. The rollback restores the earlier value, so inside
        // `open` the flag stays set.
        const QScopedValueRollback chaining(m_chaining, true);
        m_questions->open();
    }
    emit questionsReloaded();
    reloadNames();
}

void CardStudy::reloadNames() {
    // With no current question every code and level is null, so neither name query can match a
    // row.
    const db::Row& q = m_questions->current();
    m_topicName = db::scalar(m_tr,
                             QStringLiteral("Select TemaName from TEMA where TemaCode= :TemaCode and "
                                            "TemaLevel= :TemaLevel"),
                             {{QStringLiteral("TemaCode"), valueOr(q, QStringLiteral("TEMACODE"))},
                              {QStringLiteral("TemaLevel"), valueOr(q, QStringLiteral("TEMALEVEL"))}})
                      .toString();
    m_docName = db::scalar(m_tr,
                           QStringLiteral("Select DocName from DOC where DocCode= :DocCode and "
                                          "DocLevel= :DocLevel"),
                           {{QStringLiteral("DocCode"), valueOr(q, QStringLiteral("DOCCODE"))},
                            {QStringLiteral("DocLevel"), valueOr(q, QStringLiteral("DOCLEVEL"))}})
                    .toString();
    emit questionChanged();
}

// A member pointer lets both row handlers share one catch, which turns a db::Error into an
// "Ошибка" message.
void CardStudy::guarded(void (CardStudy::*reload)()) {
    try {
        (this->*reload)();
    } catch (const db::Error& e) {
        m_messages.error(QStringLiteral("Ошибка"), e.message());
    }
}

} // namespace studydesk
