// The demo-data command: what it writes into the three databases and the library, that it writes
// the same every time, and that it does not overwrite existing demo data without --force.
#include "Connection.h"
#include "Cp1251.h"
#include "DemoWriter.h"
#include "Settings.h"
#include "Statement.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

#ifndef ZELV_DEMO_EXE
#error "ZELV_DEMO_EXE must name the zelv-demo executable"
#endif

namespace {

using Table = QList<QVariantList>;

// Builds connection parameters from the stored settings' user and password plus the given database
// file, opens the connection and hands ownership to the caller, so every helper below can query it
// at once.
std::unique_ptr<db::Connection> attach(const QString& file) {
    const Settings settings = Settings::load(nullptr);
    db::ConnectParams params;
    params.database = file;
    params.user = settings.dbUser;
    params.password = settings.dbPassword;
    auto conn = std::make_unique<db::Connection>(params);
    conn->open();
    return conn;
}

// Runs the statement with named parameters on the connection's default transaction; every helper
// in this file reads through that same transaction.
db::Rows rows(db::Connection& c, const QString& sql, const QVariantMap& params = {}) {
    return db::query(c.defaultTransaction(), sql, params);
}

// Returns the first value of a one-value query as an int; it serves count(*), max() and gen_id()
// queries alike.
int count(db::Connection& c, const QString& sql) {
    return db::scalar(c.defaultTransaction(), sql).toInt();
}

// Copies each row's values by position into plain QVariantLists, so results read from two
// different connections can be compared with == without relying on how db::Row compares.
Table table(db::Connection& c, const QString& sql) {
    Table out;
    for (const db::Row& r : rows(c, sql)) {
        QVariantList values;
        for (int i = 0; i < r.count(); ++i)
            values << r.at(i);
        out << values;
    }
    return out;
}

// Reads the Content of the SYS row whose Param matches, with the name bound as :P.
QString sysContent(db::Connection& c, const QString& param) {
    return db::scalar(c.defaultTransaction(), QStringLiteral("select Content from SYS where Param = :P"),
                      {{QStringLiteral("P"), param}})
        .toString();
}

// Names of the anchors of a library page, as the link picker lists them: <a name="..."> and id="...".
QSet<QString> anchorsOf(const QString& file) {
    // If the page cannot be opened, an empty set comes back, so the caller's contains() check
    // fails instead of the test stopping here.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Compiled once and shared by all calls; it matches double-quoted name= or id= values in any
    // letter case. For example, NAME="p1" and id="p1" both yield p1, while \b keeps a word such as
    // dataname= from matching.
    static const QRegularExpression re(QStringLiteral("\\b(?:name|id)\\s*=\\s*\"([^\"]*)\""),
                                       QRegularExpression::CaseInsensitiveOption);
    QSet<QString> names;
    // The bytes are decoded from Windows-1251 before matching, so anchor names in Cyrillic compare
    // equal to the Unicode text stored in HelpFile.
    auto it = re.globalMatch(cp1251::toUnicode(f.readAll()));
    while (it.hasNext())
        names.insert(it.next().captured(1));
    return names;
}

// Database references use backslashes. They are turned into slashes on a copy, because replace()
// works in place and reference is const. For example, POT_R_M_016\Index.htm becomes
// <libDir>/POT_R_M_016/Index.htm.
QString libraryPath(const QString& libDir, const QString& reference) {
    return QDir(libDir).filePath(QString(reference).replace(u'\\', u'/'));
}

} // namespace

// initTestCase writes one demo set and opens its three databases; every read-only test shares
// those connections. The last two tests write fresh sets into their own subdirectories of the same
// temporary directory.
class TestDemo : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();

    void bankHasTopicsDocumentsAndQuestionsAtBothLevels();
    void everyQuestionHasThreeToFiveOptionsAndIsPlacedUniquely();
    void picturesAreImagesOfTheirExtension();
    void libraryLinksReachExistingPagesAndAnchors();
    void sysRowsIdentifyEachDatabase();
    void generatorsEndAtTheHighestCodeUsed_data();
    void generatorsEndAtTheHighestCodeUsed();
    void programmesAndTestingTypesCoverAllScoringKinds();
    void savedTestGroupsTwoDocumentsOfOneTopic();
    void cardSetsHoldSeveralCards();
    void personnelJoinsEnterprisesAndPositions();
    void protocolsAgreeWithTheBankAndTheirScores();
    void cardTestProtocolHasItsOwnShape();
    void twoRunsWriteTheSameData();
    void existingDataIsReplacedOnlyWithForce();

  private:
    // Holds the first, second and third demo directories and is removed with the test object.
    QTemporaryDir m_tmp;
    QString m_dir;
    // The counts writeDemo reported for the first run; they are checked against what the bank
    // actually holds.
    demo::DemoSummary m_summary;
    // Connections to the bank (BTZ), personnel (Person) and protocol (Prot) databases of the first
    // run.
    std::unique_ptr<db::Connection> m_bank, m_person, m_prot;
};

void TestDemo::initTestCase() {
    QVERIFY(m_tmp.isValid());
    // The directory does not exist yet, so writing without force must succeed here.
    m_dir = m_tmp.filePath(QStringLiteral("first"));
    QElapsedTimer timer;
    timer.start();
    // false means no --force; the last test shows that with this flag writeDemo throws DemoError
    // when a bank file is already present.
    m_summary = demo::writeDemo(m_dir, false);
    qInfo("demo data written in %lld ms", timer.elapsed());
    // The three database files share the Base subdirectory and the .demo suffix; the tests below
    // rely on these paths.
    m_bank = attach(m_dir + QStringLiteral("/Base/ZELV_BTZ.demo"));
    m_person = attach(m_dir + QStringLiteral("/Base/ZELV_Person.demo"));
    m_prot = attach(m_dir + QStringLiteral("/Base/ZELV_Prot.demo"));
}

// Closes the three connections while their files still exist, before the temporary directory is
// deleted with the test object.
void TestDemo::cleanupTestCase() {
    m_bank.reset();
    m_person.reset();
    m_prot.reset();
}

