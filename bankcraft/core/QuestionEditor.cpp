/*
 * Drives a four-level master–detail chain of row sets: the data module's topics, the documents of
 * the current topic, the questions of that topic–document pair, and the options of the current
 * question. A change of current row in each list rereads the next list down, unless m_quiet is
 * raised. In that case close() and reread() walk the chain themselves. Question and option writes
 * go through RowSet hooks: a new row's level or number, moving dependent rows to a new level,
 * deleting a question's options and programme rows, and confirming deletes. Before a save, numbers
 * are checked against their group with the numbering helpers. Saves, deletes and imports end in
 * reread(), which restores the cursor by key.
 */
#include "bankcraft/core/QuestionEditor.h"

#include "AppContext.h"
#include "DbError.h"
#include "MessageService.h"
#include "Statement.h"
#include "Transaction.h"
#include "bankcraft/core/BankErrors.h"
#include "bankcraft/core/BankQueries.h"
#include "bankcraft/core/Tdm.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace bankcraft {

namespace numbering {

// Gaps are never reused: {1, 2, 5} gives 6, and an empty list gives 1.
int freeNumber(const QList<int>& inUse) {
    return inUse.isEmpty() ? 1 : *std::max_element(inUse.cbegin(), inUse.cend()) + 1;
}

// inUse is taken by value, so removing the row's own stored number leaves the caller's list
// intact. removeOne drops only one copy, so a number stored twice still counts as held: {1, 3, 3},
// number 3, own 3 leaves {1, 3} and returns true.
bool heldByAnother(QList<int> inUse, int number, std::optional<int> ownStored) {
    if (ownStored)
        inUse.removeOne(*ownStored);
    return inUse.contains(number);
}

// With 3 options shown, {1, 2, 4} makes candidate 4 taken, so freeNumber gives 5. With {1, 2, 3},
// candidate 4 is free and is returned as is.
int newAnswerNumber(int shown, const QList<int>& inUse) {
    const int candidate = shown + 1;
    return inUse.contains(candidate) ? freeNumber(inUse) : candidate;
}

} // namespace numbering

