// The library browser and the picture viewer as their callers use them: opening the library at a
// reference, its tool bar and find dialog, the write-once picture cache and the picture routes.
#include "AppContext.h"
#include "Cp1251.h"
#include "FindInPageDialog.h"
#include "LibBrowser.h"
#include "PictureCache.h"
#include "QuestionPicture.h"
#include "RecordingMessages.h"
#include "TfmViewLib.h"
#include "TfmViewPict.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <memory>

// The declarations let QTest data columns hold these two types.
Q_DECLARE_METATYPE(PictureCache::EditorRoute)
Q_DECLARE_METATYPE(LibOpenOptions)

namespace {

// This is the caption expected on every error message in these tests.
const QString kError = QStringLiteral("Ошибка");

void writeFile(const QString& path, const QByteArray& bytes) {
    // The parent folders are created first, because the library pages sit in nested folders under
    // LIB.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // An unreadable file gives empty bytes, so it never matches the non-empty expected contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The library pages are stored as Windows-1251, like the old library.
QByteArray cp(const QString& text) {
    return cp1251::fromUnicode(text);
}

// A page long enough to scroll, with `target` far down, marked by `anchorHtml`.
QByteArray longPage(const QString& anchorHtml, const QString& extraTop = QString()) {
    // extraTop goes right after "Начало", before the filler, so links and text placed there are
    // visible at the top without scrolling.
    QString html = QStringLiteral("<html><head><title>Документ</title></head><body><p>Начало</p>") + extraTop;
    // 150 filler paragraphs push the anchor below the first screen, and 150 more after it let the
    // view scroll far enough to bring the anchor into sight.
    for (int i = 0; i < 150; ++i)
        html += QStringLiteral("<p>Строка %1 текста правил</p>").arg(i);
    html += anchorHtml;
    for (int i = 0; i < 150; ++i)
        html += QStringLiteral("<p>Хвост %1</p>").arg(i);
    return cp(html + QStringLiteral("</body></html>"));
}

QByteArray png(const QSize& size, Qt::GlobalColor color) {
    // The result is a solid-colour PNG in memory. The tests check only the decoded size and
    // whether the bytes are kept.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QToolButton* button(QWidget* window, const char* name) {
    // Returns nullptr when no tool button has that object name.
    return window->findChild<QToolButton*>(QString::fromLatin1(name));
}

// The point of the viewport where `text` is shown.
QPoint whereIs(QTextBrowser* browser, const QString& text) {
    // After find(), the cursor's position is at the end of the match. Moving 2 pixels left puts
    // the point on the match's last character, so hover and click land on the link text.
    const QTextCursor found = browser->document()->find(text);
    return browser->cursorRect(found).center() - QPoint(2, 0);
}

} // namespace

class TstViewers : public QObject {
    Q_OBJECT

    QString lib(const QString& relative) const {
        // Every library file lives under LIB inside the temporary folder that init() recreates.
        return QDir(m_tmp.path()).filePath(QStringLiteral("LIB/") + relative);
    }
    // The context keeps the open viewers. The cast yields null when there is none.
    TfmViewLib* libViewer() const { return qobject_cast<TfmViewLib*>(m_ctx->LibViewer.data()); }
    TfmViewPict* pictViewer() const { return qobject_cast<TfmViewPict*>(m_ctx->PictViewer.data()); }

    // This collects the messages the code would show, so tests can count them and check their
    // caption, text and icon without a dialog.
    RecordingMessages m_messages;
    QTemporaryDir m_tmp;
    std::unique_ptr<AppContext> m_ctx;
    // This is the parent widget for the viewers. Destroying it also destroys the viewers, which
    // cleanup() relies on.
    std::unique_ptr<QWidget> m_owner;

