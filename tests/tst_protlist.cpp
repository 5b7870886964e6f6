// The protocol list and the protocol viewer over protocols written as testdesk writes them.
#include "AppContext.h"
#include "DataGrid.h"
#include "LibBrowser.h"
#include "PictureCache.h"
#include "RecordingMessages.h"
#include "RowSet.h"
#include "TestDatabases.h"
#include "WidgetDriver.h"
#include "TfmViewLib.h"
#include "TfmViewPict.h"
#include "protocols/TfmProtList.h"
#include "protocols/TfmProtView.h"
#include "tst_protocol_fixture.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtTest>

using protocols::TfmProtList;
using protocols::TfmProtView;

namespace {

// Reads through the view's model rather than the grid's source, so texts come in the order shown,
// as display-role strings.
QStringList columnTexts(const DataGrid* grid, int column) {
    QStringList out;
    const QAbstractItemModel* m = grid->view()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, column).data().toString();
    return out;
}

// Figures are written with a decimal comma whatever the locale.
QString commaDecimal(QString text) {
    // Every period becomes a comma, e.g. "3.33" gives "3,33" and "4" stays "4"; expected values
    // can then be written with periods.
    return text.replace(u'.', u',');
}

// An 8×6 blue PNG kept in memory. It is stored as a question's picture body, and a second call
// supplies the bytes the cached picture file is compared with.
QByteArray pngBytes() {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Looks up a named child of type T and returns null when there is none; the short-mode test
// depends on that to skip absent fields.
template <typename T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}

// Two topics: an answered question, a question left unanswered with its options shown in a
// different order than their codes, and one with a library reference and a picture.
fixture::Protocol typicalProtocol() {
    fixture::Protocol p;
    // The option counts 3, 3 and 2 give three ProtQuest rows and eight ProtAns rows per protocol,
    // the counts the deletion tests check. Question 11 has options 1 and 3 chosen, which the
    // answer grid later shows.
    fixture::Question q1 = fixture::question(11, QStringLiteral("Кто допускается к работам?"), 3, 1, {1, 3});
    fixture::Question q2 = fixture::question(12, QStringLiteral("Что делать при пожаре?"), 3, 2, {});
    // The first and third options are stored out of code order. The all-answers pane still lists
    // 1, 2, 3, so that order comes from the codes.
    std::swap(q2.options[0], q2.options[2]);
    fixture::Question q3 = fixture::question(25, QStringLiteral("Какой огнетушитель?"), 2, 1, {1});
    // A backslash path with a fragment; the library test expects it to open LIB/DOCS/Fire.htm at
    // anchor p2.
    q3.helpFile = QStringLiteral("DOCS\\Fire.htm#p2");
    // Only the extension is kept; the picture cache names its file from the question code 25 and
    // this extension.
    q3.pictFile = QStringLiteral(".png");
    q3.pictBody = pngBytes();
    p.topics = {{1, 0, QStringLiteral("Допуск"), {q1}},
                {2, 0, QStringLiteral("Пожарная безопасность"), {q2, q3}}};
    return p;
}

} // namespace

// Needed again for this test's data columns of ProgramKind.
Q_DECLARE_METATYPE(ProgramKind)

class TestProtList : public QObject {
    Q_OBJECT
  private slots:
    // init gives every test a fresh database and a testdesk context; cleanup tears them down and
    // checks nothing is left open.
    void init();
    void cleanup();

    void listShowsMarksRoundedToHundredthsWithTheNewestCurrent_data();
    void listShowsMarksRoundedToHundredthsWithTheNewestCurrent();
    void viewerColoursTheResultByMark_data();
    void viewerColoursTheResultByMark();
    void deletingSelectedProtocolsRemovesThemInOneTransaction();
    void withNothingSelectedDeleteAndSelectDoNothing();
    void refusedDeletionRollsBackEveryProtocolAndSaysSo();
    void selectOpensTheChosenProtocolInFullMode();
    void enterOrADoubleClickOpensTheProtocolOfTheRow_data();
    void enterOrADoubleClickOpensTheProtocolOfTheRow();
    void unansweredQuestionShowsNoChoiceButAllOptionsOnRequest();
    void allAnswersPaneFollowsTheCurrentQuestion();
    void chosenOptionsAreMarkedRightOrWrong();
    void libraryAndPictureFollowTheCurrentQuestion();
    void resultMeaningIsWrittenOut_data();
    void resultMeaningIsWrittenOut();
    void shortModeShowsHeaderAndCommissionOnly();
    void cardSetProtocolSaysBilet();