namespace {

const QString kAttention = QStringLiteral("Внимание");
const QString kCrLf = QStringLiteral("\r\n");
const QString kQuestCode = QStringLiteral("QUESTCODE");
const QString kLevel = QStringLiteral("SYSQUESTLEVEL");
const QString kAnsCode = QStringLiteral("ANSCODE");
// Section, chapter, paragraph and number: the question's place, all required.
const QStringList kPlace{QStringLiteral("RAZDCODE"), QStringLiteral("GLAVACODE"), QStringLiteral("PARACODE"),
                         kQuestCode};
// Key columns of the question list. A question's identity is its SYSQUESTCODE together with its
// level.
const QStringList kQuestKey{QStringLiteral("SYSQUESTCODE"), kLevel};

// Ends with a line break so that callers can append their own sentence after it.
QString numberTaken(const QVariant& number) {
    return QStringLiteral("Для выбранных \"Раздела\", \"Главы\" и \"Параграфа\" тестовое задание с № п/п ") +
           number.toString() + QStringLiteral(" уже существует.") + kCrLf;
}

// Without a document the topic has no pair for a question to belong to.
QString noDocumentText(const QString& then) {
    return QStringLiteral("К выбранной теме не прикреплен ни один документ.\r\nСвяжите тему с документом "
                          "(\"Справочники\" --> \"Пары \"Тема-Документ\" ...\"), затем ") +
           then;
}

// The update and delete statements match on OLD_-prefixed key values, so an edit may change
// SYSQUESTLEVEL itself. Only the update also writes PICTBODY, which is how attachPicture stores a
// picture on an existing question. The last two entries name the generator and the column it fills
// when a question is begun.
RowSetSql questSql() {
    const QString columns =
        QStringLiteral("DOCCODE = :DOCCODE, DOCLEVEL = :DOCLEVEL, GLAVACODE = :GLAVACODE, "
                       "HELPFILE = :HELPFILE, PARACODE = :PARACODE, PICTCOMMENT = "
                       ":PICTCOMMENT, PICTFILE = :PICTFILE, QUESTCODE = :QUESTCODE, QUESTTEXT "
                       "= :QUESTTEXT, RAZDCODE = :RAZDCODE, SYSQUESTCODE = :SYSQUESTCODE, "
                       "SYSQUESTLEVEL = :SYSQUESTLEVEL, TEMACODE = :TEMACODE, TEMALEVEL = "
                       ":TEMALEVEL");
    const QString key = QStringLiteral(" where SYSQUESTCODE = :OLD_SYSQUESTCODE AND SYSQUESTLEVEL = "
                                       ":OLD_SYSQUESTLEVEL");
    return {
        queries::pairQuestions(),
        QStringLiteral("insert into QUEST (DOCCODE, DOCLEVEL, GLAVACODE, HELPFILE, PARACODE, PICTCOMMENT, "
                       "PICTFILE, QUESTCODE, QUESTTEXT, RAZDCODE, SYSQUESTCODE, SYSQUESTLEVEL, TEMACODE, "
                       "TEMALEVEL) values (:DOCCODE, :DOCLEVEL, :GLAVACODE, :HELPFILE, :PARACODE, "
                       ":PICTCOMMENT, :PICTFILE, :QUESTCODE, :QUESTTEXT, :RAZDCODE, :SYSQUESTCODE, "
                       ":SYSQUESTLEVEL, :TEMACODE, :TEMALEVEL)"),
        QStringLiteral("update QUEST set ") + columns + QStringLiteral(", PICTBODY = :PICTBODY") + key,
        QStringLiteral("delete from QUEST") + key,
        kQuestKey,
        QStringLiteral("GN_SYSQUESTCODE"),
        QStringLiteral("SYSQUESTCODE")};
}

// Options have no generator: ANSCODE is set by the answers' afterInsert hook. Because the WHERE
// clause uses OLD_ANSCODE, an edit may renumber an option.
RowSetSql answerSql() {
    const QString key =
        QStringLiteral(" where ANSCODE = :OLD_ANSCODE AND SYSQUESTCODE = :OLD_SYSQUESTCODE AND "
                       "SYSQUESTLEVEL = :OLD_SYSQUESTLEVEL");
    return {
        QStringLiteral("Select * from Answer where SysQuestCode= :SysQuestCode AND SysQuestLevel= "
                       ":SysQuestLevel order by SysQuestCode, AnsCode"),
        QStringLiteral("insert into ANSWER (ANSCODE, ANSTEXT, CORRECT, SYSQUESTCODE, SYSQUESTLEVEL) values "
                       "(:ANSCODE, :ANSTEXT, :CORRECT, :SYSQUESTCODE, :SYSQUESTLEVEL)"),
        QStringLiteral("update ANSWER set ANSCODE = :ANSCODE, ANSTEXT = :ANSTEXT, CORRECT = :CORRECT, "
                       "SYSQUESTCODE = :SYSQUESTCODE, SYSQUESTLEVEL = :SYSQUESTLEVEL") +
            key,
        QStringLiteral("delete from ANSWER") + key,
        {kAnsCode, QStringLiteral("SYSQUESTCODE"), kLevel},
        {},
        {}};
}

QuestKey questKeyOf(const db::Row& row) {
    return {row.integer(QStringLiteral("SYSQUESTCODE")), row.integer(kLevel)};
}

// These five columns form a question's numbering group, the same ones questCodesInUse filters on.
// The level is not part of the group.
bool sameGroup(const db::Row& a, const db::Row& b) {
    for (const char* f : {"TEMACODE", "DOCCODE", "RAZDCODE", "GLAVACODE", "PARACODE"})
        if (a.value(QLatin1String(f)) != b.value(QLatin1String(f)))
            return false;
    return true;
}

// Takes the first column of each row. A null value becomes 0 through toInt.
QList<int> codes(const db::Rows& rows) {
    QList<int> out;
    for (const db::Row& r : rows)
        out << r.at(0).toInt();
    return out;
}

} // namespace