  private slots:
    void init() {
        // The folder is emptied before every test, so cache files and pages written by one test do
        // not leak into the next.
        QDir(m_tmp.path()).removeRecursively();
        QDir().mkpath(m_tmp.path());
        m_messages.clear();
        m_ctx = std::make_unique<AppContext>(ProgramKind::Studydesk, m_tmp.path(), m_tmp.path(),
                                             QDir(m_tmp.path()).filePath(QStringLiteral("program.INI")),
                                             &m_messages);
        m_owner = std::make_unique<QWidget>();

        // The library as old pages left it: Windows-1251, backslashes, letter case that does not match.
        writeFile(lib(QStringLiteral("Index.htm")),
                  cp(QStringLiteral("<html><body>Каталог библиотеки</body></html>")));
        // The file names differ in case from the references the tests use, and Page.htm links with
        // backslashes. The lookup must therefore ignore both case and separator style.
        writeFile(lib(QStringLiteral("DOC1/index.HTM")),
                  cp(QStringLiteral("<html><body>Оглавление ДОК1</body></html>")));
        writeFile(lib(QStringLiteral("DOC1/Page.htm")),
                  longPage(QStringLiteral("<p><a name=\"p12\"></a>Пункт двенадцать</p>"),
                           QStringLiteral("<p><a href=\"..\\doc2\\INDEX.htm#p3\">Ссылка на второй</a></p>"
                                          "<p>ЦЕЛЬ первая</p><p>цель вторая</p>")));
        writeFile(lib(QStringLiteral("Doc2/Index.htm")),
                  longPage(QStringLiteral("<h2 id=\"p3\">Раздел три</h2>")));
        m_ctx->setLibIndexFile(lib(QStringLiteral("Index.htm")));
    }
    void cleanup() {
        // Destroying the owner must also clear the context's viewer pointers. Only after that
        // check is the context itself reset.
        m_owner.reset();
        QVERIFY(!m_ctx->LibViewer);
        QVERIFY(!m_ctx->PictViewer);
        // Any question the code asked without a recorded answer is listed here and fails the test.
        QVERIFY2(m_messages.unexpectedQuestions.isEmpty(),
                 qPrintable(m_messages.unexpectedQuestions.join('|')));
        m_ctx.reset();
    }

    // ---- the library browser ----

    void pagesShowCyrillicWhateverTheyDeclare_data() {
        QTest::addColumn<QByteArray>("page");
        const QString body = QStringLiteral("<body><p>Охрана труда</p></body></html>");
        // A page with no charset declaration must still be read as Windows-1251. The other two
        // rows check that declared encodings are respected.
        QTest::newRow("undeclared Windows-1251") << "<html><head><title>t</title></head>" + cp(body);
        QTest::newRow("declared Windows-1251") << "<html><head><meta http-equiv=\"Content-Type\" "
                                                  "content=\"text/html; charset=windows-1251\"></head>" +
                                                      cp(body);
        QTest::newRow("declared UTF-8") << "<html><head><meta charset=\"utf-8\"></head>" + body.toUtf8();
    }
    void pagesShowCyrillicWhateverTheyDeclare() {
        QFETCH(QByteArray, page);
        writeFile(lib(QStringLiteral("enc/Page.htm")), page);
        // The reference differs from the file enc/Page.htm in case and uses a backslash.
        TfmViewLib* viewer = openAtReference(*m_ctx, QStringLiteral("ENC\\page.htm"), m_owner.get());
        QVERIFY(viewer);
        QCOMPARE(viewer->browser()->toPlainText().trimmed(), QStringLiteral("Охрана труда"));
    }

    void openingAtAnAnchorScrollsItIntoView_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("target");
        // One row uses an <a name> anchor, the other an element id, reached through a reference
        // with a leading backslash.
        QTest::newRow("a name") << "doc1\\PAGE.htm#p12"
                                << "Пункт двенадцать";
        QTest::newRow("element id") << "\\DOC2\\index.htm#p3"
                                    << "Раздел три";
    }
    void openingAtAnAnchorScrollsItIntoView() {
        QFETCH(QString, reference);
        QFETCH(QString, target);
        TfmViewLib* viewer = openAtReference(*m_ctx, reference, m_owner.get());
        QVERIFY(viewer);
        // The scroll position only means something once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        LibBrowser* browser = viewer->browser();
        // Scrolling to the anchor happens after layout, so the value is polled rather than read at
        // once.
        QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);
        const QTextCursor found = browser->document()->find(target);
        QVERIFY(!found.isNull());
        QVERIFY(browser->viewport()->rect().contains(browser->cursorRect(found)));