void TestDemo::bankHasTopicsDocumentsAndQuestionsAtBothLevels() {
    // At least five topics, exactly 12 documents and exactly 200 questions; the question count
    // must also match the summary checked at the end.
    QVERIFY(count(*m_bank, QStringLiteral("select count(*) from TEMA")) >= 5);
    QCOMPARE(count(*m_bank, QStringLiteral("select count(*) from DOC")), 12);
    QCOMPARE(count(*m_bank, QStringLiteral("select count(*) from QUEST")), 200);
    // Every document is attached to at least one topic through TEMADOC, keyed by both code and
    // level.
    QCOMPARE(
        count(*m_bank, QStringLiteral("select count(*) from DOC d where not exists (select * from TEMADOC td "
                                      "where td.DocCode = d.DocCode and td.DocLevel = d.DocLevel)")),
        0);
    // At least one document/level pair appears under two or more topics, so the many-to-many case
    // is present in the demo.
    QVERIFY2(count(*m_bank, QStringLiteral("select count(*) from (select DocCode, DocLevel from TEMADOC "
                                           "group by DocCode, DocLevel having count(*) > 1)")) > 0,
             "no document belongs to more than one topic");
    // Topic names are present and no longer than 100 characters.
    QCOMPARE(count(*m_bank, QStringLiteral("select count(*) from TEMA where char_length(TemaName) > 100 "
                                           "or TemaName is null")),
             0);
    // Every pair a question names is a topic-document pair, and every pair refers to real rows.
    QCOMPARE(count(*m_bank,
                   QStringLiteral("select count(*) from QUEST q where not exists (select * from TEMADOC td "
                                  "where td.TemaCode = q.TemaCode and td.TemaLevel = q.TemaLevel and "
                                  "td.DocCode = q.DocCode and td.DocLevel = q.DocLevel)")),
             0);
    // No TEMADOC row points at a missing topic or a missing document.
    QCOMPARE(count(*m_bank,
                   QStringLiteral("select count(*) from TEMADOC td where not exists (select * from TEMA t "
                                  "where t.TemaCode = td.TemaCode and t.TemaLevel = td.TemaLevel) or not "
                                  "exists (select * from DOC d where d.DocCode = td.DocCode and "
                                  "d.DocLevel = td.DocLevel)")),
             0);
    // The four tables that carry a level column, each paired with the name of that column.
    const struct {
        const char* table;
        const char* level;
    } levelled[] = {
        {"TEMA", "TemaLevel"}, {"DOC", "DocLevel"}, {"PROGRAMM", "ProgLevel"}, {"QUEST", "SysQuestLevel"}};
    for (const auto& t : levelled) {
        // The query ends in "= " and gets '0' or '1' appended. For TEMA it becomes select count(*)
        // from TEMA where TemaLevel = 0.
        const QString sql = QStringLiteral("select count(*) from %1 where %2 = ").arg(t.table, t.level);
        QVERIFY2(count(*m_bank, sql + u'0') > 0, t.table);
        QVERIFY2(count(*m_bank, sql + u'1') > 0, t.table);
        QVERIFY2(count(*m_bank, sql + u'0') > count(*m_bank, sql + u'1'),
                 t.table); // mostly the centre's level 0
    }
    // The summary returned by writeDemo must agree with the rows written: 200 questions and the 15
    // pictures checked in the next test.
    QCOMPARE(m_summary.questions, 200);
    QCOMPARE(m_summary.pictures, 15);
}

void TestDemo::everyQuestionHasThreeToFiveOptionsAndIsPlacedUniquely() {
    // A left join, so a question with no options still gives a row with n = 0 and, through
    // coalesce, c = 0. It then fails the range checks below instead of silently dropping out of
    // the result.
    const db::Rows perQuestion =
        rows(*m_bank,
             QStringLiteral("select q.SysQuestCode, q.SysQuestLevel, count(a.AnsCode) as n, "
                            "coalesce(sum(a.Correct), 0) as c, min(a.AnsCode) as lo, max(a.AnsCode) as hi "
                            "from QUEST q left join ANSWER a on a.SysQuestCode = q.SysQuestCode and "
                            "a.SysQuestLevel = q.SysQuestLevel group by q.SysQuestCode, q.SysQuestLevel"));
    // One aggregate row per question, so the 200 rows show that each question was grouped once.
    QCOMPARE(perQuestion.size(), 200);
    int single = 0, several = 0;
    for (const db::Row& r : perQuestion) {
        const QString which =
            QStringLiteral("question %1/%2").arg(r.text("SysQuestCode"), r.text("SysQuestLevel"));
        const int n = r.integer("n"), c = r.integer("c");
        QVERIFY2(n >= 3 && n <= 5, qPrintable(which));
        // At least one correct option and at least one wrong one; all-correct questions are
        // rejected.
        QVERIFY2(c >= 1 && c < n, qPrintable(which));
        // With n = 4 options, the lowest code must be 1 and the highest 4.
        QVERIFY2(r.integer("lo") == 1 && r.integer("hi") == n, qPrintable(which)); // AnsCode 1..n
        (c == 1 ? single : several)++;
    }
    // Questions with one correct option must outnumber those with several, and there must be at
    // least ten of the latter.
    QVERIFY(single > several); // mostly one correct option
    QVERIFY(several >= 10);
    // Correct is strictly 0 or 1, and every option has non-empty text.
    QCOMPARE(count(*m_bank, QStringLiteral("select count(*) from ANSWER where Correct not in (0, 1) or "
                                           "Correct is null or AnsText is null or AnsText = ''")),
             0);
    // No option belongs to a question that does not exist.
    QCOMPARE(
        count(*m_bank, QStringLiteral("select count(*) from ANSWER a where not exists (select * from QUEST q "
                                      "where q.SysQuestCode = a.SysQuestCode and "
                                      "q.SysQuestLevel = a.SysQuestLevel)")),
        0);
    // The six placement columns, from topic to question number, identify a question uniquely.
    QCOMPARE(
        count(*m_bank, QStringLiteral("select count(*) from (select TemaCode, DocCode, RazdCode, GlavaCode, "
                                      "ParaCode, QuestCode from QUEST group by TemaCode, DocCode, RazdCode, "
                                      "GlavaCode, ParaCode, QuestCode having count(*) > 1)")),
        0);
    // Every placement column is filled and question numbers start at 1.
    QCOMPARE(count(*m_bank,
                   QStringLiteral("select count(*) from QUEST where RazdCode is null or GlavaCode is null "
                                  "or ParaCode is null or QuestCode < 1 or QuestText is null")),
             0);
    // Some question numbers exceed 1, so several questions share a placement up to their number.
    QVERIFY(count(*m_bank, QStringLiteral("select count(*) from QUEST where QuestCode > 1")) > 0);
}

