// The self-study program's choosers and card study, and its promise never to write to the bank.
#include "WidgetDriver.h"
#include "tst_studydesk_fixture.h"

#include "ConnectDB.h"
#include "DataGrid.h"
#include "DbError.h"
#include "RecordNavigator.h"
#include "RecordSearch.h"
#include "RowSet.h"
#include "ScriptRunner.h"
#include "Settings.h"
#include "TfmViewPict.h"
#include "studydesk/core/CardStudy.h"
#include "studydesk/ui/TfmLearn.h"
#include "studydesk/ui/TfmLearnQCard.h"
#include "studydesk/ui/TfmMain.h"
#include "studydesk/ui/TfmQCardSet.h"
#include "studydesk/ui/TfmSelProg.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace studydesk;
using studyfixture::Program;

namespace {

// Returns each model row as its display texts joined by '|', in the view's column order, so a
// whole row compares as one string such as "2|0|10|Пожарная безопасность|2".
QStringList gridRows(const DataGrid* grid) {
    const QAbstractItemModel* m = grid->view()->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(u'|');
    }
    return out;
}

// Returns the horizontal header texts in column order.
QStringList headers(const DataGrid* grid) {
    QStringList out;
    for (int c = 0; c < grid->view()->model()->columnCount(); ++c)
        out << grid->view()->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// sendEvent delivers the key press at once and straight to the widget, without needing focus or an
// active window. No release event is sent.
void pressEnter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// visualRect is only valid once the window is shown and laid out, so the wait comes first. The
// clicks land on the centre of the row's first cell.
void doubleClickRow(DataGrid* grid, int row) {
    QTableView* v = grid->view();
    QVERIFY(QTest::qWaitForWindowExposed(v->window()));
    const QRect rect = v->visualRect(v->model()->index(row, 0));
    QVERIFY2(rect.isValid(), "row not laid out");
    // The window system sends the first click of a double-click as a click of its own.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

// All tests share one bank, created once. Each test builds its own Program on that bank, and
// cleanup closes any window a failed test left open, so it cannot block the next test.
class TstStudydesk : public QObject {
    Q_OBJECT

    studyfixture::SharedBank m_shared;

  private slots:
    void initTestCase() { m_shared.create(); }
    void cleanup() { studyfixture::closeLeftoverWindows(); }

    // ---- programme chooser ----

    void programmeChooserListsProgrammesByNumber() {
        Program p(m_shared.start.path(), m_shared.file);
        // The QPointer becomes null once the chooser deletes itself. The guard then deletes
        // nothing, because deleting a null pointer does nothing.
        QPointer<TfmSelProg> w = new TfmSelProg(*p.dm, {});
        const auto gone = qScopeGuard([&] { delete w.data(); });
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("Выбор программы обучения"));
        DataGrid* grid = w->findChild<DataGrid*>("sgProg");
        // The rows are ordered by "Номер" (10, 20, 30) and not by code, so the codes come out as
        // 2, 3, 1.
        QCOMPARE(headers(grid), (QStringList{"Код", "Ур.", "Номер", "Программа", "Заданий"}));
        // Programme 1 counts its membership rows, the one naming another level of a question included.
        QCOMPARE(gridRows(grid), (QStringList{"2|0|10|Пожарная безопасность|2", "3|0|20|Пустая программа|0",
                                              "1|0|30|Охрана труда|10"}));
        // The footer of the code column counts the rows.
        QCOMPARE(grid->footerText("PROGCODE"), QStringLiteral("3"));
        auto* nav = w->findChild<RecordNavigator*>("navProg");
        QStringList visible;
        for (QToolButton* b : nav->findChildren<QToolButton*>())
            if (!b->isHidden())
                visible << b->objectName();
        QCOMPARE(visible.size(), 4);
        // Last follows the grid's order, so it lands on code 1, whose number is 30.
        nav->button(RecordNavigator::Button::Last)->click();
        QCOMPARE(p.dm->dstProg().value("PROGCODE").toInt(), 1);
        // The search finds a programme by a part of its name.
        w->search().search(QStringLiteral("пустая"));
        QCOMPARE(p.dm->dstProg().value("PROGCODE").toInt(), 3);
        QCOMPARE(w->findChild<QLabel*>("lbFoundCnt")->text(), QStringLiteral("1 из 1"));
        click(w, "bExit");
        QTRY_VERIFY(!w);
        // Closing the chooser also closes the programme dataset.
        QVERIFY(!p.dm->dstProg().isOpen());
    }

    // The row is an index in the grid's order. Row 0 is code 2 with 2 tasks, row 1 is code 3 with
    // none, and row 2 is code 1 with 10.
    void chooserOpensTheBrowserAndClosesAfterIt_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("opens");
        QTest::newRow("button") << 2 << "button" << true;
        QTest::newRow("Enter on the grid") << 0 << "enter" << true;
        QTest::newRow("double-click") << 2 << "double-click" << true;
        QTest::newRow("programme without questions") << 1 << "button" << false;
        QTest::newRow("programme without questions, Enter") << 1 << "enter" << false;
    }
    void chooserOpensTheBrowserAndClosesAfterIt() {
        QFETCH(int, row);
        QFETCH(QString, how);
        QFETCH(bool, opens);
        Program p(m_shared.start.path(), m_shared.file);
        QStringList shown;
        // The runner replaces the dialog's own modal loop. It records the texts the browser shows
        // and returns Rejected at once.
        QPointer<TfmSelProg> w = new TfmSelProg(*p.dm, [&](QDialog& d) {
            auto* learn = qobject_cast<TfmLearn*>(&d);
            if (learn)
                shown << d.objectName() << d.findChild<QLabel*>("lbProg")->text()
                      << d.findChild<QLabel*>("lbQuestCnt")->text()
                      << d.findChild<QLabel*>("lbTemCnt")->text();
            return int(QDialog::Rejected);
        });
        const auto gone = qScopeGuard([&] { delete w.data(); });
        w->show();
        DataGrid* grid = w->findChild<DataGrid*>("sgProg");
        p.dm->dstProg().setCurrentIndex(row);
        // The row is copied before acting, so the expected values do not depend on where the
        // cursor is after the browser runs.
        const db::Row chosen = p.dm->dstProg().current();
        if (how == "button")
            click(w, "bSelect");
        else if (how == "enter")
            pressEnter(grid->view());
        else
            doubleClickRow(grid, row);

        // With no tasks, the only result is one information message, and the chooser stays open.
        if (!opens) {
            QVERIFY(shown.isEmpty());
            QCOMPARE(p.messages.shown.size(), 1);
            QCOMPARE(p.messages.last().caption, QStringLiteral("Внимание"));
            QCOMPARE(p.messages.last().text, QStringLiteral("По выбранной программе нет заданий"));
            QCOMPARE(p.messages.last().icon, MessageService::Icon::Information);
            QVERIFY(w && w->isVisible());
            return;
        }
        QVERIFY(p.messages.shown.isEmpty());
        // The chosen programme's code and level are stored in the data module before the browser
        // is shown.
        QCOMPARE(p.dm->SelProgCode, chosen.integer("PROGCODE"));
        QCOMPARE(p.dm->SelProgLevel, chosen.integer("PROGLEVEL"));
        QCOMPARE(shown.value(0), QStringLiteral("TfmLearn"));
        QCOMPARE(shown.value(1), "ПРОГРАММА: \"" + chosen.text("PROGNAME") + u'"');
        // The task count label shows the programme's QCNT value.
        QCOMPARE(shown.value(2), chosen.text("QCNT"));
        // The browser is gone and the chooser closes after it: the next study starts from the main window.
        QVERIFY(!TfmLearn::instance());
        // QTRY keeps checking while the event loop runs, until the chooser is gone.
        QTRY_VERIFY(!w);
    }

    // ---- card study ----

    void cardSetChooserOpensStudyOnTheChosenSet() {
        Program p(m_shared.start.path(), m_shared.file);
        // BitBtn1 on the main window starts card study through the modal runner set below.
        TfmMain main(*p.ctx, *p.dm);
        struct Seen {
            QString caption;
            QStringList cards, questions;
        };
        QList<Seen> seen;
        QStringList order;
        main.setModalRunner([&](QDialog& d) {
            order << d.objectName();
            // The chooser is shown and driven from inside the runner, because the runner replaces
            // its modal loop. Showing it lets the grid lay out for the double-click.
            if (auto* chooser = qobject_cast<TfmQCardSet*>(&d)) {
                chooser->show();
                DataGrid* grid = chooser->findChild<DataGrid*>("dxQCardSet");
                // QCOMPARE returns with no value when it fails, so it needs a void lambda; the
                // runner itself must return an int.
                [&] {
                    QCOMPARE(chooser->windowTitle(), QStringLiteral("Выбор комплекта билетов"));
                    QCOMPARE(headers(grid), (QStringList{"Код", "Комплект", "Билетов"}));
                    QCOMPARE(gridRows(grid), (QStringList{"1|Комплект 1|3", "2|Комплект 2|0"}));
                }();
                // Choosing set 1 runs the first study. Moving the dataset on to set 2 and
                // double-clicking its row runs the second.
                click(chooser, "bSelect");
                // The chooser stays open after study, and another set can be chosen.
                p.dm->dstQCardSet().next();
                doubleClickRow(grid, 1);
            } else if (auto* study = qobject_cast<TfmLearnQCard*>(&d)) {
                seen << Seen{study->windowTitle(), gridRows(study->cardGrid()),
                             gridRows(study->questionGrid())};
            }
            return int(QDialog::Rejected);
        });
        click(&main, "BitBtn1");
        // The chooser runs once and the study twice, in that order.
        QCOMPARE(order, (QStringList{"TfmQCardSet", "TfmLearnQCard", "TfmLearnQCard"}));
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].caption, QStringLiteral("Обучение. Комплект 1"));
        // Each card row shows its code, name and question count. Card 2 has no questions.
        QCOMPARE(seen[0].cards, (QStringList{"1|Билет 1|3", "2|Билет 2|0", "3|Билет 3|1"}));
        QCOMPARE(seen[0].questions.size(), 3);
        QCOMPARE(seen[1].caption, QStringLiteral("Обучение. Комплект 2"));
        // Set 2 holds no cards, so both grids are empty.
        QCOMPARE(seen[1].cards, QStringList());
        QCOMPARE(seen[1].questions, QStringList());
        QVERIFY(p.messages.shown.isEmpty());
        // The card-set dataset is closed once the chooser is finished.
        QVERIFY(!p.dm->dstQCardSet().isOpen());
    }

    void cardStudyShowsEachQuestionWithItsPlaceAndLevel() {
        Program p(m_shared.start.path(), m_shared.file);
        p.dm->dstQCardSet().open();
        TfmLearnQCard w(*p.dm);
        w.open(1);
        w.show();
        const auto text = [&](const char* name) { return w.findChild<QLineEdit*>(name)->text(); };
        const auto memo = [&](const char* name) { return w.findChild<QPlainTextEdit*>(name)->toPlainText(); };
        const auto enabled = [&](const char* name) {
            return w.findChild<QAbstractButton*>(name)->isEnabled();
        };
        // The footers count rows: the 3 questions of card 1 and the 3 cards. They are not the sum
        // of QCNT, which would be 4.
        QCOMPARE(w.questionGrid()->footerText("SYSQUESTCODE"), QStringLiteral("3"));
        QCOMPARE(w.cardGrid()->footerText("QCNT"), QStringLiteral("3"));
        QCOMPARE(headers(w.questionGrid()), (QStringList{"Код", "Ур.", "Тестовое задание"}));

        CardStudy& study = w.study();
        // locate() moves the current question, and the topic, document and place fields follow it.
        QVERIFY(study.questions().locate({{"SYSQUESTCODE", 101}}));
        QCOMPARE((QStringList{memo("mTema"), memo("mDoc"), text("edRazd"), text("edGlava"), text("edPara"),
                              text("edQuestCode")}),
                 (QStringList{"Общие требования", "Правила по охране труда", "1", "1", "3", "1"}));
        // Question 101 has both a picture and a library page; question 302 has neither.
        QVERIFY(enabled("bbPict"));
        QVERIFY(enabled("bbLib"));
        QVERIFY(study.questions().locate({{"SYSQUESTCODE", 302}}));
        QCOMPARE((QStringList{memo("mTema"), memo("mDoc")}),
                 (QStringList{"Пожарная безопасность", "Правила пожарной безопасности"}));
        QVERIFY(!enabled("bbPict"));
        QVERIFY(!enabled("bbLib"));

        // Card 2 holds no questions: nothing is left to show a picture or a page of.
        study.questions().locate({{"SYSQUESTCODE", 101}});
        // Index 1 is card 2, which has no questions.
        study.cards().setCurrentIndex(1);
        QCOMPARE(gridRows(w.questionGrid()), QStringList());
        QCOMPARE((QStringList{memo("mTema"), memo("mDoc"), text("edRazd")}), (QStringList{"", "", ""}));
        QVERIFY(!enabled("bbPict"));
        QVERIFY(!enabled("bbLib"));

        // The document of question 202 exists at two levels: its own level's name is shown.
        study.cards().setCurrentIndex(2);
        // Card 3 holds only question 202.
        QCOMPARE(gridRows(w.questionGrid()), QStringList{"202|0|Кто выдаёт наряд?"});
        QCOMPARE(memo("mDoc"), QStringLiteral("Инструкция по электробезопасности, издание 2"));
        QVERIFY(p.messages.shown.isEmpty());
    }

    void cardStudyAutoShowsThePictureOfEveryQuestionThatHasOne() {
        Program p(m_shared.start.path(), m_shared.file);
        TfmLearnQCard w(*p.dm);
        w.open(1);
        w.show();
        w.findChild<QCheckBox*>("cbPict")->setChecked(true);
        auto* nav = w.findChild<RecordNavigator*>("navQCard");
        QHash<int, int> widths;
        // A width of 0 in the fixture means the question has no picture.
        for (const studyfixture::Question& q : studyfixture::questions())
            widths[q.code] = q.pictureWidth;

        // Through the card's questions in the grid's order and back: each picture is shown as its
        // question becomes current; a question without one leaves the last picture.
        int expectedWidth = 0;
        // Run after each move. If the current question has a picture, the viewer must show an
        // image of that width; if not, the last width stays. When no viewer exists yet, the width
        // counts as 0. The picture button is enabled only when the question has a picture.
        const auto check = [&] {
            const int code = w.study().questions().value("SYSQUESTCODE").toInt();
            expectedWidth = widths.value(code) ? widths.value(code) : expectedWidth;
            auto* viewer = qobject_cast<TfmViewPict*>(p.ctx->PictViewer.data());
            QCOMPARE(viewer ? viewer->image().width() : 0, expectedWidth);
            QCOMPARE(w.findChild<QAbstractButton*>("bbPict")->isEnabled(), widths.value(code) > 0);
        };
        nav->button(RecordNavigator::Button::First)->click();
        QVERIFY(p.ctx->PictViewer.isNull() || expectedWidth == 0);
        // Two Next clicks and two Prior clicks go through card 1's three questions and back to the
        // first.
        for (int i = 0; i < 2; ++i) {
            nav->button(RecordNavigator::Button::Next)->click();
            check();
        }
        for (int i = 0; i < 2; ++i) {
            nav->button(RecordNavigator::Button::Prior)->click();
            check();
        }
        // At least one question on the card has a picture, so by now the viewer has been created.
        QVERIFY(p.ctx->PictViewer);
    }

    // ---- nothing is written ----

    void aWriteThroughTheProgramsConnectionIsRefused_data() {
        // The embedded case uses the shared bank file. The server case builds its own bank on the
        // configured server.
        QTest::addColumn<bool>("server");
        QTest::newRow("embedded") << false;
        QTest::newRow("server") << true;
    }
    void aWriteThroughTheProgramsConnectionIsRefused() {
        QFETCH(bool, server);
        QString bankName = m_shared.file;
        std::unique_ptr<db::Connection> remote;
        if (server) {
            const TestServer s = TestServer::fromEnvironment();
            if (!s.available())
                QSKIP("No Firebird server configured (ZELV_TEST_SERVER); .ci/run starts one");
            bankName = s.connectionString(
                QStringLiteral("tst_studydesk_%1.fdb").arg(QCoreApplication::applicationPid()));
            remote = std::make_unique<db::Connection>(TestDatabases::params(bankName));
            // The bank is built from the default schema script, then given SYS rows and the
            // fixture's data.
            db::createDatabaseFromScript(*remote, Settings::load(nullptr).bankSchemaScript);
            db::Transaction& tr = remote->defaultTransaction();
            for (const auto& [param, content] :
                 {std::pair{"VersionDB", "2.2_DEMO"}, {"DBType", "BTZ"}, {"CurLevel", "0"}})
                db::exec(tr, "insert into SYS (Param, Content) values (:P, :C)",
                         {{"P", param}, {"C", content}});
            studyfixture::fillBank(tr);
        }
        // A separate connection records the bank's contents. Its commit ends that read, so the
        // later comparison reads the data again.
        db::Connection reader(TestDatabases::params(bankName));
        reader.open();
        const QString before = studyfixture::bankContents(reader.defaultTransaction());
        reader.defaultTransaction().commit();

        Program p(m_shared.start.path(), bankName);
        // The bank is opened the way the program opens it, and every write through it is expected
        // to fail.
        QVERIFY(ConnectDB(*p.ctx, DbKind::Bank));
        db::Transaction& tr = p.ctx->DB_BTZ().defaultTransaction();
        QStringList refused;
        for (const QString& sql :
             {QStringLiteral("insert into TEMA (TemaCode, TemaLevel, TemaName) values (99, 0, 'x')"),
              QStringLiteral("update QUEST set QuestText = 'x'"), QStringLiteral("delete from QUESTPROG")}) {
            // Each statement commits if it succeeds.
            try {
                db::exec(tr, sql);
                tr.commit();
            } catch (const db::Error& e) {
                // Rolling back after a refusal keeps the transaction usable for the next statement
                // and for the count below.
                tr.rollbackQuietly();
                // isc_read_only_trans: attempted update during read-only transaction
                if (e.hasCode(335544361))
                    refused << sql.section(u' ', 0, 0);
            }
        }
        // Only refusals with the read-only code add their verb, so a write that succeeds or fails
        // some other way breaks this comparison.
        QCOMPARE(refused, (QStringList{"insert", "update", "delete"}));
        // Reading still works through the same connection after the refusals.
        QCOMPARE(db::scalar(tr, "select count(*) from TEMA").toInt(), 6);
        QCOMPARE(studyfixture::bankContents(reader.defaultTransaction()), before);
        reader.defaultTransaction().commit();
        reader.close();
        p.ctx->DB_BTZ().close();
        // Only the server bank is dropped; the shared embedded file stays for the other tests.
        if (remote)
            remote->drop();
    }
};

QTEST_MAIN(TstStudydesk)
#include "tst_studydesk.moc"
