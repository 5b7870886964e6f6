// The library link picker of the question editor: the link of the page shown and of the anchor chosen,
// its refusals, the anchor list kept across jumps within the page, and its following of the editor.
#include "bankcraft/core/LibraryLink.h"
#include "bankcraft/ui/TfmSelectLibFile.h"

#include "Cp1251.h"
#include "FindInPageDialog.h"
#include "LibBrowser.h"
#include "RecordingMessages.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using bankcraft::TfmSelectLibFile;
namespace LibraryLink = bankcraft::LibraryLink;

namespace {

// Wraps the fragment in a minimal html/body page, encodes it with cp1251::fromUnicode and creates
// any missing parent folders first. A failed open fails the running test with the path as its
// message, but QVERIFY2 only returns from this helper, so initTestCase goes on writing the other
// pages.
void writePage(const QString& path, const QString& html) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(cp1251::fromUnicode(QStringLiteral("<html><body>") + html + QStringLiteral("</body></html>")));
}

// Enough text to make the page scroll, with `marks` spread over it.
QString longText(const QStringList& marks) {
    // Each mark follows 80 numbered paragraphs. With three marks, the first lies after 80
    // paragraphs and the third after 240 paragraphs plus the two earlier marks, so each later
    // anchor sits further down and jumping to it must raise the scroll value. An empty list gives
    // an empty string.
    QString html;
    for (const QString& mark : marks) {
        for (int i = 0; i < 80; ++i)
            html += QStringLiteral("<p>Строка %1 текста правил</p>").arg(i);
        html += mark;
    }
    return html;
}

// Keeps the item texts in list order, so a comparison also checks the order in which the picker
// lists anchors.
QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Returns the item pointers rather than their texts, so comparing two results proves the very same
// QListWidgetItem objects are still there and the list was not cleared and refilled.
QList<QListWidgetItem*> items(const QListWidget* list) {
    QList<QListWidgetItem*> out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i);
    return out;
}

} // namespace

