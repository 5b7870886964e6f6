/*
 * Edits one card set. The cards of the set are editable rows. The questions on the current card
 * are read from QCardList joined to Quest. Beside them the editor reads the documents of the
 * current shared topic and the questions of the current document. All four lists use the data
 * module's IBTransaction1. Moving to another card rereads its lines. Moving to a line moves the
 * topic, document and question lists to it while m_following is set. Moving to another topic
 * rereads its documents, and they reread their questions. Lines are added and removed by direct
 * statements committed through the data module, after which reread refreshes cards and lines. open
 * comes before use and close ends it.
 */
#include "bankcraft/core/CardSetEditor.h"

#include "DbError.h"
#include "MessageService.h"
#include "Statement.h"
#include "bankcraft/core/BankErrors.h"
#include "bankcraft/core/BankQueries.h"
#include "bankcraft/core/Tdm.h"

namespace bankcraft {

namespace {

const QString kAttention = QStringLiteral("Внимание");
const QString kCode = QStringLiteral("QCARDCODE");

// Update and delete find the row by its OLD_ codes, so a card's code can change. qCnt counts the
// card's lines and is not written back.
RowSetSql cardSql() {
    return {QStringLiteral("Select QCardSetCode, QCardCode, QCardName, (Select Count(*) from QCardList qcl where "
                           "qcl.QCardCode= qc.QCardCode AND qcl.QCardSetCode= qc.QCardSetCode) as qCnt from QCard "
                           "qc where qc.QCardSetCode= :QCardSetCode ORDER BY qc.QCardCode"),
            QStringLiteral("insert into QCARD (QCARDSETCODE, QCARDCODE, QCARDNAME) values (:QCARDSETCODE, "
                           ":QCARDCODE, :QCARDNAME)"),
            QStringLiteral("update QCARD set QCARDSETCODE = :QCARDSETCODE, QCARDCODE = :QCARDCODE, QCARDNAME = "
                           ":QCARDNAME where QCARDCODE = :OLD_QCARDCODE AND QCARDSETCODE = :OLD_QCARDSETCODE"),
            QStringLiteral("delete from QCARD where QCARDCODE = :OLD_QCARDCODE AND QCARDSETCODE = :OLD_QCARDSETCODE"),
            {QStringLiteral("QCARDSETCODE"), kCode},
            {},
            {}};
}

// Only a select and a key; the insert, update and delete statements stay empty.
RowSetSql readOnly(const QString& select, QStringList key) {
    return {select, {}, {}, {}, std::move(key), {}, {}};
}

const QStringList kQuestKey{QStringLiteral("SYSQUESTCODE"), QStringLiteral("SYSQUESTLEVEL")};

// Shared by renumbering on post and by card removal.
const QString kLinesOfCard =
    QStringLiteral("Delete from QCardList where QCardSetCode= :QCardSetCode AND QCardCode= :QCardCode");

// The fields of `row` named in `fields`, for locating the same record in another list.
QVariantMap pick(const db::Row& row, const QStringList& fields) {
    QVariantMap key;
    for (const QString& f : fields)
        key.insert(f, row.value(f));
    return key;
}

} // namespace

CardSetEditor::CardSetEditor(Tdm& dm, int setCode, QObject* parent)
    : QObject(parent), m_dm(dm), m_setCode(setCode) {
    // One transaction for the four lists and for every direct statement below.
    db::Transaction& tr = dm.IBTransaction1();
    MessageService* messages = &dm.messages();
    m_cards = std::make_unique<RowSet>(tr, cardSql(), messages);
    m_lines = std::make_unique<RowSet>(
        tr,
        readOnly(QStringLiteral("Select TemaCode, TemaLevel, DocCode, DocLevel, SysQuestCode, SysQuestLevel, "
                                "RazdCode, GlavaCode, ParaCode, QuestCode from Quest q where Exists (Select * "
                                "from QCardList qcl where qcl.QCardSetCode= :QCardSetCode AND qcl.QCardCode= "
                                ":QCardCode AND qcl.SysQuestCode= q.SysQuestCode AND qcl.SysQuestLevel= "
                                "q.SysQuestLevel)"),
                 kQuestKey),
        messages);
    m_docs = std::make_unique<RowSet>(
        tr, readOnly(queries::topicDocuments(), {QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")}), messages);
    m_quests = std::make_unique<RowSet>(
        tr,
        readOnly(queries::pairQuestions(), kQuestKey),
        messages);

    // The set code is fixed for the editor's lifetime.
    m_cards->setParams({{QStringLiteral("QCardSetCode"), setCode}});
    m_cards->onWriteError = [this](const db::Error& error) {
        reportWriteFailure(m_dm.messages(), error);
        return true;
    };
    // In an empty set Max gives null, whose toInt is 0, so the first card gets 1. An error leaves
    // the code empty, and numberCard tries again when the card is posted.
    m_cards->afterInsert = [this](db::Row& card) {
        // Numbered when it is begun; a number the database cannot give now is given when it is saved.
        try {
            card.set(kCode, maxCode() + 1);
        } catch (const db::Error&) {
        }
    };
    m_cards->beforePost = [this](db::Row& card) { numberCard(card); };
    // Runs on post with the row before the change. Nothing happens when the code is kept. A new
    // card has a null old code, so only the delete runs. Renumbering 3 to 5 first deletes the
    // set's lines under 5, then moves the lines of 3 to 5. In the reverse order the moved lines
    // would be deleted.
    m_cards->alsoOnPost = [this](const db::Row& card, const db::Row& old) {
        const QVariant was = old.value(kCode);
        const QVariant now = card.value(kCode);
        if (!was.isNull() && was.toInt() == now.toInt())
            return;
        db::Transaction& tr1 = m_dm.IBTransaction1();
        // Lines left under the number by an earlier program are nobody's: they do not join the card.
        db::exec(tr1, kLinesOfCard, {{QStringLiteral("QCardSetCode"), m_setCode}, {QStringLiteral("QCardCode"), now}});
        if (!was.isNull())
            db::exec(tr1,
                     QStringLiteral("Update QCardList set QCardCode= :QCardCode where QCardSetCode= :QCardSetCode "
                                    "AND QCardCode= :OLD_QCardCode"),
                     {{QStringLiteral("QCardSetCode"), m_setCode},
                      {QStringLiteral("QCardCode"), now},
                      {QStringLiteral("OLD_QCardCode"), was}});
    };
    // Asks with the card's name quoted and returns the designer's answer.
    m_cards->beforeDelete = [this](const db::Row& card) {
        return m_dm.messages().ask(QStringLiteral("Внимание!"), QStringLiteral("Удалить\r\n\"") +
                                                                    card.text(QStringLiteral("QCARDNAME")) +
                                                                    QStringLiteral("\"?"));
    };
    // Removes the deleted card's lines from the set under that card's code.
    m_cards->alsoOnRemove = [this](const db::Row& card) {
        db::exec(m_dm.IBTransaction1(), kLinesOfCard,
                 {{QStringLiteral("QCardSetCode"), m_setCode}, {QStringLiteral("QCardCode"), card.value(kCode)}});
    };

    // Following is off while the lines are reread, so their own currentChanged does not follow. It
    // is then restored and followed once, only if it was on.
    connect(m_cards.get(), &RowSet::currentChanged, this, [this] {
        const bool was = m_following;
        m_following = false;
        readLines(0);
        m_following = was;
        follow();
    });
    // A card being begun has no questions yet.
    connect(m_cards.get(), &RowSet::stateChanged, this, [this](RowSet::State state) {
        if (state == RowSet::State::Insert)
            m_lines->close();
    });
    // Moving along the lines moves the other lists only while following is on.
    connect(m_lines.get(), &RowSet::currentChanged, this, [this] {
        if (m_following)
            follow();
    });
    connect(&dm.dstTema(), &RowSet::currentChanged, this, &CardSetEditor::readDocuments);
    // When the topics are closed, readDocuments closes the documents and, through them, the
    // questions.
    connect(&dm.dstTema(), &RowSet::rowsReset, this, [this] {
        if (!m_dm.dstTema().isOpen())
            readDocuments();
    });
    connect(m_docs.get(), &RowSet::currentChanged, this, &CardSetEditor::readQuestions);
}

CardSetEditor::~CardSetEditor() = default;

// Opening emits currentChanged; with following off, those signals do not move the lists. Cards
// open before topics.
void CardSetEditor::open() {
    m_following = false;
    m_cards->open();
    m_dm.dstTema().open();
    m_following = true;
}

// A pending card edit is discarded first. Following goes off so closing does not move lists.
// Dependent lists close before the lists they are read from.
void CardSetEditor::close() {
    m_following = false;
    m_cards->cancel();
    m_quests->close();
    m_docs->close();
    m_lines->close();
    m_cards->close();
    m_dm.dstTema().close();
}

// Null for an empty set, which toInt makes 0.
int CardSetEditor::maxCode() const {
    return db::scalar(m_dm.IBTransaction1(),
                      QStringLiteral("Select Max(QCardCode) as maxCode from QCard where QCardSetCode= :QCardSetCode"),
                      {{QStringLiteral("QCardSetCode"), m_setCode}})
        .toInt();
}

bool CardSetEditor::hasCode(int code) const {
    return !db::query(m_dm.IBTransaction1(),
                      QStringLiteral("Select QCardCode from QCard where QCardSetCode= :QCardSetCode AND QCardCode= "
                                     ":QCardCode"),
                      {{QStringLiteral("QCardSetCode"), m_setCode}, {QStringLiteral("QCardCode"), code}})
                .isEmpty();
}

// An edited card keeping its own code is left alone; otherwise hasCode would find the card itself
// and renumber it. A free number is kept. A taken one is reported and replaced by Max plus one. A
// value that is not a number is replaced silently. With codes 1, 2 and 4, typing 2 gives a message
// and 5, while typing 3 keeps 3.
void CardSetEditor::numberCard(db::Row& card) {
    bool isNumber = false;
    const int code = card.value(kCode).toInt(&isNumber);
    const bool edited = m_cards->state() == RowSet::State::Edit;
    if (isNumber && edited && m_cards->rows().at(m_cards->editIndex()).integer(kCode) == code)
        return;
    try {
        if (isNumber && !hasCode(code)) {
            card.set(kCode, code);
            return;
        }
        if (isNumber)
            m_dm.messages().information(kAttention, QStringLiteral("Билет с кодом %1 уже существует").arg(code));
        card.set(kCode, maxCode() + 1);
    } catch (const db::Error&) {
        // The save that follows meets the same failure and reports it.
    }
}

// The code of the current card, as the lines and QCardList statements expect it.
QVariantMap CardSetEditor::cardKey() const {
    return {{QStringLiteral("QCardSetCode"), m_setCode}, {QStringLiteral("QCardCode"), m_cards->value(kCode)}};
}

// A failed list is closed rather than left half open, and the error is shown.
bool CardSetEditor::openOrReport(RowSet& rows) {
    try {
        rows.open();
        return true;
    } catch (const db::Error& e) {
        rows.close();
        m_dm.messages().error(QStringLiteral("Ошибка"), e.message());
        return false;
    }
}

// There are no lines while cards are empty or a card is being edited, as its code may not be saved
// yet. `row` restores the previous position after a reread.
void CardSetEditor::readLines(int row) {
    if (m_cards->isEmpty() || m_cards->isEditing()) {
        m_lines->close();
        return;
    }
    m_lines->setParams(cardKey());
    if (openOrReport(*m_lines))
        m_lines->setCurrentIndex(row);
}

// Without a topic, the documents close and readQuestions then closes the questions too. A failed
// open does the same.
void CardSetEditor::readDocuments() {
    const RowSet& topics = m_dm.dstTema();
    if (!topics.isOpen() || topics.isEmpty()) {
        m_docs->close();
        readQuestions();
        return;
    }
    m_docs->setParams(TemaKey{topics.current().integer(QStringLiteral("TEMACODE")),
                              topics.current().integer(QStringLiteral("TEMALEVEL"))}
                          .params());
    if (!openOrReport(*m_docs))
        readQuestions();
}

// Topic and document come from the current document row, which carries the pair's TEMACODE and
// TEMALEVEL.
void CardSetEditor::readQuestions() {
    if (!m_docs->isOpen() || m_docs->isEmpty()) {
        m_quests->close();
        return;
    }
    const db::Row& doc = m_docs->current();
    QVariantMap params = TemaKey{doc.integer(QStringLiteral("TEMACODE")), doc.integer(QStringLiteral("TEMALEVEL"))}.params();
    params.insert(DocKey{doc.integer(QStringLiteral("DOCCODE")), doc.integer(QStringLiteral("DOCLEVEL"))}.params());
    m_quests->setParams(params);
    openOrReport(*m_quests);
}

// The line is copied so its key stays fixed while the lists move. Order matters: locating the
// topic rereads its documents through the connected signal, and the document must be found before
// its questions are searched.
void CardSetEditor::follow() {
    if (!m_following || !m_dm.dstTema().isOpen() || !m_lines->isOpen() || m_lines->isEmpty())
        return;
    const db::Row quest = m_lines->current();
    m_dm.dstTema().locate(pick(quest, {QStringLiteral("TEMACODE"), QStringLiteral("TEMALEVEL")}));
    m_docs->locate(pick(quest, {QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")}));
    m_quests->locate(pick(quest, kQuestKey));
}

// Following is off during the refresh. A refresh error is reported, and the lines are still
// reread.
void CardSetEditor::reread(int row) {
    const bool was = m_following;
    m_following = false;
    try {
        m_cards->refresh();
    } catch (const db::Error& e) {
        m_dm.messages().error(QStringLiteral("Ошибка"), e.message());
    }
    readLines(row);
    m_following = was;
}

// A pending card edit is posted first, and a failed post stops the add. The duplicate check runs
// before the insert in the same try, so a database error in either is rolled back and reported.
CardSetEditor::AddResult CardSetEditor::addLine(const QuestKey& quest) {
    if (m_cards->isEditing() && !m_cards->post())
        return AddResult::Failed;
    if (!m_cards->isOpen() || m_cards->isEmpty()) {
        m_dm.messages().information(kAttention, QStringLiteral("В комплекте нет ни одного билета."));
        return AddResult::NoCard;
    }
    // Set, card, question code and level: exactly the parameters of both statements below.
    QVariantMap line = cardKey();
    line.insert(quest.params());
    try {
        if (!db::query(m_dm.IBTransaction1(),
                       QStringLiteral("Select SysQuestCode, SysQuestLevel from QCardList where QCardSetCode= "
                                      ":QCardSetCode AND QCardCode= :QCardCode AND SysQuestCode= :SysQuestCode AND "
                                      "SysQuestLevel= :SysQuestLevel"),
                       line)
                 .isEmpty()) {
            m_dm.messages().information(kAttention, QStringLiteral("Тестовое задание с кодом %1 и уровнем доступа "
                                                                   "%2\r\nуже внесено в билет")
                                                        .arg(quest.code)
                                                        .arg(quest.level));
            return AddResult::AlreadyOnCard;
        }
        m_dm.execute(QStringLiteral("insert into QCardList (QCARDCODE, QCARDSETCODE, SYSQUESTCODE, SYSQUESTLEVEL) "
                                    "values (:QCardCode, :QCardSetCode, :SysQuestCode, :SysQuestLevel)"),
                     line);
        m_dm.commitWork();
    } catch (const db::Error& e) {
        m_dm.rollbackWork();
        reportWriteFailure(m_dm.messages(), e);
        return AddResult::Failed;
    }
    // Restores the previous line position; the new line may sit elsewhere in the list.
    reread(m_lines->currentIndex());
    return AddResult::Added;
}

bool CardSetEditor::removeLine() {
    if (!m_lines->isOpen() || m_lines->isEmpty())
        return false;
    // Remembered before the delete, so the reread list stays near the removed line.
    const int row = m_lines->currentIndex();
    QVariantMap line = cardKey();
    line.insert(pick(m_lines->current(), kQuestKey));
    try {
        m_dm.execute(QStringLiteral("delete from QCardList where QCARDCODE = :QCardCode AND QCARDSETCODE = "
                                    ":QCardSetCode AND SYSQUESTCODE = :SYSQUESTCODE AND SYSQUESTLEVEL = "
                                    ":SYSQUESTLEVEL"),
                     line);
        m_dm.commitWork();
    } catch (const db::Error& e) {
        m_dm.rollbackWork();
        m_dm.messages().error(QStringLiteral("Ошибка"), QStringLiteral("Ошибка удаления\r\n") + e.message());
        return false;
    }
    reread(row);
    return true;
}

} // namespace bankcraft