void TestDemo::picturesAreImagesOfTheirExtension() {
    // PictFile holds only the extension, such as .png; a non-empty value marks a question with a
    // picture.
    const db::Rows pictures =
        rows(*m_bank, QStringLiteral("select SysQuestCode, PictFile, PictComment, PictBody "
                                     "from QUEST where PictFile <> ''"));
    QCOMPARE(pictures.size(), 15);
    QSet<QString> extensions;
    for (const db::Row& r : pictures) {
        const QString ext = r.text("PictFile");
        const QByteArray body = r.value("PictBody").toByteArray();
        extensions << ext;
        QBuffer buffer;
        buffer.setData(body);
        buffer.open(QIODevice::ReadOnly);
        // imageFormat inspects the bytes in the buffer, not the name, so a stored extension that
        // disagrees with the content fails. Any extension other than .png must hold JPEG data.
        const QByteArray format = QImageReader::imageFormat(&buffer);
        QCOMPARE(format, ext == QStringLiteral(".png") ? QByteArray("png") : QByteArray("jpeg"));
        QImage image;
        // The image must actually decode and be at least 100 pixels on each side, and every
        // picture needs a caption.
        QVERIFY2(image.loadFromData(body), qPrintable(r.text("SysQuestCode")));
        QVERIFY(image.width() >= 100 && image.height() >= 100);
        QVERIFY(!r.text("PictComment").isEmpty());
    }
    // Both extensions occur among the 15 pictures.
    QCOMPARE(extensions, (QSet<QString>{QStringLiteral(".png"), QStringLiteral(".jpg")}));
    // A picture body never appears without an extension.
    QCOMPARE(
        count(*m_bank, QStringLiteral("select count(*) from QUEST where (PictFile = '' or PictFile is null) "
                                      "and PictBody is not null")),
        0);
}

void TestDemo::libraryLinksReachExistingPagesAndAnchors() {
    // The library sits in LIB beside Base; Index.htm there is the catalogue listing every
    // document.
    const QString lib = m_dir + QStringLiteral("/LIB");
    const QString catalogue = QStringLiteral("%1/Index.htm").arg(lib);
    QFile catalogueFile(catalogue);
    QVERIFY(catalogueFile.open(QIODevice::ReadOnly));
    // The catalogue is decoded as Windows-1251, the same as the pages.
    const QString catalogueText = cp1251::toUnicode(catalogueFile.readAll());

    int idPages = 0, namePages = 0, declared = 0;
    for (const db::Row& d : rows(*m_bank, QStringLiteral("select DocFile from DOC"))) {
        const QString file = d.text("DocFile");
        // DocFile is a relative backslash path that ends in a folder's Index.htm.
        QVERIFY2(!file.startsWith(u'\\') && file.endsWith(QStringLiteral("\\Index.htm")), qPrintable(file));
        QVERIFY2(QFile::exists(libraryPath(lib, file)), qPrintable(file));
        // The catalogue links to each document with forward slashes in an HREF; letter case is
        // ignored.
        QVERIFY2(catalogueText.contains(QStringLiteral("HREF=\"%1\"").arg(QString(file).replace(u'\\', u'/')),
                                        Qt::CaseInsensitive),
                 qPrintable(file));
        QFile page(libraryPath(lib, file));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray bytes = page.readAll();
        QVERIFY2(!bytes.contains("\xD0\x9F"),
                 qPrintable(file)); // no UTF-8 Cyrillic: the pages are Windows-1251
        const QString html = cp1251::toUnicode(bytes);
        // Each page carries anchor p1, written either as ID or as NAME. These checks are
        // case-sensitive, unlike anchorsOf.
        QVERIFY(html.contains(QStringLiteral("ID=\"p1\"")) || html.contains(QStringLiteral("NAME=\"p1\"")));
        // The tallies show that both anchor styles occur and the NAME style is the more common
        // one.
        idPages += html.contains(QStringLiteral("ID=\"p1\"")) ? 1 : 0;
        namePages += html.contains(QStringLiteral("NAME=\"p1\"")) ? 1 : 0;
        // Only some pages declare charset=windows-1251; the range 4 to 8 out of 12 keeps both
        // kinds present.
        declared += html.contains(QStringLiteral("charset=windows-1251")) ? 1 : 0;
    }
    QVERIFY(idPages >= 2 && namePages > idPages);
    QVERIFY(declared >= 4 && declared <= 8); // about half the pages declare their code page

    int anchored = 0, plain = 0;
    for (const db::Row& q : rows(*m_bank, QStringLiteral("select SysQuestCode, HelpFile from QUEST"))) {
        const QString help = q.text("HelpFile");
        if (help.isEmpty()) {
            ++plain;
            continue;
        }
        // HelpFile is split at the first '#'. For example, A\Index.htm#p3 gives the file
        // A\Index.htm and the anchor p3; without '#', the anchor is empty and only the file is
        // checked.
        const QString file = help.section(u'#', 0, 0);
        const QString anchor = help.section(u'#', 1);
        QVERIFY2(QFile::exists(libraryPath(lib, file)), qPrintable(help));
        if (!anchor.isEmpty()) {
            QVERIFY2(anchorsOf(libraryPath(lib, file)).contains(anchor), qPrintable(help));
            ++anchored;
        }
    }
    // At least 100 questions link to a specific anchor, and some questions have no help link at
    // all.
    QVERIFY(anchored >= 100);
    QVERIFY(plain > 0);
}

