// Grids, footers, level colours and the record navigator over a real question bank.
#include "Connection.h"
#include "DataGrid.h"
#include "RecordNavigator.h"
#include "RecordingMessages.h"
#include "Statement.h"
#include "TestDatabases.h"
#include "WidgetDriver.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using Button = RecordNavigator::Button;

// Qt Test runs each private slot as a test case and calls init() before every one, so each test
// starts with a newly created bank and an opened row set.
class TestGrid : public QObject {
    Q_OBJECT
private slots:
    void init();
    void gridKeepsTheSelectOrderUntilAHeaderIsClicked();
    void focusedRowFollowsTheRowSetBothWays();
    void typingFindsTheRowByTheStartOfTheFocusedColumn();
    void footerCountsAndSumsAndFollowsChanges();
    void footerCellsAreDrawnUnderTheirColumns();
    void rowsAreColouredByLevelAndFocus();
    void navigatorEnablesButtonsByPositionAndState();
    void editButtonIsHiddenOnRowsBelowTheCurrentLevel();
    void onlyTheFocusedEditableRowTakesInput();
    void insertShowsTheNewRowBelowTheCurrentOneAndPostKeepsIt();
    void tabLeavesTheGridAndEnterOrDoubleClickChoosesTheRow();
    void codesFitTheirContentAndTheNameTakesTheRest();

private:
    // Declared before m_bank and m_rs. Members are destroyed in reverse order, so the row set and
    // the connection go before the databases they use.
    TestDatabases m_dbs;
    // Replaced in every init(). Each new row set is built on this connection's default
    // transaction.
    std::unique_ptr<db::Connection> m_bank;
    std::unique_ptr<RowSet> m_rs;
    // Passed to each row set when it is constructed.
    RecordingMessages m_msgs;
    // Counter that gives each test its own bank file (grid1.fdb, grid2.fdb, …), so no test opens a
    // file another test has already written to.
    int m_n = 0;
    // Level the tests treat as current. The afterInsert, colour and edit-permission lambdas read
    // it each time they are called, so a test can change it midway without rebuilding them.
    int m_curLevel = 1;
};

namespace {
// Grid columns in display order: code, level, name, count. They are bound by field name, not by
// select position, because the select yields TemaName before TemaLevel, yet column 1 shows the
// level and column 2 the name. Only the name has a true fifth field, and the tests find only that
// column taking edits.
QList<GridColumn> temaColumns() {
    return {{"TemaCode", "Код", 60, Qt::AlignRight | Qt::AlignVCenter, false, {}},
            {"TemaLevel", "Ур.", 40, Qt::AlignRight | Qt::AlignVCenter, false, {}},
            {"TemaName", "Тема", 0, Qt::AlignLeft | Qt::AlignVCenter, true, {}},
            {"qCnt", "Заданий", 60, Qt::AlignRight | Qt::AlignVCenter, false, {}}};
}
// Reads column c of the view's model from top to bottom as display strings, so the result follows
// the order the view shows after any sorting.
QStringList column(const QTableView* v, int c) {
    QStringList out;
    for (int r = 0; r < v->model()->rowCount(); ++r)
        out << v->model()->index(r, c).data().toString();
    return out;
}
} // namespace

