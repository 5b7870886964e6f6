// The programme picker over a real question bank: its grid with the question counts, the record
// search, and how testdesk and bankcraft differ in what a choice, an empty list and a window closed
// without choosing leave behind.
#include "WidgetDriver.h"
#include "AppContext.h"
#include "DataGrid.h"
#include "RecordSearch.h"
#include "RecordingMessages.h"
#include "RowSet.h"
#include "Statement.h"
#include "TestDatabases.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmMain.h"
#include "testdesk/ui/TfmProgList.h"

#include <QAbstractButton>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using testdesk::ProgrammeChoice;
using testdesk::TfmProgList;

// Registers both types so they can be QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(ProgramKind)
Q_DECLARE_METATYPE(ProgrammeChoice)

namespace {

// One line per choice, code/level then name; for example "7/1 Электробезопасность, группа II".
QString describe(const ProgrammeChoice& c) {
    return QStringLiteral("%1/%2 %3").arg(c.ProgCode).arg(c.ProgLevel).arg(c.ProgName);
}

// Every row of the view with its cells joined by '|', in model order.
QStringList gridRows(const QTableView* v) {
    QStringList out;
    for (int r = 0; r < v->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < v->model()->columnCount(); ++c)
            cells << v->model()->index(r, c).data().toString();
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

// init gives each test its own question-bank file, numbered by m_n, and cleanup deletes any picker
// left open.
class TstProgList : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    TestDatabases m_dbs;
    std::unique_ptr<db::Connection> m_bank;
    RecordingMessages m_msgs;
    int m_n = 0;

    // A context of the given program kind, with its question bank pointed at this test's file.
    std::unique_ptr<AppContext> context(ProgramKind kind) {
        auto ctx = std::make_unique<AppContext>(kind, m_tmp.path(), m_tmp.path(),
                                                QDir(m_tmp.path()).filePath("program.INI"), &m_msgs);
        ctx->DB_BTZ().setDatabaseName(m_bank->databaseName());
        return ctx;
    }

  private slots:
    void init() {
        m_msgs = RecordingMessages();
        // The file name is numbered so each test gets a new bank.
        m_bank = m_dbs.createBank(QStringLiteral("progs%1.fdb").arg(++m_n));
        db::Transaction& tr = m_bank->defaultTransaction();
        const QString prog = QStringLiteral(
            "insert into PROGRAMM (ProgCode, ProgLevel, ProgNum, ProgName) values (:C, :L, :N, :Name)");
        // Listed by number, not by code.
        db::exec(tr, prog, {{"C", 5}, {"L", 0}, {"N", 30}, {"Name", "Электробезопасность, группа III"}});
        db::exec(tr, prog, {{"C", 2}, {"L", 1}, {"N", 10}, {"Name", "Пожарная безопасность"}});
        db::exec(tr, prog, {{"C", 7}, {"L", 1}, {"N", 20}, {"Name", "Электробезопасность, группа II"}});
        // Questions are attached to a programme by code and level together.
        const QString member = QStringLiteral("insert into QUESTPROG (ProgCode, ProgLevel, SysQuestCode, "
                                              "SysQuestLevel) values (:C, :L, :Q, 0)");
        for (int q = 1; q <= 3; ++q)
            db::exec(tr, member, {{"C", 7}, {"L", 1}, {"Q", q}});
        db::exec(tr, member, {{"C", 5}, {"L", 0}, {"Q", 1}});
        db::exec(tr, member, {{"C", 7}, {"L", 0}, {"Q", 9}}); // same code, other level: not counted
        tr.commit();
    }
    // Deletes any picker still open, so a failed test leaves no window behind.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfmProgList*>(w))
                delete w;
        m_bank.reset();
    }