void TestDemo::sysRowsIdentifyEachDatabase() {
    const struct {
        db::Connection* conn;
        const char* kind;
    } dbs[] = {{m_bank.get(), "BTZ"}, {m_person.get(), "Person"}, {m_prot.get(), "Prot"}};
    for (const auto& d : dbs) {
        // All three databases carry the same demo version string and name their own type.
        QCOMPARE(sysContent(*d.conn, QStringLiteral("VersionDB")), QStringLiteral("2.2_DEMO"));
        QCOMPARE(sysContent(*d.conn, QStringLiteral("DBType")), QString::fromLatin1(d.kind));
    }
    // Only the bank has CurLevel, set to 1, and its SYS table holds exactly these three rows.
    QCOMPARE(sysContent(*m_bank, QStringLiteral("CurLevel")), QStringLiteral("1"));
    QCOMPARE(count(*m_bank, QStringLiteral("select count(*) from SYS")), 3);
}

void TestDemo::generatorsEndAtTheHighestCodeUsed_data() {
    QTest::addColumn<int>("database");
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("maxQuery");
    // Each data row is named after its generator. For example, row(0, "GN_TEMACODE", "TEMA",
    // "TemaCode") queries select max(TemaCode) from TEMA on the bank.
    const auto row = [](int database, const char* generator, const char* table, const char* column) {
        QTest::newRow(generator) << database << QString::fromLatin1(generator)
                                 << QStringLiteral("select max(%1) from %2").arg(column, table);
    };
    // Database 0 is the bank, 1 the personnel database and 2 the protocol database.
    row(0, "GN_TEMACODE", "TEMA", "TemaCode");
    row(0, "GN_DOCCODE", "DOC", "DocCode");
    row(0, "GN_PROGCODE", "PROGRAMM", "ProgCode");
    row(0, "GN_SYSQUESTCODE", "QUEST", "SysQuestCode");
    row(0, "GN_TASKCODE", "TASK", "TaskCode");
    row(0, "GN_TESTCODE", "TESTOPT", "TestCode");
    row(0, "GN_QCARDSET", "QCARDSET", "QCardSetCode");
    row(1, "GN_FIRMCODE", "FIRM", "FirmCode");
    row(1, "GN_POSTCODE", "POST", "PostCode");
    row(1, "GN_PERSCODE", "PERSON", "PersCode");
    row(2, "GN_PROTCODE", "PROTOCOL", "ProtCode");
}

void TestDemo::generatorsEndAtTheHighestCodeUsed() {
    QFETCH(int, database);
    QFETCH(QString, generator);
    QFETCH(QString, maxQuery);
    // Maps the database index from the data table to one of the three shared connections.
    db::Connection& c = database == 0 ? *m_bank : database == 1 ? *m_person : *m_prot;
    const int highest = count(c, maxQuery);
    // A maximum of zero would mean an empty table, which would make the generator comparison
    // meaningless.
    QVERIFY(highest > 0);
    // gen_id with step 0 reads the generator's current value without advancing it, and
    // rdb$database has a single row. When this value equals the highest code, the next generated
    // code is unused.
    QCOMPARE(count(c, QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(generator)), highest);
}

void TestDemo::programmesAndTestingTypesCoverAllScoringKinds() {
    // There are at least four programmes, each holds questions, and every QUESTPROG row points at
    // an existing question.
    QVERIFY(count(*m_bank, QStringLiteral("select count(*) from PROGRAMM")) >= 4);
    QCOMPARE(count(*m_bank, QStringLiteral("select count(*) from PROGRAMM p where not exists (select * from "
                                           "QUESTPROG qp where qp.ProgCode = p.ProgCode and "
                                           "qp.ProgLevel = p.ProgLevel)")),
             0);
    QCOMPARE(
        count(*m_bank, QStringLiteral("select count(*) from QUESTPROG qp where not exists (select * from "
                                      "QUEST q where q.SysQuestCode = qp.SysQuestCode and "
                                      "q.SysQuestLevel = qp.SysQuestLevel)")),
        0);
    // Every programme draws on several documents.
    QVERIFY(count(*m_bank,
                  QStringLiteral("select min(n) from (select count(distinct q.DocCode) as n from QUESTPROG "
                                 "qp join QUEST q on q.SysQuestCode = qp.SysQuestCode and q.SysQuestLevel "
                                 "= qp.SysQuestLevel group by qp.ProgCode, qp.ProgLevel)")) >= 2);
    QCOMPARE(count(*m_bank,
                   QStringLiteral("select count(*) from PROGRAMM where ProgNum is null or ProgName = ''")),
             0);

    QSet<int> kinds;
    for (const db::Row& t : rows(*m_bank, QStringLiteral("select * from TESTOPT"))) {
        // TestType selects the scoring kind, and each kind needs its own settings filled.
        const int kind = t.integer("TestType");
        kinds << kind;
        QVERIFY(t.integer("TestTime") > 0);
        QVERIFY(!t.text("TestName").isEmpty() && !t.text("Examiner").isEmpty());
        if (kind == 1) {
            const double ex = t.number("Ex"), good = t.number("Good"), satisf = t.number("Satisf");
            // For kind 1, the mark thresholds are fractions with Ex at most 1 and each one
            // strictly above the next, for example 0.9 > 0.75 > 0.5 > 0.
            QVERIFY2(ex <= 1 && ex > good && good > satisf && satisf > 0, qPrintable(t.text("TestName")));
        } else {
            // Kinds 2 and 3 score points, so a correct answer must be worth something, and kind 3
            // must also deduct for a wrong one.
            QVERIFY(t.number("Correct") > 0);
        }
        if (kind == 3)
            QVERIFY(t.number("Wrong") < 0);
        // A shown next-test date needs a positive NextDate.
        if (t.integer("ShowNextDate") == 1)
            QVERIFY(t.number("NextDate") > 0);
    }
    // All three scoring kinds appear among the testing types.
    QCOMPARE(kinds, (QSet<int>{1, 2, 3}));
    // Some Examiner text spans several lines joined by CR LF.
    QVERIFY(count(*m_bank,
                  QStringLiteral("select count(*) from TESTOPT where Examiner containing ascii_char(13) || "
                                 "ascii_char(10)")) > 0);
    // At least one testing type uses a fractional NextDate of 0.5.
    QVERIFY(count(*m_bank, QStringLiteral("select count(*) from TESTOPT where NextDate = 0.5")) > 0);
}