// Seeds topic 3 at level 0 and topics 1 and 2 at level 1. All three questions belong to topic 2/1,
// so its qCnt is 3 and the others are 0.
void TestGrid::init() {
    m_curLevel = 1;
    m_bank = m_dbs.createBank(QStringLiteral("grid%1.fdb").arg(++m_n), true, 1);
    db::Transaction& tr = m_bank->defaultTransaction();
    const QString ins = "insert into TEMA (TemaCode, TemaLevel, TemaName) values (:C, :L, :N)";
    db::exec(tr, ins, {{"C", 3}, {"L", 0}, {"N", "Электробезопасность"}});
    db::exec(tr, ins, {{"C", 1}, {"L", 1}, {"N", "Пожарная безопасность"}});
    db::exec(tr, ins, {{"C", 2}, {"L", 1}, {"N", "Аптечка и первая помощь"}});
    for (int q = 1; q <= 3; ++q)
        db::exec(tr,
                 "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, QuestCode) values (:Q, 0, 2, "
                 "1, :Q)",
                 {{"Q", q}});
    // The row set names GN_TEMACODE as the generator that fills TemaCode. Setting it to the
    // highest seeded code makes the next inserted row get code 4, as the insert tests expect.
    db::exec(tr, "SET GENERATOR GN_TEMACODE TO 3");
    tr.commit();
    // Select ordered by level and then code, which gives 3, 1, 2. The update changes only
    // TemaName, matched on the OLD_ key values, and the key fields TemaCode and TemaLevel let
    // locate and delete find a row.
    m_rs = std::make_unique<RowSet>(
        tr,
        RowSetSql{"Select t.TemaCode, t.TemaName, t.TemaLevel, (Select COUNT(*) from Quest where Quest.TemaCode= "
                  "t.TemaCode and Quest.TemaLevel= t.TemaLevel) as qCnt from TEMA t ORDER BY t.TemaLevel, t.TemaCode",
                  "insert into TEMA (TemaCode, TemaLevel, TemaName) values (:TemaCode, :TemaLevel, :TemaName)",
                  "update TEMA set TemaName=:TemaName where TemaCode=:OLD_TemaCode and TemaLevel=:OLD_TemaLevel",
                  "delete from TEMA where TemaCode=:OLD_TemaCode and TemaLevel=:OLD_TemaLevel",
                  {"TemaCode", "TemaLevel"},
                  "GN_TEMACODE",
                  "TemaCode"},
        &m_msgs);
    // Each new row is stamped with the current level as soon as it is inserted, so the grid shows
    // level 1 on it before anything is typed.
    m_rs->afterInsert = [this](db::Row& r) { r.set("TemaLevel", m_curLevel); };
    m_rs->open();
}

void TestGrid::gridKeepsTheSelectOrderUntilAHeaderIsClicked() {
    DataGrid grid(*m_rs, temaColumns());
    // Before any sort the grid shows the select's order: level-0 topic 3 first, then topics 1 and
    // 2 at level 1.
    QCOMPARE(column(grid.view(), 0), (QStringList{"3", "1", "2"}));
    grid.view()->horizontalHeader()->sectionClicked(0); // what a click on "Код" does
    grid.view()->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(column(grid.view(), 0), (QStringList{"1", "2", "3"}));
    // Sorting the name column compares display strings, so the names come out in alphabetical
    // order.
    grid.view()->sortByColumn(2, Qt::AscendingOrder);
    QCOMPARE(column(grid.view(), 2),
             (QStringList{"Аптечка и первая помощь", "Пожарная безопасность", "Электробезопасность"}));
    // The row set keeps its own order: sorting is only how the grid shows it.
    QCOMPARE(m_rs->rows().first().integer("TemaCode"), 3);
}

void TestGrid::focusedRowFollowsTheRowSetBothWays() {
    DataGrid grid(*m_rs, temaColumns());
    grid.view()->sortByColumn(0, Qt::AscendingOrder); // view order 1, 2, 3
    // Column 2 is picked so the later check can see that the column survives a move driven by the
    // row set.
    grid.view()->setCurrentIndex(grid.view()->model()->index(0, 2));
    // View row 0 holds code 1 after the sort but is row 1 in the row set. The current-row link
    // must map through the sort.
    QCOMPARE(m_rs->value("TemaCode").toInt(), 1);
    // Moving from the row set side: the view must follow to view row 1, which holds code 2 after
    // sorting.
    QVERIFY(m_rs->locate({{"TemaCode", 2}, {"TemaLevel", 1}}));
    QCOMPARE(grid.view()->currentIndex().row(), 1);
    QCOMPARE(grid.view()->currentIndex().column(), 2); // the column the user was in is kept
    // refresh re-reads every row, and the view's current row must still hold code 2 afterwards.
    m_rs->refresh();
    QCOMPARE(grid.view()->model()->index(grid.view()->currentIndex().row(), 0).data().toInt(), 2);
}

