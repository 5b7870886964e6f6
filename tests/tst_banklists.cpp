// The designer's topic, document and pair windows and the access-level dialog, driven headless over
// a real question bank: the level rule as the grids show it, in-place editing under the navigator,
// the library page of a document, the pair editor's moves and what its save writes.
#include "tst_bank_fixture.h"

#include "WidgetDriver.h"
#include "DataGrid.h"
#include "RecordNavigator.h"
#include "RowSet.h"
#include "TfmViewLib.h"
#include "bankcraft/core/AccessLevel.h"
#include "bankcraft/core/LibraryFile.h"
#include "bankcraft/core/PairEditor.h"
#include "bankcraft/ui/TfmChangeDocList.h"
#include "bankcraft/ui/TfmDocList.h"
#include "bankcraft/ui/TfmSetDBLevel.h"
#include "bankcraft/ui/TfmTemaDoc.h"
#include "bankcraft/ui/TfmTemaList.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace bankcraft;
using bankfixture::Designer;
using bankfixture::dump;
using Button = RecordNavigator::Button;

namespace {

// Looks up the column by field name through the model's columnOf, so the tests address cells by
// field and not by position; the row is used exactly as given.
QModelIndex cell(DataGrid* grid, int row, const QString& field) {
    return grid->model()->index(row, grid->model()->columnOf(field));
}

// True only when the model's flags for that one cell carry Qt::ItemIsEditable; the tests use this
// to observe the level rule without trying to type.
bool editableCell(DataGrid* grid, int row, const QString& field) {
    return grid->model()->flags(cell(grid, row, field)) & Qt::ItemIsEditable;
}

// Reads the BackgroundRole of the TEMANAME cell, so each row's colour is judged from that column
// alone and compared with LevelColours values.
QColor background(DataGrid* grid, int row) {
    return grid->model()->data(cell(grid, row, QStringLiteral("TEMANAME")), Qt::BackgroundRole).value<QColor>();
}

// Flattens the table into one string per row, cells joined by '|'; a cell without an item
// contributes an empty string, so items "12", none, "x" give "12||x".
QStringList gridRows(const QTableWidget* t) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c)
            cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
        out << cells.join(u'|');
    }
    return out;
}

// Aims at column 2 of the row; visualRect is only valid once the table has been shown and laid
// out, so callers show the window first.
void doubleClick(QTableWidget* t, int row) {
    const QRect rect = t->visualRect(t->model()->index(row, 2));
    QVERIFY2(rect.isValid(), "cell not laid out");
    // A double-click follows the press and release of the first click.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, rect.center());
}

// Creates any missing parent folders before writing; the tests only need the file to exist, so the
// body is a fixed small page.
void writeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html><body>page</body></html>");
}

} // namespace

