// Question statistics from the protocols: the figures of the tally against tables worked out by hand,
// the flags, the filters and the texts read back from the bank or from the protocol, and the window
// over them (the editor opened on a question, the CSV file, the printout).
#include "tst_bank_fixture.h"
#include "tst_protocol_fixture.h"

#include "Cp1251.h"
#include "WidgetDriver.h"
#include "bankcraft/core/QuestStatsReport.h"
#include "bankcraft/core/QuestionEditor.h"
#include "bankcraft/core/QuestionStats.h"
#include "bankcraft/ui/TfmQuest.h"
#include "bankcraft/ui/TfmQuestStat.h"
#include "protocols/ReportPreview.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QtTest>
#include <cmath>

using namespace bankcraft;
using bankfixture::Designer;

namespace {

// One question of a protocol: its code, its key and the choices as strings of 0 and 1 by option
// ("110": options 1 and 2 of three).
struct Answer {
    int code;
    const char* key;
    const char* chosen;
};
using Protocols = QList<QList<Answer>>;

// Feeds the protocols (numbered from 1) to a tally as the pass over the option rows does.
QList<QuestionStat> tally(const Protocols& protocols, int* count = nullptr) {
    QuestionTally t;
    for (int p = 0; p < protocols.size(); ++p)
        for (const Answer& a : protocols[p])
            for (int o = 0; a.key[o]; ++o)
                t.option(p + 1, {a.code, 0}, o + 1, a.key[o] == '1', a.chosen[o] == '1');
    const QList<QuestionStat> out = t.finish();
    if (count)
        *count = t.protocols();
    return out;
}

const QuestionStat& find(const QList<QuestionStat>& stats, int code) {
    static const QuestionStat none;
    for (const QuestionStat& s : stats)
        if (s.key.code == code)
            return s;
    return none;
}

bool near(const std::optional<double>& value, double expected) {
    return value && std::abs(*value - expected) < 1e-9;
}

// Ten protocols of four questions: 1 (key "100"), 2 (two keys, "1100"), 3 and 4 (key "10").
//            q1 q2 q3 q4   C   score
//   P1        1  1  1  1   4   1
//   P2        1  1  1  1   4   1
//   P3        1  1  1  0   3   3/4
//   P4        1  ½  1  1   3   3/4      ½: a partial answer (one key of two, nothing wrong)
//   P5        1  ×  1  0   2   1/2      ×: a key and a wrong option
//   P6        0  1  1  0   2   1/2
//   P7        1  ½  0  0   1   1/4
//   P8        0  0  1  0   1   1/4      0 on question 2: nothing chosen
//   P9        0  0  0  0   0   0
//   P10       0  0  0  0   0   0
// 27% of ten protocols is 2.7: the best are P1 and P2 whole and 0.7 of the two of score 3/4, so P3
// and P4 count 0.35 each; the worst are P9 and P10 whole and P7 and P8 at 0.35 each.
Protocols tenProtocols() {
    const Answer right1{1, "100", "100"}, wrong1{1, "100", "010"};
    const Answer right3{3, "10", "10"}, wrong3{3, "10", "01"};
    const Answer right4{4, "10", "10"}, wrong4{4, "10", "01"};
    const auto q2 = [](const char* chosen) { return Answer{2, "1100", chosen}; };
    return {{right1, q2("1100"), right3, right4}, {right1, q2("1100"), right3, right4},
            {right1, q2("1100"), right3, wrong4}, {right1, q2("1000"), right3, right4},
            {right1, q2("1010"), right3, wrong4}, {wrong1, q2("1100"), right3, wrong4},
            {right1, q2("0100"), wrong3, wrong4}, {wrong1, q2("0000"), right3, wrong4},
            {wrong1, q2("0001"), wrong3, wrong4}, {wrong1, q2("0010"), wrong3, wrong4}};
}

// Four protocols whose question 9 is keyed "010" while the best choose option 1:
//            q7 q8 q9 (chosen)   C   score
//   P1        1  1  0 (100)      2   2/3
//   P2        1  1  0 (100)      2   2/3
//   P3        0  0  1 (010)      1   1/3
//   P4        0  0  0 (001)      0   0
// 27% of four is 1.08: the best are 1.08 of the two of score 2/3 (0.54 each); the worst P4 whole and
// 0.08 of P3.
Protocols wronglyKeyed() {
    const Answer r7{7, "10", "10"}, w7{7, "10", "01"}, r8{8, "10", "10"}, w8{8, "10", "01"};
    return {{r7, r8, {9, "010", "100"}},
            {r7, r8, {9, "010", "100"}},
            {w7, w8, {9, "010", "010"}},
            {w7, w8, {9, "010", "001"}}};
}

template <typename T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}