  private:
    // Rebuilds the context for another program; tests needing bankcraft behaviour call it after
    // init.
    void makeContext(ProgramKind program);
    TfmProtView* openViewer(int code, TfmProtView::Mode mode);
    // Returns the code the fixture gave the written protocol.
    int write(const fixture::Protocol& p) { return fixture::write(*m_conn, p); }
    // The table name is spliced into the SQL text, while the protocol code is bound as :C.
    int rowsOf(const QString& table, int code) {
        return fixture::count(
            *m_conn, QStringLiteral("select count(*) from %1 where ProtCode = :C").arg(table), {{"C", code}});
    }

    // Creates the per-test protocol databases that init opens.
    TestDatabases m_dbs;
    // Counts tests, so each one gets its own database file: prot1.fdb, prot2.fdb and so on.
    int m_n = 0;
    std::unique_ptr<db::Connection> m_conn;
    // Records every message instead of showing it, and answers questions from its queue of queued
    // answers.
    RecordingMessages m_msgs;
    // Shared by all tests for the INI file, the library folder and the picture cache.
    QTemporaryDir m_tmp;
    std::unique_ptr<AppContext> m_ctx;
    // Parent of every viewer opened by openViewer; resetting it destroys them.
    std::unique_ptr<QWidget> m_owner;
};

void TestProtList::init() {
    // A new file per test keeps protocols written by earlier tests out of the counts and rows
    // checked here.
    m_conn = m_dbs.createProt(QStringLiteral("prot%1.fdb").arg(++m_n));
    m_msgs = RecordingMessages();
    makeContext(ProgramKind::Testdesk);
}

void TestProtList::makeContext(ProgramKind program) {
    // Viewers built on the old context are destroyed before the context they were given is
    // replaced.
    m_owner.reset();
    // Both program folders and the INI file point into the temporary folder, and messages go to
    // the recorder so no dialog blocks.
    m_ctx = std::make_unique<AppContext>(program, m_tmp.path(), m_tmp.path(), m_tmp.filePath("program.INI"),
                                         &m_msgs);
    // Points the context's protocol database at this test's file before opening it.
    m_ctx->DB_Prot().setParams(TestDatabases::params(m_conn->databaseName()));
    m_ctx->DB_Prot().open();
    m_owner = std::make_unique<QWidget>();
}

// The order matters: viewers go first, so the instance() checks can confirm no viewer or list is
// still registered. Then the context, then the connection. The locale is restored because one test
// changes it, and any question asked with no queued answer fails the test.
void TestProtList::cleanup() {
    m_owner.reset();
    QVERIFY(!TfmProtView::instance());
    QVERIFY(!TfmProtList::instance());
    m_ctx.reset();
    m_conn.reset();
    QLocale::setDefault(QLocale::system());
    QVERIFY2(m_msgs.unexpectedQuestions.isEmpty(), qPrintable(m_msgs.unexpectedQuestions.join('|')));
}

// The viewer is shown so that pane visibility checks mean something; a hidden window reports every
// child as invisible.
TfmProtView* TestProtList::openViewer(int code, TfmProtView::Mode mode) {
    auto* v = new TfmProtView(*m_ctx, m_owner.get());
    v->openProtocol(code, mode);
    v->show();
    return v;
}

// The marks must come out with a comma both when the default locale is C and when it is Russian.
void TestProtList::listShowsMarksRoundedToHundredthsWithTheNewestCurrent_data() {
    QTest::addColumn<bool>("russian");
    QTest::newRow("C locale as the default") << false;
    QTest::newRow("comma separator") << true;
}

