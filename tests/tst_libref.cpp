// The library's addressing rules and page decoding, without any window: resolving stored references
// on a case-sensitive file system, the anchors of a page, the table-of-contents rule and the encoding
// of old pages.
#include "Cp1251.h"
#include "LibPage.h"
#include "LibraryRef.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates any missing parent folders first, then writes a tiny HTML body. The resolution tests
// only need the file to be present on disk under the exact spelling given here.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write("<html></html>");
}

} // namespace

// Each test works in a fresh LIB folder inside one temporary folder. It checks LibraryRef and
// LibPage as plain functions, with no window involved.
class TstLibRef : public QObject {
    Q_OBJECT

    QString libDir() const { return QDir(m_tmp.path()).filePath(QStringLiteral("LIB")); }
    // Both the files the tests create and the expected results are built with QDir::filePath. The
    // compared strings therefore use the same '/' separators and the same library prefix.
    QString inLib(const QString& relative) const { return QDir(libDir()).filePath(relative); }

    // One temporary folder serves the whole run. QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir m_tmp;

  private slots:
    // Qt Test calls init before each test function and before each data row. Files from one row,
    // such as the two spellings of "exact spelling wins", therefore never leak into the next row.
    void init() {
        QDir(libDir()).removeRecursively();
        QVERIFY(QDir().mkpath(libDir()));
    }

    // Each row lists the files to create, a reference in its stored form (backslashes, any letter
    // case), the file it must resolve to, whether that file exists, and the anchor split off after
    // '#'.
    void referenceResolvesToTheFileOnDiskAndItsAnchor_data() {
        QTest::addColumn<QStringList>("files");    // created under the library folder
        QTest::addColumn<QString>("reference");    // as stored in the bank
        QTest::addColumn<QString>("expectedFile"); // relative to the library folder
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("anchor");

        const QStringList plain{"doc/a.htm"};
        QTest::newRow("no anchor") << plain << "doc\\a.htm"
                                   << "doc/a.htm" << true << "";
        QTest::newRow("empty anchor opens at the top") << plain << "doc\\a.htm#"
                                                       << "doc/a.htm" << true << "";
        QTest::newRow("anchor") << plain << "doc\\a.htm#p12"
                                << "doc/a.htm" << true << "p12";
        // Only the first '#' splits the reference. In "doc\\a.htm#p1#2" the file is "doc\\a.htm"
        // and the anchor keeps the second '#', giving "p1#2".
        QTest::newRow("split at the first #") << plain << "doc\\a.htm#p1#2"
                                              << "doc/a.htm" << true << "p1#2";
        QTest::newRow("slashes") << plain << "doc/a.htm#p1"
                                 << "doc/a.htm" << true << "p1";
        QTest::newRow("leading backslash") << plain << "\\doc\\a.htm#p1"
                                           << "doc/a.htm" << true << "p1";
        // A missing file still yields the path it would have, with its anchor kept. Only the
        // exists flag tells the caller it is absent.
        QTest::newRow("missing file keeps its anchor") << plain << "doc\\none.htm#p1"
                                                       << "doc/none.htm" << false << "p1";
        QTest::newRow("missing folder") << plain << "nodoc\\a.htm"
                                        << "nodoc/a.htm" << false << "";
        // A directory with the referenced name does not count as found, so exists is false.
        QTest::newRow("a folder is not a file") << plain << "doc"
                                                << "doc" << false << "";
        // Each path component is matched against the disk without regard to letter case, and the
        // disk's own spelling is returned. "doc\\SUB\\page.htm" gives "DOC/Sub/Page.HTM".
        QTest::newRow("letter case of folders and file")
            << QStringList{"DOC/Sub/Page.HTM"} << "doc\\SUB\\page.htm#x"
            << "DOC/Sub/Page.HTM" << true << "x";
        // Case-insensitive matching has to cover Cyrillic letters as well as Latin ones.
        QTest::newRow("cyrillic letter case") << QStringList{"Правила/Охрана.htm"} << "ПРАВИЛА\\охрана.HTM"
                                              << "Правила/Охрана.htm" << true << "";
        // When the folder holds both a.htm and A.htm, a reference spelled exactly like one of them
        // gets that one rather than the other.
        QTest::newRow("exact spelling wins") << QStringList{"doc/a.htm", "doc/A.htm"} << "doc\\A.htm"
                                             << "doc/A.htm" << true << "";
        // The ".." cancels "doc" before the disk is searched. Only Other/Index.htm exists here,
        // and no doc folder is needed for the match.
        QTest::newRow("dot-dot inside the reference")
            << QStringList{"Other/Index.htm"} << "doc\\..\\OTHER\\index.htm#p3"
            << "Other/Index.htm" << true << "p3";
    }
    void referenceResolvesToTheFileOnDiskAndItsAnchor() {
        QFETCH(QStringList, files);
        QFETCH(QString, reference);
        QFETCH(QString, expectedFile);
        QFETCH(bool, exists);
        QFETCH(QString, anchor);
        for (const QString& f : files)
            touch(inLib(f));

        const LibraryRef::Target t = LibraryRef::resolve(libDir(), reference);
        QCOMPARE(t.file, inLib(expectedFile));
        QCOMPARE(t.exists, exists);
        QCOMPARE(t.anchor, anchor);
        // The URL must point at the same resolved file, so a viewer opens exactly what the Target
        // reports.
        QVERIFY(t.url.isLocalFile());
        QCOMPARE(t.url.toLocalFile(), inLib(expectedFile));
        // An empty anchor, as in "doc\\a.htm#", must produce a URL with no fragment at all, not an
        // empty fragment.
        QCOMPARE(t.url.hasFragment(), !anchor.isEmpty());
        // The fragment is compared fully decoded, so anchors are checked as plain text rather than
        // percent-encoded.
        QCOMPARE(t.url.fragment(QUrl::FullyDecoded), anchor);
    }