QStringList column(QTableView* view, int col) {
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, col).data().toString();
    return out;
}

// The protocol of one test on `when`: the questions of bankfixture's bank (100, 101, 102) or others,
// each of two options keyed "10", answered right or wrong.
fixture::Protocol taken(const QDateTime& when, const QString& prog, const QString& testName,
                        const QList<std::pair<int, bool>>& answers,
                        const QString& topic = QStringLiteral("Допуск")) {
    fixture::Protocol p;
    p.curDate = when;
    p.prog = prog;
    p.testName = testName;
    fixture::Topic t{5, 0, topic, {}};
    for (const auto& [code, right] : answers)
        t.questions << fixture::question(code, QStringLiteral("Текст %1 в протоколе").arg(code), 2, 1,
                                         {right ? 1 : 2});
    p.topics = {t};
    return p;
}

const QString kSafety = QStringLiteral("Охрана труда");
const QString kElectro = QStringLiteral("Электротехника");
const QString kExam = QStringLiteral("Аттестация");
const QString kCheck = QStringLiteral("Проверка");

} // namespace

Q_DECLARE_METATYPE(Protocols)

class TstQuestStats : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    int m_file = 0;
    std::unique_ptr<db::Connection> m_bank;
    std::unique_ptr<db::Connection> m_prot;

    // The bank of bankfixture (questions 100, 101, 102; programme "Охрана труда" holds 100 and 101,
    // "Электротехника" 101) and these protocols:
    //   A  10.03.2026 10:00  Охрана труда    Аттестация  100 right, 101 wrong, 555 right (not in the bank)
    //   B  31.03.2026 23:30  Охрана труда    Проверка    100 wrong, 101 right
    //   C  01.04.2026 00:00  Электротехника  Аттестация  101 right, 100 right (not of the programme)
    //   D  28.02.2026 23:59  Охрана труда    Аттестация  100 right
    //   E  a card test of 15.03.2026 on 102
    void fillDatabases() {
        m_bank = m_dbs.createBank(QStringLiteral("bank%1.fdb").arg(++m_file), true, 0);
        bankfixture::fill(*m_bank);
        m_prot = m_dbs.createProt(QStringLiteral("prot%1.fdb").arg(m_file));
        fixture::write(*m_prot, taken(QDateTime(QDate(2026, 3, 10), QTime(10, 0)), kSafety, kExam,
                                      {{100, true}, {101, false}, {555, true}}));
        fixture::write(*m_prot, taken(QDateTime(QDate(2026, 3, 31), QTime(23, 30)), kSafety, kCheck,
                                      {{100, false}, {101, true}}));
        fixture::write(*m_prot, taken(QDateTime(QDate(2026, 4, 1), QTime(0, 0)), kElectro, kExam,
                                      {{101, true}, {100, true}}));
        fixture::write(*m_prot,
                       taken(QDateTime(QDate(2026, 2, 28), QTime(23, 59)), kSafety, kExam, {{100, true}}));
        fixture::Protocol card = taken(QDateTime(QDate(2026, 3, 15), QTime(9, 0)),
                                       QStringLiteral("Комплект 1. Билет 1"), kExam, {{102, true}});
        card.card = true;
        fixture::write(*m_prot, card);
    }

    QuestStats compute(const QuestStatsFilter& filter) {
        db::Transaction prot(*m_prot);
        db::Transaction bank(*m_bank);
        QuestStats out = QuestStatsDb::compute(prot, bank, filter);
        prot.commit();
        bank.commit();
        return out;
    }

    // A designer over both databases.
    std::unique_ptr<Designer> designer() {
        auto d = std::make_unique<Designer>(m_bank->params(), 0);
        d->ctx->DB_Prot().setParams(TestDatabases::params(m_prot->databaseName()));
        d->ctx->DB_Prot().open();
        d->ctx->DB_BTZ().open();
        return d;
    }

  private slots:
    void cleanup() {
        deleteLeftoverDialogs();
        QVERIFY(!TfmQuestStat::instance());
        m_prot.reset();
        m_bank.reset();
    }

    // ---- the figures ----

    void facilityPartialShareCorrelationAndDiscrimination() {
        int protocols = 0;
        const QList<QuestionStat> stats = tally(tenProtocols(), &protocols);
        QCOMPARE(protocols, 10);
        QCOMPARE(stats.size(), 4);
        const QuestionStat& q1 = find(stats, 1);
        const QuestionStat& q2 = find(stats, 2);

        QCOMPARE(q1.asked, 10);
        QCOMPARE(q1.fullyCorrect, 6);
        QCOMPARE(q1.facility(), 0.6);
        QCOMPARE(q1.partial, 0); // a single key leaves nothing between right and wrong
        QCOMPARE(q2.fullyCorrect, 4);
        QCOMPARE(q2.facility(), 0.4);
        // P4 and P7 chose one key of two and nothing wrong; P5 chose a wrong option besides its key.
        QCOMPARE(q2.partial, 2);
        QCOMPARE(q2.partialShare(), 0.2);

        // Question 1: x = 1 1 1 1 1 0 1 0 0 0, and y = (C − x)/3, the share of the other three
        // answered fully correctly: 1 1 2/3 2/3 1/3 2/3 0 1/3 0 0.
        // mean x = 3/5, mean y = (14/3)/10 = 7/15, mean xy = (11/3)/10 = 11/30,
        // cov = 11/30 − 3/5·7/15 = 13/150; var x = 3/5·2/5 = 6/25; mean y² = (32/9)/10 = 16/45,
        // var y = 16/45 − 49/225 = 31/225; r = (13/150)/√(6/25 · 31/225) = 0.476603...
        QVERIFY2(near(q1.pointBiserial, 0.4766031238193982),
                 qPrintable(QString::number(q1.pointBiserial.value_or(-9))));
        // The best: P1, P2 right (weight 1), P3, P4 right (0.35 each): (2 + 0.7)/2.7 = 1.
        // The worst: P9, P10 wrong (1 each), P7 right and P8 wrong (0.35 each): 0.35/2.7 = 7/54.
        QVERIFY(near(q1.pTop, 1.0));
        QVERIFY(near(q1.pBottom, 7.0 / 54));
        QVERIFY(near(q1.discrimination(), 47.0 / 54));
        // Question 2: the best P1, P2 right, P3 right and P4 partial at 0.35: (2 + 0.35)/2.7 = 47/54;
        // none of the worst right.
        QVERIFY(near(q2.pTop, 47.0 / 54));
        QVERIFY(near(q2.pBottom, 0.0));
        // Ten answers each: too few to trust, nothing else to say.
        for (const QuestionStat& s : stats)
            QCOMPARE(s.flagText(), QStringLiteral("мало данных"));
    }

    void flagsFollowTheFigures_data() {
        QTest::addColumn<Protocols>("protocols");
        QTest::addColumn<int>("question");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QVariant>("r"); // invalid: none

        const int few = int(QuestFlag::FewData);
        // q9 of wronglyKeyed: x = 0 0 1 0, y = (C − x)/2 = 1 1 0 0: cov = 0 − 1/4·1/2 = −1/8,
        // var x = 3/16, var y = 1/4, r = −1/8 / √(3/64) = −1/√3.
        QTest::newRow("the best choose another option than the key")
            << wronglyKeyed() << 9 << (int(QuestFlag::CheckKey) | few) << QVariant(-1 / std::sqrt(3.0));
        // Keys 1 and 2 of three; everybody wrong, so r cannot be told, but the best choose option 3
        // more often (always) than key 2 (never).
        const Answer other{5, "10", "10"}, otherWrong{5, "10", "01"};
        QTest::newRow("the best choose a wrong option beside a key")
            << Protocols{{other, {6, "110", "101"}},
                         {other, {6, "110", "101"}},
                         {otherWrong, {6, "110", "000"}},
                         {otherWrong, {6, "110", "010"}}}
            << 6 << (int(QuestFlag::CheckKey) | int(QuestFlag::TooHard) | few) << QVariant();
        // Everybody right: no variance, so no r (and no division by zero), and the best and the worst
        // alike.
        QTest::newRow("answered right by everybody")
            << Protocols{{{1, "01", "01"}, other}, {{1, "01", "01"}, otherWrong}, {{1, "01", "01"}, other}}
            << 1 << (int(QuestFlag::TooEasy) | few) << QVariant();
        // Twenty protocols of two questions answered alike, half right and half wrong: r = 1, nothing
        // to flag.
        Protocols twenty;
        for (int i = 0; i < 20; ++i)
            twenty << (i < 10 ? QList<Answer>{{1, "10", "10"}, {2, "10", "10"}}
                              : QList<Answer>{{1, "10", "01"}, {2, "10", "01"}});
        QTest::newRow("twenty answers that discriminate") << twenty << 1 << 0 << QVariant(1.0);
        QTest::newRow("a lone question of a protocol has no rest to correlate with")
            << Protocols{{{4, "10", "10"}}, {{4, "10", "01"}}} << 4 << few << QVariant();
    }
    void flagsFollowTheFigures() {
        QFETCH(Protocols, protocols);
        QFETCH(int, question);
        QFETCH(int, flags);
        QFETCH(QVariant, r);
        const QList<QuestionStat> stats = tally(protocols);
        const QuestionStat& s = find(stats, question);
        QCOMPARE(s.key.code, question);
        QCOMPARE(s.flags, flags);
        if (r.isValid())
            QVERIFY2(near(s.pointBiserial, r.toDouble()),
                     qPrintable(QString::number(s.pointBiserial.value_or(-9))));
        else
            QVERIFY(!s.pointBiserial);
        if (s.discrimination())
            QVERIFY(std::isfinite(*s.discrimination()));
    }

    void optionsShowWhoChoseWhat() {
        const QList<QuestionStat> stats = tally(wronglyKeyed());
        const QuestionStat& s = find(stats, 9);
        QCOMPARE(s.options.size(), 3);
        // Overall: option 1 by P1 and P2, option 2 by P3, option 3 by P4.
        QCOMPARE(s.options[0].rate, 0.5);
        QCOMPARE(s.options[1].rate, 0.25);
        QVERIFY(s.options[1].keyed && !s.options[0].keyed && !s.options[2].keyed);
        // The best (P1 and P2 at 0.54) all chose option 1, none the key.
        QVERIFY(near(s.options[0].top, 1.0));
        QVERIFY(near(s.options[1].top, 0.0));
        // The worst: P4 whole (option 3) and 0.08 of P3 (the key): 0.08/1.08 = 2/27 and 1/1.08 = 25/27.
        QVERIFY(near(s.options[1].bottom, 2.0 / 27));
        QVERIFY(near(s.options[2].bottom, 25.0 / 27));
        QVERIFY(near(s.options[0].bottom, 0.0));
        QCOMPARE(optionCell(s.options[1], QStringLiteral("Второй"), OptionColumn::Key),
                 QStringLiteral("верный"));
        QCOMPARE(optionCell(s.options[2], {}, OptionColumn::Bottom), QStringLiteral("0,93"));
    }

    // ---- the databases ----

    void filtersChooseTheProtocols_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("prog");
        QTest::addColumn<QString>("testName");
        QTest::addColumn<QStringList>("asked");      // code:N
        QTest::addColumn<QStringList>("neverAsked"); // codes

        const QDate mar1(2026, 3, 1), mar31(2026, 3, 31);
        // Both ends of the period count whole days: B at 23:30 of the last day in, C at midnight after
        // it out, D a minute before the first day out.
        QTest::newRow("March") << mar1 << mar31 << QString() << QString()
                               << QStringList{"100:2", "101:2", "102:1", "555:1"} << QStringList{};
        QTest::newRow("one day") << mar31 << mar31 << QString() << QString() << QStringList{"100:1", "101:1"}
                                 << QStringList{"102"};
        QTest::newRow("a testing type")
            << mar1 << mar31 << QString() << kCheck << QStringList{"100:1", "101:1"} << QStringList{"102"};
        // The programme's questions never asked are those of its PROGRAMM row (100 and 101).
        QTest::newRow("a programme") << QDate(2026, 2, 1) << QDate(2026, 2, 28) << kSafety << QString()
                                     << QStringList{"100:1"} << QStringList{"101"};
        QTest::newRow("another programme") << QDate(2026, 1, 1) << QDate(2026, 12, 31) << kElectro
                                           << QString() << QStringList{"100:1", "101:1"} << QStringList{};
        QTest::newRow("nothing in the period")
            << QDate(2025, 1, 1) << QDate(2025, 12, 31) << QString() << QString() << QStringList{}
            << QStringList{"100", "101", "102"};
    }
    void filtersChooseTheProtocols() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, prog);
        QFETCH(QString, testName);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, neverAsked);
        fillDatabases();
        const QuestStats stats = compute({from, to, prog, testName});
        QStringList shownAsked, shownNever;
        for (const QuestionStat& s : stats.questions)
            shownAsked << QStringLiteral("%1:%2").arg(s.key.code).arg(s.asked);
        for (const BankQuestion& q : stats.neverAsked)
            shownNever << QString::number(q.key.code);
        QCOMPARE(shownAsked, asked);
        QCOMPARE(shownNever, neverAsked);
    }

    void textsComeFromTheBankOrFromTheLatestProtocol() {
        fillDatabases();
        // Question 555, deleted from the bank, was asked in A and again later under a renamed topic:
        // the latest protocol gives its texts.
        fixture::write(*m_prot, taken(QDateTime(QDate(2026, 3, 20), QTime(8, 0)), kSafety, kExam,
                                      {{555, false}}, QStringLiteral("Допуск к работам")));
        QStringList fromProtocol;
        for (const QuestionStat& s : compute({QDate(2026, 3, 1), QDate(2026, 3, 31), {}, {}}).questions)
            if (s.key.code == 555)
                fromProtocol << QString::number(s.inBank) << s.topic << s.text << QString::number(s.asked)
                             << statCell(s, StatColumn::Document);
        QCOMPARE(fromProtocol,
                 (QStringList{"0", QStringLiteral("Допуск к работам"),
                              QStringLiteral("Текст 555 в протоколе"), "2", QStringLiteral("нет в базе")}));

        // Question 100 is not of "Электротехника" but was asked under it: its texts still come from
        // the bank, as do those of 101.
        QStringList fromBank;
        for (const QuestionStat& s : compute({QDate(2026, 4, 1), QDate(2026, 4, 1), kElectro, {}}).questions)
            fromBank << QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(s.key.code)
                            .arg(int(s.inBank))
                            .arg(s.topic, s.document, s.text);
        QCOMPARE(fromBank,
                 (QStringList{QStringLiteral("100|1|Общие требования|Инструкция А|Вопрос 100"),
                              QStringLiteral("101|1|Электробезопасность|Инструкция А|Вопрос 101")}));
    }

    void choicesAreTheNamesTheProtocolsRecord() {
        fillDatabases();
        db::Transaction tr(*m_prot);
        // A card test's name is no programme.
        QCOMPARE(QuestStatsDb::programmes(tr), (QStringList{kSafety, kElectro}));
        QCOMPARE(QuestStatsDb::testNames(tr), (QStringList{kExam, kCheck}));
        tr.commit();
    }

    // ---- the window ----

    void windowCalculatesAndOpensTheEditorOnTheQuestion() {
        fillDatabases();
        auto d = designer();
        QList<QDialog*> shown;
        std::optional<QuestKey> located;
        QPointer<TfmQuestStat> w = new TfmQuestStat(*d->ctx, *d->dm);
        w->show();
        w->setModalRunner([&](QDialog& dialog) {
            shown << &dialog;
            if (auto* editor = qobject_cast<TfmQuest*>(&dialog))
                located = editor->editor().currentQuestion();
            return 0;
        });
        QCOMPARE(child<QComboBox>(w, "cbProg")->count(), 3); // "Все" and the two programmes
        QVERIFY(!child<QPushButton>(w, "bPrint")->isEnabled());
        w->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        child<QComboBox>(w, "cbTestName")->setCurrentText(kExam);
        child<QPushButton>(w, "bCalc")->click();
        QCOMPARE(column(w->statGrid(), int(StatColumn::Code)), (QStringList{"100", "101", "102", "555"}));
        QCOMPARE(column(w->statGrid(), int(StatColumn::Facility)),
                 (QStringList{"1,00", "0,00", "1,00", "1,00"}));

        // A header click sorts by the figures: the hardest question first.
        w->statGrid()->sortByColumn(int(StatColumn::Facility), Qt::AscendingOrder);
        QCOMPARE(column(w->statGrid(), int(StatColumn::Code)).first(), QStringLiteral("101"));
        // Its options as its protocol showed them, the key marked.
        w->statGrid()->setCurrentIndex(w->statGrid()->model()->index(0, 0));
        QCOMPARE(
            column(w->optionGrid(), int(OptionColumn::Text)),
            (QStringList{QStringLiteral("Вариант 1 вопроса 101"), QStringLiteral("Вариант 2 вопроса 101")}));
        QCOMPARE(column(w->optionGrid(), int(OptionColumn::Key)),
                 (QStringList{QStringLiteral("верный"), QString()}));

        // A double-click opens the editor on the question.
        doubleClickCell(w->statGrid(), w->statGrid()->model()->index(0, 0));
        QCOMPARE(shown.size(), 1);
        QVERIFY(located && *located == (QuestKey{101, 0}));

        // A question the bank no longer holds is told, and nothing opens.
        w->statGrid()->sortByColumn(int(StatColumn::Code), Qt::DescendingOrder);
        w->statGrid()->setCurrentIndex(w->statGrid()->model()->index(0, 0));
        QVERIFY(!child<QPushButton>(w, "bQuest")->isEnabled());
        d->messages.clear();
        QTest::keyClick(w->statGrid(), Qt::Key_Return);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(d->messages.last().text,
                 QStringLiteral("Тестового задания с кодом 555 (уровень 0) нет в базе тестовых заданий"));

        // Under "Проверка" in March 102 was never asked; Enter on it opens it.
        child<QComboBox>(w, "cbTestName")->setCurrentText(kCheck);
        QVERIFY(w->calculate());
        w->tabs()->setCurrentIndex(1);
        QCOMPARE(column(w->neverGrid(), int(NeverColumn::Code)), QStringList{"102"});
        QCOMPARE(w->tabs()->tabText(1), QStringLiteral("Не задававшиеся (1)"));
        w->neverGrid()->setFocus();
        QTest::keyClick(w->neverGrid(), Qt::Key_Return);
        QCOMPARE(shown.size(), 2);
        QVERIFY(located && *located == (QuestKey{102, 0}));
        delete w.data();
    }

    void windowRefusesAPeriodBackwards() {
        fillDatabases();
        auto d = designer();
        QPointer<TfmQuestStat> w = new TfmQuestStat(*d->ctx, *d->dm);
        w->setPeriod(QDate(2026, 4, 1), QDate(2026, 3, 1));
        QVERIFY(!w->calculate());
        QCOMPARE(d->messages.last().text, QStringLiteral("Начало периода позже его конца"));
        QVERIFY(!child<QPushButton>(w, "bCsv")->isEnabled());
        delete w.data();
    }

    void csvAndPrintoutHoldTheFiguresShown() {
        fillDatabases();
        auto d = designer();
        QStringList printed; // the text of every preview shown
        QPointer<TfmQuestStat> w = new TfmQuestStat(*d->ctx, *d->dm);
        w->setModalRunner([&](QDialog& dialog) {
            auto* preview = qobject_cast<protocols::ReportPreview*>(&dialog);
            printed << (preview ? preview->document()->toPlainText() : QString());
            return 0;
        });
        w->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        QVERIFY(w->calculate());

        const QString file = d->tmp.filePath(QStringLiteral("stat.csv"));
        QVERIFY(w->writeCsv(file));
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QStringList lines = cp1251::toUnicode(in.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(), QStringLiteral("Код;Уровень;Тема;Документ;Вопрос;N;p;Частично;r;D;Отметки"));
        // 101: wrong in A (2 of 3 right), right in B (1 of 2): x = 0 1 against the rest 1 0, r = −1.
        // The best 27% of three protocols are 0.81 of E, which did not ask it: no D.
        QCOMPARE(lines.at(2),
                 QStringLiteral("101;0;Электробезопасность;Инструкция А;Вопрос 101;2;0,50;0,00;-1,00;;"
                                "проверьте ключ, мало данных"));

        child<QPushButton>(w, "bPrint")->click();
        QCOMPARE(printed.size(), 1);
        const QString text = printed.first();
        QVERIFY(text.contains(QStringLiteral("Период: 01.03.2026 – 31.03.2026")));
        QVERIFY(text.contains(QStringLiteral("Текст 555 в протоколе")));
        delete w.data();
    }
};

QTEST_MAIN(TstQuestStats)
#include "tst_queststats.moc"