// Half-even rounding: 0.125 and 0.375 are exact binary halves, so 12.5 hundredths gives 0.12 and
// 37.5 gives 0.38. Whole and short values show no trailing zeros: 4 stays "4" and 7.5 stays "7.5".
void TestProtList::listShowsMarksRoundedToHundredthsWithTheNewestCurrent() {
    QFETCH(bool, russian);
    QLocale::setDefault(russian ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
    // Stored mark and what the list shows: hundredths, an exact half to the even hundredth.
    const QList<std::pair<double, QString>> marks = {{3.3333333, "3.33"}, {4, "4"},     {0.125, "0.12"},
                                                     {0.375, "0.38"},     {7.5, "7.5"}, {2.0 / 3.0, "0.67"}};
    for (const auto& [mark, shown] : marks) {
        fixture::Protocol p;
        p.mark = mark;
        write(p);
    }
    // Protocols are listed in the order written, so the newest is the last row.
    TfmProtList list(*m_ctx);
    QStringList expected;
    for (const auto& m : marks)
        expected << commaDecimal(m.second);
    // Column 3 holds the mark.
    QCOMPARE(columnTexts(list.grid(), 3), expected);
    // Six rows were written, so the current index must be 5, the newest.
    QCOMPARE(list.rows().currentIndex(), int(marks.size()) - 1);
    // The list's rows keep the stored value; only the grid shows it rounded.
    QCOMPARE(list.rows().rows().first().number("MARK"), 3.3333333);
    // The database keeps the unrounded value too.
    QCOMPARE(fixture::count(*m_conn, "select count(*) from Protocol where Mark = 3.3333333"), 1);
}

// Only whole marks 2 to 5 get a colour; any other value, rounded or not, keeps the neutral look.
void TestProtList::viewerColoursTheResultByMark_data() {
    QTest::addColumn<double>("mark");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QColor>("colour"); // invalid: the ordinary colours
    QTest::newRow("5 lime") << 5.0 << "5" << QColor(0, 255, 0);
    QTest::newRow("4 yellow") << 4.0 << "4" << QColor(255, 255, 0);
    QTest::newRow("3 orange") << 3.0 << "3" << QColor(255, 128, 0);
    QTest::newRow("2 red") << 2.0 << "2" << QColor(255, 0, 0);
    QTest::newRow("long score rounded, neutral") << 3.3333333 << "3.33" << QColor();
    QTest::newRow("two thirds, neutral") << 2.0 / 3.0 << "0.67" << QColor();
    QTest::newRow("short score as stored, neutral") << 7.5 << "7.5" << QColor();
}

void TestProtList::viewerColoursTheResultByMark() {
    QFETCH(double, mark);
    QFETCH(QString, shown);
    QFETCH(QColor, colour);
    fixture::Protocol p = typicalProtocol();
    p.mark = mark;
    const int code = write(p);
    TfmProtView* v = openViewer(code, TfmProtView::Mode::Full);
    auto* edMark = child<QLineEdit>(v, "edMark");
    auto* lbMark = child<QLabel>(v, "lbMark");
    QCOMPARE(edMark->text(), commaDecimal(shown));
    // Uncoloured, the field has the face of a field that is only read.
    const QColor neutral = QLineEdit().palette().color(QPalette::Window);
    QCOMPARE(edMark->palette().color(QPalette::Base), colour.isValid() ? colour : neutral);
    // The label fills its background only when the mark has a colour.
    QCOMPARE(lbMark->autoFillBackground(), colour.isValid());
    if (colour.isValid())
        QCOMPARE(lbMark->palette().color(QPalette::Window), colour);
    // Nothing is written back.
    QCOMPARE(fixture::count(*m_conn, "select count(*) from Protocol where Mark = :M", {{"M", mark}}), 1);
}

void TestProtList::deletingSelectedProtocolsRemovesThemInOneTransaction() {
    // Deletion is only checked under bankcraft, where canDelete holds and the grid allows extended
    // selection.
    makeContext(ProgramKind::Bankcraft);
    QList<int> codes;
    for (int i = 0; i < 4; ++i)
        codes << write(typicalProtocol());
    TfmProtList list(*m_ctx);
    QVERIFY(list.canDelete());
    QTableView* view = list.grid()->view();
    QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Rows 0, 1 and 3 are selected whole; selectedCodes returns their codes in row order.
    for (int row : {0, 1, 3})
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(list.selectedCodes(), (QList<int>{codes[0], codes[1], codes[3]}));

    // The examiner is asked first, "Нет" offered first; "Нет" keeps every protocol.
    m_msgs.answers.enqueue(false);
    child<QPushButton>(&list, "bDel")->click();
    QCOMPARE(m_msgs.shown.size(), 1);
    QCOMPARE(m_msgs.last().caption, QStringLiteral("Внимание!"));
    QCOMPARE(m_msgs.last().text, QStringLiteral("Удалить выбранные протоколы (3)?"));
    QCOMPARE(m_msgs.last().icon, MessageService::Icon::Question);
    QCOMPARE(m_msgs.last().defaultButton, MessageService::Default::No);
    QCOMPARE(fixture::count(*m_conn, "select count(*) from Protocol"), 4);
    QCOMPARE(list.selectedCodes(), (QList<int>{codes[0], codes[1], codes[3]}));

    // Yes this time. The count of two messages means only the second confirmation was added, with
    // no error after it.
    m_msgs.answers.enqueue(true);
    child<QPushButton>(&list, "bDel")->click();
    QCOMPARE(m_msgs.shown.size(), 2);
    for (int i : {0, 1, 3}) {
        QCOMPARE(rowsOf("Protocol", codes[i]), 0);
        QCOMPARE(rowsOf("ProtQuest", codes[i]), 0);
        QCOMPARE(rowsOf("ProtAns", codes[i]), 0);
        // Each protocol of the typical fixture has two topics; deleting the protocols leaves those
        // rows in place.
        QCOMPARE(rowsOf("Tema", codes[i]), 2); // the topic rows stay
    }
    // The unselected protocol keeps its three questions and eight options.
    QCOMPARE(rowsOf("ProtQuest", codes[2]), 3);
    QCOMPARE(rowsOf("ProtAns", codes[2]), 8);
    // The grid is reloaded with only the remaining protocol, which becomes current.
    QCOMPARE(columnTexts(list.grid(), 0), QStringList{QString::number(codes[2])});
    QCOMPARE(list.rows().currentIndex(), 0);
}

void TestProtList::withNothingSelectedDeleteAndSelectDoNothing() {
    makeContext(ProgramKind::Bankcraft);
    write(typicalProtocol());
    write(typicalProtocol());
    TfmProtList list(*m_ctx);
    int viewerShown = 0;
    // The runner replaces the modal run, so an opened viewer is counted instead of shown. The
    // comma expression returns 0.
    list.setViewerRunner([&](QDialog&) { return ++viewerShown, 0; });
    // On opening the newest row is current but not selected: nothing is deleted before the user
    // chooses.
    QCOMPARE(list.rows().currentIndex(), 1);
    QVERIFY(list.selectedCodes().isEmpty());
    child<QPushButton>(&list, "bDel")->click();
    child<QPushButton>(&list, "bSelect")->click();
    QCOMPARE(fixture::count(*m_conn, "select count(*) from Protocol"), 2);
    // 16 is two protocols × eight options each; nothing was deleted.
    QCOMPARE(fixture::count(*m_conn, "select count(*) from ProtAns"), 16);
    QCOMPARE(list.rows().count(), 2);
    QCOMPARE(viewerShown, 0);
    // With nothing selected, not even the confirmation is asked.
    QVERIFY(m_msgs.shown.isEmpty());
}

void TestProtList::refusedDeletionRollsBackEveryProtocolAndSaysSo() {
    makeContext(ProgramKind::Bankcraft);
    const int first = write(typicalProtocol());
    const int kept = write(typicalProtocol());
    {
        // The exception is committed before the trigger that raises it is created. The trigger
        // then refuses only the deletion of the second protocol.
        db::Transaction tr(*m_conn);
        db::exec(tr, "CREATE EXCEPTION E_KEEP 'protocol is kept'");
        tr.commit();
        db::exec(tr, QStringLiteral("CREATE TRIGGER PROTOCOL_KEEP FOR PROTOCOL BEFORE DELETE AS BEGIN "
                                    "IF (OLD.PROTCODE = %1) THEN EXCEPTION E_KEEP; END")
                         .arg(kept));
        tr.commit();
    }
    TfmProtList list(*m_ctx);
    QTableView* view = list.grid()->view();
    view->selectAll();
    // selectAll selects both rows; the codes come in row order.
    QCOMPARE(list.selectedCodes(), (QList<int>{first, kept}));

    m_msgs.answers.enqueue(true);
    child<QPushButton>(&list, "bDel")->click();

    // The confirmation comes first, then the error reported when the trigger refuses.
    QCOMPARE(m_msgs.shown.size(), 2);
    QCOMPARE(m_msgs.shown.first().text, QStringLiteral("Удалить выбранные протоколы (2)?"));
    QCOMPARE(m_msgs.last().caption, QStringLiteral("Ошибка"));
    QCOMPARE(m_msgs.last().text, QStringLiteral("Ошибка при удалении"));
    QCOMPARE(m_msgs.last().icon, MessageService::Icon::Error);
    // The options and questions of both were deleted before the refusal: all of it is rolled back.
    for (int code : {first, kept}) {
        QCOMPARE(rowsOf("Protocol", code), 1);
        QCOMPARE(rowsOf("ProtQuest", code), 3);
        QCOMPARE(rowsOf("ProtAns", code), 8);
    }
    // The list still shows both protocols.
    QCOMPARE(list.rows().count(), 2);
}

// Under testdesk, Select opens the current row: first the newest, then the first row after first()
// moves to it. Under bankcraft it opens the first selected row. Every open is in Full mode.
void TestProtList::selectOpensTheChosenProtocolInFullMode() {
    const int first = write(typicalProtocol());
    fixture::Protocol other = typicalProtocol();
    other.fio = QStringLiteral("Сидорова Анна Павловна");
    const int second = write(other);

    struct Shown {
        int code;
        TfmProtView::Mode mode;
        QString fio;
    };
    QList<Shown> shown;
    // Records the code, mode and name the viewer was loaded with instead of running it modally.
    const ModalRunner runner = [&](QDialog& d) {
        auto& v = static_cast<TfmProtView&>(d);
        shown << Shown{v.protCode(), v.mode(), child<QLineEdit>(&v, "edFio")->text()};
        return 0;
    };
    {
        TfmProtList list(*m_ctx); // testdesk: the current row
        list.setViewerRunner(runner);
        child<QPushButton>(&list, "bSelect")->click();
        list.rows().first();
        child<QPushButton>(&list, "bSelect")->click();
    }
    // The testdesk list has already been destroyed by its scope before the context is replaced.
    makeContext(ProgramKind::Bankcraft);
    {
        TfmProtList list(*m_ctx); // bankcraft: the first selected row
        list.setViewerRunner(runner);
        list.grid()->view()->selectAll();
        child<QPushButton>(&list, "bSelect")->click();
    }
    QCOMPARE(shown.size(), 3);
    // The newest protocol is the one with the other name, which proves the viewer loaded that
    // row's data.
    QCOMPARE(shown[0].code, second);
    QCOMPARE(shown[0].fio, other.fio);
    QCOMPARE(shown[1].code, first);
    QCOMPARE(shown[2].code, first);
    for (const Shown& s : shown)
        QCOMPARE(s.mode, TfmProtView::Mode::Full);
    QVERIFY(m_msgs.shown.isEmpty());
}

void TestProtList::enterOrADoubleClickOpensTheProtocolOfTheRow_data() {
    QTest::addColumn<ProgramKind>("program");
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("testdesk, Enter") << ProgramKind::Testdesk << false;
    QTest::newRow("bankcraft, Enter") << ProgramKind::Bankcraft << false;
    QTest::newRow("bankcraft, double-click") << ProgramKind::Bankcraft << true;
}

// Both ways must open the first, older protocol rather than the default current one. Ctrl+Home
// moves to the first row before Return, and the double-click hits row 0.
void TestProtList::enterOrADoubleClickOpensTheProtocolOfTheRow() {
    QFETCH(ProgramKind, program);
    QFETCH(bool, byMouse);
    makeContext(program);
    const int first = write(typicalProtocol());
    write(typicalProtocol());
    QList<int> shown;
    TfmProtList list(*m_ctx);
    list.setViewerRunner([&](QDialog& d) { return shown << static_cast<TfmProtView&>(d).protCode(), 0; });
    list.show();
    // Key and mouse events only reach the view once its window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTableView* view = list.grid()->view();
    if (byMouse) {
        doubleClickCell(view, view->model()->index(0, 0));
    } else {
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Return);
    }
    QCOMPARE(shown, QList<int>{first});
    QVERIFY(m_msgs.shown.isEmpty());
}

