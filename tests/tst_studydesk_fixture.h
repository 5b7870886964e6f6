// The question bank and library the self-study tests read. The program never writes, so one bank
// serves a whole test case; every test gets a fresh program context and data module over it.
//
// Programme 1/0 "Охрана труда" (number 30) holds, topic by topic and document by document:
//   topic 1: document 10/0 - questions 101 (picture, page DOC10 #p1), 102 (page file missing);
//            document 20/0 - question 103 (picture, no page)
//   topic 2: document 10/0 - 201 (page named in other letter case); document 20/1 - 202
//   topic 3: document 30/0 - 301 (picture, the only text with "огнетушитель"), 302
//   topic 4: document 20/0 - 401;  topic 5: document 10/0 - 501
// Topic 6 has question 601/0 only, whose membership rows name it at level 1 or name programme 1 at
// level 1, so it is not part of the programme. Programme 2/0 (number 10) holds 301 and 302 only;
// programme 3/0 (number 20) holds nothing.
// Card set 1 "Комплект 1": card 1 with 101, 103 and 302, card 2 without questions, card 3 with 202.
// Card set 2 "Комплект 2" has no cards.
#pragma once
#include "AppContext.h"
#include "RecordingMessages.h"
#include "Statement.h"
#include "TestDatabases.h"
#include "TfmViewLib.h"
#include "TfmViewPict.h"
#include "WidgetDriver.h"
#include "studydesk/core/Tdm.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <memory>