        // The same file with an empty anchor opens at its top.
        const QString file = reference.left(reference.indexOf('#'));
        QVERIFY(openAtReference(*m_ctx, file + QStringLiteral("#"), m_owner.get()));
        QTRY_COMPARE(browser->verticalScrollBar()->value(), 0);
    }

    void secondReferenceReusesTheWindowWithHistory() {
        // The first opening gives a non-modal window owned by m_owner, with no history, so both
        // history buttons start disabled.
        TfmViewLib* first = openAtReference(*m_ctx, QStringLiteral("doc1\\page.htm"), m_owner.get());
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QVERIFY(!first->isModal());
        QCOMPARE(first->windowTitle(), QStringLiteral("Библиотека"));
        QCOMPARE(first->parentWidget(), m_owner.get());
        QToolButton* back = button(first, "sbtBack");
        QToolButton* forward = button(first, "sbtForward");
        QVERIFY(back && forward);
        QVERIFY(!back->isEnabled());
        QVERIFY(!forward->isEnabled());

        // A second reference reuses the open window instead of making another one, and the
        // previous page becomes a back step.
        TfmViewLib* second = openAtReference(*m_ctx, QStringLiteral("DOC2\\Index.htm#p3"), m_owner.get());
        QCOMPARE(second, first);
        QCOMPARE(m_owner->findChildren<TfmViewLib*>().size(), 1);
        QCOMPARE(first->currentFile(), lib(QStringLiteral("Doc2/Index.htm")));
        QVERIFY(back->isEnabled());
        QVERIFY(!forward->isEnabled());

        back->click();
        QCOMPARE(first->currentFile(), lib(QStringLiteral("DOC1/Page.htm")));
        QVERIFY(!back->isEnabled());
        QVERIFY(forward->isEnabled());
        forward->click();
        QCOMPARE(first->currentFile(), lib(QStringLiteral("Doc2/Index.htm")));
        QVERIFY(back->isEnabled());
        QVERIFY(!forward->isEnabled());

        // A missing reference leaves the open window where it was.
        QVERIFY(!openAtReference(*m_ctx, QStringLiteral("doc1\\none.htm"), m_owner.get()));
        QCOMPARE(first->currentFile(), lib(QStringLiteral("Doc2/Index.htm")));
        QCOMPARE(m_messages.shown.size(), 1);
    }

    void missingFileGivesTheCallersMessageAndNoWindow_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<LibOpenOptions>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("question reference")
            << "doc1\\none.htm#p1" << LibOpenOptions() << "Файл библиотеки не найден";
        // The file page.htm exists, but for a document reference the whole string, "#p12"
        // included, is the file name, so nothing is found.
        QTest::newRow("document file is the whole target")
            << "doc1\\page.htm#p12" << LibOpenOptions::document() << "Файл библиотеки не найден";
        QTest::newRow("question editor")
            << "none.htm" << LibOpenOptions::questionEditor() << "Файл библиотеки не найден";
        QTest::newRow("catalogue") << lib(QStringLiteral("none/Index.htm")) << LibOpenOptions::catalogue()
                                   << "Файл каталога библиотеки не найден";
        // A folder path in the path dialog is reported with the table-of-contents message.
        QTest::newRow("library path dialog") << lib(QStringLiteral("DOC1")) << LibOpenOptions::pathDialog()
                                             << "Файл оглавления библиотеки не найден";
    }
    void missingFileGivesTheCallersMessageAndNoWindow() {
        QFETCH(QString, reference);
        QFETCH(LibOpenOptions, options);
        QFETCH(QString, message);
        QVERIFY(!openAtReference(*m_ctx, reference, m_owner.get(), options));
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.last().caption, kError);
        QCOMPARE(m_messages.last().text, message);
        QCOMPARE(m_messages.last().icon, MessageService::Icon::Error);
        QVERIFY(!m_ctx->LibViewer);
        // No widget is created for a failed open, not even a hidden one.
        QVERIFY(m_owner->findChildren<QWidget*>().isEmpty());
    }

    void callerVariantsOpenTheirTargets() {
        // The catalogue and the path dialog take full paths, in any letter case.
        TfmViewLib* viewer =
            openAtReference(*m_ctx, m_ctx->LibIndexFile, m_owner.get(), LibOpenOptions::catalogue());
        QVERIFY(viewer);
        QCOMPARE(viewer->currentFile(), m_ctx->LibIndexFile);
        // The window is minimised first, so the next check shows that reopening restores it to its
        // normal state.
        viewer->showMinimized();
        QCOMPARE(openAtReference(*m_ctx, lib(QStringLiteral("doc2/INDEX.HTM")), m_owner.get(),
                                 LibOpenOptions::pathDialog()),
                 viewer);
        QCOMPARE(viewer->currentFile(), lib(QStringLiteral("Doc2/Index.htm")));
        QCOMPARE(viewer->windowState(), Qt::WindowNoState);
        // The document list opens a whole file.
        openAtReference(*m_ctx, QStringLiteral("doc1\\page.htm"), m_owner.get(), LibOpenOptions::document());
        QCOMPARE(viewer->currentFile(), lib(QStringLiteral("DOC1/Page.htm")));
        // The question editor only brings the open window forward, even for another reference.
        QCOMPARE(openAtReference(*m_ctx, QStringLiteral("doc2\\index.htm#p3"), m_owner.get(),
                                 LibOpenOptions::questionEditor()),
                 viewer);
        QCOMPARE(viewer->currentFile(), lib(QStringLiteral("DOC1/Page.htm")));
        QVERIFY(m_messages.shown.isEmpty());
    }

    void questionEditorNavigatesWhenNoWindowIsOpen() {
        TfmViewLib* viewer = openAtReference(*m_ctx, QStringLiteral("doc2\\index.htm#p3"), m_owner.get(),
                                             LibOpenOptions::questionEditor());
        QVERIFY(viewer);
        QCOMPARE(viewer->currentFile(), lib(QStringLiteral("Doc2/Index.htm")));
    }

    void windowLivesWithItsOwnerAndItsCloseButton() {
        auto* opener = new QPushButton(m_owner.get());
        // The opener is a child button. The viewer must be parented to the opener's window, not to
        // the button itself.
        TfmViewLib* viewer = openAtReference(*m_ctx, QStringLiteral("doc1\\page.htm"), opener);
        QVERIFY(viewer);
        // Owned by the window of the control that opened it.
        QCOMPARE(viewer->parentWidget(), m_owner.get());
        QVERIFY(viewer->isWindow());

        QPointer<TfmViewLib> closed(viewer);
        // Closing the window deletes it, which the QPointer detects after the event loop runs, and
        // it also clears the context's pointer.
        viewer->close();
        QTRY_VERIFY(!closed);
        QVERIFY(!m_ctx->LibViewer);

        TfmViewLib* next = openAtReference(*m_ctx, QStringLiteral("doc1\\page.htm"), m_owner.get());
        QVERIFY(next);
        QPointer<TfmViewLib> owned(next);
        // Destroying the owner destroys the viewer with it. A new owner can then open a fresh
        // viewer.
        m_owner.reset();
        QVERIFY(!owned);
        QVERIFY(!m_ctx->LibViewer);
        m_owner = std::make_unique<QWidget>();
        QVERIFY(openAtReference(*m_ctx, QStringLiteral("doc1\\page.htm"), m_owner.get()));
    }

    void linksWithBackslashesAndHoverText() {
        TfmViewLib* viewer = openAtReference(*m_ctx, QStringLiteral("doc1\\page.htm"), m_owner.get());
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        LibBrowser* browser = viewer->browser();
        auto* status = viewer->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
        QVERIFY(status);
        // The status bar starts empty, before any link is hovered.
        QCOMPARE(status->currentMessage(), QString());

        const QPoint link = whereIs(browser, QStringLiteral("Ссылка на второй"));
        QTest::mouseMove(browser->viewport(), link);
        QUrl expected = QUrl::fromLocalFile(lib(QStringLiteral("Doc2/Index.htm")));
        expected.setFragment(QStringLiteral("p3"));
        // The hovered link is shown resolved to the real file, with its actual case and
        // separators, plus the p3 fragment.
        QTRY_COMPARE(status->currentMessage(), expected.toString());
        // Whatever the browser reports is shown as it is, and an empty report clears the bar.
        emit browser->highlighted(QUrl(QStringLiteral("http://example.org/a.htm")));
        QCOMPARE(status->currentMessage(), QStringLiteral("http://example.org/a.htm"));
        emit browser->highlighted(QUrl());
        QCOMPARE(status->currentMessage(), QString());

        // Clicking the link navigates to the resolved file and then scrolls to p3, which also
        // creates a back step.
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, link);
        QTRY_COMPARE(viewer->currentFile(), lib(QStringLiteral("Doc2/Index.htm")));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("Раздел три")));
        QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);
        QVERIFY(button(viewer, "sbtBack")->isEnabled());
    }

    void toolBarGoesToTheDocumentIndexAndTheCatalogue() {
        TfmViewLib* viewer = openAtReference(*m_ctx, QStringLiteral("doc1\\page.htm#p12"), m_owner.get());
        QVERIFY(viewer);
        const QList<std::pair<const char*, QString>> hints = {
            {"sbtBack", QStringLiteral("Назад")},
            {"sbtForward", QStringLiteral("Вперед")},
            {"sbtSearch", QStringLiteral("Найти на этой странице")},
            {"sbtCatalog", QStringLiteral("Перейти к каталогу библиотеки")},
            {"sbtIndex", QStringLiteral("Перейти к оглавлению документа")}};
        // Every tool button must exist by name and carry the listed tooltip and an icon.
        for (const auto& [name, hint] : hints) {
            QToolButton* b = button(viewer, name);
            QVERIFY2(b, name);
            QCOMPARE(b->toolTip(), hint);
            QVERIFY2(!b->icon().isNull(), name);
        }

        // The index button opens the table of contents in the current page's folder, found despite
        // the case mismatch in index.HTM.
        button(viewer, "sbtIndex")->click();
        QCOMPARE(viewer->currentFile(), lib(QStringLiteral("DOC1/index.HTM")));
        QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("Оглавление ДОК1")));
        button(viewer, "sbtCatalog")->click();
        QCOMPARE(viewer->currentFile(), m_ctx->LibIndexFile);
        QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("Каталог библиотеки")));
        // The catalogue is the one current when the button is pressed.
        m_ctx->setLibIndexFile(lib(QStringLiteral("Doc2/Index.htm")));
        button(viewer, "sbtCatalog")->click();
        QCOMPARE(viewer->currentFile(), lib(QStringLiteral("Doc2/Index.htm")));
        button(viewer, "sbtBack")->click();
        QCOMPARE(viewer->currentFile(), lib(QStringLiteral("Index.htm")));

        // LibIndexFile is set back to the catalogue init() installed.
        m_ctx->setLibIndexFile(lib(QStringLiteral("Index.htm")));

        // A folder without a table of contents shows the browser's own page, not a message.
        writeFile(lib(QStringLiteral("bare/p.htm")), "<html><body>bare</body></html>");
        QVERIFY(openAtReference(*m_ctx, QStringLiteral("bare\\p.htm"), m_owner.get()));
        button(viewer, "sbtIndex")->click();
        QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("Страница не найдена")));
        QVERIFY(m_messages.shown.isEmpty());
    }

    void findDialogSelectsWhatItFindsAndSaysWhenNothing() {
        TfmViewLib* viewer = openAtReference(*m_ctx, QStringLiteral("doc1\\page.htm"), m_owner.get());
        QVERIFY(viewer);
        // The find dialog is created on the first search click, not with the window.
        QVERIFY(!viewer->findDialog());
        button(viewer, "sbtSearch")->click();
        FindInPageDialog* find = viewer->findDialog();
        QVERIFY(find);
        QVERIFY(find->isVisible());
        QVERIFY(!find->isModal());
        auto* edit = find->findChild<QLineEdit*>(QStringLiteral("edFind"));
        auto* next = find->findChild<QPushButton*>(QStringLiteral("bFindNext"));
        auto* previous = find->findChild<QPushButton*>(QStringLiteral("bFindPrevious"));
        auto* matchCase = find->findChild<QCheckBox*>(QStringLiteral("cbCase"));
        auto* result = find->findChild<QLabel*>(QStringLiteral("lbResult"));
        QVERIFY(edit && next && previous && matchCase && result);
        // Find next stays disabled while the search field is empty.
        QVERIFY(!next->isEnabled());

        const QTextBrowser* browser = viewer->browser();
        edit->setText(QStringLiteral("цель"));
        // The search ignores case by default, so it finds "ЦЕЛЬ" first and then the later "цель".
        // Find previous returns to the first match's start.
        next->click();
        QCOMPARE(browser->textCursor().selectedText(), QStringLiteral("ЦЕЛЬ"));
        const int firstAt = browser->textCursor().selectionStart();
        next->click();
        QCOMPARE(browser->textCursor().selectedText(), QStringLiteral("цель"));
        QVERIFY(browser->textCursor().selectionStart() > firstAt);
        previous->click();
        QCOMPARE(browser->textCursor().selectionStart(), firstAt);
        QCOMPARE(result->text(), QString());

        // Case-sensitive, only the second one matches; from the end the search goes round the page.
        matchCase->setChecked(true);
        // With case matching on, "цель" matches only the lower-case line. Find next from that
        // selection wraps round the page and selects the same match again.
        next->click();
        QCOMPARE(browser->textCursor().selectedText(), QStringLiteral("цель"));
        next->click();
        QCOMPARE(browser->textCursor().selectedText(), QStringLiteral("цель"));

        edit->setText(QStringLiteral("ЦЕЛЬ ВТОРАЯ"));
        const QTextCursor before = browser->textCursor();
        // When nothing is found, the result label says so and the selection stays as it was.
        next->click();
        QCOMPARE(result->text(), QStringLiteral("Текст не найден"));
        QCOMPARE(browser->textCursor(), before);

        // Opening it again brings back the same dialog.
        button(viewer, "sbtSearch")->click();
        // The search button shows the existing dialog rather than making a new one.
        QCOMPARE(viewer->findDialog(), find);
    }

    // ---- the picture cache ----

    void cacheFileIsNamedByCodeAndStoredExtension() {
        QCOMPARE(PictureCache::fileName(123, QStringLiteral(".png")), QStringLiteral("123.png"));
        // The file name is the code followed by the extension exactly as stored, case kept.
        QCOMPARE(PictureCache::fileName(7, QStringLiteral(".JpG")), QStringLiteral("7.JpG"));
        // The cache folder is Pict under the context's temporary folder. The write-failure test
        // confirms this by moving TmpDir.
        QCOMPARE(m_ctx->pictureCacheDir(), QDir(m_tmp.path()).filePath(QStringLiteral("Pict")));
    }

    void cacheIsWriteOnce() {
        const QString dir = m_ctx->pictureCacheDir();
        // store creates the cache folder itself, since it does not exist yet.
        QVERIFY(!QFileInfo::exists(dir));
        const PictureCache::Stored first = PictureCache::store(dir, 123, QStringLiteral(".png"), "first");
        QVERIFY(first.ok());
        QVERIFY(first.written);
        QCOMPARE(first.file, QDir(dir).filePath(QStringLiteral("123.png")));
        QCOMPARE(readFile(first.file), QByteArray("first"));

        // An existing file for the same code and extension is left untouched. The result is still
        // ok, with written false and the same path.
        const PictureCache::Stored again = PictureCache::store(dir, 123, QStringLiteral(".png"), "changed");
        QVERIFY(again.ok());
        QVERIFY(!again.written);
        QCOMPARE(again.file, first.file);
        QCOMPARE(readFile(first.file), QByteArray("first"));
        // Another extension is another file.
        QVERIFY(PictureCache::store(dir, 123, QStringLiteral(".PNG"), "upper").written);
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 2);
    }

    void showingFromTheCacheWritesOnceAndShowsTheFile() {
        const QByteArray red = png(QSize(40, 20), Qt::red);
        TfmViewPict* viewer =
            QuestionPicture::showFromCache(*m_ctx, 123, QStringLiteral(".png"), red, m_owner.get());
        QVERIFY(viewer);
        QCOMPARE(viewer, pictViewer());
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->parentWidget(), m_owner.get());
        const QString file = QDir(m_ctx->pictureCacheDir()).filePath(QStringLiteral("123.png"));
        QCOMPARE(viewer->currentFile(), file);
        QCOMPARE(readFile(file), red);
        QVERIFY(viewer->hasPicture());
        QCOMPARE(viewer->image().size(), QSize(40, 20));

        // The picture changed in the database: the cached file is shown unchanged, in the same viewer.
        const QByteArray blue = png(QSize(60, 30), Qt::blue);
        // The same viewer is returned, still showing the first picture, because store never
        // overwrites the cached file.
        QCOMPARE(QuestionPicture::showFromCache(*m_ctx, 123, QStringLiteral(".png"), blue, m_owner.get()),
                 viewer);
        QCOMPARE(readFile(file), red);
        QCOMPARE(viewer->image().size(), QSize(40, 20));
        QVERIFY(m_messages.shown.isEmpty());
    }

    void cacheThatCannotBeWrittenIsReportedAndNothingShown() {
        // The tests run as root, whom file modes do not stop: a cache folder under a file cannot exist.
        const QString plain = QDir(m_tmp.path()).filePath(QStringLiteral("plain.txt"));
        writeFile(plain, "x");
        m_ctx->TmpDir = plain;
        QVERIFY(!QuestionPicture::showFromCache(*m_ctx, 5, QStringLiteral(".png"), png(QSize(4, 4), Qt::red),
                                                m_owner.get()));
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.last().caption, kError);
        QCOMPARE(m_messages.last().icon, MessageService::Icon::Error);
        const QString text = m_messages.last().text;
        // The message names the would-be file in native separators. Its second \r\n-separated line
        // must be a non-empty reason.
        QVERIFY2(text.contains(QDir::toNativeSeparators(QDir(plain).filePath(QStringLiteral("Pict/5.png")))),
                 qPrintable(text));
        // The reason follows the file name on a line of its own.
        QVERIFY2(text.split(QStringLiteral("\r\n")).value(1).size() > 0, qPrintable(text));
        QVERIFY(!m_ctx->PictViewer);
    }

    void emptyPictureFileShowsNothing() {
        // An empty extension means no picture. Both routes then show nothing, create no cache
        // folder and raise no message.
        QVERIFY(
            !QuestionPicture::showFromCache(*m_ctx, 1, QString(), png(QSize(4, 4), Qt::red), m_owner.get()));
        QVERIFY(
            !QuestionPicture::showForEditor(*m_ctx, 1, QString(), png(QSize(4, 4), Qt::red), m_owner.get()));
        QVERIFY(!m_ctx->PictViewer);
        QVERIFY(!QFileInfo::exists(m_ctx->pictureCacheDir()));
        QVERIFY(m_messages.shown.isEmpty());
    }

    void editorRoute_data() {
        QTest::addColumn<QString>("pictFile");
        QTest::addColumn<PictureCache::EditorRoute>("route");
        QTest::addColumn<QString>("name");
        using R = PictureCache::EditorRoute;
        // Upper-cased .png, .jpg, .gif and .bmp are shown from memory, while .jpeg and .tif go
        // through the cache. Either way the returned name is the extension in upper case, and an
        // empty one gives Nothing.
        QTest::newRow("empty") << "" << R::Nothing << "";
        QTest::newRow(".png") << ".png" << R::Memory << ".PNG";
        QTest::newRow(".Jpg") << ".Jpg" << R::Memory << ".JPG";
        QTest::newRow(".gif") << ".gif" << R::Memory << ".GIF";
        QTest::newRow(".BMP") << ".BMP" << R::Memory << ".BMP";
        QTest::newRow(".jpeg") << ".jpeg" << R::Cache << ".JPEG";
        QTest::newRow(".tif") << ".tif" << R::Cache << ".TIF";
    }
    void editorRoute() {
        QFETCH(QString, pictFile);
        QFETCH(PictureCache::EditorRoute, route);
        QFETCH(QString, name);
        using R = PictureCache::EditorRoute;
        const PictureCache::EditorChoice choice = PictureCache::editorRoute(pictFile);
        QCOMPARE(choice.route, route);
        QCOMPARE(choice.pictFile, name);

        // Shown that way: from memory nothing reaches the cache; through it, under the upper-cased name.
        const QByteArray picture = png(QSize(8, 8), Qt::green);
        TfmViewPict* viewer = QuestionPicture::showForEditor(*m_ctx, 123, pictFile, picture, m_owner.get());
        QCOMPARE(viewer != nullptr, route != R::Nothing);
        const QStringList cached = QDir(m_ctx->pictureCacheDir()).entryList(QDir::Files);
        // Only the cache route writes a file, named by code plus the upper-cased extension, for
        // example "123.JPEG". A missing cache folder lists as empty.
        QCOMPARE(cached, route == R::Cache ? QStringList{QStringLiteral("123") + name} : QStringList{});
        if (viewer) {
            QVERIFY(viewer->hasPicture());
            // A picture shown from memory has no current file. One shown from the cache does.
            QCOMPARE(viewer->currentFile().isEmpty(), route == R::Memory);
        }
    }

    void memoryRouteShowsTheNewPictureCacheRouteTheOld() {
        QuestionPicture::showForEditor(*m_ctx, 9, QStringLiteral(".png"), png(QSize(10, 10), Qt::red),
                                       m_owner.get());
        // The memory route shows the newer 30x10 picture in the same viewer.
        TfmViewPict* viewer = QuestionPicture::showForEditor(*m_ctx, 9, QStringLiteral(".png"),
                                                             png(QSize(30, 10), Qt::red), m_owner.get());
        QCOMPARE(viewer->image().size(), QSize(30, 10));
        QuestionPicture::showForEditor(*m_ctx, 9, QStringLiteral(".jpeg"), png(QSize(10, 10), Qt::red),
                                       m_owner.get());
        // The cache route keeps showing the first 10x10 file, because the second write is skipped.
        // `viewer` still refers to the reused window.
        QuestionPicture::showForEditor(*m_ctx, 9, QStringLiteral(".jpeg"), png(QSize(30, 10), Qt::red),
                                       m_owner.get());
        QCOMPARE(viewer->image().size(), QSize(10, 10));
    }

    void testingWindowShowsTheComposedFileOrSaysItIsMissing() {
        // showComposed only reads a file already in the cache. With none present, it shows
        // "Рисунок не найден" and opens no viewer.
        QVERIFY(!QuestionPicture::showComposed(*m_ctx, 77, QStringLiteral(".png"), m_owner.get()));
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.last().caption, kError);
        QCOMPARE(m_messages.last().text, QStringLiteral("Рисунок не найден"));
        QCOMPARE(m_messages.last().icon, MessageService::Icon::Error);
        QVERIFY(!m_ctx->PictViewer);

        writeFile(PictureCache::filePath(m_ctx->pictureCacheDir(), 77, QStringLiteral(".png")),
                  png(QSize(12, 6), Qt::red));
        TfmViewPict* viewer =
            QuestionPicture::showComposed(*m_ctx, 77, QStringLiteral(".png"), m_owner.get());
        QVERIFY(viewer);
        QCOMPARE(viewer->image().size(), QSize(12, 6));
        // Once the file exists, it is shown, and no new message is added.
        QCOMPARE(m_messages.shown.size(), 1);
    }

    // ---- the picture viewer ----

    void unreadablePictureShowsWhyInsideTheViewer() {
        // Bytes that cannot be decoded still open the viewer. The message is shown in its imPict
        // label rather than as a message box.
        TfmViewPict* viewer = QuestionPicture::showFromMemory(*m_ctx, "not a picture at all", m_owner.get());
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QVERIFY(!viewer->hasPicture());
        const QStringList lines = viewer->message().split('\n');
        QCOMPARE(lines.value(0), QStringLiteral("Не удалось показать рисунок"));
        // The viewer's message is a fixed first line followed by one non-empty line giving the
        // reason.
        QVERIFY2(lines.size() == 2 && !lines.at(1).isEmpty(), qPrintable(viewer->message()));
        QCOMPARE(viewer->findChild<QLabel*>(QStringLiteral("imPict"))->text(), viewer->message());
        QVERIFY(m_messages.shown.isEmpty());

        // A good picture afterwards replaces the message.
        viewer = QuestionPicture::showFromMemory(*m_ctx, png(QSize(5, 5), Qt::red), m_owner.get());
        QVERIFY(viewer->hasPicture());
        QCOMPARE(viewer->message(), QString());
        QVERIFY(!viewer->findChild<QLabel*>(QStringLiteral("imPict"))->pixmap().isNull());
    }

    void viewerOpensBesideTheAskingWindowAndEscCloses_data() {
        QTest::addColumn<QRect>("opener");
        QTest::addColumn<bool>("toTheRight");
        // The test screen is 800 by 600.
        QTest::newRow("opener on the left") << QRect(0, 0, 300, 500) << true;
        QTest::newRow("opener on the right") << QRect(450, 50, 350, 500) << false;
    }
    void viewerOpensBesideTheAskingWindowAndEscCloses() {
        QFETCH(QRect, opener);
        QFETCH(bool, toTheRight);
        m_owner->setGeometry(opener);
        m_owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
        TfmViewPict* viewer = QuestionPicture::showFromMemory(*m_ctx, png(QSize(50, 50), Qt::red), m_owner.get());
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        // It leaves the question and its options in view, and keeps to the screen.
        QVERIFY2(!viewer->frameGeometry().intersects(m_owner->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(viewer->x()).arg(viewer->y()).arg(viewer->width()).arg(viewer->height())));
        QCOMPARE(viewer->x() >= m_owner->frameGeometry().right(), toTheRight);
        QVERIFY(viewer->screen()->availableGeometry().contains(viewer->frameGeometry()));
        QVERIFY(viewer->width() <= 870 && viewer->height() <= 640);

        QPointer<TfmViewPict> guard(viewer);
        // Esc closes the viewer and deletes it.
        QTest::keyClick(viewer, Qt::Key_Escape);
        QTRY_VERIFY(!guard);
    }

    void viewerFitsAndZooms() {
        // An opener in the corner leaves the viewer room for its full size on the test screen.
        m_owner->setGeometry(0, 0, 10, 10);
        TfmViewPict* viewer =
            QuestionPicture::showFromMemory(*m_ctx, png(QSize(2000, 1000), Qt::red), m_owner.get());
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Рисунок"));
        QVERIFY(viewer->width() > 600 && viewer->height() <= 640);
        auto* label = viewer->findChild<QLabel*>(QStringLiteral("imPict"));
        auto* area = viewer->findChild<QScrollArea*>(QStringLiteral("wbPict"));
        QVERIFY(label && area);

        // Fitted: the whole picture in the window, proportions kept.
        QVERIFY(viewer->fitsWindow());
        QTRY_VERIFY(label->pixmap().width() <= area->viewport()->width());
        const QSize fitted = label->pixmap().size();
        QVERIFY(fitted.width() > 500);
        // Fitting keeps the 2:1 shape of the 2000x1000 picture, allowing one pixel for rounding.
        QVERIFY(qAbs(fitted.width() - 2 * fitted.height()) <= 1);

        button(viewer, "sbtZoomIn")->click();
        QVERIFY(!viewer->fitsWindow());
        QVERIFY(label->pixmap().width() > fitted.width());
        QVERIFY(area->horizontalScrollBar()->maximum() > 0);
        // Fit restores exactly the fitted size after a zoom in.
        button(viewer, "sbtFit")->click();
        QCOMPARE(label->pixmap().size(), fitted);

        // Ctrl with the wheel zooms; the wheel alone does not.
        const QPointF at(area->viewport()->rect().center());
        const auto wheel = [&](Qt::KeyboardModifiers modifiers, int delta) {
            QWheelEvent event(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(area->viewport(), &event);
        };
        // A wheel event without Ctrl leaves the picture fitted.
        wheel(Qt::NoModifier, 120);
        QVERIFY(viewer->fitsWindow());
        wheel(Qt::ControlModifier, -120);
        QVERIFY(label->pixmap().width() < fitted.width());
        // One step out divides the fitted scale by 1.25. If the fitted width is 800, the fitted
        // scale is 0.4, and one step gives 0.32.
        QVERIFY(qAbs(viewer->scale() * 1.25 - double(fitted.width()) / 2000) < 0.01);

        // A small picture is not blown up to the window.
        viewer = QuestionPicture::showFromMemory(*m_ctx, png(QSize(40, 30), Qt::red), m_owner.get());
        QVERIFY(viewer->fitsWindow());
        QCOMPARE(label->pixmap().size(), QSize(40, 30));
    }
};

QTEST_MAIN(TstViewers)
#include "tst_viewers.moc"
