#pragma once
// A small question bank for the designer's tests and a designer program around it (its context,
// recording message service and data module), as main() puts them together.
//
//   TEMA      1/0 "Общие требования"       2/0 "Электробезопасность"    3/1 "Пожарная безопасность"
//   DOC       10/0 "Инструкция А" (a.htm)   11/0 "Инструкция Б"           12/1 "Правила" (rules/p.htm)
//   TEMADOC   1/0-10/0  1/0-11/0  2/0-10/0  2/0-11/0  3/1-12/1
//   QUEST     100/0 in 1/0-10/0    101/0 in 2/0-10/0    102/0 in 1/0-11/0
//   PROGRAMM  1/0 №1 "Охрана труда" (100, 101)    2/1 №2 "Электротехника" (101)
//   TASK      1 "Тест 1" prog 1/0    2 "Тест 2" prog 1/0    3 "Тест 3" prog 2/1; testing type 1
//   TASKLIST  test 1: 1/0-10/0 ×2    test 2: 1/0-11/0 ×1    test 3: 1/0-10/0 ×1, 2/0-10/0 ×1
//   QCARDSET  1 "Комплект 1" (one card)    2 "Комплект 2"
//   generators stand at the highest codes
#include "AppContext.h"
#include "RecordingMessages.h"
#include "Statement.h"
#include "TestDatabases.h"
#include "Transaction.h"
#include "bankcraft/core/Tdm.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>