void TestDemo::savedTestGroupsTwoDocumentsOfOneTopic() {
    // Selects the tasks whose programme and testing type both exist. Comparing this with the total
    // row count shows that no task has a dangling reference.
    const db::Rows tasks =
        rows(*m_bank, QStringLiteral("select t.TaskCode, t.TaskName from TASK t where exists "
                                     "(select * from PROGRAMM p where p.ProgCode = t.ProgCode and "
                                     "p.ProgLevel = t.ProgLevel) and exists (select * from TESTOPT "
                                     "o where o.TestCode = t.TestCode)"));
    QCOMPARE(tasks.size(), count(*m_bank, QStringLiteral("select count(*) from TASK")));
    QVERIFY(!tasks.isEmpty());
    // Every line names a pair the programme has questions in, as the saved-test loader requires.
    QCOMPARE(count(*m_bank,
                   QStringLiteral(
                       "select count(*) from TASKLIST l join TASK t on t.TaskCode = l.TaskCode where "
                       "l.QuestCnt < 1 or not exists (select * from QUEST q join QUESTPROG qp on "
                       "qp.SysQuestCode = q.SysQuestCode and qp.SysQuestLevel = q.SysQuestLevel where "
                       "qp.ProgCode = t.ProgCode and qp.ProgLevel = t.ProgLevel and q.TemaCode = l.TemaCode "
                       "and q.TemaLevel = l.TemaLevel and q.DocCode = l.DocCode and q.DocLevel = "
                       "l.DocLevel) or not exists (select * from TEMADOC td where td.TemaCode = l.TemaCode "
                       "and td.TemaLevel = l.TemaLevel and td.DocCode = l.DocCode and td.DocLevel = "
                       "l.DocLevel)")),
             0);
    // Lines with Grp above zero are grouped per task, topic and group number to inspect how shared
    // groups are stored.
    const db::Rows groups =
        rows(*m_bank, QStringLiteral("select TaskCode, TemaCode, TemaLevel, Grp, count(*) as n, "
                                     "min(QuestCnt) as lo, max(QuestCnt) as hi from TASKLIST "
                                     "where Grp > 0 group by TaskCode, TemaCode, TemaLevel, Grp"));
    QVERIFY(!groups.isEmpty());
    bool shared = false;
    for (const db::Row& g : groups) {
        // Every member line of a group repeats the group's question count, so lo equals hi.
        QCOMPARE(g.integer("lo"), g.integer("hi")); // members of a group carry the group's count
        // At least one group must have two or more member lines, and at least two lines must stand
        // outside any group (Grp = 0).
        shared = shared || g.integer("n") >= 2;
    }
    QVERIFY(shared);
    QVERIFY(count(*m_bank, QStringLiteral("select count(*) from TASKLIST where Grp = 0")) >= 2);
}

void TestDemo::cardSetsHoldSeveralCards() {
    // Counts the cards in each set with a correlated subquery, so a set with no cards still
    // appears with 0 and fails the check.
    const db::Rows sets =
        rows(*m_bank, QStringLiteral("select s.QCardSetCode, (select count(*) from QCARD c where "
                                     "c.QCardSetCode = s.QCardSetCode) as cards from QCARDSET s"));
    QVERIFY(!sets.isEmpty());
    for (const db::Row& s : sets)
        QVERIFY(s.integer("cards") >= 3);
    for (const db::Row& c :
         rows(*m_bank, QStringLiteral("select c.QCardSetCode, c.QCardCode, c.QCardName, (select "
                                      "count(*) from QCARDLIST l where l.QCardSetCode = "
                                      "c.QCardSetCode and l.QCardCode = c.QCardCode) as n from "
                                      "QCARD c"))) {
        // Each card's name is the fixed prefix followed by its own code number.
        QCOMPARE(c.text("QCardName"), QStringLiteral("Билет №%1").arg(c.integer("QCardCode")));
        // Every card lists at least three questions.
        QVERIFY(c.integer("n") >= 3);
    }
    // Card list lines refer only to existing questions and cards.
    QCOMPARE(count(*m_bank,
                   QStringLiteral("select count(*) from QCARDLIST l where not exists (select * from QUEST q "
                                  "where q.SysQuestCode = l.SysQuestCode and q.SysQuestLevel = "
                                  "l.SysQuestLevel) or not exists (select * from QCARD c where "
                                  "c.QCardSetCode = l.QCardSetCode and c.QCardCode = l.QCardCode)")),
             0);
}

void TestDemo::personnelJoinsEnterprisesAndPositions() {
    // Three enterprises, five positions and 25 employees.
    QCOMPARE(count(*m_person, QStringLiteral("select count(*) from FIRM")), 3);
    QCOMPARE(count(*m_person, QStringLiteral("select count(*) from POST")), 5);
    QCOMPARE(count(*m_person, QStringLiteral("select count(*) from PERSON")), 25);
    // The personnel list's own join: an employee without enterprise or position would vanish from it.
    QCOMPARE(
        count(*m_person, QStringLiteral("select count(*) from Person pp, Firm f, Post p where p.PostCode = "
                                        "pp.PostCode and f.FirmCode = pp.FirmCode")),
        25);
    // Every full name has exactly three space-separated parts, and all 25 are distinct.
    QSet<QString> names;
    for (const db::Row& p : rows(*m_person, QStringLiteral("select FIO from PERSON"))) {
        QCOMPARE(p.text("FIO").split(u' ').size(), 3); // surname, name, patronymic
        names << p.text("FIO");
    }
    QCOMPARE(names.size(), 25);
    // Every enterprise and every position has at least one employee.
    QCOMPARE(count(*m_person, QStringLiteral("select count(distinct FirmCode) from PERSON")), 3);
    QCOMPARE(count(*m_person, QStringLiteral("select count(distinct PostCode) from PERSON")), 5);
}