void TestProtList::unansweredQuestionShowsNoChoiceButAllOptionsOnRequest() {
    const int code = write(typicalProtocol());
    TfmProtView* v = openViewer(code, TfmProtView::Mode::Full);
    // Questions in code order; the first one is current and shows its two chosen options.
    QCOMPARE(columnTexts(v->questionGrid(), 0), (QStringList{"11", "12", "25"}));
    QCOMPARE(columnTexts(v->answerGrid(), 0), (QStringList{"1", "3"}));
    // The all-answers row set stays closed until the user asks for it.
    v->questions().next(); // question 12: nothing chosen
    QCOMPARE(v->answers().count(), 0);
    QVERIFY(!v->allAnswers().isOpen());

    // p1 holds the chosen options and p4 all options; bAllAns switches between them.
    auto* p1 = child<QWidget>(v, "p1");
    auto* p4 = child<QWidget>(v, "p4");
    QVERIFY(p1->isVisible() && !p4->isVisible());
    child<QPushButton>(v, "bAllAns")->click();
    QVERIFY(!p1->isVisible() && p4->isVisible());
    // All three options of question 12 come back in code order, although they were stored swapped.
    QCOMPARE(columnTexts(v->allAnswerGrid(), 0), (QStringList{"1", "2", "3"}));
    QCOMPARE(columnTexts(v->allAnswerGrid(), 1).first(), QStringLiteral("Вариант 1 вопроса 12"));

    // Switching back also closes the all-answers row set again.
    child<QPushButton>(v, "bAllAns")->click();
    QVERIFY(p1->isVisible() && !p4->isVisible());
    QVERIFY(!v->allAnswers().isOpen());
}