void TestGrid::typingFindsTheRowByTheStartOfTheFocusedColumn() {
    DataGrid grid(*m_rs, temaColumns());
    // Keyboard search matches the start of the focused column's text without regard to case. With
    // the name column focused, "пож" reaches the fire-safety topic, and the row set's current row
    // moves with it.
    grid.view()->setCurrentIndex(grid.view()->model()->index(0, 2));
    grid.view()->keyboardSearch("пож");
    QCOMPARE(m_rs->value("TemaName").toString(), QStringLiteral("Пожарная безопасность"));
}

void TestGrid::footerCountsAndSumsAndFollowsChanges() {
    DataGrid grid(*m_rs, temaColumns());
    // The count footer gets a formatter that rounds the double to a whole number. The sum footer
    // keeps the default formatting, which also prints 3 here.
    grid.setFooter("TemaCode", DataGrid::Footer::Count, [](double v) { return QString::number(qRound(v)); });
    grid.setFooter("qCnt", DataGrid::Footer::Sum);
    // Three rows counted. The qCnt sum is 3 + 0 + 0, since all seeded questions belong to topic
    // 2/1.
    QCOMPARE(grid.footerText("TemaCode"), QString("3"));
    QCOMPARE(grid.footerText("qCnt"), QString("3"));
    QCOMPARE(grid.footerText("TemaName"), QString());
    // Nothing tells the grid about the insert. The count reaching 4 shows that footers recompute
    // when the row set changes.
    m_rs->insert();
    m_rs->setValue("TemaName", "Работы на высоте");
    QVERIFY(m_rs->post());
    QCOMPARE(grid.footerText("TemaCode"), QString("4"));
}