void TestDemo::protocolsAgreeWithTheBankAndTheirScores() {
    // Ordered by code, so failures are reported in a stable order.
    const db::Rows protocols = rows(*m_prot, QStringLiteral("select * from PROTOCOL order by ProtCode"));
    QVERIFY(protocols.size() >= 3 && protocols.size() <= 5);
    QSet<int> kinds;
    int wrongChosen = 0, unanswered = 0;
    for (const db::Row& p : protocols) {
        const int code = p.integer("ProtCode");
        const QString which = QStringLiteral("protocol %1").arg(code);
        const int type = p.integer("TestType");
        kinds << type;
        // CurDate must come back as a date-time value, not as a date or a string.
        QVERIFY2(p.value("CurDate").typeId() == QMetaType::QDateTime, qPrintable(which));
        // NextDate is null exactly when the next-test date is hidden.
        QCOMPARE(p.isNull("NextDate"), p.integer("ShowNextDate") == 0);
        // TestTime is a non-negative whole number.
        QVERIFY(p.number("TestTime") >= 0 && p.number("TestTime") == std::floor(p.number("TestTime")));
        // The protocol stores the employee's name, enterprise and position as text; together they
        // must resolve to exactly one personnel row.
        const QVariantMap employee{{QStringLiteral("F"), p.text("FIO")},
                                   {QStringLiteral("N"), p.text("FirmName")},
                                   {QStringLiteral("S"), p.text("PostName")}};
        QCOMPARE(db::scalar(
                     m_person->defaultTransaction(),
                     QStringLiteral("select count(*) from Person pp join Firm f on f.FirmCode = pp.FirmCode "
                                    "join Post s on s.PostCode = pp.PostCode where pp.FIO = :F and "
                                    "f.FirmName = :N and s.PostName = :S"),
                     employee)
                     .toInt(),
                 1);
        const QVariantMap key{{QStringLiteral("P"), code}};
        const db::Rows questions =
            rows(*m_prot, QStringLiteral("select * from ProtQuest where ProtCode = :P order by SysQuestCode"),
                 key);
        // The number of question rows matches the count the protocol header records.
        QCOMPARE(questions.size(), p.integer("QuestCnt"));
        int fullyRight = 0, incomplete = 0;
        double balls = 0;
        for (const db::Row& q : questions) {
            // Binds the question's code and level together with the protocol code; the same map
            // serves the bank lookup and the ProtAns query.
            const QVariantMap qkey{{QStringLiteral("C"), q.integer("SysQuestCode")},
                                   {QStringLiteral("L"), q.integer("SysQuestLevel")},
                                   {QStringLiteral("P"), code}};
            const db::Rows bank = rows(*m_bank,
                                       QStringLiteral("select * from QUEST where SysQuestCode = :C and "
                                                      "SysQuestLevel = :L"),
                                       qkey);
            QCOMPARE(bank.size(), 1);
            // The protocol keeps its own copy of the question text, help link and picture, which
            // must equal the bank's.
            for (const char* column : {"QuestText", "HelpFile", "PictFile", "PictComment", "PictBody"})
                QVERIFY2(q.value(column) == bank.first().value(column), column);
            // The bank's options in AnsCode order; they are paired by position with the shown
            // options below.
            const Table bankOptions =
                table(*m_bank, QStringLiteral("select AnsCode, AnsText, Correct from ANSWER "
                                              "where SysQuestCode = %1 and SysQuestLevel = %2 "
                                              "order by AnsCode")
                                   .arg(q.integer("SysQuestCode"))
                                   .arg(q.integer("SysQuestLevel")));
            const db::Rows shown = rows(*m_prot,
                                        QStringLiteral("select * from ProtAns where ProtCode = :P and "
                                                       "SysQuestCode = :C and SysQuestLevel = :L order by "
                                                       "AnsCode"),
                                        qkey);
            // Every bank option was shown, so pairing by index is valid.
            QCOMPARE(shown.size(), bankOptions.size());
            // c counts correct options, s counts selected ones, k counts options both selected and
            // correct; exact stays true only if the selection matches correctness on every option.
            int c = 0, s = 0, k = 0;
            bool exact = true;
            for (int i = 0; i < shown.size(); ++i) {
                const db::Row& a = shown[i];
                QCOMPARE(a.integer("AnsCode"), bankOptions[i][0].toInt());
                QCOMPARE(a.text("AnsText"), bankOptions[i][1].toString());
                QCOMPARE(a.integer("Correct"), bankOptions[i][2].toInt());
                // Selected and correct are each 0 or 1, so the bitwise AND is 1 only for an option
                // chosen and right.
                QCOMPARE(a.integer("CorAns"), a.integer("SelectAns") & a.integer("Correct"));
                c += a.integer("Correct");
                s += a.integer("SelectAns");
                k += a.integer("CorAns");
                exact = exact && a.integer("SelectAns") == a.integer("Correct");
            }
            // The per-question totals stored in ProtQuest must equal the sums over its options.
            QCOMPARE(q.integer("AnsCnt"), c);
            QCOMPARE(q.integer("SelAns"), s);
            QCOMPARE(q.integer("CorrAns"), k);
            fullyRight += exact ? 1 : 0;
            // Incomplete means nothing wrong was chosen and some but not all correct options were
            // chosen. For example, c = 3 and s = k = 1 counts as incomplete.
            incomplete += (s == k && k > 0 && k < c) ? 1 : 0;
            // Across all protocols, at least one question must have a wrong choice and at least
            // one must have no answer.
            wrongChosen += s > k ? 1 : 0;
            unanswered += s == 0 ? 1 : 0;
            // Kind 1 grades by share of questions, so individual questions carry no points.
            if (type == 1) {
                QVERIFY2(q.isNull("Ball"), qPrintable(which));
                continue;
            }
            QVERIFY2(!q.isNull("Ball"), qPrintable(which));
            // For kind 2, a full answer earns Correct, and a partial answer with no wrong choices
            // earns k/c of Missed, for example 2 of 4 with Missed 1 gives 0.5; anything else earns
            // 0. For kind 3, a full answer earns Correct, any answer with no wrong choice
            // (including an empty one) earns Missed, and a wrong choice earns Wrong.
            const double expected = type == 2 ? (c == s && s == k  ? p.number("Correct")
                                                 : s == k && s > 0 ? k * p.number("Missed") / c
                                                                   : 0.0)
                                              : (c == s && s == k ? p.number("Correct")
                                                 : s == k         ? p.number("Missed")
                                                                  : p.number("Wrong"));
            QCOMPARE(q.number("Ball"), expected);
            balls += q.number("Ball");
        }
        // The demo shows partial credit: every protocol has a right answer and an incomplete one.
        QVERIFY2(fullyRight > 0 && incomplete > 0, qPrintable(which));
        if (type == 1) {
            // For example, 7 fully right out of 10 gives 0.7; with thresholds 0.9, 0.7 and 0.5
            // that is mark 4, and below the lowest threshold the mark is 2.
            const double share = double(fullyRight) / questions.size();
            const int mark = share >= p.number("Ex")       ? 5
                             : share >= p.number("Good")   ? 4
                             : share >= p.number("Satisf") ? 3
                                                           : 2;
            QCOMPARE(p.number("Mark"), double(mark));
        } else {
            // For the point kinds, the mark is the sum of the question points.
            QCOMPARE(p.number("Mark"), balls);
        }
        // The card-based protocol has its own topic layout and is checked in the next test.
        if (p.integer("flQCardSet") == 1)
            continue;
        // A composed test: its topics are those its questions came from, named in TEMATEXT in order.
        const db::Rows topics = rows(*m_prot,
                                     QStringLiteral("select TemaCode, TemaLevel, TemaName from Tema where "
                                                    "ProtCode = :P order by TemaLevel, TemaCode"),
                                     key);
        // The protocol's topics sorted by level and code give the lines of TemaText, joined with
        // CR LF; each name must equal the bank's name for that topic.
        QStringList names;
        QSet<QPair<int, int>> topicKeys;
        for (const db::Row& t : topics) {
            names << t.text("TemaName");
            topicKeys.insert({t.integer("TemaCode"), t.integer("TemaLevel")});
            QCOMPARE(db::scalar(m_bank->defaultTransaction(),
                                QStringLiteral("select TemaName from TEMA where TemaCode "
                                               "= %1 and TemaLevel = %2")
                                    .arg(t.integer("TemaCode"))
                                    .arg(t.integer("TemaLevel")))
                         .toString(),
                     t.text("TemaName"));
        }
        QCOMPARE(p.text("TemaText"), names.join(QStringLiteral("\r\n")));
        // The set of topics the questions came from must equal the protocol's topic set, with no
        // extra or missing topic.
        QSet<QPair<int, int>> used;
        for (const db::Row& q : questions)
            used.insert({q.integer("TemaCode"), q.integer("TemaLevel")});
        QCOMPARE(used, topicKeys);
        // ProgName identifies exactly one programme in the bank.
        QCOMPARE(db::scalar(m_bank->defaultTransaction(),
                            QStringLiteral("select count(*) from PROGRAMM where ProgName = :N"),
                            {{QStringLiteral("N"), p.text("ProgName")}})
                     .toInt(),
                 1);
    }
    // The protocols cover all three scoring kinds.
    QCOMPARE(kinds, (QSet<int>{1, 2, 3}));
    QVERIFY(wrongChosen > 0 && unanswered > 0);
}