void TestProtList::allAnswersPaneFollowsTheCurrentQuestion() {
    const int code = write(typicalProtocol());
    TfmProtView* v = openViewer(code, TfmProtView::Mode::Full);
    child<QPushButton>(v, "bAllAns")->click();
    const QList<std::pair<int, QStringList>> expected = {
        {11, {"1", "2", "3"}}, {12, {"1", "2", "3"}}, {25, {"1", "2"}}};
    // Moving through the grid as the user does.
    QTableView* view = v->questionGrid()->view();
    for (int row = 0; row < expected.size(); ++row) {
        // Setting the view's current index moves the questions row set as a click would. The
        // all-answers pane then reloads for that question. Every row carrying the current code
        // shows no rows were left over from the previous question.
        view->setCurrentIndex(view->model()->index(row, 1));
        QCOMPARE(v->questions().value("SYSQUESTCODE").toInt(), expected[row].first);
        QCOMPARE(columnTexts(v->allAnswerGrid(), 0), expected[row].second);
        for (const db::Row& r : v->allAnswers().rows())
            QCOMPARE(r.integer("SYSQUESTCODE"), expected[row].first);
    }
    // The chosen options follow as well: question 25 had option 1 chosen.
    QCOMPARE(columnTexts(v->answerGrid(), 0), QStringList{"1"});
}