    // The third argument false makes the whole reference the file name, '#' included. The default
    // splits at '#', which here points at "DOC/a" with anchor "b.htm", and that file does not
    // exist.
    void wholeReferenceIsTheFileWhenTheAnchorIsNotSplit() {
        touch(inLib(QStringLiteral("doc/a#b.htm")));
        const LibraryRef::Target whole = LibraryRef::resolve(libDir(), QStringLiteral("DOC\\a#b.htm"), false);
        QVERIFY(whole.exists);
        QCOMPARE(whole.file, inLib(QStringLiteral("doc/a#b.htm")));
        QCOMPARE(whole.anchor, QString());
        // The '#' belongs to the file name here, so the local file read back from the URL must
        // still contain it.
        QCOMPARE(whole.url.toLocalFile(), whole.file);

        const LibraryRef::Target split = LibraryRef::resolve(libDir(), QStringLiteral("DOC\\a#b.htm"));
        QVERIFY(!split.exists);
        QCOMPARE(split.anchor, QStringLiteral("b.htm"));
    }

    // With an empty library folder, an absolute path is resolved by itself. Matching by letter
    // case also applies to the folders above the library: "lib" finds "LIB".
    void fullPathIsResolvedWithoutLibraryFolder() {
        touch(inLib(QStringLiteral("Index.htm")));
        // The library folder itself may be spelled differently from the disk.
        const QString typed = QDir(m_tmp.path()).filePath(QStringLiteral("lib/INDEX.htm"));
        const LibraryRef::Target t = LibraryRef::resolve(QString(), typed, false);
        QVERIFY(t.exists);
        QCOMPARE(t.file, inLib(QStringLiteral("Index.htm")));
    }

    // A link on a page in doc/ is resolved the way a browser does it. The backslashes and the
    // wrong letter case survive in the resulting URL, and localUrl has to map it onto
    // Other/Index.htm while keeping the fragment.
    void browserUrlsPointAtTheFileOnDisk() {
        touch(inLib(QStringLiteral("Other/Index.htm")));
        // What the browser makes of href="..\OTHER\index.htm#p3" on a page of doc/.
        const QUrl link = QUrl::fromLocalFile(inLib(QStringLiteral("doc/page.htm")))
                              .resolved(QUrl(QStringLiteral("..\\OTHER\\index.htm#p3")));
        const QUrl local = LibraryRef::localUrl(link);
        QCOMPARE(local.toLocalFile(), inLib(QStringLiteral("Other/Index.htm")));
        QCOMPARE(local.fragment(), QStringLiteral("p3"));

        // A URL that is not a local file comes back unchanged, even when it contains a backslash.
        const QUrl web(QStringLiteral("http://example.org/A\\B.htm#x"));
        QCOMPARE(LibraryRef::localUrl(web), web);
    }

