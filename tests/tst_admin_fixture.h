/*
 * Helpers that write rows into a question bank's tables, one insert per call, and readers that
 * turn tables back into sorted text lines. The writers take an open db::Transaction and leave the
 * commit to the caller; smallBank is the one writer that commits. content and curLevel open and
 * commit a transaction of their own on a connection. rowsOf renders each column as NAME=value, so
 * two content maps compare equal exactly when their rows render the same text. copied duplicates a
 * database file between TestDatabases folders and stops the run if that fails.
 */
#pragma once
// Question banks for the administration tests: rows written the way the designer writes them, and
// a bank's content read back as text lines, so two banks (or a bank and a package) compare at once.
#include "Connection.h"
#include "Statement.h"
#include "TestDatabases.h"
#include "Transaction.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

namespace bankfx {

// The matching clause makes this an upsert keyed on Param: a second call with the same param
// leaves one row holding the latest content, which is how bank("4") can overwrite the template's
// CurLevel.
inline void sys(db::Transaction& tr, const QString& param, const QString& content) {
    db::exec(tr, "update or insert into SYS (Param, Content) values (:Param, :Content) matching (Param)",
             {{"Param", param}, {"Content", content}});
}

inline void topic(db::Transaction& tr, int code, int level, const QString& name) {
    db::exec(tr, "insert into TEMA (TemaCode, TemaLevel, TemaName) values (:C, :L, :N)",
             {{"C", code}, {"L", level}, {"N", name}});
}

inline void document(db::Transaction& tr, int code, int level, const QString& name, const QString& file) {
    db::exec(tr, "insert into DOC (DocCode, DocLevel, DocName, DocFile) values (:C, :L, :N, :F)",
             {{"C", code}, {"L", level}, {"N", name}, {"F", file}});
}

// Links the topic (tema, temaLevel) to the document (doc, docLevel); both are expected to exist
// already.
inline void pair(db::Transaction& tr, int tema, int temaLevel, int doc, int docLevel) {
    db::exec(tr, "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (:T, :TL, :D, :DL)",
             {{"T", tema}, {"TL", temaLevel}, {"D", doc}, {"DL", docLevel}});
}

// Filled by aggregate initialisation in field order, e.g. {1, 0, 1, 1, {}, ".png", bytes} is code
// 1, level 0, topic 1, document 1, default text, picture file ".png" and a body.
struct Question {
    int code = 0;
    int level = 0;
    int tema = 1;
    int doc = 1;
    QString text;
    QString pictFile;
    QByteArray pictBody;
    // number 0 means "use code as QuestCode".
    int razd = 1, glava = 2, para = 3, number = 0;
};

// A question of topic and document (code, level 0) with two options, the first one correct.
inline void question(db::Transaction& tr, const Question& q) {
    // Topic and document levels are always written as 0. PictFile is null only for a null QString,
    // so "" is stored as an empty name; PictComment and PictBody are null together when pictBody
    // is null. Example: code 3 of document 1 gets HelpFile DOC1\Index.htm#p3 and, with no text,
    // "Вопрос 3 уровня 0?".
    db::exec(
        tr,
        "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, RazdCode, "
        "GlavaCode, ParaCode, QuestCode, QuestText, HelpFile, PictFile, PictComment, PictBody) values (:C, "
        ":L, :T, 0, :D, 0, :R, :G, :P, :N, :Text, :Help, :PF, :PC, :PB)",
        {{"C", q.code},
         {"L", q.level},
         {"T", q.tema},
         {"D", q.doc},
         {"R", q.razd},
         {"G", q.glava},
         {"P", q.para},
         {"N", q.number ? q.number : q.code},
         {"Text",
          q.text.isEmpty() ? QStringLiteral("Вопрос %1 уровня %2?").arg(q.code).arg(q.level) : q.text},
         {"Help", QStringLiteral("DOC%1\\Index.htm#p%2").arg(q.doc).arg(q.code)},
         {"PF", q.pictFile.isNull() ? QVariant() : QVariant(q.pictFile)},
         {"PC", q.pictBody.isNull() ? QVariant() : QVariant(QStringLiteral("Схема %1").arg(q.code))},
         {"PB", q.pictBody.isNull() ? QVariant() : QVariant(q.pictBody)}});
    // Exactly two answers per question, numbered 1 and 2; the comparison a == 1 makes only the
    // first one correct.
    for (int a = 1; a <= 2; ++a)
        db::exec(
            tr,
            "insert into ANSWER (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values (:C, :L, :A, "
            ":T, :K)",
            {{"C", q.code},
             {"L", q.level},
             {"A", a},
             {"T", QStringLiteral("Ответ %1").arg(a)},
             {"K", a == 1}});
}

// ProgNum is bound to the same :C as ProgCode, so each programme's number equals its code. Each
// pair in `questions` is (question code, question level); an empty list gives a programme with no
// members.
inline void programme(db::Transaction& tr, int code, int level, const QString& name,
                      const QList<QPair<int, int>>& questions) {
    db::exec(tr, "insert into PROGRAMM (ProgCode, ProgLevel, ProgNum, ProgName) values (:C, :L, :C, :N)",
             {{"C", code}, {"L", level}, {"N", name}});
    for (const auto& [quest, questLevel] : questions)
        db::exec(tr,
                 "insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (:C, :L, "
                 ":Q, :QL)",
                 {{"C", code}, {"L", level}, {"Q", quest}, {"QL", questLevel}});
}

// A saved test of the programme with one line of group `grp`, scored by testing type 1.
inline void task(db::Transaction& tr, int code, int prog, int progLevel, int grp) {
    // TestCode is always 1, the testing type that testType(tr, 1) writes.
    db::exec(
        tr,
        "insert into TASK (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (:C, :N, :P, :PL, 1)",
        {{"C", code}, {"N", QStringLiteral("Тест %1").arg(code)}, {"P", prog}, {"PL", progLevel}});
    // The single line is always topic 1/0 and document 1/0 with 5 questions; only the group
    // varies.
    db::exec(
        tr,
        "insert into TASKLIST (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values (:C, "
        "1, 0, 1, 0, 5, :G)",
        {{"C", code}, {"G", grp}});
}

// Only the code varies; the scoring values and limits are the same for every type written here.
inline void testType(db::Transaction& tr, int code) {
    db::exec(
        tr,
        "insert into TESTOPT (TestCode, TestName, TestType, Correct, Wrong, Missed, Ex, Good, Satisf, "
        "TestTime, Examiner, KeepQuest, ShowAnsCnt, NextDate, ShowNextDate) values (:C, 'Экзамен', 1, 1.5, "
        "-0.25, 0, 0.9, 0.75, 0.6, 20, 'Комиссия', 1, 1, 2.5, 1)",
        {{"C", code}});
}

// Each call inserts a new set, card 1 of it and one entry for `quest` at level 0, so repeated
// calls need distinct set codes.
inline void card(db::Transaction& tr, int set, int quest) {
    db::exec(tr, "insert into QCARDSET (QCardSetCode, QCardSetName) values (:S, 'Билеты')", {{"S", set}});
    db::exec(tr, "insert into QCARD (QCardSetCode, QCardCode, QCardName) values (:S, 1, 'Билет 1')",
             {{"S", set}});
    db::exec(
        tr,
        "insert into QCARDLIST (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (:S, 1, :Q, 0)",
        {{"S", set}, {"Q", quest}});
}

// The rows of a table as text lines in key order; a picture body appears as its digest.
inline QStringList rowsOf(db::Transaction& tr, const QString& table) {
    // select * has no order, and the sort below makes the result independent of the order the rows
    // come back in.
    const db::Rows rows = db::query(tr, QStringLiteral("select * from %1").arg(table));
    QStringList lines;
    for (const db::Row& r : rows) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i) {
            const QVariant& v = r.at(i);
            // Column names come from the row itself. Only QByteArray values are hashed, so a
            // 3000-byte picture becomes 32 hex digits, while every other type goes through
            // toString.
            cells
                << r.names().at(i) + u'=' +
                       (v.isNull() ? QStringLiteral("<null>")
                        : v.typeId() == QMetaType::QByteArray
                            ? QString::fromLatin1(
                                  QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Md5).toHex())
                            : v.toString());
        }
        lines << cells.join(u'|');
    }
    // The lines are sorted as text, e.g. "TEMACODE=1|…" sorts before "TEMACODE=2|…".
    lines.sort();
    return lines;
}