    void gridListsEveryProgrammeByNumberWithItsQuestionCount() {
        auto ctx = context(ProgramKind::Testdesk);
        ProgrammeChoice choice;
        QPointer<TfmProgList> w = new TfmProgList(*ctx, &choice);
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("Справочник программ"));
        QTableView* view = w->findChild<DataGrid*>("sgProg")->view();
        QStringList headers;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            headers << view->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"Код", "Ур.", "Номер", "Программа", "Заданий"}));
        // Rows come in ProgNum order 10, 20, 30. The counts 0, 3 and 1 show that the (7, 0)
        // membership is not added to programme 7 at level 1.
        QCOMPARE(gridRows(view),
                 (QStringList{"2|1|10|Пожарная безопасность|0", "7|1|20|Электробезопасность, группа II|3",
                              "5|0|30|Электробезопасность, группа III|1"}));
    }

    void choiceDependsOnTheProgramAndTheList_data() {
        QTest::addColumn<ProgramKind>("program");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<ProgrammeChoice>("expected");
        // before holds a code not in the bank, so a kept choice can be told from a made one. none
        // keeps before's level and name with code -1.
        const ProgrammeChoice second{7, 1, "Электробезопасность, группа II"};
        const ProgrammeChoice before{4, 2, "Прежняя"};
        const ProgrammeChoice none{-1, 2, "Прежняя"};
        // The bSelect caption differs by program: testdesk's also closes the window.
        const QString testdesk = QStringLiteral("Выбрать / Выход");
        const QString bankcraft = QStringLiteral("Выбрать");
        QTest::newRow("testdesk chooses") << ProgramKind::Testdesk << false << true << testdesk << second;
        QTest::newRow("testdesk closed: kept")
            << ProgramKind::Testdesk << false << false << testdesk << before;
        QTest::newRow("testdesk empty list: -1") << ProgramKind::Testdesk << true << true << testdesk << none;
        QTest::newRow("bankcraft chooses") << ProgramKind::Bankcraft << false << true << bankcraft << second;
        // Unlike testdesk, bankcraft sets -1 when the window is closed without choosing.
        QTest::newRow("bankcraft closed: -1")
            << ProgramKind::Bankcraft << false << false << bankcraft << none;
        QTest::newRow("bankcraft empty list: -1")
            << ProgramKind::Bankcraft << true << true << bankcraft << none;
    }
    void choiceDependsOnTheProgramAndTheList() {
        QFETCH(ProgramKind, program);
        QFETCH(bool, empty);
        QFETCH(bool, choose);
        QFETCH(QString, caption);
        QFETCH(ProgrammeChoice, expected);
        if (empty) {
            db::exec(m_bank->defaultTransaction(), "delete from PROGRAMM");
            m_bank->defaultTransaction().commit();
        }
        auto ctx = context(program);
        ProgrammeChoice choice{4, 2, "Прежняя"};
        QPointer<TfmProgList> w = new TfmProgList(*ctx, &choice);
        w->show();
        QCOMPARE(w->findChild<QAbstractButton*>("bSelect")->text(), caption);
        // Rows are in number order, so next() moves from the first row to 7/1.
        if (!empty)
            w->rows().next();
        if (choose)
            click(w, "bSelect");
        else
            w->close();
        QCOMPARE(describe(choice), describe(expected));
        QTRY_VERIFY(w.isNull()); // the window frees itself however it was closed
    }

    // testdesk's composition window chooses through the main window: the choice lands in the
    // testing context, and a picker closed without choosing keeps the programme chosen before.
    void testdeskChoiceGoesIntoTheTestingContext() {
        auto ctx = context(ProgramKind::Testdesk);
        testdesk::Tdm dm(*ctx);
        testdesk::TfmMain main(*ctx, dm);
        bool choose = true;
        // The runner goes to the last row (5/0) and clicks bSelect only while choose is true.
        main.setModalRunner([&](QDialog& d) {
            d.show();
            auto* picker = qobject_cast<TfmProgList*>(&d);
            picker->rows().last();
            if (choose)
                click(&d, "bSelect");
            return d.result();
        });
        testdesk::TestContext& tc = dm.testContext();
        tc.TestCode = 3;
        main.chooseProgramme(&main);
        QCOMPARE(describe({tc.ProgCode, tc.ProgLevel, tc.ProgName}),
                 QStringLiteral("5/0 Электробезопасность, группа III"));
        // Second call without choosing: the earlier choice of 5/0 stays.
        choose = false;
        main.chooseProgramme(&main);
        QCOMPARE(describe({tc.ProgCode, tc.ProgLevel, tc.ProgName}),
                 QStringLiteral("5/0 Электробезопасность, группа III"));
        // The test code set before either call is untouched.
        QCOMPARE(tc.TestCode, 3);
    }

    void enterOrADoubleClickChoosesTheProgramme_data() {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("Enter") << false;
        QTest::newRow("double-click") << true;
    }
    void enterOrADoubleClickChoosesTheProgramme() {
        QFETCH(bool, byMouse);
        auto ctx = context(ProgramKind::Testdesk);
        ProgrammeChoice choice;
        QPointer<TfmProgList> w = new TfmProgList(*ctx, &choice);
        w->show();
        // The window must be exposed before focus and section sizes can be checked.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTableView* view = w->grid()->view();
        // The list takes the keys when it opens; "Найти" is not what Enter presses.
        QCOMPARE(QApplication::focusWidget(), view);
        auto* find = qobject_cast<QPushButton*>(w->findChild<QAbstractButton*>("bFind"));
        // A default or auto-default push button would take the Return key that is meant to choose
        // the row.
        QVERIFY(!find->isDefault() && !find->autoDefault());

        // The name is on one line; the codes and counts take only what they need.
        QHeaderView* header = view->horizontalHeader();
        // The name column is at least as wide as the longest name, so it fits on one line.
        QVERIFY(header->sectionSize(3) >= view->fontMetrics().horizontalAdvance("Электробезопасность, группа III"));
        QVERIFY(header->sectionSize(4) < 100);

        if (byMouse) {
            // Row 1, column 3 is the name cell of 7/1.
            doubleClickCell(view, view->model()->index(1, 3));
        } else {
            // Down moves from the first row to 7/1, then Return chooses it.
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Return);
        }
        QCOMPARE(describe(choice), QStringLiteral("7/1 Электробезопасность, группа II"));
        QTRY_VERIFY(w.isNull());
        QVERIFY(m_msgs.shown.isEmpty());
    }

    void searchFindsProgrammesByTextOrCode() {
        auto ctx = context(ProgramKind::Testdesk);
        ProgrammeChoice choice;
        QPointer<TfmProgList> w = new TfmProgList(*ctx, &choice);
        w->show();
        // "электро" matches both electrical-safety programmes; "2" then finds programme code 2.
        QStringList answers{"электро", "2"};
        w->search().setAskText([&] { return answers.takeFirst(); });
        auto* counter = w->findChild<QLabel*>("lbFoundCnt");

        click(w, "bFind");
        // The matches come group III first, then group II, the reverse of the grid's order by
        // number.
        QCOMPARE(counter->text(), QStringLiteral("1 из 2"));
        QCOMPARE(w->rows().value("PROGNAME").toString(), QStringLiteral("Электробезопасность, группа III"));
        click(w, "bNext");
        QCOMPARE(counter->text(), QStringLiteral("2 из 2"));
        QCOMPARE(w->rows().value("PROGNAME").toString(), QStringLiteral("Электробезопасность, группа II"));
        // Next is disabled once the last match is current.
        QVERIFY(!w->findChild<QAbstractButton*>("bNext")->isEnabled());

        click(w, "bFind");
        QCOMPARE(counter->text(), QStringLiteral("1 из 1"));
        QCOMPARE(w->rows().value("PROGCODE").toInt(), 2);
        // Choosing right after a code search takes the found programme, 2/1.
        click(w, "bSelect");
        QCOMPARE(describe(choice), QStringLiteral("2/1 Пожарная безопасность"));
        QVERIFY(m_msgs.shown.isEmpty());
    }
};

QTEST_MAIN(TstProgList)
#include "tst_proglist.moc"