    // Anchors are the name of a elements and the id of any element. Rows check quoting, letter
    // case, comments, entities and duplicates.
    void anchorsAreListedInDocumentOrder_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("expected");
        // The href="#top" link refers to an anchor but is not one itself. Attribute values may be
        // double-quoted, single-quoted or unquoted.
        QTest::newRow("both forms, any quoting, any case")
            << "<html><body><A NAME=\"top\"></A><p id='p1'>x</p><a href=\"#top\">up</a>"
               "<H2 ID=h2>t</H2><div><a name=end></a></div></body></html>"
            << QStringList{"top", "p1", "h2", "end"};
        // Names on meta and input elements are not anchors. An a element that also carries an href
        // still counts through its name.
        QTest::newRow("links and other names are not anchors")
            << "<meta name=\"keywords\" content=\"a\"><a href=\"#p1\">p1</a><input name=\"q\">"
               "<a href=\"other.htm#p2\" name=\"here\">x</a>"
            << QStringList{"here"};
        // Text inside a quoted attribute value, including '>' and "name=", must not be read as
        // further attributes.
        QTest::newRow("text inside quoted values")
            << "<a title=\"a > b name=fake id=fake2\" name=\"real\">x</a><p title='id=no'>y</p>"
            << QStringList{"real"};
        // Anchors inside an HTML comment are skipped.
        QTest::newRow("commented out")
            << "<!-- <a name=\"old\"></a> --><a name=\"new\"></a>" << QStringList{"new"};
        // A value that appears again, whether as name or as id, is listed only once, at its first
        // position.
        QTest::newRow("each name once")
            << "<a name=\"x\" id=\"x\"></a><p id=\"y\"></p><a name=\"x\"></a>" << QStringList{"x", "y"};
        // Entities in values are decoded, and non-ASCII ids are returned as they are written.
        QTest::newRow("entities and cyrillic")
            << "<a name=\"a&amp;b\"></a><p id=\"Пункт_3\"></p>" << QStringList{"a&b", "Пункт_3"};
        QTest::newRow("no anchors") << "<html><body><p>text</p></body></html>" << QStringList{};
    }
    void anchorsAreListedInDocumentOrder() {
        QFETCH(QString, html);
        QFETCH(QStringList, expected);
        QCOMPARE(LibraryRef::anchorsInOrder(html), expected);
    }

    void documentIndexIsBesideThePageShown_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        // The last path part is replaced by Index.htm in the same folder.
        QTest::newRow("page") << "file:///lib/doc/page.htm"
                              << "file:///lib/doc/Index.htm";
        // The fragment of the page shown is dropped from the index URL.
        QTest::newRow("page at an anchor") << "file:///lib/doc/page.htm#p12"
                                           << "file:///lib/doc/Index.htm";
        // A URL ending in '/' already names the folder, so Index.htm is appended directly.
        QTest::newRow("folder") << "file:///lib/doc/"
                                << "file:///lib/doc/Index.htm";
        QTest::newRow("no slash") << "page.htm"
                                  << "page.htmIndex.htm";
        // An empty URL yields the bare file name.
        QTest::newRow("empty") << ""
                               << "Index.htm";
    }
    void documentIndexIsBesideThePageShown() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(LibraryRef::documentIndexUrl(url), expected);
    }

    // Each row gives the page bytes and the charset the page declares, which is empty when none is
    // declared. Every page must decode to the same text.
    void pagesAreReadInTheirEncoding_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("charset");
        const QString text = QStringLiteral("Охрана труда");
        // These are the Windows-1251 bytes of the text, produced by the library's own encoder.
        const QByteArray cp = cp1251::fromUnicode(text);
        const QByteArray utf8 = text.toUtf8();
        // A page that declares no charset and has no byte-order mark is decoded as Windows-1251.
        QTest::newRow("undeclared Windows-1251") << "<html><body>" + cp + "</body></html>"
                                                 << "";
        QTest::newRow("declared Windows-1251")
            << "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
               "</head><body>" +
                   cp + "</body></html>"
            << "windows-1251";
        // The meta charset form is also recognised with an upper-case tag and single quotes. The
        // declared name is returned in lower case.
        QTest::newRow("declared UTF-8")
            << "<html><head><META CHARSET='UTF-8'></head><body>" + utf8 + "</body></html>"
            << "utf-8";
        // A byte-order mark is not a declaration, so the declared charset stays empty. The mark
        // alone selects UTF-8 for decoding.
        QTest::newRow("UTF-8 byte-order mark") << "\xEF\xBB\xBF<html><body>" + utf8 + "</body></html>"
                                               << "";
        // A charset the system cannot read is taken for the library's own.
        QTest::newRow("declared KOI8-R")
            << "<html><head><meta content=\"text/html; charset=koi8-r\"></head><body>" + cp + "</body></html>"
            << "koi8-r";
    }
    void pagesAreReadInTheirEncoding() {
        QFETCH(QByteArray, page);
        QFETCH(QString, charset);
        QCOMPARE(LibPage::declaredCharset(page), charset);
        const QString text = LibPage::decode(page);
        QVERIFY2(text.contains(QStringLiteral("<body>Охрана труда</body>")), qPrintable(text));
        // The byte-order mark must not survive into the decoded text as U+FEFF.
        QVERIFY(!text.contains(QChar(0xFEFF)));
    }
};

// The tests need no widgets, so a non-GUI application object is enough.
QTEST_GUILESS_MAIN(TstLibRef)
#include "tst_libref.moc"