void TestDemo::cardTestProtocolHasItsOwnShape() {
    // Exactly one protocol comes from a card set.
    const db::Rows cards = rows(*m_prot, QStringLiteral("select * from PROTOCOL where flQCardSet = 1"));
    QCOMPARE(cards.size(), 1);
    const db::Row& p = cards.first();
    const QVariantMap key{{QStringLiteral("P"), p.integer("ProtCode")}};
    // A card protocol has no topic text and a single placeholder topic row of -1, -1 with a null
    // name.
    QVERIFY(p.text("TemaText").isEmpty());
    const Table topics =
        table(*m_prot, QStringLiteral("select TemaCode, TemaLevel, TemaName from Tema where ProtCode = %1")
                           .arg(p.integer("ProtCode")));
    QCOMPARE(topics, (Table{{-1, -1, QString()}}));
    // Every question of the card protocol also carries the -1 topic placeholder.
    QCOMPARE(count(*m_prot,
                   QStringLiteral("select count(*) from ProtQuest where ProtCode = %1 and (TemaCode <> -1 or "
                                  "TemaLevel <> -1)")
                       .arg(p.integer("ProtCode"))),
             0);
    // PROGNAME is "set name. card name", and the questions asked are exactly that card's.
    bool found = false;
    // Looks for the card whose set name, ". " and card name together equal the protocol's
    // ProgName.
    for (const db::Row& c :
         rows(*m_bank, QStringLiteral("select s.QCardSetName, c.QCardSetCode, c.QCardCode, "
                                      "c.QCardName from QCARD c join QCARDSET s on "
                                      "s.QCardSetCode = c.QCardSetCode"))) {
        if (c.text("QCardSetName") + QStringLiteral(". ") + c.text("QCardName") != p.text("ProgName"))
            continue;
        found = true;
        // Both lists are sorted by code and level, so the comparison does not depend on the order
        // the questions were asked.
        const Table onCard =
            table(*m_bank, QStringLiteral("select SysQuestCode, SysQuestLevel from QCARDLIST where "
                                          "QCardSetCode = %1 and QCardCode = %2 order by 1, 2")
                               .arg(c.integer("QCardSetCode"))
                               .arg(c.integer("QCardCode")));
        const Table asked =
            table(*m_prot, QStringLiteral("select SysQuestCode, SysQuestLevel from ProtQuest where "
                                          "ProtCode = %1 order by 1, 2")
                               .arg(p.integer("ProtCode")));
        QCOMPARE(asked, onCard);
    }
    // At least one card must have matched ProgName.
    QVERIFY2(found, qPrintable(p.text("ProgName")));
}

