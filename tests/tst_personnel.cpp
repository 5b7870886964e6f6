// The personnel directory over a real personnel database, driven headless in both programs: the
// list, choosing an employee (into testdesk's testing context), the editor with its enterprise and
// position lists saved row by row, and every kind of deletion with the row it leaves current.
#include "WidgetDriver.h"
#include "AppContext.h"
#include "DataGrid.h"
#include "DbError.h"
#include "RecordSearch.h"
#include "RecordingMessages.h"
#include "RowSet.h"
#include "Statement.h"
#include "TestDatabases.h"
#include "protocols/TfmEdPers.h"
#include "protocols/TfmPersList.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using protocols::EmployeeChoice;
using protocols::TfmEdPers;
using protocols::TfmPersList;

// Registers both types with Qt's meta-type system so they can be QTest data columns and be read
// back with QFETCH; without this, addColumn and QFETCH for these types do not compile.
Q_DECLARE_METATYPE(ProgramKind)
Q_DECLARE_METATYPE(EmployeeChoice)

namespace {

// Caption expected on the delete-confirmation question in both deletion tests.
const QString kAttention = QStringLiteral("Внимание!");
// The five seeded employees, given codes 1 to 5 in this order by init; the list grid shows them in
// this order.
const QString kIvanov = QStringLiteral("Иванов Иван Иванович");
const QString kPetrov = QStringLiteral("Петров Пётр Петрович");
const QString kSidorov = QStringLiteral("Сидоров Семён Семёнович");
const QString kKuznetsova = QStringLiteral("Кузнецова Анна Петровна");
const QString kSmirnov = QStringLiteral("Смирнов Олег Юрьевич");

// Puts a whole choice on one line so a single QCOMPARE reports every field; kBefore, for example,
// gives "8 Прежний / Прежнее / Прежняя".
QString describe(const EmployeeChoice& e) {
    return QStringLiteral("%1 %2 / %3 / %4").arg(e.PersCode).arg(e.FIO, e.FirmName, e.PostName);
}

// A row another station has changed and not committed cannot be deleted: the server's code for it.
const QString kHeldElsewhere =
    QStringLiteral("Ошибка удаления №") + QString::number(db::codes::UpdateConflict);

// What the caller held before the list opened. Code 8 is not among the seeded codes 1 to 5, so an
// expected 8 can only mean the choice was left alone.
const EmployeeChoice kBefore{8, QStringLiteral("Прежний"), QStringLiteral("Прежнее"),
                             QStringLiteral("Прежняя")};

// Display texts of column c, in the model's row order, read through the view's model as the grid
// shows them.
QStringList column(const QTableView* v, int c) {
    QStringList out;
    for (int r = 0; r < v->model()->rowCount(); ++r)
        out << v->model()->index(r, c).data().toString();
    return out;
}

// Position of the first row whose integer field equals code, or -1 when no row matches. Tests use
// it to reach a row by its code whatever order the set is sorted in.
int indexOf(const RowSet& rows, const QString& field, int code) {
    for (int i = 0; i < rows.count(); ++i)
        if (rows.rows().at(i).integer(field) == code)
            return i;
    return -1;
}

} // namespace