void TestGrid::footerCellsAreDrawnUnderTheirColumns() {
    // Inside a window, away from its corner, as in every list window.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Margins move the grid away from the window's corner. A footer that placed its cells in
    // window coordinates instead of its own would then draw them in the wrong place.
    layout->setContentsMargins(40, 30, 10, 10);
    auto* grid = new DataGrid(*m_rs, temaColumns(), &window);
    layout->addWidget(grid);
    grid->setFooter("TemaCode", DataGrid::Footer::Count);
    window.resize(500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The footer is taken as the grid's direct child other than the view. The loop keeps the last
    // such child it meets.
    QWidget* footer = nullptr;
    for (QWidget* w : grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != grid->view())
            footer = w;
    QVERIFY(footer && footer->isVisible());
    const QImage image = footer->grab().toImage();
    // The background is sampled two pixels in from the right edge at mid-height, where no footer
    // text is expected.
    const QRgb background = image.pixel(image.width() - 2, image.height() / 2);
    const QHeaderView* header = grid->view()->horizontalHeader();
    // Maps section positions, which are relative to the view's viewport, into footer pixels. For
    // example, if the viewport starts at x 30 in the grid and the footer at x 0, the offset is 30
    // and section 0 begins at footer pixel 30.
    const int offset = grid->view()->viewport()->mapTo(grid, QPoint(0, 0)).x() - footer->x();
    // Pixels other than the background inside a column's span, its edges left out.
    const auto ink = [&](int column) {
        const int left = offset + header->sectionViewportPosition(column);
        int n = 0;
        // Three pixels are skipped on every side of the span, so borders and grid lines are not
        // counted as text.
        for (int x = left + 3; x < left + header->sectionSize(column) - 3; ++x)
            for (int y = 3; y < image.height() - 3; ++y)
                n += image.pixel(x, y) != background;
        return n;
    };
    // The count must be drawn inside the code column. The name column, which has no footer, must
    // stay blank.
    QVERIFY(ink(0) > 0);
    QCOMPARE(ink(2), 0);
}

void TestGrid::rowsAreColouredByLevelAndFocus() {
    DataGrid grid(*m_rs, temaColumns());
    // byLevel takes the level field and a callback for the current level, which is read at each
    // data() call rather than captured once.
    grid.model()->rowColour = LevelColours::byLevel("TemaLevel", [this] { return m_curLevel; });
    // Background role of the name cell in the given model row.
    auto colour = [&](int row) { return grid.model()->index(row, 2).data(Qt::BackgroundRole).value<QColor>(); };
    m_rs->setCurrentIndex(2);
    QCOMPARE(colour(0), LevelColours::BelowLevel); // level 0 under CurLevel 1
    QCOMPARE(colour(1), LevelColours::Editable);
    QCOMPARE(colour(2), LevelColours::Focused);
    QCOMPARE(LevelColours::Focused.red() | LevelColours::Focused.green() << 8 | LevelColours::Focused.blue() << 16,
             12639424);
    m_rs->setCurrentIndex(0);
    QCOMPARE(colour(0), LevelColours::Focused); // a read-only row is green too when focused
    m_curLevel = 0;
    // The colour is computed on each request, so lowering the level takes effect without a reset.
    // A level-1 row is Editable whether the current level is 1 or 0.
    QCOMPARE(colour(1), LevelColours::Editable);
}

void TestGrid::navigatorEnablesButtonsByPositionAndState() {
    RecordNavigator nav(*m_rs);
    // Edit is left out of the visible set, so its button is hidden even though it exists.
    nav.setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert, Button::Delete,
                           Button::Post, Button::Cancel, Button::Refresh});
    auto enabled = [&](Button b) { return nav.button(b)->isEnabled(); };
    QVERIFY(nav.findChild<QToolButton*>("nbFirst"));
    QCOMPARE(nav.button(Button::Insert)->toolTip(), QString("Вставить запись"));
    QVERIFY(nav.button(Button::Edit)->isHidden()); // not among this window's buttons
    // On row 0 of 3 there is nothing before, so First and Prior are disabled. Post and Cancel need
    // an insert or edit in progress.
    QVERIFY(!enabled(Button::First) && !enabled(Button::Prior) && enabled(Button::Next) && enabled(Button::Last));
    QVERIFY(!enabled(Button::Post) && !enabled(Button::Cancel));
    nav.button(Button::Last)->click();
    QCOMPARE(m_rs->currentIndex(), 2);
    QVERIFY(enabled(Button::First) && !enabled(Button::Next) && !enabled(Button::Last));
    nav.button(Button::Insert)->click();
    QVERIFY(enabled(Button::Post) && enabled(Button::Cancel));
    // While an insert is pending, navigation and the other data buttons stay disabled until it is
    // posted or cancelled.
    QVERIFY(!enabled(Button::Insert) && !enabled(Button::Delete) && !enabled(Button::First));
    nav.button(Button::Cancel)->click();
    QCOMPARE(m_rs->state(), RowSet::State::Browse);
    // Cancel drops the new row and returns to the row that was current before the insert.
    QCOMPARE(m_rs->currentIndex(), 2);

    int asked = 0;
    // Returns false on the first call and true on the second. A false return stops the delete
    // without removing anything.
    m_rs->beforeDelete = [&](const db::Row&) { return ++asked == 2; };
    nav.button(Button::Delete)->click(); // declined
    QCOMPARE(m_rs->count(), 3);
    nav.button(Button::Delete)->click(); // confirmed: the last row goes, the new last is focused
    QCOMPARE(m_rs->count(), 2);
    QCOMPARE(m_rs->currentIndex(), 1);
}