namespace studyfixture {

struct Question {
    int code, tema, doc, docLevel;
    QString text, help;
    int pictureWidth; // 0: no picture
};

inline const QList<Question>& questions() {
    static const QList<Question> q = {
        {101, 1, 10, 0, QStringLiteral("Кто допускается к работе?"), QStringLiteral("DOC10\\Index.htm#p1"),
         10},
        {102, 1, 10, 0, QStringLiteral("Как часто проводится инструктаж?"),
         QStringLiteral("missing\\Index.htm#p2"), 0},
        {103, 1, 20, 0, QStringLiteral("Что такое наряд-допуск?"), QString(), 20},
        {201, 2, 10, 0, QStringLiteral("Какие средства защиты применяются?"),
         QStringLiteral("doc10\\INDEX.HTM#p2"), 0},
        {202, 2, 20, 1, QStringLiteral("Кто выдаёт наряд?"), QString(), 0},
        {301, 3, 30, 0, QStringLiteral("Где хранится огнетушитель?"), QStringLiteral("DOC10\\Index.htm"), 30},
        {302, 3, 30, 0, QStringLiteral("Как вызвать пожарную охрану?"), QString(), 0},
        {401, 4, 20, 0, QStringLiteral("Когда нужна страховочная привязь?"), QString(), 0},
        {501, 5, 10, 0, QStringLiteral("Как остановить кровотечение?"), QString(), 0},
        {601, 6, 10, 0, QStringLiteral("Вопрос вне программы"), QString(), 0},
    };
    return q;
}

// A picture whose width tells which question it belongs to.
inline QByteArray picture(int width) {
    QImage image(width, 10, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline void fillBank(db::Transaction& tr) {
    const QStringList topics = {"Общие требования", "Электробезопасность", "Пожарная безопасность",
                                "Работы на высоте", "Первая помощь",       "Не входит в программу"};
    for (int t = 1; t <= topics.size(); ++t)
        db::exec(tr, "insert into TEMA (TemaCode, TemaLevel, TemaName) values (:C, 0, :N)",
                 {{"C", t}, {"N", topics[t - 1]}});
    const QString doc = QStringLiteral("insert into DOC (DocCode, DocLevel, DocName) values (:C, :L, :N)");
    db::exec(tr, doc, {{"C", 10}, {"L", 0}, {"N", "Правила по охране труда"}});
    db::exec(tr, doc, {{"C", 20}, {"L", 0}, {"N", "Инструкция по электробезопасности"}});
    db::exec(tr, doc, {{"C", 20}, {"L", 1}, {"N", "Инструкция по электробезопасности, издание 2"}});
    db::exec(tr, doc, {{"C", 30}, {"L", 0}, {"N", "Правила пожарной безопасности"}});
    const QString prog = QStringLiteral(
        "insert into PROGRAMM (ProgCode, ProgLevel, ProgNum, ProgName) values (:C, 0, :N, :Name)");
    db::exec(tr, prog, {{"C", 1}, {"N", 30}, {"Name", "Охрана труда"}});
    db::exec(tr, prog, {{"C", 2}, {"N", 10}, {"Name", "Пожарная безопасность"}});
    db::exec(tr, prog, {{"C", 3}, {"N", 20}, {"Name", "Пустая программа"}});

    const QString member = QStringLiteral(
        "insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, SysQuestLevel) values (:P, :PL, :Q, :QL)");
    for (const Question& q : questions()) {
        db::exec(tr,
                 "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, DocLevel, "
                 "RazdCode, "
                 "GlavaCode, ParaCode, QuestCode, QuestText, HelpFile, PictFile, PictBody) values (:C, 0, "
                 ":T, 0, :D, "
                 ":DL, :R, :G, :Pa, :N, :Text, :Help, :PF, :PB)",
                 {{"C", q.code},
                  {"T", q.tema},
                  {"D", q.doc},
                  {"DL", q.docLevel},
                  {"R", q.code / 100},
                  {"G", q.code % 100},
                  {"Pa", q.code % 7},
                  {"N", q.code % 10},
                  {"Text", q.text},
                  {"Help", q.help.isEmpty() ? QVariant() : QVariant(q.help)},
                  {"PF", q.pictureWidth ? QVariant(".png") : QVariant()},
                  {"PB", q.pictureWidth ? QVariant(picture(q.pictureWidth)) : QVariant()}});
        if (q.code != 601)
            db::exec(tr, member, {{"P", 1}, {"PL", 0}, {"Q", q.code}, {"QL", 0}});
    }
    // Both halves of every key count: these rows do not bring question 601/0 into programme 1/0.
    db::exec(tr, member, {{"P", 1}, {"PL", 0}, {"Q", 601}, {"QL", 1}});
    db::exec(tr, member, {{"P", 1}, {"PL", 1}, {"Q", 601}, {"QL", 0}});
    for (int q : {301, 302})
        db::exec(tr, member, {{"P", 2}, {"PL", 0}, {"Q", q}, {"QL", 0}});

    const QString set = QStringLiteral("insert into QCARDSET (QCardSetCode, QCardSetName) values (:S, :N)");
    db::exec(tr, set, {{"S", 1}, {"N", "Комплект 1"}});
    db::exec(tr, set, {{"S", 2}, {"N", "Комплект 2"}});
    for (int c = 1; c <= 3; ++c)
        db::exec(tr, "insert into QCARD (QCardSetCode, QCardCode, QCardName) values (1, :C, :N)",
                 {{"C", c}, {"N", QStringLiteral("Билет %1").arg(c)}});
    const QList<QPair<int, int>> cardQuestions = {{1, 101}, {1, 103}, {1, 302}, {3, 202}};
    for (const auto& [card, quest] : cardQuestions)
        db::exec(tr,
                 "insert into QCARDLIST (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (1, "
                 ":C, :Q, 0)",
                 {{"C", card}, {"Q", quest}});
    tr.commit();
}

// The library: the catalogue and the page of document 10 with the anchors p1 and p2.
inline void writeLibrary(const QString& startDir) {
    const QDir lib(QDir(startDir).filePath(QStringLiteral("LIB")));
    QDir().mkpath(lib.filePath(QStringLiteral("DOC10")));
    const auto write = [](const QString& file, const QByteArray& html) {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(html);
    };
    write(lib.filePath(QStringLiteral("Index.htm")),
          "<html><body><a href=\"DOC10\\Index.htm\">DOC10</a></body></html>");
    write(lib.filePath(QStringLiteral("DOC10/Index.htm")),
          "<html><body><a name=\"p1\"></a><p>Point one of document ten</p>"
          "<a name=\"p2\"></a><p>Point two of document ten</p></body></html>");
}

// Every table of the bank, row by row, pictures by a digest of their bytes: what a run of the program must
// leave as it found it.
inline QString bankContents(db::Transaction& tr) {
    QStringList out;
    for (const char* table : {"TEMA", "DOC", "TEMADOC", "QUEST", "ANSWER", "PROGRAMM", "QUESTPROG", "TASK",
                              "TASKLIST", "TESTOPT", "QCARDSET", "QCARD", "QCARDLIST", "SYS"}) {
        for (const db::Row& r : db::query(tr, QStringLiteral("select * from %1 order by 1, 2").arg(table))) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << (r.at(i).typeId() == QMetaType::QByteArray
                              ? QString::fromLatin1(
                                    QCryptographicHash::hash(r.at(i).toByteArray(), QCryptographicHash::Sha1)
                                        .toHex())
                              : r.at(i).toString());
            out << QString::fromLatin1(table) + u':' + cells.join(u'|');
        }
    }
    return out.join(u'\n');
}

// The bank and the library a test case reads, made once.
struct SharedBank {
    QTemporaryDir start;
    TestDatabases dbs;
    QString file;

    void create() {
        auto bank = dbs.createBank(QStringLiteral("study.fdb"));
        fillBank(bank->defaultTransaction());
        file = bank->databaseName();
        writeLibrary(start.path());
    }
};

// The dialogs and viewers a test left open, so that the next one starts without them.
inline void closeLeftoverWindows() {
    deleteLeftoverDialogs();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfmViewPict*>(w) || qobject_cast<TfmViewLib*>(w))
            delete w;
}

// The text of a named label or memo of a window.
inline QString labelText(QWidget* window, const char* name) {
    auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}
inline QString memoText(QWidget* window, const char* name) {
    auto* m = window->findChild<QPlainTextEdit*>(QString::fromLatin1(name));
    return m ? m->toPlainText() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// One run of the program over the shared bank: its context, message double and data module.
struct Program {
    Program(const QString& startDir, const QString& bankFile) {
        ctx = std::make_unique<AppContext>(ProgramKind::Studydesk, startDir, tmp.path(),
                                           QDir(tmp.path()).filePath(QStringLiteral("studydesk.INI")),
                                           &messages);
        ctx->DB_BTZ().setParams(TestDatabases::params(bankFile));
        dm = std::make_unique<studydesk::Tdm>(*ctx);
    }
    ~Program() {
        dm.reset();
        ctx.reset();
    }
    QTemporaryDir tmp;
    RecordingMessages messages;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<studydesk::Tdm> dm;
};

} // namespace studyfixture