void TestDemo::twoRunsWriteTheSameData() {
    // A second full run into a sibling directory; its summary is not needed.
    const QString second = m_tmp.filePath(QStringLiteral("second"));
    demo::writeDemo(second, false);
    auto bank = attach(second + QStringLiteral("/Base/ZELV_BTZ.demo"));
    auto prot = attach(second + QStringLiteral("/Base/ZELV_Prot.demo"));
    const QStringList bankQueries = {
        QStringLiteral("select * from QUEST order by SysQuestCode, SysQuestLevel"),
        QStringLiteral("select * from ANSWER order by SysQuestCode, SysQuestLevel, AnsCode"),
        QStringLiteral("select * from QUESTPROG order by 1, 2, 3, 4"),
        QStringLiteral("select * from QCARDLIST order by 1, 2, 3, 4"),
    };
    // Each bank table is compared row by row and column by column. Requiring the first run to be
    // non-empty stops two empty results from passing as equal.
    for (const QString& sql : bankQueries) {
        const Table first = table(*m_bank, sql);
        QVERIFY(!first.isEmpty());
        QVERIFY2(first == table(*bank, sql), qPrintable(sql));
    }
    const QStringList protQueries = {
        QStringLiteral("select * from PROTOCOL order by ProtCode"),
        QStringLiteral("select * from ProtAns order by ProtCode, SysQuestCode, SysQuestLevel, AnsCode"),
    };
    // The protocol headers and shown options must also match, including dates and scores.
    for (const QString& sql : protQueries)
        QVERIFY2(table(*m_prot, sql) == table(*prot, sql), qPrintable(sql));
    // The catalogue and one document page must be byte-identical between the two runs.
    for (const QString& page :
         {QStringLiteral("LIB/Index.htm"), QStringLiteral("LIB/POT_R_M_016/Index.htm")}) {
        QFile a(QDir(m_dir).filePath(page)), b(QDir(second).filePath(page));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
    }
}

void TestDemo::existingDataIsReplacedOnlyWithForce() {
    const QString dir = m_tmp.filePath(QStringLiteral("third"));
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/Base")));
    const QString bankFile = dir + QStringLiteral("/Base/ZELV_BTZ.demo");
    {
        QFile f(bankFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an earlier bank");
    }
    const auto unchanged = [&] {
        QFile f(bankFile);
        return f.open(QIODevice::ReadOnly) && f.readAll() == "an earlier bank" &&
               !QFile::exists(dir + QStringLiteral("/Base/ZELV_Person.demo")) &&
               !QFile::exists(dir + QStringLiteral("/LIB/Index.htm"));
    };

    // Without force, writeDemo throws DemoError and writes nothing.
    QVERIFY_THROWS_EXCEPTION(demo::DemoError, demo::writeDemo(dir, false));
    QVERIFY(unchanged());

    QProcess refused;
    // The command run with only a directory refuses in the same way: exit code 1, a message on
    // stderr that names --force, and nothing on stdout.
    refused.start(QStringLiteral(ZELV_DEMO_EXE), {dir});
    QVERIFY(refused.waitForFinished(60000));
    QCOMPARE(refused.exitStatus(), QProcess::NormalExit);
    QCOMPARE(refused.exitCode(), 1);
    QVERIFY(QString::fromUtf8(refused.readAllStandardError()).contains(QStringLiteral("--force")));
    QVERIFY(refused.readAllStandardOutput().isEmpty());
    QVERIFY(unchanged());

    QProcess forced;
    // With --force the command replaces the data; it gets a longer timeout than the refusal
    // because it writes everything.
    forced.start(QStringLiteral(ZELV_DEMO_EXE), {QStringLiteral("--force"), dir});
    QVERIFY(forced.waitForFinished(120000));
    QCOMPARE(forced.exitCode(), 0);
    const QString summary = QString::fromUtf8(forced.readAllStandardOutput());
    // The printed summary mentions the counts 200 and 25, matching the question and employee
    // totals.
    QVERIFY2(summary.contains(QStringLiteral("заданий 200")), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("сотрудников 25")), qPrintable(summary));
    auto bank = attach(bankFile);
    QCOMPARE(count(*bank, QStringLiteral("select count(*) from QUEST")), 200);
    QVERIFY(QFile::exists(dir + QStringLiteral("/LIB/Index.htm")));
    // The bank now holds the real demo data, the library exists and no .part file is left beside
    // the bank.
    QVERIFY(!QFile::exists(bankFile + QStringLiteral(".part")));

    QProcess usage;
    // Run with no arguments, the command exits with code 2, distinct from the refusal's 1.
    usage.start(QStringLiteral(ZELV_DEMO_EXE), QStringList{});
    QVERIFY(usage.waitForFinished(60000));
    QCOMPARE(usage.exitCode(), 2);
}

// The pictures are drawn with their captions, which needs a font and so a QGuiApplication; the
// offscreen platform gives one without a display.
int main(int argc, char* argv[]) {
    // A platform chosen by the caller is kept; offscreen is set only when none is given.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before the tests run, since initTestCase already draws
    // pictures.
    QGuiApplication app(argc, argv);
    TestDemo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_demo.moc"