void TestGrid::editButtonIsHiddenOnRowsBelowTheCurrentLevel() {
    RecordNavigator nav(*m_rs);
    // isEditableLevel receives the row's level and the current level. The navigator asks only when
    // updateButtons runs or the row set moves.
    nav.editAllowed = [this](const db::Row& r) { return isEditableLevel(r.integer("TemaLevel"), m_curLevel); };
    // Called explicitly because editAllowed was set after the navigator was built.
    nav.updateButtons();
    QVERIFY(nav.button(Button::Edit)->isHidden()); // row 0 has level 0
    // Moving the row set refreshes the buttons by itself. Row 1 has level 1.
    m_rs->next();
    QVERIFY(!nav.button(Button::Edit)->isHidden());
    QVERIFY(!nav.button(Button::Delete)->isHidden()); // the level does not restrict deletion
    m_rs->first();
    QVERIFY(nav.button(Button::Edit)->isHidden());
    m_curLevel = 0;
    // Needed here because changing m_curLevel does not touch the row set, so nothing else would
    // re-evaluate the buttons.
    nav.updateButtons();
    QVERIFY(!nav.button(Button::Edit)->isHidden());
}

void TestGrid::onlyTheFocusedEditableRowTakesInput() {
    DataGrid grid(*m_rs, temaColumns());
    RowSetModel* model = grid.model();
    // The same level rule, given to the model to decide cell edits.
    model->editAllowed = [this](const db::Row& r) { return isEditableLevel(r.integer("TemaLevel"), m_curLevel); };
    m_rs->setCurrentIndex(1);
    QVERIFY(!(model->flags(model->index(1, 0)) & Qt::ItemIsEditable)); // code column is read-only
    QVERIFY(!(model->flags(model->index(2, 2)) & Qt::ItemIsEditable)); // not the focused row
    // Row 0 is not the focused row, so the write is refused before any level check matters.
    QVERIFY(!model->setData(model->index(0, 2), "x", Qt::EditRole));
    // Writing through the model puts the row set into Edit. The new name reaches the database only
    // when post runs.
    QVERIFY(model->setData(model->index(1, 2), QStringLiteral("Пожарная безопасность объектов"), Qt::EditRole));
    QCOMPARE(m_rs->state(), RowSet::State::Edit);
    QVERIFY(m_rs->post());
    QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("Пожарная безопасность объектов"));
    m_rs->setCurrentIndex(0); // level 0 below CurLevel 1
    QVERIFY(!(model->flags(model->index(0, 2)) & Qt::ItemIsEditable));
}

void TestGrid::insertShowsTheNewRowBelowTheCurrentOneAndPostKeepsIt() {
    DataGrid grid(*m_rs, temaColumns());
    m_rs->setCurrentIndex(0);
    // The new row is placed right after current row 0, so it appears at model row 1 and takes
    // focus. Code 4 comes from the generator and level 1 from afterInsert.
    m_rs->insert();
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(grid.model()->index(1, 0).data().toInt(), 4); // the new code, right below the current row
    QCOMPARE(grid.model()->index(1, 1).data().toInt(), 1);
    QCOMPARE(grid.view()->currentIndex().row(), 1);
    QVERIFY(grid.model()->setData(grid.model()->index(1, 2), "Работы на высоте", Qt::EditRole));
    QVERIFY(m_rs->post());
    // After post the row stays where it was shown and remains current, instead of being re-read
    // into the select's order.
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(m_rs->value("TemaName").toString(), QString("Работы на высоте"));
    QCOMPARE(grid.model()->index(grid.view()->currentIndex().row(), 2).data().toString(),
             QString("Работы на высоте"));
}