// Built once on first use; these five tables hold what a package carries.
inline const QStringList& contentTables() {
    static const QStringList t = {"TEMA", "DOC", "TEMADOC", "QUEST", "ANSWER"};
    return t;
}

// The tables a receipt makes equal to the package's.
inline QMap<QString, QStringList> content(db::Connection& conn, const QStringList& tables = contentTables()) {
    // All requested tables are read inside this one transaction, which is committed before
    // returning.
    db::Transaction tr(conn);
    QMap<QString, QStringList> out;
    for (const QString& t : tables)
        out.insert(t, rowsOf(tr, t));
    tr.commit();
    return out;
}

// A copy of a database made once for the whole test case: copying a file costs less than creating one.
inline QString copied(const TestDatabases& from, const TestDatabases& to, const QString& name,
                      const QString& newName = QString()) {
    // Without newName the file keeps its name, e.g. "bank.fdb" copied into a fresh folder.
    const QString file = to.path(newName.isEmpty() ? name : newName);
    // QFile::copy does not overwrite an existing file, so the target name must be new; qFatal then
    // ends the whole test process.
    if (!QFile::copy(from.path(name), file))
        qFatal("cannot copy %s", qPrintable(name));
    return file;
}

// A small bank at level 2: one topic, one document, questions 1 to 4, programmes 5 (questions 1 and
// 2), 6 (question 3) and 9 (question 4).
inline void smallBank(db::Transaction& tr) {
    topic(tr, 1, 0, "Электробезопасность");
    document(tr, 1, 0, "ПТЭЭП", "PTEEP\\Index.htm");
    pair(tr, 1, 0, 1, 0);
    // Questions 1 to 4, all at level 0, topic 1 and document 1, with default text and no picture.
    for (int q = 1; q <= 4; ++q)
        question(tr, {q, 0, 1, 1, {}, {}, {}});
    programme(tr, 5, 0, "Программа 5", {{1, 0}, {2, 0}});
    programme(tr, 6, 0, "Программа 6", {{3, 0}});
    programme(tr, 9, 0, "Программа 9", {{4, 0}});
    // The level is stored as text, so readers compare it with strings such as "2".
    sys(tr, "CurLevel", "2");
    tr.commit();
}

inline QString curLevel(db::Connection& conn) {
    db::Transaction tr(conn);
    // Runs in a transaction of its own, so it sees what other transactions have already committed.
    const QString v = db::scalar(tr, "select Content from SYS where Param = 'CurLevel'").toString();
    tr.commit();
    return v;
}

} // namespace bankfx