// Documents are read on the first transaction and carry no write statements. Questions and options
// share the second transaction, so their writes and the number lookups run on the same
// transaction.
QuestionEditor::QuestionEditor(Tdm& dm, QObject* parent) : QObject(parent), m_dm(dm) {
    MessageService* messages = &dm.messages();
    m_docs = std::make_unique<RowSet>(dm.IBTransaction1(),
                                      RowSetSql{queries::topicDocuments(),
                                                {},
                                                {},
                                                {},
                                                {QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")},
                                                {},
                                                {}},
                                      messages);
    m_quests = std::make_unique<RowSet>(dm.IBTransaction2(), questSql(), messages);
    m_answers = std::make_unique<RowSet>(dm.IBTransaction2(), answerSql(), messages);

    m_quests->afterInsert = [this](db::Row& row) { row.set(kLevel, m_dm.curLevel()); };
    // m_posting is raised only around post() in postQuestion. A failed question save is therefore
    // told as a taken number. Failures of other writes, such as a delete, get the generic report.
    m_quests->onWriteError = [this](const db::Error& e) {
        if (!m_posting)
            reportWriteFailure(m_dm.messages(), e);
        else
            information(numberTaken(m_quests->value(kQuestCode)) + QStringLiteral("Введите другой номер.") +
                        kCrLf + e.message());
        return true;
    };
    // A question given another level keeps what hangs on its key.
    m_quests->alsoOnPost = [this](const db::Row& row, const db::Row& old) {
        // A new row has no old level, and an unchanged level needs nothing. Otherwise the rows in
        // ANSWER, QUESTPROG and QCARDLIST that are keyed by the old level are moved to the new
        // one.
        if (old.value(kLevel).isNull() || old.value(kLevel) == row.value(kLevel))
            return;
        const QVariantMap params{{QStringLiteral("SysQuestCode"), row.value(QStringLiteral("SYSQUESTCODE"))},
                                 {QStringLiteral("NewLevel"), row.value(kLevel)},
                                 {QStringLiteral("OldLevel"), old.value(kLevel)}};
        for (const char* table : {"ANSWER", "QUESTPROG", "QCARDLIST"})
            m_dm.execute(
                QStringLiteral("update %1 set SysQuestLevel= :NewLevel where SysQuestCode= :SysQuestCode "
                               "AND SysQuestLevel= :OldLevel")
                    .arg(QLatin1String(table)),
                params);
    };
    // The user's answer to the question decides whether the delete goes ahead.
    m_quests->beforeDelete = [this](const db::Row& row) {
        return m_dm.messages().ask(QStringLiteral("Внимание!"), QStringLiteral("Удалить") + kCrLf + u'"' +
                                                                    row.text(QStringLiteral("QUESTTEXT")) +
                                                                    QStringLiteral("\"?"));
    };
    // Removes the question's options and programme rows by the deleted row's key.
    m_quests->alsoOnRemove = [this](const db::Row& row) {
        const QVariantMap key = questKeyOf(row).params();
        m_dm.execute(QStringLiteral("delete from ANSWER where SysQuestCode= :SysQuestCode AND SysQuestLevel= "
                                    ":SysQuestLevel"),
                     key);
        m_dm.execute(
            QStringLiteral("delete from QUESTPROG where SysQuestCode= :SysQuestCode AND SysQuestLevel= "
                           ":SysQuestLevel"),
            key);
    };

    // If the number lookup throws, the option still gets the count shown plus 1. For example, 3
    // options give 4.
    m_answers->afterInsert = [this](db::Row& row) {
        int number = m_answers->count() + 1;
        try {
            number = numbering::newAnswerNumber(m_answers->count(), ansCodesInUse());
        } catch (const db::Error&) {
            // The save meets the same failure and reports it.
        }
        row.set(kAnsCode, number);
        row.set(QStringLiteral("CORRECT"), 0);
    };
    // The number is checked only when the user changed it since the edit began. Otherwise the save
    // goes through unchanged.
    m_answers->beforePost = [this](db::Row& row) {
        if (!m_ansNumberChanged)
            return;
        try {
            checkAnswerNumber(row);
        } catch (const db::Error&) {
            // As above: the save reports it.
        }
    };
    m_answers->beforeDelete = [this](const db::Row& row) {
        return m_dm.messages().ask(QStringLiteral("Внимание!"), QStringLiteral("Удалить") + kCrLf + u'"' +
                                                                    row.text(QStringLiteral("ANSTEXT")) +
                                                                    QStringLiteral("\"?"));
    };
    m_answers->onWriteError = [this](const db::Error& e) {
        reportWriteFailure(m_dm.messages(), e);
        return true;
    };
    // Records ANSCODE when an insert or edit begins. The rowChanged handler below compares against
    // it to raise m_ansNumberChanged.
    connect(m_answers.get(), &RowSet::stateChanged, this, [this](RowSet::State state) {
        if (state == RowSet::State::Insert || state == RowSet::State::Edit)
            m_ansCodeAtStart = m_answers->value(kAnsCode);
    });
    connect(m_answers.get(), &RowSet::rowChanged, this, [this] {
        if (m_answers->isEditing() && m_answers->value(kAnsCode) != m_ansCodeAtStart)
            m_ansNumberChanged = true;
    });

    // The following chain. Each handler reads only the list directly below it, and does nothing
    // while m_quiet is above zero.
    connect(&topics(), &RowSet::currentChanged, this, [this] {
        if (!m_quiet)
            readDocuments();
    });
    connect(m_docs.get(), &RowSet::currentChanged, this, [this] {
        if (!m_quiet)
            readQuestions();
    });
    connect(m_quests.get(), &RowSet::currentChanged, this, [this] {
        if (m_quiet)
            return;
        readAnswers();
        emit questionChanged();
    });
}

QuestionEditor::~QuestionEditor() = default;

RowSet& QuestionEditor::topics() const {
    return m_dm.dstTema();
}

void QuestionEditor::information(const QString& text) const {
    m_dm.messages().information(kAttention, text);
}

void QuestionEditor::open() {
    topics().open();
}

// m_quiet keeps each close from triggering a reread down the chain. Edits are cancelled before
// their lists are closed, and uncommitted work is rolled back last.
void QuestionEditor::close() {
    ++m_quiet;
    m_answers->cancel();
    m_quests->cancel();
    m_answers->close();
    m_quests->close();
    m_docs->close();
    topics().close();
    m_dm.rollbackWork();
    --m_quiet;
}

namespace {
// A list the database does not give is reported and left closed, so that a window goes on.
bool openOrReport(RowSet& rows, MessageService& messages) {
    try {
        rows.open();
        return true;
    } catch (const db::Error& e) {
        // Closing leaves the list not open, so hasDocument and hasQuestion report false for it.
        rows.close();
        messages.error(QStringLiteral("Ошибка"),
                       QStringLiteral("Не удалось прочитать список.") + kCrLf + e.message());
        return false;
    }
}
} // namespace

// With no topic, the documents are closed and readQuestions closes the lists below. readQuestions
// is called directly only when opening fails. On success, the documents' currentChanged connection
// handles the next step.
void QuestionEditor::readDocuments() {
    const RowSet& t = topics();
    if (!t.isOpen() || t.isEmpty()) {
        m_docs->close();
        readQuestions();
        return;
    }
    m_docs->setParams(TemaKey{t.current().integer(QStringLiteral("TEMACODE")),
                              t.current().integer(QStringLiteral("TEMALEVEL"))}
                          .params());
    if (!openOrReport(*m_docs, m_dm.messages()))
        readQuestions();
}

void QuestionEditor::readQuestions() {
    const RowSet& t = topics();
    if (!t.isOpen() || t.isEmpty()) {
        m_quests->close();
        readAnswers();
        emit questionChanged();
        return;
    }
    // Without a document the list stays open and empty: its Insert is then refused with a reason.
    QVariantMap params = TemaKey{t.current().integer(QStringLiteral("TEMACODE")),
                                 t.current().integer(QStringLiteral("TEMALEVEL"))}
                             .params();
    // The document key starts as null and is overwritten by the DocKey values when a document
    // exists.
    params.insert(QStringLiteral("DocCode"), QVariant());
    params.insert(QStringLiteral("DocLevel"), QVariant());
    if (hasDocument())
        params.insert(DocKey{m_docs->current().integer(QStringLiteral("DOCCODE")),
                             m_docs->current().integer(QStringLiteral("DOCLEVEL"))}
                          .params());
    m_quests->setParams(params);
    if (!openOrReport(*m_quests, m_dm.messages())) {
        readAnswers();
        emit questionChanged();
    }
}

// An unsaved new question counts as no question, so its option list is closed.
void QuestionEditor::readAnswers() {
    if (!hasQuestion()) {
        m_answers->close();
        return;
    }
    m_answers->setParams(questKeyOf(m_quests->current()).params());
    openOrReport(*m_answers, m_dm.messages());
}

// The document and question keys and the question's row index are saved before anything is read
// again. m_quiet keeps the intermediate reads from cascading. If the question is gone, the old
// index is used: after deleting the row at index 2, index 2 holds the question that followed it.
// Answers are read and the signal is emitted once, after quiet ends.
void QuestionEditor::reread() {
    const QVariantMap doc = hasDocument() ? m_docs->keyOf(m_docs->current()) : QVariantMap();
    const QVariantMap quest = hasQuestion() ? m_quests->keyOf(m_quests->current()) : QVariantMap();
    const int questIndex = m_quests->currentIndex();
    ++m_quiet;
    try {
        topics().refresh();
    } catch (const db::Error& e) {
        m_dm.messages().error(QStringLiteral("Ошибка"), e.message());
    }
    readDocuments();
    if (!doc.isEmpty())
        m_docs->locate(doc);
    readQuestions();
    if (!quest.isEmpty() && !m_quests->locate(quest))
        m_quests->setCurrentIndex(questIndex);
    --m_quiet;
    readAnswers();
    emit questionChanged();
}

bool QuestionEditor::hasDocument() const {
    return m_docs->isOpen() && !m_docs->isEmpty();
}

// Insert state is excluded because a row that is not yet saved has no key to read options by.
bool QuestionEditor::hasQuestion() const {
    return m_quests->isOpen() && !m_quests->isEmpty() && m_quests->state() != RowSet::State::Insert;
}

// A question being inserted is always editable. Otherwise the data module judges the current row
// by its level column.
bool QuestionEditor::questionEditable() const {
    if (m_quests->state() == RowSet::State::Insert)
        return true;
    return hasQuestion() && m_dm.isEditableRow(m_quests->current(), kLevel);
}

std::optional<QuestKey> QuestionEditor::currentQuestion() const {
    if (!hasQuestion())
        return std::nullopt;
    return questKeyOf(m_quests->current());
}

bool QuestionEditor::locateQuestion(const QuestKey& quest) {
    if (m_quests->isEditing() || m_answers->isEditing())
        return false;
    // Reads the question's topic and document on the first transaction. The chain of locate calls
    // stops at the first list that cannot find its row.
    const db::Rows place = db::query(
        m_dm.IBTransaction1(),
        QStringLiteral("Select TemaCode, TemaLevel, DocCode, DocLevel from Quest where SysQuestCode = "
                       ":SysQuestCode AND SysQuestLevel = :SysQuestLevel"),
        quest.params());
    if (place.isEmpty())
        return false;
    const db::Row& r = place.first();
    const TemaKey tema{r.integer(QStringLiteral("TEMACODE")), r.integer(QStringLiteral("TEMALEVEL"))};
    const DocKey doc{r.integer(QStringLiteral("DOCCODE")), r.integer(QStringLiteral("DOCLEVEL"))};
    // Each list read again follows the one above it, as a search hit is shown.
    return topics().locate(tema.params()) && m_docs->locate(doc.params()) && m_quests->locate(quest.params());
}

// A refused or failed insert returns false. Success is judged by whether the list actually entered
// editing.
bool QuestionEditor::insertQuestion() {
    if (m_quests->isEditing())
        return false;
    if (!hasDocument()) {
        information(noDocumentText(QStringLiteral("добавляйте тестовые задания.")));
        return false;
    }
    try {
        m_quests->insert();
    } catch (const db::Error& e) {
        reportWriteFailure(m_dm.messages(), e);
        return false;
    }
    return m_quests->isEditing();
}

// An edit already open is kept as it is. Read-only questions are never put into editing.
bool QuestionEditor::editQuestion() {
    if (!m_quests->isEditing() && hasQuestion() && questionEditable())
        m_quests->edit();
    return m_quests->isEditing();
}

void QuestionEditor::setQuestField(const QString& field, const QVariant& value) {
    if (!editQuestion())
        return;
    m_quests->setValue(field, value);
    // The name is compared upper-cased, so "QuestCode" and "QUESTCODE" both mark the number check.
    const QString upper = field.toUpper();
    if (kPlace.contains(upper) || upper == kLevel)
        m_numberChanged = true;
}

// Stops at the first missing field and shows one message. The place fields are checked before the
// level.
bool QuestionEditor::checkRequired(const db::Row& row) {
    for (const QString& f : kPlace)
        if (row.value(f).isNull()) {
            m_dm.messages().error(
                QStringLiteral("Ошибка"),
                QStringLiteral("Поля \"Раздел\", \"Глава\", \"Параграф\" и \"№\" должны быть "
                               "заполнены"));
            return false;
        }
    if (row.value(kLevel).isNull()) {
        m_dm.messages().error(QStringLiteral("Ошибка"), QStringLiteral("Поле \"Ур.\" должно быть заполнено"));
        return false;
    }
    return true;
}

// The list includes the question's own stored row. This is why checkNumber passes the stored
// number to heldByAnother.
QList<int> QuestionEditor::questCodesInUse(const db::Row& row) const {
    QVariantMap params;
    for (const char* f : {"TemaCode", "DocCode", "RazdCode", "GlavaCode", "ParaCode"})
        params.insert(QLatin1String(f), row.value(QLatin1String(f)));
    return codes(
        db::query(m_dm.IBTransaction2(),
                  QStringLiteral("Select  QuestCode from Quest where TemaCode= :TemaCode AND DocCode= "
                                 ":DocCode and RazdCode=:RazdCode and GlavaCode=:GlavaCode and "
                                 "ParaCode=:ParaCode order by  QuestCode"),
                  params));
}

QList<int> QuestionEditor::ansCodesInUse() const {
    return codes(db::query(m_dm.IBTransaction2(),
                           QStringLiteral("Select AnsCode from Answer where SysQuestCode= :SysQuestCode AND "
                                          "SysQuestLevel= :SysQuestLevel order by AnsCode"),
                           m_answers->params()));
}

// The stored number counts as the question's own only when editing and the stored row sits in the
// same group. For example, editing question 3 in place with {1, 2, 3} is no clash. Moved to a
// group holding {1, 3} with number 3, it is set to 4.
void QuestionEditor::checkNumber() {
    const db::Row row = m_quests->current();
    const QList<int> inUse = questCodesInUse(row);
    std::optional<int> own;
    if (m_quests->state() == RowSet::State::Edit) {
        const db::Row& stored = m_quests->rows().at(m_quests->editIndex());
        if (sameGroup(stored, row) && !stored.value(kQuestCode).isNull())
            own = stored.integer(kQuestCode);
    }
    if (numbering::heldByAnother(inUse, row.integer(kQuestCode), own)) {
        information(numberTaken(row.value(kQuestCode)) +
                    QStringLiteral("Автоматически устанавливается доступный номер."));
        m_quests->setValue(kQuestCode, numbering::freeNumber(inUse));
    }
    m_numberChanged = false;
}

// Options of one question are always in the same group, so in Edit the stored number is always the
// option's own. Resetting m_ansCodeAtStart makes later changes compare against the number finally
// kept.
void QuestionEditor::checkAnswerNumber(db::Row& answer) {
    const QList<int> inUse = ansCodesInUse();
    std::optional<int> own;
    if (m_answers->state() == RowSet::State::Edit)
        own = m_answers->rows().at(m_answers->editIndex()).integer(kAnsCode);
    if (numbering::heldByAnother(inUse, answer.integer(kAnsCode), own)) {
        information(QStringLiteral("Для выбранного тестового задания, ответ с №п/п ") +
                    answer.text(kAnsCode) + QStringLiteral(" уже существует.") + kCrLf +
                    QStringLiteral("Автоматически устанавливается доступный номер."));
        answer.set(kAnsCode, numbering::freeNumber(inUse));
    }
    m_ansNumberChanged = false;
    m_ansCodeAtStart = answer.value(kAnsCode);
}

// Missing fields keep the edit open and return false. A failed number lookup also returns false
// before any save. A save the database refuses is cancelled. Either way, the lists are read again
// after a save attempt.
bool QuestionEditor::postQuestion() {
    if (!m_quests->isEditing())
        return true;
    if (!checkRequired(m_quests->current()))
        return false;
    if (m_numberChanged) {
        try {
            checkNumber();
        } catch (const db::Error& e) {
            m_dm.messages().error(QStringLiteral("Ошибка"),
                                  QStringLiteral("Неизвестная ошибка") + kCrLf + e.message());
            return false;
        }
    }
    m_posting = true;
    const bool saved = m_quests->post();
    m_posting = false;
    if (!saved)
        m_quests->cancel();
    reread();
    return saved;
}

void QuestionEditor::cancelQuestion() {
    m_quests->cancel();
}

bool QuestionEditor::deleteQuestion() {
    if (!hasQuestion() || m_quests->isEditing() || m_answers->isEditing())
        return false;
    // After the delete, the cursor moves to the following row. Only a delete that went through
    // rereads the lists.
    const bool gone = m_quests->remove(RowSet::AfterDelete::Following);
    if (gone)
        reread();
    return gone;
}

// Sets the field and saves at once. A read-only question makes editQuestion fail, and nothing is
// changed.
bool QuestionEditor::changeQuestion(const QString& field, const QVariant& value) {
    if (!editQuestion())
        return false;
    m_quests->setValue(field, value);
    return postQuestion();
}

bool QuestionEditor::attachPicture(const QString& file) {
    if (!hasQuestion() || !questionEditable())
        return false;
    // The file is read before the edit is opened, so a read failure leaves no edit behind.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        m_dm.messages().error(QStringLiteral("Ошибка"),
                              QStringLiteral("Не удалось прочитать файл рисунка\r\n") + file + kCrLf +
                                  f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    const QString suffix = QFileInfo(file).suffix();
    if (!editQuestion())
        return false;
    m_quests->setValue(QStringLiteral("PICTBODY"), bytes);
    // "pic.png" stores ".png". A file with no suffix stores a null string.
    return changeQuestion(QStringLiteral("PICTFILE"), suffix.isEmpty() ? QString() : u'.' + suffix);
}

bool QuestionEditor::removePicture() {
    // The name, comment and body are cleared together and saved in one post.
    if (!hasQuestion() || m_quests->current().text(QStringLiteral("PICTFILE")).isEmpty() || !editQuestion())
        return false;
    m_quests->setValue(QStringLiteral("PICTFILE"), QString());
    m_quests->setValue(QStringLiteral("PICTCOMMENT"), QString());
    return changeQuestion(QStringLiteral("PICTBODY"), QVariant());
}

bool QuestionEditor::setHelpFile(const QString& reference) {
    // While a new question is being inserted, hasQuestion is false, so the editing check lets the
    // link be set before the first save.
    if (!m_quests->isEditing() && (!hasQuestion() || !questionEditable()))
        return false;
    return changeQuestion(QStringLiteral("HELPFILE"), reference);
}

bool QuestionEditor::removeHelpFile() {
    // A read-only question is refused inside changeQuestion, because editQuestion does not open
    // it.
    if (!hasQuestion() || m_quests->current().text(QStringLiteral("HELPFILE")).isEmpty())
        return false;
    return changeQuestion(QStringLiteral("HELPFILE"), QString());
}

ImportOutcome QuestionEditor::importText(const QString& text, ImportFormat format,
                                         const QuestionPlace& place) {
    // With no text to import, the import is called with an empty target, and the lists are neither
    // touched nor read again.
    if (!importTextIsLoaded(text))
        return importQuestionText(m_dm.app().DB_BTZ(), {}, text);
    if (!hasDocument()) {
        ImportOutcome refused;
        refused.caption = kAttention;
        refused.message = noDocumentText(QStringLiteral("вносите тестовые задания."));
        return refused;
    }
    // An edit in progress is dropped: the pair's questions are read afresh after the import.
    m_answers->cancel();
    m_quests->cancel();
    // Rolls back the detail transaction so that no uncommitted question work is left open when the
    // import writes through the bank database.
    m_dm.rollbackWork();
    const db::Row& doc = m_docs->current();
    const ImportTarget target{
        doc.integer(QStringLiteral("TEMACODE")), doc.integer(QStringLiteral("TEMALEVEL")),
        doc.integer(QStringLiteral("DOCCODE")), doc.integer(QStringLiteral("DOCLEVEL")), m_dm.curLevel()};
    const ImportOutcome out = importQuestionText(m_dm.app().DB_BTZ(), target, text, format, place);
    reread();
    return out;
}

std::optional<QuestionPlace> QuestionEditor::importPlace(ImportFormat format, const QString& typed) const {
    // Our own format carries each question's place in its blocks, so an empty place is returned
    // and no text is parsed.
    if (format == ImportFormat::Own)
        return QuestionPlace{};
    const std::optional<QuestionPlace> place = parseQuestionPlace(typed);
    if (!place)
        information(QStringLiteral("Укажите раздел, главу и пункт вопросов %1: три целых числа через \"|\", "
                                   "например 1|1|1")
                        .arg(importFormatName(format)));
    return place;
}

std::optional<TextExport> QuestionEditor::exportText(TextExportScope::Kind kind) {
    if (!hasDocument()) {
        information(noDocumentText(QStringLiteral("выгружайте тестовые задания.")));
        return std::nullopt;
    }
    const db::Row& doc = m_docs->current();
    const TextExportScope scope{
        kind, doc.integer(QStringLiteral("TEMACODE")), doc.integer(QStringLiteral("TEMALEVEL")),
        doc.integer(QStringLiteral("DOCCODE")), doc.integer(QStringLiteral("DOCLEVEL"))};
    try {
        // The export reads on its own transaction, committed once the text is built. A read error
        // is shown, and nothing is returned.
        db::Transaction tr(m_dm.app().DB_BTZ());
        TextExport out = exportQuestionText(tr, scope);
        tr.commit();
        return out;
    } catch (const db::Error& e) {
        m_dm.messages().error(QStringLiteral("Ошибка"),
                              QStringLiteral("Не удалось прочитать тестовые задания\r\n") + e.message());
        return std::nullopt;
    }
}

} // namespace bankcraft
