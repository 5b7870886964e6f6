// Helpers of the testdesk logic tests: a random source that answers from a script and a small
// question bank filled row by row.
#pragma once
#include "Statement.h"
#include "Transaction.h"
#include "testdesk/core/RandomSource.h"

#include <QByteArray>
#include <QQueue>
#include <QString>
#include <stdexcept>

// Answers random(n) from a queue; a value outside 0 ... n - 1 or an empty queue is an error of the
// test script, reported by an exception that fails the test.
class ScriptedRandom : public testdesk::RandomSource {
  public:
    ScriptedRandom(std::initializer_list<int> values = {}) {
        for (int v : values)
            script.enqueue(v);
    }
    int random(int n) override {
        asked.append(n);
        if (script.isEmpty())
            throw std::logic_error("the random script ran out");
        const int v = script.dequeue();
        if (v < 0 || v >= n)
            throw std::logic_error("scripted value outside 0 ... n - 1");
        return v;
    }
    QQueue<int> script;
    QList<int> asked; // the n of every call
};

// Rows of a question bank, written through bound parameters in the connection's default transaction.
class BankRows {
  public:
    explicit BankRows(db::Transaction& tr) : m_tr(tr) {}

    void topic(int code, int level, const QString& name) {
        db::exec(m_tr, "insert into TEMA (TemaCode, TemaLevel, TemaName) values (:C, :L, :N)",
                 {{"C", code}, {"L", level}, {"N", name}});
    }
    void doc(int code, int level, const QString& name) {
        db::exec(m_tr, "insert into DOC (DocCode, DocLevel, DocName) values (:C, :L, :N)",
                 {{"C", code}, {"L", level}, {"N", name}});
    }
    void pair(int tema, int temaLevel, int doc, int docLevel) {
        db::exec(m_tr,
                 "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (:T, :TL, :D, :DL)",
                 {{"T", tema}, {"TL", temaLevel}, {"D", doc}, {"DL", docLevel}});
    }
    void programme(int code, int level, const QString& name) {
        db::exec(m_tr, "insert into PROGRAMM (ProgCode, ProgLevel, ProgName) values (:C, :L, :N)",
                 {{"C", code}, {"L", level}, {"N", name}});
    }
    // A question with options whose Correct flags are given by `correct` ("1001": options 1 and 4
    // correct), each option text "<code>/<level>-<ansCode>".
    void question(int code, int level, int tema, int temaLevel, int doc, int docLevel, const QString& correct,
                  const QString& pictFile = QString(), const QByteArray& pictBody = QByteArray()) {
        db::exec(
            m_tr,
            "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
            "QuestCode, QuestText, HelpFile, PictFile, PictComment, PictBody) values (:C, :L, :T, :TL, :D, :DL, "
            ":N, :Text, :Help, :PF, :PC, :PB)",
            {{"C", code},
             {"L", level},
             {"N", code * 100 + level}, // a number of its own in its pair, as the bank requires
             {"T", tema},
             {"TL", temaLevel},
             {"D", doc},
             {"DL", docLevel},
             {"Text", QStringLiteral("Вопрос %1/%2").arg(code).arg(level)},
             {"Help", QStringLiteral("DOC%1\\Index.htm#q%2").arg(doc).arg(code)},
             {"PF", pictFile.isEmpty() ? QVariant() : QVariant(pictFile)},
             {"PC", pictFile.isEmpty() ? QVariant() : QVariant(QStringLiteral("Рисунок %1").arg(code))},
             {"PB", pictBody.isEmpty() ? QVariant() : QVariant(pictBody)}});
        for (int a = 0; a < correct.size(); ++a)
            db::exec(m_tr,
                     "insert into ANSWER (SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct) values "
                     "(:C, :L, :A, :T, :K)",
                     {{"C", code},
                      {"L", level},
                      {"A", a + 1},
                      {"T", QStringLiteral("%1/%2-%3").arg(code).arg(level).arg(a + 1)},
                      {"K", correct.at(a) == u'1' ? 1 : 0}});
    }
    void inProgramme(int prog, int progLevel, int quest, int questLevel) {
        db::exec(m_tr,
                 "insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (:P, :PL, "
                 ":Q, :QL)",
                 {{"P", prog}, {"PL", progLevel}, {"Q", quest}, {"QL", questLevel}});
    }
    void card(int set, int card, int quest, int questLevel) {
        db::exec(m_tr,
                 "insert into QCARDLIST (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values "
                 "(:S, :C, :Q, :QL)",
                 {{"S", set}, {"C", card}, {"Q", quest}, {"QL", questLevel}});
    }

  private:
    db::Transaction& m_tr;
};