void TestGrid::tabLeavesTheGridAndEnterOrDoubleClickChoosesTheRow() {
    QDialog window;
    auto* grid = new DataGrid(*m_rs, temaColumns(), &window);
    auto* after = new QLineEdit(&window);
    auto* ok = new QPushButton("ОК", &window);
    // A default button takes Return when the focused widget leaves the key unhandled.
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    layout->addWidget(after);
    layout->addWidget(ok);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView* view = grid->view();
    // Focusing the grid passes focus on to its view, which receives the key presses that follow.
    grid->setFocus();
    QCOMPARE(QApplication::focusWidget(), view);
    m_rs->setCurrentIndex(1);

    // Tab goes on to the next control, Shift+Tab back; the row stays where it was.
    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), view);
    QCOMPARE(m_rs->currentIndex(), 1);

    // While nothing takes the choice, Enter is the window's (its default button).
    QSignalSpy okClicked(ok, &QPushButton::clicked);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(okClicked.size(), 1);

    // Connecting the spy gives rowChosen a receiver. From then on the grid takes Return itself,
    // and the OK button's count stays at 1.
    QSignalSpy chosen(grid, &DataGrid::rowChosen);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(chosen.size(), 1);
    // The signal's argument is the row-set index of the chosen row, 1 here.
    QCOMPARE(chosen.last().first().toInt(), 1);
    QCOMPARE(okClicked.size(), 1);
    // Keypad Enter is treated the same as Return.
    QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(chosen.size(), 2);

    // A double-click chooses the row clicked; on a cell that edits, it edits instead.
    doubleClickCell(view, view->model()->index(2, 0));
    // The code column is not editable, so a double-click there chooses the row.
    QCOMPARE(chosen.size(), 3);
    QCOMPARE(chosen.last().first().toInt(), m_rs->currentIndex());
    // After the click, the view's current row and the row set's current row hold the same code.
    QCOMPARE(view->model()->index(view->currentIndex().row(), 0).data().toInt(), m_rs->value("TemaCode").toInt());
    // The name cell of the current row is editable, so the double-click opens an editor and
    // rowChosen is not emitted.
    doubleClickCell(view, view->model()->index(m_rs->currentIndex(), 2));
    QCOMPARE(chosen.size(), 3);
}

void TestGrid::codesFitTheirContentAndTheNameTakesTheRest() {
    QList<GridColumn> columns = temaColumns();
    // A width of 0 leaves each column's width for the grid to work out.
    for (GridColumn& c : columns)
        c.width = 0;
    QWidget window;
    auto* grid = new DataGrid(*m_rs, columns, &window);
    grid->setStretchColumn("TemaName");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    window.resize(700, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QHeaderView* header = grid->view()->horizontalHeader();
    // Snapshot of every section's width, used to compare before and after the resize.
    const auto widths = [header] {
        QList<int> w;
        for (int i = 0; i < header->count(); ++i)
            w << header->sectionSize(i);
        return w;
    };
    // Codes, levels and counts as wide as their caption or content, no wider.
    for (int c : {0, 1, 3}) {
        // sizeHintForColumn is protected in QTableView but public in QAbstractItemView, hence the
        // cast. A column needs the larger of its content width and its caption width.
        const int needed =
            qMax(static_cast<QAbstractItemView*>(grid->view())->sizeHintForColumn(c), header->sectionSizeHint(c));
        QCOMPARE(header->sectionSize(c), needed);
        QVERIFY(header->sectionSize(c) < 100);
    }
    // The name takes the rest of the width and shows the longest name on one line.
    QCOMPARE(header->length(), grid->view()->viewport()->width());
    QVERIFY(header->sectionSize(2) >= grid->view()->fontMetrics().horizontalAdvance("Аптечка и первая помощь"));

    const QList<int> before = widths();
    window.resize(900, 300);
    // The relayout after a resize arrives through events, so the check retries until it holds.
    QTRY_COMPARE(header->length(), grid->view()->viewport()->width());
    const QList<int> after = widths();
    // Only the name column absorbs the extra 200 pixels. The fitted columns keep their width.
    QCOMPARE(after.at(0), before.at(0));
    QCOMPARE(after.at(3), before.at(3));
    QVERIFY(after.at(2) > before.at(2) + 150);
}

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