// init gives each test a fresh personnel database file, so edits and deletions in one test never
// reach the next.
class TstPersonnel : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Creates the database files; m_tmp holds the folders and program.INI that each context is
    // given.
    TestDatabases m_dbs;
    // Setup connection to the current test's personnel file; init seeds through it and cleanup
    // releases it.
    std::unique_ptr<db::Connection> m_person;
    // Records the messages the code shows and supplies the queued answers to its questions;
    // cleanup fails the test on anything in unexpectedQuestions.
    RecordingMessages m_msgs;
    // Numbers the files so each init creates a new name: person1.fdb, person2.fdb and so on.
    int m_n = 0;

    // A context of the given program kind, with its folders and program.INI in the temporary dir
    // and its messages going to m_msgs, pointed at this test's personnel file.
    std::unique_ptr<AppContext> context(ProgramKind kind) {
        auto ctx = std::make_unique<AppContext>(kind, m_tmp.path(), m_tmp.path(),
                                                QDir(m_tmp.path()).filePath("program.INI"), &m_msgs);
        ctx->DB_Person().setDatabaseName(m_person->databaseName());
        return ctx;
    }

    // A second attachment: it sees only what was committed, and can hold rows locked.
    std::unique_ptr<db::Connection> other() {
        // Opens a separate attachment to the same file as m_person.
        auto c = std::make_unique<db::Connection>(TestDatabases::params(m_person->databaseName()));
        c->open();
        return c;
    }
    // Reads rows through a fresh other() connection, with each row's cells joined by '|' (for
    // example "Сидоров Семён Ильич|4|3"). Only committed data is seen, so an unsaved change made
    // by the code under test does not show up here.
    QStringList stored(const QString& sql) {
        auto c = other();
        QStringList out;
        for (const db::Row& r : db::query(c->defaultTransaction(), sql)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << r.at(i).toString();
            out << cells.join(u'|');
        }
        return out;
    }

    // Shown without exec, so the test keeps running while the window is up. The QPointer turns
    // null once the window deletes itself, which the choosing tests wait for.
    QPointer<TfmPersList> openList(AppContext& ctx, EmployeeChoice* selection) {
        auto* w = new TfmPersList(ctx, selection);
        w->show();
        return w;
    }

  private slots:
    // A new recorder and a new database for every test, seeded with four enterprises, three
    // positions and five employees.
    void init() {
        m_msgs = RecordingMessages();
        m_person = m_dbs.createPerson(QStringLiteral("person%1.fdb").arg(++m_n));
        db::Transaction& tr = m_person->defaultTransaction();
        int code = 0;
        // Enterprises get codes 1 to 4 in this order; the positions below get 1 to 3 in the same
        // way.
        for (const char* name : {"Склад", "Завод «Прогресс»", "Автобаза №3", "Котельная"})
            db::exec(tr, "insert into FIRM (FIRMCODE, FIRMNAME) values (:C, :N)",
                     {{"C", ++code}, {"N", QString::fromUtf8(name)}});
        code = 0;
        for (const char* name : {"Слесарь", "Водитель", "Кладовщик"})
            db::exec(tr, "insert into POST (POSTCODE, POSTNAME) values (:C, :N)",
                     {{"C", ++code}, {"N", QString::fromUtf8(name)}});
        // Employees reference enterprise and position codes seeded just above.
        const QString person = QStringLiteral(
            "insert into PERSON (PERSCODE, FIO, FIRMCODE, POSTCODE) values (:C, :F, :Firm, :Post)");
        // Завод «Прогресс» (2) has three employees; Водитель (2) two.
        db::exec(tr, person, {{"C", 1}, {"F", kIvanov}, {"Firm", 2}, {"Post", 1}});
        db::exec(tr, person, {{"C", 2}, {"F", kPetrov}, {"Firm", 3}, {"Post", 2}});
        db::exec(tr, person, {{"C", 3}, {"F", kSidorov}, {"Firm", 2}, {"Post", 2}});
        db::exec(tr, person, {{"C", 4}, {"F", kKuznetsova}, {"Firm", 2}, {"Post", 1}});
        db::exec(tr, person, {{"C", 5}, {"F", kSmirnov}, {"Firm", 4}, {"Post", 1}});
        // The generators are set to the highest seeded codes, so the next codes drawn are 6 for an
        // employee and 5 for an enterprise, as the editor tests expect.
        db::exec(tr, "SET GENERATOR GN_PERSCODE TO 5");
        db::exec(tr, "SET GENERATOR GN_FIRMCODE TO 4");
        db::exec(tr, "SET GENERATOR GN_POSTCODE TO 3");
        // Committed so that the program's own connections and other() can see the rows.
        tr.commit();
    }
    // Deletes any list or editor still open, so a failed test leaves no windows behind, then fails
    // if m_msgs recorded unexpected questions and lists them.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfmEdPers*>(w) || qobject_cast<TfmPersList*>(w))
                delete w;
        QVERIFY2(m_msgs.unexpectedQuestions.isEmpty(), qPrintable(m_msgs.unexpectedQuestions.join("; ")));
        // Releases the setup connection before the next init opens another file.
        m_person.reset();
    }

    // ---- the list ----

    void listShowsEmployeesAndTheClosingButtonOfTheProgram_data() {
        // The button that closes the list differs by program: testdesk's bSelect reads "Выбрать /
        // Выход", while bankcraft has a separate bExit.
        QTest::addColumn<ProgramKind>("program");
        QTest::addColumn<QString>("closeButton");
        QTest::newRow("testdesk") << ProgramKind::Testdesk << "bSelect=Выбрать / Выход";
        QTest::newRow("bankcraft") << ProgramKind::Bankcraft << "bExit=Выход";
    }
    // The loop below skips names that have no child button, so each program yields exactly one
    // closing button, and the expected list must match it exactly.
    void listShowsEmployeesAndTheClosingButtonOfTheProgram() {
        QFETCH(ProgramKind, program);
        QFETCH(QString, closeButton);
        auto ctx = context(program);
        EmployeeChoice selection;
        QPointer<TfmPersList> w = openList(*ctx, &selection);
        QCOMPARE(w->windowTitle(), QStringLiteral("Справочник сотрудников"));
        // The grid named sgPers shows the employee rows with the enterprise and position names
        // joined in.
        QTableView* v = w->findChild<DataGrid*>("sgPers")->view();
        QStringList headers;
        for (int c = 0; c < v->model()->columnCount(); ++c)
            headers << v->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"Код", "ФИО", "Предприятие", "Должность"}));
        // Rows come in code order, 1 to 5.
        QCOMPARE(column(v, 1), (QStringList{kIvanov, kPetrov, kSidorov, kKuznetsova, kSmirnov}));
        QCOMPARE(column(v, 2), (QStringList{"Завод «Прогресс»", "Автобаза №3", "Завод «Прогресс»",
                                            "Завод «Прогресс»", "Котельная"}));
        QCOMPARE(column(v, 3), (QStringList{"Слесарь", "Водитель", "Водитель", "Слесарь", "Слесарь"}));
        QStringList buttons;
        for (const char* name : {"bNew", "bEdit", "bDelete", "bPrev", "bFind", "bNext", "bSelect", "bExit"})
            if (auto* b = w->findChild<QAbstractButton*>(name))
                buttons << QString::fromLatin1(name) + "=" + b->text();
        QCOMPARE(buttons, (QStringList{"bNew=Новый", "bEdit=Изменить", "bDelete=Удалить", "bPrev=<",
                                       "bFind=Найти", "bNext=>", closeButton}));
    }

    // empty deletes all employees first. byEnter presses Return on the grid and choose clicks
    // bSelect; when both are false the window is closed by its frame.
    void choosingInTestdesk_data() {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<EmployeeChoice>("expected");
        const EmployeeChoice sidorov{3, kSidorov, "Завод «Прогресс»", "Водитель"};
        QTest::newRow("chooses the current row") << false << true << false << sidorov;
        QTest::newRow("Enter chooses the current row") << false << true << true << sidorov;
        QTest::newRow("closed by its frame: kept") << false << false << false << kBefore;
        // Choosing from an empty list sets the code to -1 but keeps the FIO and names the caller
        // had.
        QTest::newRow("empty list: -1, texts kept")
            << true << true << false << EmployeeChoice{-1, kBefore.FIO, kBefore.FirmName, kBefore.PostName};
    }
    void choosingInTestdesk() {
        QFETCH(bool, empty);
        QFETCH(bool, choose);
        QFETCH(bool, byEnter);
        QFETCH(EmployeeChoice, expected);
        if (empty) {
            db::exec(m_person->defaultTransaction(), "delete from PERSON");
            m_person->defaultTransaction().commit();
        }
        auto ctx = context(ProgramKind::Testdesk);
        EmployeeChoice selection = kBefore;
        QPointer<TfmPersList> w = openList(*ctx, &selection);
        // Row 2 is Сидоров, code 3; on an empty list there is no row to stand on.
        w->rows().setCurrentIndex(2);
        if (byEnter)
            QTest::keyClick(w->findChild<DataGrid*>("sgPers")->view(), Qt::Key_Return);
        else if (choose)
            click(w, "bSelect");
        else
            w->close();
        QCOMPARE(describe(selection), describe(expected));
        // The list deletes itself however it was closed; QTRY_VERIFY waits for that deferred
        // deletion.
        QTRY_VERIFY(w.isNull());
    }

    // In bankcraft, Return on the grid opens the editor for the current row instead of choosing.
    // The runner records the edited employee's code and rejects the dialog, so nothing changes and
    // the list stays open.
    void enterInBankcraftsListOpensTheEmployeesCard() {
        auto ctx = context(ProgramKind::Bankcraft);
        QPointer<TfmPersList> w = openList(*ctx, nullptr);
        w->rows().setCurrentIndex(2);
        QList<int> edited;
        // The editor runner replaces running the dialog modally; its return value stands in for
        // the dialog's result.
        w->setEditorRunner([&](QDialog& d) {
            edited << qobject_cast<TfmEdPers*>(&d)->persons().value("PERSCODE").toInt();
            return int(QDialog::Rejected);
        });
        QTest::keyClick(w->findChild<DataGrid*>("sgPers")->view(), Qt::Key_Return);
        QCOMPARE(edited, QList<int>{3});
        QVERIFY(w);
        w->close();
    }

    // The main window's "Сотрудники": the choice goes into the testing context; choosing from an
    // empty list gives -1 and leaves the texts the callers show.
    void mainWindowChoosesIntoTheTestingContext() {
        auto ctx = context(ProgramKind::Testdesk);
        // The main window also needs a question bank; the bank file reuses this test's number m_n.
        auto bank = m_dbs.createBank(QStringLiteral("bank%1.fdb").arg(m_n));
        ctx->DB_BTZ().setDatabaseName(bank->databaseName());
        testdesk::Tdm dm(*ctx);
        testdesk::TfmMain main(*ctx, dm);
        testdesk::TestContext& tc = dm.testContext();
        tc.TestCode = 3;
        // The runner shows the picker, moves to its last row (Смирнов, code 5), clicks bSelect and
        // returns the dialog's result as the modal call would.
        main.setModalRunner([&](QDialog& d) {
            d.show();
            qobject_cast<TfmPersList*>(&d)->rows().last();
            click(&d, "bSelect");
            return d.result();
        });
        main.findChild<QAction*>("nPers")->trigger();
        QCOMPARE(describe({tc.PersCode, tc.FIO, tc.FirmName, tc.PostName}),
                 describe({5, kSmirnov, "Котельная", "Слесарь"}));

        // Second round with every employee deleted and committed: last() has no row to reach, so
        // the code becomes -1 while the texts still show Смирнов.
        db::exec(m_person->defaultTransaction(), "delete from PERSON");
        m_person->defaultTransaction().commit();
        main.findChild<QAction*>("nPers")->trigger();
        QCOMPARE(describe({tc.PersCode, tc.FIO, tc.FirmName, tc.PostName}),
                 describe({-1, kSmirnov, "Котельная", "Слесарь"}));
        // The test code set before both rounds is untouched by either choice.
        QCOMPARE(tc.TestCode, 3);
        QVERIFY(m_msgs.shown.isEmpty());
    }

    // The personnel file name points at a file that was never created, so the list cannot open.
    void unreadablePersonnelDatabaseOpensNothing() {
        auto ctx = context(ProgramKind::Testdesk);
        auto bank = m_dbs.createBank(QStringLiteral("bank%1.fdb").arg(m_n));
        ctx->DB_BTZ().setDatabaseName(bank->databaseName());
        ctx->DB_Person().setDatabaseName(m_dbs.path(QStringLiteral("missing.fdb")));
        testdesk::Tdm dm(*ctx);
        testdesk::TfmMain main(*ctx, dm);
        // Set beforehand so the test can show that the failed open leaves it alone.
        dm.testContext().PersCode = 5;
        int shownWindows = 0;
        // Counts the dialogs the main window would run; none may run when the database cannot be
        // read.
        main.setModalRunner([&](QDialog& d) {
            ++shownWindows;
            return d.result();
        });
        main.findChild<QAction*>("nPers")->trigger();
        QCOMPARE(shownWindows, 0);
        QCOMPARE(m_msgs.shown.size(), 1);
        QCOMPARE(m_msgs.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_msgs.last().icon, MessageService::Icon::Error);
        QCOMPARE(dm.testContext().PersCode, 5);
        // No list instance remains after the failed open.
        QVERIFY(!TfmPersList::instance());
    }

    // ---- deleting an employee ----

    void deletingAnEmployee_data() {
        QTest::addColumn<ProgramKind>("program");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("locked"); // another station holds the row
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<int>("persCodeAfter");
        const auto td = ProgramKind::Testdesk;
        const auto bc = ProgramKind::Bankcraft;
        // persCodeAfter 8 means kBefore was kept, and 0 means the testdesk list cleared the code
        // after a deletion. When nothing is deleted, testdesk stays on the same row and bankcraft
        // goes back to the first. After a deletion both stand on the row before, or on the new
        // first row when the first was deleted.
        QTest::newRow("testdesk declined: same row") << td << 2 << false << false << "" << false << 2 << 8;
        QTest::newRow("testdesk confirmed: row before, none chosen")
            << td << 2 << true << false << "" << true << 1 << 0;
        QTest::newRow("testdesk first: new first") << td << 0 << true << false << "" << true << 0 << 0;
        // "server" marks an error whose text is the server's own message, matched by a fragment;
        // bankcraft instead shows exactly kHeldElsewhere.
        QTest::newRow("testdesk refused: general report")
            << td << 2 << true << true << "server" << false << 2 << 8;
        QTest::newRow("bankcraft declined: first row") << bc << 2 << false << false << "" << false << 0 << 8;
        QTest::newRow("bankcraft confirmed: row before") << bc << 2 << true << false << "" << true << 1 << 8;
        QTest::newRow("bankcraft refused: error code, first row")
            << bc << 2 << true << true << kHeldElsewhere << false << 0 << 8;
    }
    void deletingAnEmployee() {
        QFETCH(ProgramKind, program);
        QFETCH(int, row);
        QFETCH(bool, answer);
        QFETCH(bool, locked);
        QFETCH(QString, error);
        QFETCH(bool, deleted);
        QFETCH(int, currentAfter);
        QFETCH(int, persCodeAfter);
        auto ctx = context(program);
        EmployeeChoice selection = kBefore;
        QPointer<TfmPersList> w = openList(*ctx, &selection);
        w->rows().setCurrentIndex(row);
        // Code and name are read before the deletion: the name for the question text, the code for
        // the stored count.
        const int code = w->rows().value("PERSCODE").toInt();
        const QString fio = w->rows().value("FIO").toString();
        // "set FIO = FIO" changes nothing but puts the row under an uncommitted update in holder's
        // transaction, so deleting it meets an update conflict.
        auto holder = other();
        if (locked)
            db::exec(holder->defaultTransaction(), "update PERSON set FIO = FIO where PERSCODE = :C",
                     {{"C", code}});

        // The queued answer replies to the delete-confirmation question.
        m_msgs.answers.enqueue(answer);
        click(w, "bDelete");
        // The lock only has to last through the click; it is rolled back before stored() opens its
        // own connection.
        holder->defaultTransaction().rollbackQuietly();

        QCOMPARE(m_msgs.shown.first().caption, kAttention);
        QCOMPARE(m_msgs.shown.first().text, "Удалить \"" + fio + "\"?");
        QCOMPARE(m_msgs.shown.first().icon, MessageService::Icon::Question);
        // With no error expected the only message is the question; otherwise a second message
        // carries the error.
        if (error.isEmpty()) {
            QCOMPARE(m_msgs.shown.size(), 1);
        } else {
            QCOMPARE(m_msgs.shown.size(), 2);
            QCOMPARE(m_msgs.last().caption, QStringLiteral("Ошибка"));
            QCOMPARE(m_msgs.last().icon, MessageService::Icon::Error);
            if (error == "server")
                QVERIFY2(m_msgs.last().text.contains("update conflicts with concurrent update"),
                         qPrintable(m_msgs.last().text));
            else
                QCOMPARE(m_msgs.last().text, error);
        }
        QCOMPARE(stored(QStringLiteral("select count(*) from PERSON where PERSCODE = %1").arg(code)),
                 QStringList{deleted ? "0" : "1"});
        // The list is read again after a deletion: 5 rows become 4.
        QCOMPARE(w->rows().count(), deleted ? 4 : 5);
        QCOMPARE(w->rows().currentIndex(), currentAfter);
        QCOMPARE(selection.PersCode, persCodeAfter);
        // Even when the code drops to 0, the texts the callers show keep their old values.
        QCOMPARE(selection.FIO, kBefore.FIO); // the texts are not touched
    }

    // ---- the editor ----

    void editGivesTheEmployeeTheCurrentEnterpriseAndPosition() {
        auto ctx = context(ProgramKind::Bankcraft);
        EmployeeChoice selection;
        QPointer<TfmPersList> w = openList(*ctx, &selection);
        w->rows().setCurrentIndex(2); // Сидоров: Завод «Прогресс», Водитель
        int shownEditors = 0;
        // The runner shows the editor, checks how it opens, renames Сидоров, moves him to
        // enterprise 4 and position 3, and saves.
        w->setEditorRunner([&](QDialog& d) {
            ++shownEditors;
            d.show();
            auto* ed = qobject_cast<TfmEdPers*>(&d);
            // The checks run inside an immediately called lambda because QVERIFY and QCOMPARE
            // return on failure, which needs a void function; the runner itself must still return
            // the dialog's result.
            [&] {
                QVERIFY(ed);
                QCOMPARE(ed->windowTitle(), QStringLiteral("Сотрудники -- редактирование "));
                QCOMPARE(ed->mode(), TfmEdPers::Mode::Edit);
                QCOMPARE(ed->persons().value("PERSCODE").toInt(), 3);
                QCOMPARE(ed->firms().value("FIRMCODE").toInt(), 2);
                QCOMPARE(ed->posts().value("POSTCODE").toInt(), 2);
                QCOMPARE(ed->findChild<QLineEdit*>("edFio")->text(), kSidorov);
                typeInto(ed, "edFio", "Сидоров Семён Ильич");
                // Rows are reached by code, since the grid order depends on the program.
                ed->firms().setCurrentIndex(indexOf(ed->firms(), "FIRMCODE", 4));
                ed->posts().setCurrentIndex(indexOf(ed->posts(), "POSTCODE", 3));
                click(ed, "bSave");
            }();
            return d.result();
        });
        click(w, "bEdit");
        QCOMPARE(shownEditors, 1);
        // The save reached the database: name, enterprise 4 and position 3.
        QCOMPARE(stored("select FIO, FIRMCODE, POSTCODE from PERSON where PERSCODE = 3"),
                 QStringList{"Сидоров Семён Ильич|4|3"});
        QCOMPARE(w->rows().currentIndex(), 2); // the list is read again at the same row number
        // The re-read row now shows enterprise 4's name.
        QCOMPARE(w->rows().value("FIRMNAME").toString(), QStringLiteral("Котельная"));
        QVERIFY(m_msgs.shown.isEmpty());
    }

    void newEmployeeIsAppendedOnceAndSaved() {
        auto ctx = context(ProgramKind::Testdesk);
        EmployeeChoice selection;
        QPointer<TfmPersList> w = openList(*ctx, &selection);
        w->setEditorRunner([&](QDialog& d) {
            auto* ed = qobject_cast<TfmEdPers*>(&d);
            [&] {
                QVERIFY(ed);
                QCOMPARE(ed->mode(), TfmEdPers::Mode::New);
                d.show(); // activation appends the employee, its code drawn at once
                QCOMPARE(ed->persons().state(), RowSet::State::Insert);
                // Code 6 is drawn because init set the employee generator to 5.
                QCOMPARE(ed->persons().value("PERSCODE").toInt(), 6);
                d.hide();
                d.show(); // a later activation appends nothing more
                QCOMPARE(ed->persons().value("PERSCODE").toInt(), 6);
                typeInto(ed, "edFio", "Орлова Мария Сергеевна");
                ed->firms().setCurrentIndex(indexOf(ed->firms(), "FIRMCODE", 3));
                ed->posts().setCurrentIndex(indexOf(ed->posts(), "POSTCODE", 2));
                click(ed, "bSave");
            }();
            return d.result();
        });
        click(w, "bNew");
        QCOMPARE(stored("select PERSCODE, FIO, FIRMCODE, POSTCODE from PERSON where PERSCODE > 5"),
                 QStringList{"6|Орлова Мария Сергеевна|3|2"});
        QCOMPARE(w->rows().count(), 6);
        // The list was read again and stands on the saved employee, not on its previous row.
        QCOMPARE(w->rows().value("PERSCODE").toInt(), 6); // the list stands on the new employee
        QVERIFY(m_msgs.shown.isEmpty());
    }

    void exitDropsTheEmployeeButKeepsEnterpriseRowsSavedMeanwhile() {
        auto ctx = context(ProgramKind::Bankcraft);
        // The editor is opened directly, without a list.
        QPointer<TfmEdPers> ed = new TfmEdPers(*ctx);
        // The arguments match Иванов's seeded code 1, enterprise 2 and position 1.
        ed->position(1, 2, 1);
        ed->show();
        typeInto(ed, "edFio", "Не сохранится");

        // An enterprise is renamed and posted in its grid: saved at once, row by row.
        ed->firms().setCurrentIndex(indexOf(ed->firms(), "FIRMCODE", 3));
        ed->firms().setValue("FIRMNAME", "Автобаза №5");
        click(ed->findChild<QWidget*>("navFirm"), "nbPost");
        // Posting keeps enterprise 3 as the current row.
        QCOMPARE(ed->firms().value("FIRMCODE").toInt(), 3);
        // A position change that is cancelled is dropped.
        ed->posts().setValue("POSTNAME", "Отменено");
        click(ed->findChild<QWidget*>("navPost"), "nbCancel");
        // A new enterprise, posted.
        click(ed->findChild<QWidget*>("navFirm"), "nbInsert");
        ed->firms().setValue("FIRMNAME", "Новое предприятие");
        click(ed->findChild<QWidget*>("navFirm"), "nbPost");

        // bExit closes the editor without saving the employee; the next line waits for it to
        // delete itself.
        click(ed, "bExit");
        QTRY_VERIFY(ed.isNull());
        // The typed name was dropped: Иванов is stored as seeded.
        QCOMPARE(stored("select FIO from PERSON where PERSCODE = 1"), QStringList{kIvanov});
        // The enterprise rename and the new enterprise are committed even though the employee was
        // not saved.
        QCOMPARE(stored("select FIRMCODE, FIRMNAME from FIRM order by FIRMCODE"),
                 (QStringList{"1|Склад", "2|Завод «Прогресс»", "3|Автобаза №5", "4|Котельная",
                              "5|Новое предприятие"}));
        // The cancelled position rename left nothing behind.
        QCOMPARE(stored("select POSTNAME from POST order by POSTCODE"),
                 (QStringList{"Слесарь", "Водитель", "Кладовщик"}));
        QVERIFY(m_msgs.shown.isEmpty());
    }

    void failedSaveIsReportedAndTheEditorStaysOpen() {
        // With every employee and enterprise gone, the enterprise grid has no row for the new
        // employee.
        db::exec(m_person->defaultTransaction(), "delete from PERSON");
        db::exec(m_person->defaultTransaction(), "delete from FIRM");
        m_person->defaultTransaction().commit();
        auto ctx = context(ProgramKind::Testdesk);
        QPointer<TfmEdPers> ed = new TfmEdPers(*ctx);
        ed->setMode(TfmEdPers::Mode::New);
        ed->show();
        typeInto(ed, "edFio", "Без предприятия");
        click(ed, "bSave"); // no enterprise row is current: the database refuses the employee
        QCOMPARE(m_msgs.shown.size(), 1);
        QCOMPARE(m_msgs.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_msgs.last().icon, MessageService::Icon::Error);
        QVERIFY(ed && ed->isVisible());
        // savedCode stays 0 when nothing was saved.
        QCOMPARE(ed->savedCode(), 0);
        QCOMPARE(stored("select count(*) from PERSON"), QStringList{"0"});
    }

    void enterpriseGridOrderDependsOnTheProgram_data() {
        QTest::addColumn<ProgramKind>("program");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("testdesk: by name")
            << ProgramKind::Testdesk << QStringList{"Автобаза №3", "Завод «Прогресс»", "Котельная", "Склад"};
        QTest::newRow("bankcraft: by code")
            << ProgramKind::Bankcraft << QStringList{"Склад", "Завод «Прогресс»", "Автобаза №3", "Котельная"};
    }
    // The editor is only constructed, not shown: both grids are already filled. Column 1 holds the
    // names, and positions come in code order in both programs.
    void enterpriseGridOrderDependsOnTheProgram() {
        QFETCH(ProgramKind, program);
        QFETCH(QStringList, names);
        auto ctx = context(program);
        QPointer<TfmEdPers> ed = new TfmEdPers(*ctx);
        QCOMPARE(column(ed->findChild<DataGrid*>("sgFirm")->view(), 1), names);
        QCOMPARE(column(ed->findChild<DataGrid*>("sgPost")->view(), 1),
                 (QStringList{"Слесарь", "Водитель", "Кладовщик"}));
    }

    // ---- deleting an enterprise or a position ----

    void deletingAnEnterpriseOrPosition_data() {
        // nav names the navigator whose delete button is pressed.
        QTest::addColumn<QString>("nav");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("locked"); // another station holds the row
        // sentence is the first line of the error message, and names are the employees the
        // following lines must list; an empty sentence means no error is expected.
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("currentAfter");
        const QString firmBlocked =
            QStringLiteral("Нельзя удалить предприятие, пока в списке сотрудников есть его работники:");
        const QString postBlocked =
            QStringLiteral("Нельзя удалить должность, пока в списке сотрудников есть такие работники:");
        // Bankcraft's enterprise grid is in code order, so deleting enterprise 1 leaves the new
        // first row current. Enterprise 2 has Иванов, Сидоров and Кузнецова, and position 2 has
        // Петров and Сидоров. Position 3 is the last of three, so after deleting it the row before
        // (index 1) is current.
        QTest::newRow("unused first enterprise: the new first")
            << "navFirm" << 1 << true << false << "" << QStringList{} << 0;
        QTest::newRow("enterprise of three employees") << "navFirm" << 2 << true << false << firmBlocked
                                                       << QStringList{kIvanov, kSidorov, kKuznetsova} << 0;
        QTest::newRow("declined: first row") << "navFirm" << 4 << false << false << "" << QStringList{} << 0;
        // The locked-row message has one line and no names, so after its first line is taken the
        // remaining list is empty.
        QTest::newRow("enterprise held elsewhere")
            << "navFirm" << 1 << true << true << kHeldElsewhere << QStringList{} << 0;
        QTest::newRow("position of two employees")
            << "navPost" << 2 << true << false << postBlocked << QStringList{kPetrov, kSidorov} << 0;
        QTest::newRow("unused last position: row before")
            << "navPost" << 3 << true << false << "" << QStringList{} << 1;
    }
    void deletingAnEnterpriseOrPosition() {
        QFETCH(QString, nav);
        QFETCH(int, code);
        QFETCH(bool, answer);
        QFETCH(bool, locked);
        QFETCH(QString, sentence);
        QFETCH(QStringList, names);
        QFETCH(int, currentAfter);
        const bool firm = nav == "navFirm";
        const QString table = firm ? "FIRM" : "POST";
        const QString field = firm ? "FIRMCODE" : "POSTCODE";
        const QString nameField = firm ? "FIRMNAME" : "POSTNAME";
        // Bankcraft, so the enterprise grid is in code order, as the expected current rows assume.
        auto ctx = context(ProgramKind::Bankcraft);
        QPointer<TfmEdPers> ed = new TfmEdPers(*ctx);
        ed->show();
        RowSet& rows = firm ? ed->firms() : ed->posts();
        rows.setCurrentIndex(indexOf(rows, field, code));
        const QString name = rows.value(nameField).toString();
        const int before = rows.count();
        auto holder = other();
        // A no-op update of the name field puts the row under an uncommitted update in holder's
        // transaction, as in the employee deletion test.
        if (locked)
            db::exec(holder->defaultTransaction(),
                     QStringLiteral("update %1 set %2 = %2 where %3 = :C").arg(table, nameField, field),
                     {{"C", code}});

        m_msgs.answers.enqueue(answer);
        click(ed->findChild<QWidget*>(nav), "nbDelete");
        holder->defaultTransaction().rollbackQuietly();

        QCOMPARE(m_msgs.shown.first().caption, kAttention);
        QCOMPARE(m_msgs.shown.first().text, "Удалить \"" + name + "\"?");
        // A row is deleted only when the question was answered yes and no error was expected.
        const bool goes = answer && sentence.isEmpty();
        if (sentence.isEmpty()) {
            QCOMPARE(m_msgs.shown.size(), 1);
        } else {
            QCOMPARE(m_msgs.shown.size(), 2);
            QCOMPARE(m_msgs.last().caption, QStringLiteral("Ошибка"));
            QCOMPARE(m_msgs.last().icon, MessageService::Icon::Error);
            // The error lines are separated by CRLF; the first is the sentence, the rest are one
            // employee each.
            QStringList lines = m_msgs.last().text.split("\r\n");
            QCOMPARE(lines.takeFirst(), sentence);
            lines.sort(); // one line per employee, in the order the database gives them
            names.sort();
            QCOMPARE(lines, names);
        }
        QCOMPARE(stored(QStringLiteral("select count(*) from %1 where %2 = %3").arg(table, field).arg(code)),
                 QStringList{goes ? "0" : "1"});
        // The grid's set loses exactly one row when the deletion goes through.
        QCOMPARE(rows.count(), goes ? before - 1 : before);
        QCOMPARE(rows.currentIndex(), currentAfter);
    }

    // ---- search ----

    void searchFindsByTextOrLocatesACode_data() {
        QTest::addColumn<ProgramKind>("program");
        QTest::newRow("testdesk locates the code directly") << ProgramKind::Testdesk;
        QTest::newRow("bankcraft runs the code query") << ProgramKind::Bankcraft;
    }
    // Both programs take different routes to a code, and the test expects the same visible result
    // from each.
    void searchFindsByTextOrLocatesACode() {
        QFETCH(ProgramKind, program);
        auto ctx = context(program);
        EmployeeChoice selection;
        QPointer<TfmPersList> w = openList(*ctx, &selection);
        // Answers to three successive searches. "петров" matches Петров and also Кузнецова Анна
        // Петровна, so lowercase text matches names with capitals. "4" finds only code 4, and "77"
        // matches no code.
        QStringList answers{"петров", "4", "77"};
        w->search().setAskText([&] { return answers.takeFirst(); });
        auto* counter = w->findChild<QLabel*>("lbFoundCnt");
        click(w, "bFind");
        QCOMPARE(counter->text(), QStringLiteral("1 из 2"));
        QCOMPARE(w->rows().value("FIO").toString(), kPetrov);
        click(w, "bNext");
        QCOMPARE(w->rows().value("FIO").toString(), kKuznetsova);
        click(w, "bFind");
        QCOMPARE(counter->text(), QStringLiteral("1 из 1"));
        QCOMPARE(w->rows().value("PERSCODE").toInt(), 4);
        // Moves to the first row before the failing search, which then clears the counter, keeps
        // row 0 and reports the missing code.
        w->rows().first();
        click(w, "bFind");
        QCOMPARE(counter->text(), QString());
        QCOMPARE(w->rows().currentIndex(), 0);
        QCOMPARE(m_msgs.last().text, QStringLiteral("Запись с кодом: 77 не найдена"));
    }
};

QTEST_MAIN(TstPersonnel)
#include "tst_personnel.moc"