void TestProtList::chosenOptionsAreMarkedRightOrWrong() {
    const int code = write(typicalProtocol());
    TfmProtView* v = openViewer(code, TfmProtView::Mode::Full);
    // Sized so the answer grid's cells are laid out with a nonzero size before the grab.
    v->resize(900, 700);
    // Question 11: option 1 is correct and chosen, option 3 is wrong and chosen.
    QCOMPARE(columnTexts(v->answerGrid(), 2), (QStringList{"верно", "неверно"}));
    QTableView* view = v->answerGrid()->view();
    // The cells are sampled two pixels inside their top-left corner, away from grid lines: green
    // for a correct chosen option, red for a wrong one.
    const QImage shot = view->viewport()->grab().toImage();
    const QList<QColor> fills = {QColor(0, 128, 0), QColor(255, 0, 0)};
    for (int row = 0; row < 2; ++row) {
        const QRect cell = view->visualRect(view->model()->index(row, 2));
        QVERIFY(!cell.isEmpty());
        QCOMPARE(shot.pixelColor(cell.topLeft() + QPoint(2, 2)), fills[row]);
    }
    // Any other value is shown as it is, unfilled.
    QCOMPARE(TfmProtView::answerMarkText(QVariant()), QString());
    QVERIFY(!TfmProtView::answerMarkColour(QVariant(2)).isValid());
}