// Every test function, and every data row, works on a freshly created and filled bank, while the
// library folders are written once for the whole run.
class TstBankLists : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    // The bank of the current test: created in init and released in cleanup.
    std::unique_ptr<db::Connection> m_bank;
    // Counter that gives each test its own database file, lists1.fdb, lists2.fdb and so on.
    int m_file = 0;
    // Temporary root holding LIB and the sibling LIB2; it lives as long as the test object.
    QTemporaryDir m_libRoot;
    // Path of LIB inside the temporary root, treated as the configured library folder.
    QString m_lib;

  private slots:
    // LIB2 lies beside LIB and its name begins with the same letters, which the containment rows
    // below rely on.
    void initTestCase() {
        m_lib = QDir(m_libRoot.path()).filePath(QStringLiteral("LIB"));
        for (const char* f : {"LIB/Index.htm", "LIB/top.htm", "LIB/sub/a.htm", "LIB/rules/p.htm", "LIB2/b.htm"})
            writeFile(QDir(m_libRoot.path()).filePath(QString::fromLatin1(f)));
    }
    // Runs before each test function and each data row, so no row sees changes made by another.
    void init() {
        m_bank = m_dbs.createBank(QStringLiteral("lists%1.fdb").arg(++m_file), true, 1);
        bankfixture::fill(*m_bank);
    }
    // Dialogs left open by a failed test are removed before the bank connection is released.
    void cleanup() {
        deleteLeftoverDialogs();
        m_bank.reset();
    }

    // ---- the level rule and in-place editing ----

    void theLevelRuleFollowsANewLevelAtOnce() {
        // Rows are written as code/level in the comments: row index 2 is topic 3 at level 1, below
        // the designer's level 2.
        Designer d(m_bank->params(), 2);
        bankfixture::Window<TfmTemaList> w(new TfmTemaList(*d.dm));
        w->show();
        RowSet& rows = w->rows();
        DataGrid* grid = w->grid();
        QToolButton* edit = w->navigator()->button(Button::Edit);
        rows.setCurrentIndex(2); // 3/1, below level 2
        QVERIFY(edit->isHidden());
        QVERIFY(!editableCell(grid, 2, "TEMANAME"));
        // Row 0 shows the below-level colour, while the current row shows Focused instead of its
        // level colour.
        QCOMPARE(background(grid, 0), LevelColours::BelowLevel);
        QCOMPARE(background(grid, 2), LevelColours::Focused);

        // Lowered to 1: the row may be edited again, in the window that is open.
        d.dm->writeCurLevel(1);
        // Only writeCurLevel runs between these checks, with no reload or reselection, so the open
        // window must react to the level change by itself.
        QVERIFY(!edit->isHidden());
        QVERIFY(editableCell(grid, 2, "TEMANAME"));
        // At level 1 row 0 still hides Edit, so row 0 lies below level 1; row 2, no longer
        // current, now shows the Editable colour.
        rows.setCurrentIndex(0);
        QVERIFY(edit->isHidden());
        QCOMPARE(background(grid, 2), LevelColours::Editable);
        QCOMPARE(background(grid, 1), LevelColours::BelowLevel);

        // Below the level a topic without questions may still be deleted.
        d.dm->writeCurLevel(2);
        // Back at level 2 the same row 3/1 is locked again.
        rows.setCurrentIndex(2);
        QVERIFY(edit->isHidden());
        // The queued answer confirms the deletion question; removing topic 3 leaves codes 1 and 2.
        d.messages.answers.enqueue(true);
        click(w, "nbDelete");
        QCOMPARE(dump(*m_bank, "select TemaCode from TEMA order by 1"), (QStringList{"1", "2"}));
    }

    void aNewTopicIsBegunAtTheEndAndNamedInPlace() {
        Designer d(m_bank->params(), 1);
        bankfixture::Window<TfmTemaList> w(new TfmTemaList(*d.dm));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        RowSet& rows = w->rows();
        DataGrid* grid = w->grid();
        QTableView* view = grid->view();
        // Outside insert and edit the grid opens no editors at all.
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        rows.first();

        // Although the cursor stands on the first row, the new row is appended at index 3, after
        // the three existing topics.
        click(w, "nbInsert");
        QCOMPARE(rows.editIndex(), 3);
        QCOMPARE(grid->model()->rowCount(), 4);
        // The new topic takes the designer's level 1, and that cell is locked.
        QCOMPARE(grid->model()->data(cell(grid, 3, "TEMALEVEL"), Qt::DisplayRole).toString(), QStringLiteral("1"));
        QVERIFY(!editableCell(grid, 3, "TEMALEVEL"));
        QVERIFY(view->editTriggers() != QAbstractItemView::NoEditTriggers);
        // An open editor on the current index shows the name is ready for typing straight after
        // Insert.
        QWidget* editor = view->indexWidget(view->currentIndex());
        QVERIFY2(editor, "the name is not open for typing");
        typeText(editor, QStringLiteral("Работы на высоте"));
        click(w, "nbPost");
        QCOMPARE(dump(*m_bank, "select TemaCode, TemaLevel, TemaName from TEMA where TemaCode = 4"),
                 QStringList{QStringLiteral("4|1|Работы на высоте")});
        // After Post the current row is the new topic with code 4.
        QCOMPARE(rows.value("TEMACODE").toInt(), 4);
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);

        // Edit, type and cancel: nothing is written and the grid is read-only again.
        click(w, "nbEdit");
        // Edit opens the editor on the current row again, just as Insert did.
        editor = view->indexWidget(view->currentIndex());
        QVERIFY(editor);
        typeText(editor, QStringLiteral(" и в колодцах"));
        click(w, "nbCancel");
        QCOMPARE(dump(*m_bank, "select TemaName from TEMA where TemaCode = 4"),
                 QStringList{QStringLiteral("Работы на высоте")});
        QCOMPARE(rows.value("TEMANAME").toString(), QStringLiteral("Работы на высоте"));
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Neither the post nor the cancel showed a message; Cancel asks for no confirmation.
        QVERIFY(d.messages.shown.isEmpty());
    }

    // ---- documents and the library ----

    void aLibraryPageMustLieInTheLibraryFolder_data() {
        // Each row gives a path under the temporary root and the DocFile expected for it; an empty
        // docFile means the choice is refused.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("docFile");
        QTest::newRow("in a subfolder") << "LIB/sub/a.htm" << "sub\\a.htm";
        QTest::newRow("in the folder itself") << "LIB/top.htm" << "top.htm";
        // The comparison ignores letter case, yet the stored part keeps the case as chosen,
        // "SUB\\a.htm".
        QTest::newRow("letter case differs") << "lib/SUB/a.htm" << "SUB\\a.htm";
        // A plain text prefix test would accept LIB2, since its path begins with the path of LIB.
        QTest::newRow("a folder beside it, named alike") << "LIB2/b.htm" << "";
        // The path is judged after ".." is resolved, and it resolves into LIB2.
        QTest::newRow("out of it through ..") << "LIB/../LIB2/b.htm" << "";
        QTest::newRow("the folder, not a page in it") << "LIB" << "";
    }
    void aLibraryPageMustLieInTheLibraryFolder() {
        QFETCH(QString, chosen);
        QFETCH(QString, docFile);
        // docFileFor gives no value on refusal; both comparisons together require that an accepted
        // page is never empty, e.g. "LIB/sub/a.htm" gives "sub\\a.htm" with backslashes.
        const std::optional<QString> result = docFileFor(m_lib, QDir(m_libRoot.path()).filePath(chosen));
        QCOMPARE(result.value_or(QString()), docFile);
        QCOMPARE(result.has_value(), !docFile.isEmpty());
    }

    // The library folder named in the message below is the folder of this index file, m_lib.
    void fileSetsThePageOfAnyDocument() {
        Designer d(m_bank->params(), 1);
        d.ctx->setLibIndexFile(QDir(m_lib).filePath("Index.htm"));
        bankfixture::Window<TfmDocList> w(new TfmDocList(*d.dm));
        RowSet& rows = w->rows();
        // 10/0 lies below the level: it cannot be edited, but its page can be chosen.
        QVERIFY(rows.locate({{"DOCCODE", 10}, {"DOCLEVEL", 0}}));
        QVERIFY(w->navigator()->button(Button::Edit)->isHidden());

        // The queued path answers the next file dialog; a page in LIB2 lies outside the library.
        d.messages.files.enqueue(QDir(m_libRoot.path()).filePath("LIB2/b.htm"));
        click(w, "bLibFile");
        // The dialog starts at the document's current page, a.htm in the library folder, with an
        // HTML filter and an empty third entry.
        QCOMPARE(d.messages.fileDialogs.last(),
                 (QStringList{QDir(m_lib).filePath("a.htm"), "Файлы HTML|*.htm; *.html", ""}));
        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(d.messages.last().icon, MessageService::Icon::Information);
        QCOMPARE(d.messages.last().text,
                 "Файл библиотеки должен находиться в каталоге\r\n" + m_lib +
                     "\r\nили его подкаталогах.\r\n(настроить путь можно из главного меню программы: "
                     "\"Настройки --> Библиотека\"");
        // The refused choice leaves the stored page as it was.
        QCOMPARE(dump(*m_bank, "select DocFile from DOC where DocCode = 10"), QStringList{"a.htm"});

        d.messages.files.enqueue(QDir(m_lib).filePath("sub/a.htm"));
        click(w, "bLibFile");
        // An accepted choice adds no message, stores the path relative to the library with a
        // backslash and keeps the cursor on document 10.
        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(dump(*m_bank, "select DocFile from DOC where DocCode = 10"), QStringList{"sub\\a.htm"});
        QCOMPARE(rows.value("DOCCODE").toInt(), 10);

        // A document without a page starts the choice in the library folder.
        QVERIFY(rows.locate({{"DOCCODE", 11}, {"DOCLEVEL", 0}}));
        click(w, "bLibFile");
        // With no page the dialog starts at the library folder itself; no answer is queued, so no
        // file comes back and DocFile stays empty.
        QCOMPARE(d.messages.fileDialogs.last().first(), m_lib);
        QCOMPARE(dump(*m_bank, "select DocFile from DOC where DocCode = 11"), QStringList{""});
    }

    void viewShowsThePageOrSaysItIsMissing() {
        Designer d(m_bank->params(), 1);
        d.ctx->setLibIndexFile(QDir(m_lib).filePath("Index.htm"));
        bankfixture::Window<TfmDocList> w(new TfmDocList(*d.dm));
        // Document 10 names a.htm, which was never written into LIB, so the page is missing and no
        // viewer is made.
        QVERIFY(w->rows().locate({{"DOCCODE", 10}}));
        click(w, "spbViewLib");
        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(d.messages.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(d.messages.last().text, QStringLiteral("Файл библиотеки не найден"));
        QCOMPARE(d.messages.last().icon, MessageService::Icon::Error);
        QVERIFY(!d.ctx->LibViewer);

        QVERIFY(w->rows().locate({{"DOCCODE", 12}}));
        click(w, "spbViewLib");
        QCOMPARE(d.messages.shown.size(), 1);
        // Document 12's page exists under rules, so a viewer opens on its full path and no further
        // message is added.
        auto* viewer = qobject_cast<TfmViewLib*>(d.ctx->LibViewer.data());
        QVERIFY(viewer);
        QCOMPARE(viewer->currentFile(), QDir(m_lib).filePath("rules/p.htm"));
        // The viewer is deleted here so it does not outlive the test.
        delete viewer;
    }

    // ---- pairs ----

    void aDocumentWithQuestionsInTheTopicStaysLinked_data() {
        // Each row names a topic, a linked document and whether unlinking moves it; a document
        // keeps its link while it has questions in that topic.
        QTest::addColumn<int>("topic");
        QTest::addColumn<int>("doc");
        QTest::addColumn<bool>("moves");
        QTest::newRow("questions here and in another topic") << 1 << 10 << false;
        QTest::newRow("questions here only") << 1 << 11 << false;
        QTest::newRow("questions in another topic only") << 2 << 11 << true;
    }
    void aDocumentWithQuestionsInTheTopicStaysLinked() {
        QFETCH(int, topic);
        QFETCH(int, doc);
        QFETCH(bool, moves);
        Designer d(m_bank->params(), 1);
        // The key holds the topic code and its level.
        PairEditor editor(*d.dm, {topic, 0});
        // Index of the document with the given code in a list, or -1 when it is absent.
        const auto row = [&editor](const QList<PairDoc>& docs, int code) {
            for (int i = 0; i < docs.size(); ++i)
                if (docs.at(i).key.code == code)
                    return i;
            return -1;
        };
        QVERIFY(row(editor.linked(), doc) >= 0);
        QCOMPARE(editor.unlink(row(editor.linked(), doc)), moves);
        QCOMPARE(row(editor.linked(), doc) >= 0, !moves);
        // A document that moves is appended at the end of the available list.
        QCOMPARE(row(editor.available(), doc) == int(editor.available().size()) - 1, moves);
    }

    void savingThePairsWritesOnlyTheDifferences() {
        db::Transaction& setup = m_bank->defaultTransaction();
        // Every insertion into or deletion from TEMADOC is logged in order, so the test can tell
        // an untouched pair from one deleted and inserted again.
        db::exec(setup, "CREATE TABLE PAIRLOG (N INTEGER, OP CHAR(1), T INTEGER, D INTEGER, DL INTEGER)");
        db::exec(setup, "CREATE GENERATOR GN_PAIRLOG");
        setup.commit();
        // The table and generator are committed before the triggers that name them are created.
        db::exec(setup, "CREATE TRIGGER PAIRLOG_I FOR TEMADOC AFTER INSERT AS BEGIN INSERT INTO PAIRLOG VALUES "
                        "(GEN_ID(GN_PAIRLOG, 1), 'I', NEW.TEMACODE, NEW.DOCCODE, NEW.DOCLEVEL); END");
        db::exec(setup, "CREATE TRIGGER PAIRLOG_D FOR TEMADOC AFTER DELETE AS BEGIN INSERT INTO PAIRLOG VALUES "
                        "(GEN_ID(GN_PAIRLOG, 1), 'D', OLD.TEMACODE, OLD.DOCCODE, OLD.DOCLEVEL); END");
        setup.commit();
        Designer d(m_bank->params(), 1);
        // Ordering by all four columns makes the dumps independent of storage order.
        const QString pairs = QStringLiteral("select * from TEMADOC order by 1, 2, 3, 4");
        const QStringList before = dump(*m_bank, pairs);

        // Out and back in: nothing to write.
        PairEditor outAndIn(*d.dm, {2, 0});
        QVERIFY(outAndIn.unlink(1)); // 11/0
        // Available held 12/1 at index 0, so the unlinked 11/0 went to index 1 and link(1) brings
        // it back.
        outAndIn.link(1);
        // Changes are the net difference from the stored pairs, so out and back in cancel out.
        PairEditor::Changes none = outAndIn.changes();
        QVERIFY(none.removed.isEmpty() && none.added.isEmpty());
        outAndIn.save();
        QCOMPARE(dump(*m_bank, pairs), before);
        // An empty log shows save wrote nothing at all, not even a deletion and its reinsertion.
        QCOMPARE(dump(*m_bank, "select count(*) from PAIRLOG"), QStringList{"0"});

        // One out, one in: one deletion and one insertion, the untouched pair stays as it was.
        PairEditor change(*d.dm, {2, 0});
        QVERIFY(change.unlink(1)); // 11/0
        change.link(0);            // 12/1
        change.save();
        // The deletion is written before the insertion, and pair 10 is not touched.
        QCOMPARE(dump(*m_bank, "select OP, T, D, DL from PAIRLOG order by N"), (QStringList{"D|2|11|0", "I|2|12|1"}));
        QCOMPARE(dump(*m_bank, "select DocCode from TEMADOC where TemaCode = 2 order by 1"), (QStringList{"10", "12"}));
    }

    void thePairWindowMovesRowsAndSavesOnlyOnSave() {
        Designer d(m_bank->params(), 1);
        const QString pairs = QStringLiteral("select DocCode from TEMADOC where TemaCode = 1 order by 1");
        bankfixture::Window<TfmChangeDocList> w(
            new TfmChangeDocList(*d.dm, {1, 0}, QStringLiteral("Общие требования")));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* sel = w->findChild<QTableWidget*>("sgSelDoc");
        auto* all = w->findChild<QTableWidget*>("sgAllDoc");
        QCOMPARE(sel->horizontalHeaderItem(2)->text(), QStringLiteral("Документы, уже включенные в тему: Общие требования"));
        // The fourth column appears only in the linked grid and matches the document's question
        // count in the topic, 1 for each.
        QCOMPARE(gridRows(sel), (QStringList{"10|0|Инструкция А|1", "11|0|Инструкция Б|1"}));
        QCOMPARE(gridRows(all), QStringList{"12|1|Правила"});
        // A linked document that still has questions in the topic is painted with the palette's
        // Dark colour.
        QCOMPARE(sel->item(0, 2)->background().color(), QApplication::palette().color(QPalette::Dark));

        // Document 10 has questions in topic 1, so the move is refused with PairEditor's text and
        // the grid keeps both rows.
        doubleClick(sel, 0);
        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(d.messages.last().text, PairEditor::RefusalText);
        QCOMPARE(gridRows(sel).size(), 2);

        // Enter moves a row as a double-click does.
        all->setFocus();
        all->setCurrentCell(0, 2);
        QTest::keyClick(all, Qt::Key_Return);
        // A document moved into the topic shows a count of 0.
        QCOMPARE(gridRows(sel).last(), QStringLiteral("12|1|Правила|0"));
        QCOMPARE(all->rowCount(), 0);
        click(w, "bExit");
        // Exit closes without saving, so the bank still holds only 10 and 11.
        QCOMPARE(dump(*m_bank, pairs), (QStringList{"10", "11"}));

        // A new window reads the pairs from the bank again, so document 12 is back at row 0 of the
        // available grid.
        bankfixture::Window<TfmChangeDocList> again(
            new TfmChangeDocList(*d.dm, {1, 0}, QStringLiteral("Общие требования")));
        again->show();
        QVERIFY(QTest::qWaitForWindowActive(again));
        doubleClick(again->findChild<QTableWidget*>("sgAllDoc"), 0);
        click(again, "bSave");
        // The window deletes itself after Save, possibly later through the event loop, so the
        // check polls until the pointer is null.
        QTRY_VERIFY(again.isNull());
        QCOMPARE(dump(*m_bank, pairs), (QStringList{"10", "11", "12"}));
        // Still only the refusal from the first window; Save showed no message.
        QCOMPARE(d.messages.shown.size(), 1);
    }

    void thePairViewFollowsTheTopicAndReadsAgainAfterAChange() {
        Designer d(m_bank->params(), 1);
        bankfixture::Window<TfmTemaDoc> w(new TfmTemaDoc(*d.dm));
        QStringList opened;
        // Replaces running dialogs modally: records each as name=title, links the first available
        // row and saves when it is the pair dialog, then returns the dialog's result.
        w->setModalRunner([&](QDialog& dialog) {
            opened << dialog.objectName() + u'=' + dialog.windowTitle();
            if (auto* change = qobject_cast<TfmChangeDocList*>(&dialog)) {
                change->linkRow(0);
                click(change, "bSave");
            }
            return dialog.result();
        });
        const auto docs = [&w] {
            QStringList out;
            // One entry per document, its code and question count in the current topic.
            for (const db::Row& r : w->documents().rows())
                out << r.text("DOCCODE") + u'/' + r.text("QCNT");
            return out;
        };
        QCOMPARE(docs(), (QStringList{"10/1", "11/1"}));
        // The footer totals QCNT, here 1 + 1 = 2.
        QCOMPARE(w->docGrid()->footerText("QCNT"), QStringLiteral("2"));
        // Moving the topic cursor alone rereads the documents; document 11 has no questions in
        // topic 2.
        d.dm->dstTema().setCurrentIndex(1);
        QCOMPARE(docs(), (QStringList{"10/1", "11/0"}));
        click(w, "bChange");
        QCOMPARE(opened, QStringList{"TfmChangeDocList=Изменение связей \"Тема -- Документы\""});
        QCOMPARE(docs(), (QStringList{"10/1", "11/0", "12/0"}));
        // After the pair dialog the documents are read again with document 12 added, and the topic
        // cursor stays where it was.
        QCOMPARE(d.dm->dstTema().currentIndex(), 1);
    }

    // ---- the access level ----

    void theLevelDialogChecksTheEntry_data() {
        // An empty message means no message is expected; level is the level expected afterwards, 1
        // when the entry is refused.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("level");
        QTest::newRow("zero") << "0" << leveltext::Set << 0;
        // Leading blanks are ignored, so "   7" sets 7.
        QTest::newRow("leading blanks") << "   7" << leveltext::Set << 7;
        QTest::newRow("negative") << "-1" << leveltext::Negative << 1;
        QTest::newRow("letters") << "abc" << leveltext::NotInteger << 1;
        QTest::newRow("a fraction") << "2.5" << leveltext::NotInteger << 1;
        // Blanks only are ignored silently: no message, no change, and the dialog stays open.
        QTest::newRow("blanks only") << "   " << "" << 1;
    }
    void theLevelDialogChecksTheEntry() {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        QFETCH(int, level);
        Designer d(m_bank->params(), 1);
        TfmSetDBLevel dialog(*d.dm);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Уровень доступа к БД"));
        QCOMPARE(dialog.findChild<QLineEdit*>("edLevel")->text(), QStringLiteral("1"));
        QVERIFY(dialog.findChild<QLineEdit*>("edLevel")->isReadOnly());
        QCOMPARE(dialog.findChild<QLineEdit*>("edSetLevel")->text(), QStringLiteral("1"));
        typeInto(&dialog, "edSetLevel", entry);
        click(&dialog, "bSet");
        // The dialog closes only when the level was set.
        const bool set = message == leveltext::Set;
        QCOMPARE(d.messages.shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание"));
            QCOMPARE(d.messages.last().text, message);
            QCOMPARE(d.messages.last().icon, MessageService::Icon::Information);
        }
        QCOMPARE(dialog.isVisible(), !set);
        QCOMPARE(d.ctx->CurLevel, level);
        // A set level is held both in the context and in the CurLevel row of SYS.
        QCOMPARE(dump(*m_bank, "select Content from SYS where Param = 'CurLevel'"), QStringList{QString::number(level)});
    }

    void aLevelTheBankRefusesLeavesTheLevelAsItWas() {
        Designer d(m_bank->params(), 1);
        // With the CurLevel row renamed, the write of the new level fails, as the checks below
        // expect.
        db::exec(m_bank->defaultTransaction(), "update SYS set Param = 'OldLevel' where Param = 'CurLevel'");
        m_bank->defaultTransaction().commit();
        TfmSetDBLevel dialog(*d.dm);
        dialog.show();
        typeInto(&dialog, "edSetLevel", "4");
        click(&dialog, "bSet");
        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание"));
        // The message starts with the failure text followed by a line break.
        QVERIFY(d.messages.last().text.startsWith(leveltext::WriteFailed + "\r\n"));
        QCOMPARE(d.messages.last().icon, MessageService::Icon::Error);
        QVERIFY(dialog.isVisible());
        // The failed write leaves both the dialog open and the level at 1.
        QCOMPARE(d.ctx->CurLevel, 1);
        click(&dialog, "bCancel");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot in order.
QTEST_MAIN(TstBankLists)
#include "tst_banklists.moc"