// initTestCase writes the pages once into the temporary folder, which lives for the whole run.
// Before each test, init builds a new picker showing folder/doc.htm with anchors z1, p12 and a5
// and an empty message record. After each test, cleanup deletes the picker, so tests do not depend
// on each other's navigation.
class TstSelectLibFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Holds the library root, LIB under the temporary folder; pages under LIB2 lie beside it, not
    // inside it.
    QString m_libDir;
    // Is handed to the picker as its message sink; tests read the shown messages from it, and
    // cleanup checks that it recorded no unexpected questions.
    RecordingMessages m_messages;
    // Uses a QPointer because it turns null when the window deletes itself, which
    // exitClosesTheWindow waits for; cleanup's delete of a null pointer then does nothing.
    QPointer<TfmSelectLibFile> m_picker;

    QString path(const QString& relative) const { return QDir(m_tmp.path()).filePath(relative); }

    // Finds the anchor list by object name, so renaming lbTags in the form breaks every window
    // test.
    QListWidget* tags() const { return m_picker->findChild<QListWidget*>(QStringLiteral("lbTags")); }
    // Requires the button to exist and be enabled before clicking, so a disabled button fails the
    // test instead of the click silently doing nothing.
    void click(const char* name) const {
        auto* button = m_picker->findChild<QAbstractButton*>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QVERIFY2(button->isEnabled(), name);
        button->click();
    }
    // Clicks the centre of the item on the viewport as a user would, so the picker reacts through
    // its mouse-selection path; the name must match exactly one item.
    void clickAnchor(const QString& name) const {
        const QList<QListWidgetItem*> found = tags()->findItems(name, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        const QRect rect = tags()->visualItemRect(found.first());
        QTest::mouseClick(tags()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // What "Выбрать" hands to the editor; empty when it hands nothing.
    QStringList choose() const {
        // Creates the spy before the click, so it records emissions made during the click; each
        // emission's first argument is a link, and an empty result means the picker refused.
        QSignalSpy chosen(m_picker.data(), &TfmSelectLibFile::linkChosen);
        m_picker->findChild<QPushButton*>(QStringLiteral("bSelect"))->click();
        QStringList links;
        for (const QList<QVariant>& args : chosen)
            links << args.at(0).toString();
        return links;
    }
    // Serves as the evidence that a jump happened, since anchor clicks and "В начало" are expected
    // to move the scroll bar.
    int scroll() const { return m_picker->browser()->verticalScrollBar()->value(); }
    // Converts the source to a local path, which drops any fragment, so the result compares
    // directly with path().
    QString shownFile() const { return m_picker->browser()->source().toLocalFile(); }

  private slots:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_libDir = path(QStringLiteral("LIB"));
        writePage(
            path(QStringLiteral("LIB/Index.htm")),
            QStringLiteral("<a name=\"top\"></a>Каталог библиотеки <a href=\"folder/doc.htm\">Правила</a>"));
        writePage(path(QStringLiteral("LIB/folder/Index.htm")), QStringLiteral("Оглавление правил"));
        // The anchors in an order that is not alphabetical, one of them an element's id.
        writePage(path(QStringLiteral("LIB/folder/doc.htm")),
                  QStringLiteral("<p><a href=\"../../LIB2/outside.htm\">Соседняя папка</a> цель</p>") +
                      longText({QStringLiteral("<p><a name=\"z1\"></a>Пункт один</p>"),
                                QStringLiteral("<p><a name=\"p12\"></a>Пункт двенадцать</p>"),
                                QStringLiteral("<h2 id=\"a5\">Раздел пять</h2>")}));
        writePage(path(QStringLiteral("LIB/my folder/my doc.htm")),
                  longText({QStringLiteral("<p><a name=\"p 2\"></a>Пункт два</p>")}));
        writePage(path(QStringLiteral("LIB/other/page.htm")),
                  longText({QStringLiteral("<p><a name=\"q1\"></a>Вопрос</p>")}));
        writePage(path(QStringLiteral("LIB2/outside.htm")),
                  QStringLiteral("<a name=\"x\"></a>Вне библиотеки"));
    }

    void init() {
        m_messages.clear();
        // Passes the library folder, the catalogue page, no parent and the message recorder, then
        // opens doc.htm with no anchor.
        m_picker =
            new TfmSelectLibFile(m_libDir, path(QStringLiteral("LIB/Index.htm")), nullptr, &m_messages);
        m_picker->openPage(path(QStringLiteral("LIB/folder/doc.htm")), QString());
        // Waits until the window is shown, so visualItemRect and mouse clicks hit laid-out
        // geometry and jumps can actually scroll.
        QVERIFY(QTest::qWaitForWindowExposed(m_picker));
    }
    void cleanup() {
        delete m_picker;
        // Checks the recorder only after the delete, so questions asked while the window is torn
        // down are counted too.
        QVERIFY(m_messages.unexpectedQuestions.isEmpty());
    }

    // ---- the link without a window ----

    void linkOfTheShownPage_data() {
        QTest::addColumn<QString>("location"); // a file under the temporary folder, as the browser's URL
        QTest::addColumn<QString>("link");     // "-" for none
        QTest::newRow("page") << "LIB/folder/doc.htm"
                              << "folder\\doc.htm";
        QTest::newRow("its anchor does not count") << "LIB/folder/doc.htm#p12"
                                                   << "folder\\doc.htm";
        QTest::newRow("spaces") << "LIB/my%20folder/my%20doc.htm#p%202"
                                << "my folder\\my doc.htm";
        QTest::newRow("catalogue itself") << "LIB/Index.htm"
                                          << "Index.htm";
        QTest::newRow("beside the library") << "LIB2/outside.htm"
                                            << "-";
        QTest::newRow("out through ..") << "LIB/folder/../../LIB2/outside.htm"
                                        << "-";
        QTest::newRow("page that does not exist") << "LIB/folder/gone.htm"
                                                  << "-";
        QTest::newRow("the library folder") << "LIB"
                                            << "-";
    }
    void linkOfTheShownPage() {
        QFETCH(QString, location);
        QFETCH(QString, link);
        // Appends the location as text to the folder URL instead of using fromLocalFile, so the
        // row's %20 escapes and fragment are parsed as in a browser address rather than taken as
        // literal file-name characters.
        const QUrl url(QUrl::fromLocalFile(m_tmp.path()).toString() + u'/' + location);
        // Expects the path relative to the library with backslashes and without the fragment. A
        // page beside the library, one reached through .., a missing file or the library folder
        // itself gives no link, shown as "-".
        const std::optional<QString> got = LibraryLink::pageLink(m_libDir, url);
        QCOMPARE(got.value_or(QStringLiteral("-")), link);
        // A web address is never a page of the library.
        QVERIFY(!LibraryLink::pageLink(m_libDir, QUrl(QStringLiteral("http://example.org/LIB/a.htm"))));
    }

    void anchorReplacesTheOldOne_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("result");
        QTest::newRow("page alone") << "folder\\doc.htm"
                                    << ""
                                    << "folder\\doc.htm";
        QTest::newRow("anchor added") << "folder\\doc.htm"
                                      << "p12"
                                      << "folder\\doc.htm#p12";
        QTest::newRow("anchor replaced") << "folder\\doc.htm#p3"
                                         << "p12"
                                         << "folder\\doc.htm#p12";
        QTest::newRow("anchor dropped") << "folder\\doc.htm#p3"
                                        << ""
                                        << "folder\\doc.htm";
        QTest::newRow("spaces kept") << "my folder\\my doc.htm"
                                     << "p 2"
                                     << "my folder\\my doc.htm#p 2";
    }
    void anchorReplacesTheOldOne() {
        QFETCH(QString, link);
        QFETCH(QString, anchor);
        QFETCH(QString, result);
        // In every row, any fragment after # is dropped and the new anchor is appended unless it
        // is empty; spaces stay unescaped.
        QCOMPARE(LibraryLink::withAnchor(link, anchor), result);
    }

    // ---- the window ----

    void chosenLinkIsThePageAndTheSelectedAnchor() {
        QCOMPARE(m_picker->windowTitle(), QStringLiteral("Выбор раздела в документе"));
        // Expects the anchors in document order, including the h2 id, not sorted.
        QCOMPARE(texts(tags()), (QStringList{"z1", "p12", "a5"}));
        const QList<QListWidgetItem*> listed = items(tags());
        // Before any anchor is clicked, the link is the page alone.
        QCOMPARE(choose(), QStringList{"folder\\doc.htm"});

        clickAnchor(QStringLiteral("p12"));
        // Uses QTRY because the jump may land only after events are processed.
        QTRY_VERIFY(scroll() > 0);
        const int atP12 = scroll();
        QCOMPARE(choose(), QStringList{"folder\\doc.htm#p12"});

        // Another anchor replaces the first; the list is the same one, neither rebuilt nor reordered.
        clickAnchor(QStringLiteral("a5"));
        // a5 lies below p12, so the scroll must grow; z1 lies above p12, so it must shrink.
        QTRY_VERIFY(scroll() > atP12);
        clickAnchor(QStringLiteral("z1"));
        QTRY_VERIFY(scroll() < atP12);
        clickAnchor(QStringLiteral("a5"));
        QCOMPARE(items(tags()), listed);
        QCOMPARE(choose(), QStringList{"folder\\doc.htm#a5"});
        QCOMPARE(shownFile(), path(QStringLiteral("LIB/folder/doc.htm")));

        // "В начало": the page's top and no anchor, the list still the same.
        click("bNoSelect");
        QTRY_COMPARE(scroll(), 0);
        QVERIFY(tags()->selectedItems().isEmpty());
        QCOMPARE(items(tags()), listed);
        QCOMPARE(choose(), QStringList{"folder\\doc.htm"});
        QVERIFY(m_messages.shown.isEmpty());
    }

    void pageWithSpacesGivesALinkWithSpaces() {
        // Passes the anchor with its leading #.
        m_picker->openPage(path(QStringLiteral("LIB/my folder/my doc.htm")), QStringLiteral("#p 2"));
        // Expects the browser URL to escape the spaces while the chosen link keeps them raw.
        QVERIFY(m_picker->browser()->source().toString(QUrl::FullyEncoded).contains(QStringLiteral("%20")));
        QTRY_VERIFY(scroll() > 0);
        QCOMPARE(texts(tags()), QStringList{"p 2"});
        clickAnchor(QStringLiteral("p 2"));
        QCOMPARE(choose(), QStringList{"my folder\\my doc.htm#p 2"});
    }

    void linkIsRefused_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shown"); // the file shown then, under the temporary folder
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        // Expects the message to embed the library path between CRLF line breaks.
        const QString outside = QStringLiteral("Файл должен находиться в каталоге\r\n") + path("LIB") +
                                QStringLiteral("\r\nили в его подкаталогах.");
        QTest::newRow("page beside the library") << "open LIB2"
                                                 << "LIB2/outside.htm"
                                                 << "Внимание" << outside;
        QTest::newRow("link followed out of the library") << "follow link"
                                                          << "LIB2/outside.htm"
                                                          << "Внимание" << outside;
        QTest::newRow("table of contents that is missing") << "missing index"
                                                           << "LIB/other/Index.htm"
                                                           << "Ошибка"
                                                           << "Файл библиотеки не найден";
        QTest::newRow("question below the current level")
            << "read-only question"
            << "LIB/folder/doc.htm"
            << "Внимание"
            << "Тестовое задание относится к более низкому уровню доступа и не может быть изменено.\r\n"
               "Ссылка на библиотеку не записана.";
    }
    void linkIsRefused() {
        QFETCH(QString, how);
        QFETCH(QString, shown);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        if (how == QLatin1String("open LIB2")) {
            m_picker->openPage(path(QStringLiteral("LIB2/outside.htm")), QString());
        } else if (how == QLatin1String("follow link")) {
            // Resolves the relative source against folder/doc.htm, two levels up from LIB/folder,
            // which lands on LIB2/outside.htm.
            m_picker->browser()->setSource(QUrl(QStringLiteral("../../LIB2/outside.htm")));
        } else if (how == QLatin1String("missing index")) {
            // The folder other has no Index.htm, so sbtIndex shows a file that does not exist, and
            // choosing must report an error.
            m_picker->followQuestion(QStringLiteral("other\\page.htm"), true);
            click("sbtIndex");
        } else {
            // Follows a read-only question (second argument false) with no link, which keeps
            // doc.htm and lets an anchor be picked, yet choosing is refused.
            m_picker->followQuestion(QString(), false);
            clickAnchor(QStringLiteral("p12"));
        }
        QCOMPARE(shownFile(), path(shown));
        // Pages outside the library still get their anchor list, and x is clicked, so the refusal
        // cannot come from an empty selection.
        if (shown.startsWith(QLatin1String("LIB2"))) {
            QCOMPARE(texts(tags()), QStringList{"x"});
            clickAnchor(QStringLiteral("x"));
        }
        QCOMPARE(choose(), QStringList());
        // Expects exactly one message across navigation and choosing, and expects the refusal to
        // leave the window open.
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.last().caption, caption);
        QCOMPARE(m_messages.last().text, message);
        QVERIFY(m_picker->isVisible());

        // A writable question inside the library takes the link again.
        m_picker->followQuestion(QStringLiteral("folder\\doc.htm"), true);
        QCOMPARE(choose(), QStringList{"folder\\doc.htm"});
    }

    void followsTheEditorsQuestion_data() {
        QTest::addColumn<QString>("helpFile");
        QTest::addColumn<QString>("shown"); // the file shown afterwards, under the temporary folder
        QTest::addColumn<QStringList>("anchors");
        QTest::addColumn<QString>("link");
        const QStringList docAnchors{"z1", "p12", "a5"};
        QTest::newRow("page of the library")
            << "other\\page.htm#q1"
            << "LIB/other/page.htm" << QStringList{"q1"} << "other\\page.htm";
        // Expects a link in another letter case to resolve to the file on disk and the link to
        // take the case used on disk.
        QTest::newRow("letter case of another system")
            << "OTHER\\Page.HTM"
            << "LIB/other/page.htm" << QStringList{"q1"} << "other\\page.htm";
        // An empty, missing or outside link leaves doc.htm shown with its anchors.
        QTest::newRow("no link") << ""
                                 << "LIB/folder/doc.htm" << docAnchors << "folder\\doc.htm";
        QTest::newRow("missing page") << "other\\gone.htm#q1"
                                      << "LIB/folder/doc.htm" << docAnchors << "folder\\doc.htm";
        QTest::newRow("page outside the library") << "..\\LIB2\\outside.htm"
                                                  << "LIB/folder/doc.htm" << docAnchors << "folder\\doc.htm";
    }
    void followsTheEditorsQuestion() {
        QFETCH(QString, helpFile);
        QFETCH(QString, shown);
        QFETCH(QStringList, anchors);
        QFETCH(QString, link);
        // Selects p12 first, to show that following a question drops it even when the page stays
        // the same.
        clickAnchor(QStringLiteral("p12"));
        m_picker->followQuestion(helpFile, true);
        QCOMPARE(shownFile(), path(shown));
        QCOMPARE(texts(tags()), anchors);
        // Expects a scroll only when the question carried a fragment and the page changed to
        // other/page.htm.
        if (helpFile.contains(u'#') && shown.contains(QLatin1String("other")))
            QTRY_VERIFY(scroll() > 0);
        // Whatever the question had, the link is chosen anew on the page shown.
        QCOMPARE(m_picker->pageLink(), std::optional<QString>(link));
        QVERIFY(m_messages.shown.isEmpty());
    }

    void toolBarMovesAndTheLinkFollows() {
        // The page opened in init is the only history entry, so both buttons start disabled.
        auto* back = m_picker->findChild<QToolButton*>(QStringLiteral("sbtBack"));
        auto* forward = m_picker->findChild<QToolButton*>(QStringLiteral("sbtForward"));
        QVERIFY(back && forward);
        QVERIFY(!back->isEnabled());
        QVERIFY(!forward->isEnabled());

        click("sbtCatalog");
        QCOMPARE(shownFile(), path(QStringLiteral("LIB/Index.htm")));
        QCOMPARE(texts(tags()), QStringList{"top"});
        QCOMPARE(choose(), QStringList{"Index.htm"});
        QVERIFY(back->isEnabled());

        // Going back rebuilds the anchor list for the page returned to.
        click("sbtBack");
        QCOMPARE(shownFile(), path(QStringLiteral("LIB/folder/doc.htm")));
        QCOMPARE(texts(tags()), (QStringList{"z1", "p12", "a5"}));
        QVERIFY(forward->isEnabled());
        QVERIFY(!back->isEnabled());
        click("sbtForward");
        QCOMPARE(choose(), QStringList{"Index.htm"});
        QVERIFY(!forward->isEnabled());

        // A link of the catalogue, then the table of contents of the document's folder.
        m_picker->browser()->setSource(QUrl(QStringLiteral("folder/doc.htm")));
        clickAnchor(QStringLiteral("a5"));
        // Opens the Index.htm of the shown page's folder; that page has no anchors, so the list
        // empties and the earlier a5 selection does not reach the link.
        click("sbtIndex");
        QCOMPARE(shownFile(), path(QStringLiteral("LIB/folder/Index.htm")));
        QVERIFY(tags()->count() == 0);
        QCOMPARE(choose(), QStringList{"folder\\Index.htm"});

        // The search dialog is a child of the picker; findNext must select a match in the
        // browser's text, here in the folder's table of contents.
        click("sbtSearch");
        auto* find = m_picker->findChild<FindInPageDialog*>();
        QVERIFY(find && find->isVisible());
        find->findChild<QLineEdit*>(QStringLiteral("edFind"))->setText(QStringLiteral("правил"));
        QVERIFY(find->findNext());
        QCOMPARE(m_picker->browser()->textCursor().selectedText(), QStringLiteral("правил"));
    }

    void exitClosesTheWindow() {
        // Expects bExit to delete the window, not just hide it; QTRY allows for a deferred delete.
        click("bExit");
        QTRY_VERIFY(m_picker.isNull());
    }
};

// QTEST_MAIN creates the application object that widgets need and runs the slots, with init and
// cleanup around each test.
QTEST_MAIN(TstSelectLibFile)
#include "tst_selectlibfile.moc"