void TestProtList::libraryAndPictureFollowTheCurrentQuestion() {
    // The library lives in LIB under the temporary folder; with the index file set there,
    // references like DOCS\Fire.htm resolve inside LIB.
    QDir(m_tmp.path()).mkpath("LIB/DOCS");
    QFile page(m_tmp.filePath("LIB/DOCS/Fire.htm"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>one</p><a name=\"p2\"></a><p>two</p></body></html>");
    page.close();
    m_ctx->setLibIndexFile(m_tmp.filePath("LIB/Index.htm"));

    fixture::Protocol p = typicalProtocol();
    // Question 11 now refers to a page that does not exist.
    p.topics[0].questions[0].helpFile = QStringLiteral("DOCS\\Missing.htm#a");
    const int code = write(p);
    TfmProtView* v = openViewer(code, TfmProtView::Mode::Full);
    auto* bLib = child<QPushButton>(v, "bLib");
    auto* bPicture = child<QPushButton>(v, "bPicture");

    // Question 11: a reference to a file that is not there, no picture.
    QVERIFY(bLib->isEnabled() && !bPicture->isEnabled());
    bLib->click();
    // The missing page gives one error message and no library viewer.
    QCOMPARE(m_msgs.shown.size(), 1);
    QCOMPARE(m_msgs.last().caption, QStringLiteral("Ошибка"));
    QCOMPARE(m_msgs.last().text, QStringLiteral("Файл библиотеки не найден"));
    QVERIFY(!m_ctx->LibViewer);

    v->questions().next(); // question 12: neither
    QVERIFY(!bLib->isEnabled() && !bPicture->isEnabled());

    v->questions().next(); // question 25: both
    QVERIFY(bLib->isEnabled() && bPicture->isEnabled());
    bLib->click();
    // The context holds the viewer it opened; qobject_cast also checks its type.
    auto* lib = qobject_cast<TfmViewLib*>(m_ctx->LibViewer.data());
    QVERIFY(lib);
    QCOMPARE(QFileInfo(lib->currentFile()).fileName(), QStringLiteral("Fire.htm"));
    // The #p2 part of the reference becomes the fragment of the page shown.
    QCOMPARE(lib->browser()->source().fragment(), QStringLiteral("p2"));

    // The picture body is written to the cache file named from code 25 and ".png", then shown.
    bPicture->click();
    const QString cached = PictureCache::filePath(m_ctx->pictureCacheDir(), 25, ".png");
    QFile file(cached);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pngBytes());
    auto* pict = qobject_cast<TfmViewPict*>(m_ctx->PictViewer.data());
    QVERIFY(pict && pict->hasPicture());
    // Still only the earlier error: opening the page and the picture raised no message.
    QCOMPARE(m_msgs.shown.size(), 1);
}

// Type 1 writes whole marks with their word. Types 2 and 3 write points out of correct × questCnt,
// both with two decimals and a comma. For example, 7.9166667 of 1 × 10 gives "7,92 балла из
// 10,00", and −1.5 of 2 × 4 gives "-1,50 балла из 8,00".
void TestProtList::resultMeaningIsWrittenOut_data() {
    QTest::addColumn<int>("testType");
    QTest::addColumn<double>("mark");
    QTest::addColumn<double>("correct");
    QTest::addColumn<int>("questCnt");
    QTest::addColumn<QString>("meaning");
    QTest::newRow("mark 2") << 1 << 2.0 << 1.0 << 10 << "2 — неудовлетворительно";
    QTest::newRow("mark 3") << 1 << 3.0 << 1.0 << 10 << "3 — удовлетворительно";
    QTest::newRow("mark 4") << 1 << 4.0 << 1.0 << 10 << "4 — хорошо";
    QTest::newRow("mark 5") << 1 << 5.0 << 1.0 << 10 << "5 — отлично";
    QTest::newRow("points") << 2 << 7.9166667 << 1.0 << 10 << "7,92 балла из 10,00";
    QTest::newRow("points with penalties") << 3 << -1.5 << 2.0 << 4 << "-1,50 балла из 8,00";
}

void TestProtList::resultMeaningIsWrittenOut() {
    QFETCH(int, testType);
    QFETCH(double, mark);
    QFETCH(double, correct);
    QFETCH(int, questCnt);
    QFETCH(QString, meaning);
    protocols::ProtocolHeader h;
    h.testType = testType;
    h.mark = mark;
    h.correct = correct;
    h.questCnt = questCnt;
    QCOMPARE(protocols::Format::markMeaning(h), meaning);
    // A null mark gives no meaning at all.
    h.mark = QVariant();
    QCOMPARE(protocols::Format::markMeaning(h), QString());
}