namespace bankfixture {

inline void fill(db::Connection& bank) {
    db::Transaction tr(bank);
    const auto run = [&tr](const char* sql, const QVariantMap& params = {}) {
        db::exec(tr, QString::fromUtf8(sql), params);
    };
    const char* tema = "insert into TEMA (TemaCode, TemaLevel, TemaName) values (:C, :L, :N)";
    run(tema, {{"C", 1}, {"L", 0}, {"N", QStringLiteral("Общие требования")}});
    run(tema, {{"C", 2}, {"L", 0}, {"N", QStringLiteral("Электробезопасность")}});
    run(tema, {{"C", 3}, {"L", 1}, {"N", QStringLiteral("Пожарная безопасность")}});
    const char* doc = "insert into DOC (DocCode, DocLevel, DocName, DocFile) values (:C, :L, :N, :F)";
    run(doc, {{"C", 10}, {"L", 0}, {"N", QStringLiteral("Инструкция А")}, {"F", "a.htm"}});
    run(doc, {{"C", 11}, {"L", 0}, {"N", QStringLiteral("Инструкция Б")}, {"F", QVariant()}});
    run(doc, {{"C", 12}, {"L", 1}, {"N", QStringLiteral("Правила")}, {"F", "rules\\p.htm"}});
    const char* pair = "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (:T, :TL, :D, :DL)";
    for (const auto& [t, tl, d, dl] : {std::tuple{1, 0, 10, 0}, {1, 0, 11, 0}, {2, 0, 10, 0}, {2, 0, 11, 0}, {3, 1, 12, 1}})
        run(pair, {{"T", t}, {"TL", tl}, {"D", d}, {"DL", dl}});
    const char* quest = "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                        "RazdCode, GlavaCode, ParaCode, QuestCode, QuestText) values (:Q, 0, :T, 0, :D, 0, 1, 1, "
                        "1, :N, :X)";
    run(quest, {{"Q", 100}, {"T", 1}, {"D", 10}, {"N", 1}, {"X", QStringLiteral("Вопрос 100")}});
    run(quest, {{"Q", 101}, {"T", 2}, {"D", 10}, {"N", 2}, {"X", QStringLiteral("Вопрос 101")}});
    run(quest, {{"Q", 102}, {"T", 1}, {"D", 11}, {"N", 3}, {"X", QStringLiteral("Вопрос 102")}});
    const char* prog = "insert into PROGRAMM (ProgCode, ProgLevel, ProgNum, ProgName) values (:C, :L, :N, :X)";
    run(prog, {{"C", 1}, {"L", 0}, {"N", 1}, {"X", QStringLiteral("Охрана труда")}});
    run(prog, {{"C", 2}, {"L", 1}, {"N", 2}, {"X", QStringLiteral("Электротехника")}});
    const char* member = "insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (:P, :L, :Q, 0)";
    run(member, {{"P", 1}, {"L", 0}, {"Q", 100}});
    run(member, {{"P", 1}, {"L", 0}, {"Q", 101}});
    run(member, {{"P", 2}, {"L", 1}, {"Q", 101}});
    run("insert into TESTOPT (TestCode, TestName, TestType, TestTime) values (1, 'Экзамен', 1, 20)");
    const char* task = "insert into TASK (TaskCode, TaskName, ProgCode, ProgLevel, TestCode) values (:C, :N, :P, :L, 1)";
    run(task, {{"C", 1}, {"N", QStringLiteral("Тест 1")}, {"P", 1}, {"L", 0}});
    run(task, {{"C", 2}, {"N", QStringLiteral("Тест 2")}, {"P", 1}, {"L", 0}});
    run(task, {{"C", 3}, {"N", QStringLiteral("Тест 3")}, {"P", 2}, {"L", 1}});
    const char* line = "insert into TASKLIST (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values "
                       "(:C, :T, 0, :D, 0, :N, 0)";
    for (const auto& [c, t, d, n] : {std::tuple{1, 1, 10, 2}, {2, 1, 11, 1}, {3, 1, 10, 1}, {3, 2, 10, 1}})
        run(line, {{"C", c}, {"T", t}, {"D", d}, {"N", n}});
    run("insert into QCARDSET (QCardSetCode, QCardSetName) values (1, 'Комплект 1')");
    run("insert into QCARDSET (QCardSetCode, QCardSetName) values (2, 'Комплект 2')");
    run("insert into QCARD (QCardSetCode, QCardCode, QCardName) values (1, 1, 'Билет 1')");
    tr.commit();
    for (const char* gen : {"SET GENERATOR GN_TEMACODE TO 3", "SET GENERATOR GN_DOCCODE TO 12",
                            "SET GENERATOR GN_PROGCODE TO 2", "SET GENERATOR GN_TASKCODE TO 3",
                            "SET GENERATOR GN_QCARDSET TO 2", "SET GENERATOR GN_TESTCODE TO 1"})
        run(gen);
    tr.commit();
}

// A designer program over a bank: its context (the bank's connection closed until first used), the
// recording message service and the data module, at the level `curLevel`.
struct Designer {
    Designer(const db::ConnectParams& bank, int curLevel) {
        ctx = std::make_unique<AppContext>(ProgramKind::Bankcraft, tmp.path(), tmp.path(),
                                           QDir(tmp.path()).filePath(QStringLiteral("bankcraft.INI")), &messages);
        ctx->DB_BTZ().setParams(bank);
        ctx->CurLevel = curLevel;
        dm = std::make_unique<bankcraft::Tdm>(*ctx);
    }
    ~Designer() {
        dm.reset();
        ctx.reset();
    }

    QTemporaryDir tmp;
    RecordingMessages messages;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<bankcraft::Tdm> dm;
};

// A window of a test: gone at the end of its scope, before the program it works for.
template <class W> class Window {
  public:
    explicit Window(W* window) : m_window(window) {}
    ~Window() { delete m_window.data(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    W* operator->() const { return m_window.data(); }
    operator W*() const { return m_window.data(); }
    bool isNull() const { return m_window.isNull(); }

  private:
    QPointer<W> m_window;
};

// Runs one statement on the bank and commits it.
inline void run(db::Connection& conn, const QString& sql, const QVariantMap& params = {}) {
    db::Transaction tr(conn);
    db::exec(tr, sql, params);
    tr.commit();
}

// The rows of a table as "a|b|c" lines, ordered by the select.
inline QStringList dump(db::Connection& conn, const QString& sql) {
    db::Transaction tr(conn);
    QStringList out;
    for (const db::Row& r : db::query(tr, sql)) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            cells << r.at(i).toString();
        out << cells.join(u'|');
    }
    tr.commit();
    return out;
}

} // namespace bankfixture