void TestProtList::shortModeShowsHeaderAndCommissionOnly() {
    fixture::Protocol p = typicalProtocol();
    // The next date is shown in short mode only when the protocol asks for it.
    p.showNextDate = true;
    p.nextDate = QDate(2025, 3, 15);
    const int code = write(p);
    struct Seen {
        QMap<QString, bool> visible;
        QString examiner, fio, nextDate, meaning;
        bool questionsRead = true;
        bool fieldsLookReadOnly = false;
    } seen;
    // The dialog exists only while the runner runs, so everything is read inside it.
    TfmProtView::showProtocol(*m_ctx, code, TfmProtView::Mode::Short, m_owner.get(), [&](QDialog& d) {
        d.show();
        for (const char* name : {"p1", "p2", "p3", "bPrint", "cbAllQuest", "bAllAns", "bLib", "bPicture",
                                 "bExit", "edNextDate", "lbNextDate"})
            seen.visible[name] = child<QWidget>(&d, name)->isVisible();
        seen.examiner = child<QPlainTextEdit>(&d, "memEx")->toPlainText();
        seen.fio = child<QLineEdit>(&d, "edFio")->text();
        seen.nextDate = child<QLineEdit>(&d, "edNextDate")->text();
        seen.meaning = child<QLineEdit>(&d, "edMarkText")->text();
        seen.fieldsLookReadOnly = true;
        // Fields the dialog lacks are skipped. Each present one must be read-only and have its
        // Base colour equal to its Window colour.
        for (const char* name : {"edFio", "edDate", "edFirm", "edPost", "edMarkText", "edTestName", "edTestTime"})
            if (auto* e = child<QLineEdit>(&d, name))
                seen.fieldsLookReadOnly = seen.fieldsLookReadOnly && e->isReadOnly() &&
                                      e->palette().color(QPalette::Base) == e->palette().color(QPalette::Window);
        // Short mode never loads the questions.
        seen.questionsRead = static_cast<TfmProtView&>(d).questions().isOpen();
        return 0;
    });
    // Short mode shows the header, the commission pane, the next date, Print and Exit. The
    // question pane and the buttons that act on questions are hidden.
    const QMap<QString, bool> expected = {{"p1", true},         {"p2", true},          {"p3", false},
                                          {"bPrint", true},     {"cbAllQuest", false}, {"bAllAns", false},
                                          {"bLib", false},      {"bPicture", false},   {"bExit", true},
                                          {"edNextDate", true}, {"lbNextDate", true}};
    QCOMPARE(seen.visible, expected);
    QCOMPARE(seen.examiner, QStringLiteral("Председатель: Сидоров С.С.\nЧлен комиссии: Орлова О.О."));
    QCOMPARE(seen.fio, p.fio);
    QCOMPARE(seen.meaning, QStringLiteral("5 — отлично"));
    QVERIFY(seen.fieldsLookReadOnly);
    // The next date is written as dd.MM.yyyy.
    QCOMPARE(seen.nextDate, p.nextDate.toString("dd.MM.yyyy"));
    QVERIFY(!seen.questionsRead);

    // Full mode on the same kind of protocol without a next date: the question pane instead of the
    // commission, and no next date.
    p.showNextDate = false;
    // Full mode swaps p2 for p3, checks cbAllQuest and leaves pb hidden.
    TfmProtView* v = openViewer(write(p), TfmProtView::Mode::Full);
    QVERIFY(!child<QWidget>(v, "p2")->isVisible() && child<QWidget>(v, "p3")->isVisible());
    QVERIFY(!child<QWidget>(v, "edNextDate")->isVisible() && !child<QWidget>(v, "lbNextDate")->isVisible());
    QVERIFY(child<QCheckBox>(v, "cbAllQuest")->isChecked());
    QVERIFY(!child<QWidget>(v, "pb")->isVisible());
}

void TestProtList::cardSetProtocolSaysBilet() {
    fixture::Protocol card = typicalProtocol();
    card.card = true;
    card.prog = QStringLiteral("Билеты по ОТ. Билет 3");
    // A card protocol's single topic has code -1 and no name.
    card.topics = {{-1, -1, QString(), {fixture::question(7, QStringLiteral("Вопрос билета"), 2, 1, {1})}}};
    TfmProtView* v = openViewer(write(card), TfmProtView::Mode::Full);
    QVERIFY(v->cardSet());
    // For a card set the program label reads as a ticket, and the program text is shown as
    // written.
    QCOMPARE(child<QLabel>(v, "lbProg")->text(), QStringLiteral("Билет"));
    QCOMPARE(child<QPlainTextEdit>(v, "edProg")->toPlainText(), card.prog);
    v->close();

    TfmProtView* w = openViewer(write(typicalProtocol()), TfmProtView::Mode::Full);
    // An ordinary protocol labels the program field as a program and lists its topic names one per
    // line.
    QCOMPARE(child<QLabel>(w, "lbProg")->text(), QStringLiteral("Программа"));
    QCOMPARE(child<QPlainTextEdit>(w, "edTema")->toPlainText(),
             QStringLiteral("Допуск\nПожарная безопасность"));
}

// Runs every slot, with init before and cleanup after each one.
QTEST_MAIN(TestProtList)
#include "tst_protlist.moc"
