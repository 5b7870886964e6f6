// The editing cycle every list window uses, on a real question bank and personnel database.
#include "Connection.h"
#include "RecordingMessages.h"
#include "RowSet.h"
#include "Statement.h"
#include "TestDatabases.h"

#include <QtTest>

class TestRowSet : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before every test, so each test starts from its own fresh bank file
    // (bank1.fdb, bank2.fdb, ...), four level-0 topics with codes 1 to 4, and an empty message
    // record.
    void init();
    void insertDrawsTheCodeAtOnceAndPostReturnsToTheNewRow();
    void cancelledInsertLeavesAGapAndTheListAsItWas();
    void editPostWritesByTheOldKeyAndCancelWritesNothing();
    void declinedDeleteLeavesEverythingAsItWas();
    void deleteMovesToTheChosenNeighbour_data();
    void deleteMovesToTheChosenNeighbour();
    void refusedInsertIsReportedAndStaysEditable();
    void refusedDeleteIsReportedAndTheListStays();
    void locateMatchesEveryKeyFieldOrDoesNotMove();
    void detailListReadsItsMasterParameters();

private:
    std::unique_ptr<RowSet> temaList();
    QStringList names(const RowSet& rs) const;
    int dbCount(const QString& sql);

    TestDatabases m_dbs;
    std::unique_ptr<db::Connection> m_bank;
    // Captures every message a RowSet shows, so a test can check the caption, icon, text and count
    // without a dialog appearing.
    RecordingMessages m_msgs;
    // Numbers the database files; refusedDeleteIsReportedAndTheListStays reuses the current value
    // so its personnel file pairs with that test's bank.
    int m_n = 0;
};

namespace {
// Select, insert, update and delete statements, then the key fields, generator and generated
// field. Update and delete address the row through the OLD_ values, so a changed key is written
// over the row found by its previous key. Rows sort by level and then code, so the four seeded
// topics sit at indices 0 to 3 and any level-1 topic follows them. qCnt counts the questions that
// share both the code and the level of their topic.
const RowSetSql kTema{
    "Select t.TemaCode, t.TemaName, t.TemaLevel, (Select COUNT(*) from Quest where Quest.TemaCode= t.TemaCode and "
    "Quest.TemaLevel= t.TemaLevel) as qCnt from TEMA t ORDER BY t.TemaLevel, t.TemaCode",
    "insert into TEMA (TemaCode, TemaLevel, TemaName) values (:TemaCode, :TemaLevel, :TemaName)",
    "update TEMA set TemaCode=:TemaCode, TemaLevel=:TemaLevel, TemaName=:TemaName where TemaCode=:OLD_TemaCode and "
    "TemaLevel=:OLD_TemaLevel",
    "delete from TEMA where TemaCode=:OLD_TemaCode and TemaLevel=:OLD_TemaLevel",
    {"TemaCode", "TemaLevel"},
    "GN_TEMACODE",
    "TemaCode"};
} // namespace

void TestRowSet::init() {
    // Resets the record so message counts in each test start at zero.
    m_msgs = RecordingMessages();
    m_bank = m_dbs.createBank(QStringLiteral("bank%1.fdb").arg(++m_n), true, 1);
    db::Transaction& tr = m_bank->defaultTransaction();
    const QString ins = "insert into TEMA (TemaCode, TemaLevel, TemaName) values (:C, :L, :N)";
    int code = 0;
    for (const char* name : {"Электробезопасность", "Пожарная безопасность", "Работы на высоте", "Первая помощь"})
        db::exec(tr, ins, {{"C", ++code}, {"L", 0}, {"N", QString::fromUtf8(name)}});
    // With the generator at 4, the first code drawn in a test is 5 and the next is 6.
    db::exec(tr, "SET GENERATOR GN_TEMACODE TO 4");
    // This question belongs to topic 2 at level 0, which is index 1. That row's qCnt is therefore
    // 1 and every other row's is 0.
    db::exec(tr, "insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel) values (1, 0, 2, 0)");
    // Committed so that dbCount's separate connection sees the seeded rows.
    tr.commit();
}

std::unique_ptr<RowSet> TestRowSet::temaList() {
    auto rs = std::make_unique<RowSet>(m_bank->defaultTransaction(), kTema, &m_msgs);
    // Every new row gets level 1 from this hook, so a posted topic sorts after the level-0 ones.
    rs->afterInsert = [](db::Row& r) { r.set("TemaLevel", 1); };
    rs->open();
    return rs;
}

QStringList TestRowSet::names(const RowSet& rs) const {
    QStringList out;
    for (const db::Row& r : rs.rows())
        out << r.text("TemaName");
    return out;
}

// Opens a second connection, so the count shows what reached the database rather than what the
// RowSet holds in memory.
int TestRowSet::dbCount(const QString& sql) {
    db::Connection other(TestDatabases::params(m_bank->databaseName()));
    return db::scalar(other.defaultTransaction(), sql).toInt();
}

void TestRowSet::insertDrawsTheCodeAtOnceAndPostReturnsToTheNewRow() {
    auto rs = temaList();
    QCOMPARE(rs->count(), 4);
    QCOMPARE(rs->value("qCnt").toInt(), 0);
    rs->setCurrentIndex(1);
    QCOMPARE(rs->value("qCnt").toInt(), 1);
    rs->insert();
    QCOMPARE(rs->state(), RowSet::State::Insert);
    QCOMPARE(rs->value("TemaCode").toInt(), 5);
    QCOMPARE(rs->value("TemaLevel").toInt(), 1); // the hook's level, from the moment of insertion
    rs->setValue("TemaName", QStringLiteral("Охрана труда"));
    QVERIFY(rs->post());
    QCOMPARE(rs->state(), RowSet::State::Browse);
    QCOMPARE(rs->count(), 5);
    QCOMPARE(rs->value("TemaCode").toInt(), 5);
    QCOMPARE(rs->value("TemaName").toString(), QStringLiteral("Охрана труда"));
    QCOMPARE(dbCount("select count(*) from TEMA where TemaCode=5 and TemaLevel=1"), 1);
    QVERIFY(m_msgs.shown.isEmpty());
}

// A cancelled insert restores the previous row list and position. The generator value it drew is
// not returned.
void TestRowSet::cancelledInsertLeavesAGapAndTheListAsItWas() {
    auto rs = temaList();
    rs->setCurrentIndex(2);
    const QStringList before = names(*rs);
    rs->insert();
    rs->setValue("TemaName", "брошено");
    rs->cancel();
    QCOMPARE(names(*rs), before);
    QCOMPARE(rs->currentIndex(), 2);
    QCOMPARE(dbCount("select count(*) from TEMA"), 4);
    rs->insert();
    QCOMPARE(rs->value("TemaCode").toInt(), 6); // code 5 was used up by the abandoned row
}

// Cancel restores the name. A later setValue in browse state starts an edit by itself. Changing
// TemaCode from 3 to 30 must update the row found under OLD_TemaCode=3, so code 3 disappears
// instead of being duplicated.
void TestRowSet::editPostWritesByTheOldKeyAndCancelWritesNothing() {
    auto rs = temaList();
    rs->setCurrentIndex(2);
    rs->edit();
    rs->setValue("TemaName", QStringLiteral("Работы на высоте (с 2026 г.)"));
    rs->cancel();
    QCOMPARE(rs->value("TemaName").toString(), QStringLiteral("Работы на высоте"));
    QCOMPARE(rs->currentIndex(), 2);

    rs->setValue("TemaName", QStringLiteral("Работы на высоте (с 2026 г.)")); // begins the edit itself
    rs->setValue("TemaCode", 30);
    QVERIFY(rs->post());
    QCOMPARE(rs->value("TemaCode").toInt(), 30); // back on the same row under its new key
    QCOMPARE(dbCount("select count(*) from TEMA where TemaCode=3"), 0);
    QCOMPARE(dbCount("select count(*) from TEMA where TemaCode=30 and TemaName='Работы на высоте (с 2026 г.)'"), 1);
}

void TestRowSet::declinedDeleteLeavesEverythingAsItWas() {
    auto rs = temaList();
    rs->setCurrentIndex(1);
    QString asked;
    // The hook receives the current row, here index 1. Returning false declines the delete, so
    // remove() returns false and nothing changes.
    rs->beforeDelete = [&](const db::Row& r) {
        asked = r.text("TemaName");
        return false;
    };
    const QStringList before = names(*rs);
    QVERIFY(!rs->remove());
    QCOMPARE(asked, QStringLiteral("Пожарная безопасность"));
    QCOMPARE(names(*rs), before);
    QCOMPARE(rs->currentIndex(), 1);
    QCOMPARE(dbCount("select count(*) from TEMA"), 4);
}

// Rows are 0 Электробезопасность, 1 Пожарная, 2 Работы, 3 Первая помощь. Deleting index 3 with
// Following has no next row and is expected to land on Работы, the row before it. Deleting index 0
// with Preceding has no earlier row and is expected to land on Пожарная, the row after it.
void TestRowSet::deleteMovesToTheChosenNeighbour_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("preceding");
    QTest::addColumn<QString>("expected");
    QTest::newRow("middle, following") << 1 << false << "Работы на высоте";
    QTest::newRow("last, following") << 3 << false << "Работы на высоте";
    QTest::newRow("first, following") << 0 << false << "Пожарная безопасность";
    QTest::newRow("third, preceding") << 2 << true << "Пожарная безопасность";
    QTest::newRow("first, preceding") << 0 << true << "Пожарная безопасность";
}

void TestRowSet::deleteMovesToTheChosenNeighbour() {
    QFETCH(int, index);
    QFETCH(bool, preceding);
    QFETCH(QString, expected);
    auto rs = temaList();
    rs->setCurrentIndex(index);
    const QString deleted = rs->value("TemaName").toString();
    QVERIFY(rs->remove(preceding ? RowSet::AfterDelete::Preceding : RowSet::AfterDelete::Following));
    QCOMPARE(rs->count(), 3);
    QVERIFY(!names(*rs).contains(deleted));
    QCOMPARE(rs->value("TemaName").toString(), expected);
    QCOMPARE(dbCount("select count(*) from TEMA"), 3);
}

// The insert reuses key (2, 0), which the test expects to be refused by PK_TEMA. The row must stay
// in Insert state with its entered values, so changing only TemaCode is enough to post it.
void TestRowSet::refusedInsertIsReportedAndStaysEditable() {
    auto rs = temaList();
    rs->insert();
    rs->setValue("TemaCode", 2);
    rs->setValue("TemaLevel", 0); // the key of an existing topic
    rs->setValue("TemaName", "дубликат");
    QVERIFY(!rs->post());
    QCOMPARE(m_msgs.shown.size(), 1);
    QCOMPARE(m_msgs.last().caption, QString("Ошибка"));
    QCOMPARE(m_msgs.last().icon, MessageService::Icon::Error);
    QVERIFY2(m_msgs.last().text.contains("PK_TEMA"), qPrintable(m_msgs.last().text));
    QCOMPARE(rs->state(), RowSet::State::Insert);
    QCOMPARE(rs->value("TemaName").toString(), QString("дубликат"));
    QCOMPARE(dbCount("select count(*) from TEMA"), 4);
    rs->setValue("TemaCode", 50);
    QVERIFY(rs->post()); // corrected, it goes through
    QCOMPARE(dbCount("select count(*) from TEMA"), 5);
}

void TestRowSet::refusedDeleteIsReportedAndTheListStays() {
    auto person = m_dbs.createPerson(QStringLiteral("person%1.fdb").arg(m_n));
    db::Transaction& tr = person->defaultTransaction();
    db::exec(tr, "insert into FIRM values (1, 'ООО \"Энергия\"')");
    db::exec(tr, "insert into FIRM values (2, 'АО \"Трелон\"')");
    db::exec(tr, "insert into POST values (1, 'Электромонтер')");
    db::exec(tr, "insert into PERSON values (1, 'Иванов Иван Иванович', 2, 1)");
    tr.commit();
    // The empty insert, update and generator strings leave this list with a delete statement only.
    RowSet firms(tr,
                 {"select * from FIRM order by FirmCode", "", "", "delete from FIRM where FirmCode=:OLD_FirmCode",
                  {"FirmCode"}, "", ""},
                 &m_msgs);
    firms.open();
    // Under the ordering, index 1 is FirmCode 2. The test expects its delete to be refused,
    // reported under "Ошибка", and to leave the list and browse state unchanged. Index 0 is
    // expected to be deleted.
    firms.setCurrentIndex(1);
    QVERIFY(!firms.remove());
    QCOMPARE(m_msgs.shown.size(), 1);
    QCOMPARE(m_msgs.last().caption, QString("Ошибка"));
    QCOMPARE(firms.count(), 2);
    QCOMPARE(firms.currentIndex(), 1);
    QCOMPARE(firms.state(), RowSet::State::Browse);
    // A refused delete does not change state, so a second attempt is refused and reported again.
    QVERIFY(firms.remove() == false && m_msgs.shown.size() == 2); // still refused, still reported
    firms.setCurrentIndex(0);
    QVERIFY(firms.remove()); // the unused enterprise goes
    QCOMPARE(firms.count(), 1);
}

void TestRowSet::locateMatchesEveryKeyFieldOrDoesNotMove() {
    // Topic 3 now exists at levels 0 and 1, so locate has to match both key fields to choose
    // between the two rows.
    db::exec(m_bank->defaultTransaction(), "insert into TEMA values (3, 1, 'Работы на высоте, уровень 1')");
    m_bank->defaultTransaction().commit();
    auto rs = temaList();
    // Field names are given in upper case here and in mixed case below; the test expects both
    // forms to match.
    QVERIFY(rs->locate({{"TEMACODE", 3}, {"TEMALEVEL", 1}}));
    QCOMPARE(rs->value("TemaName").toString(), QStringLiteral("Работы на высоте, уровень 1"));
    QVERIFY(rs->locate({{"TemaCode", 3}, {"TemaLevel", 0}}));
    QCOMPARE(rs->value("TemaName").toString(), QStringLiteral("Работы на высоте"));
    const int at = rs->currentIndex();
    // Level 2 matches no row, so locate returns false and the current index stays where it was.
    QVERIFY(!rs->locate({{"TemaCode", 3}, {"TemaLevel", 2}}));
    QCOMPARE(rs->currentIndex(), at);
}

void TestRowSet::detailListReadsItsMasterParameters() {
    db::Transaction& tr = m_bank->defaultTransaction();
    db::exec(tr, "insert into TEMADOC values (1, 0, 10, 0)");
    db::exec(tr, "insert into TEMADOC values (1, 0, 11, 0)");
    db::exec(tr, "insert into TEMADOC values (2, 0, 10, 0)");
    tr.commit();
    // The select takes its :TemaCode and :TemaLevel from setParams. No update or delete statement
    // is given.
    RowSet docs(tr,
                {"select * from TEMADOC where TemaCode=:TemaCode AND TemaLevel= :TemaLevel order by DocCode",
                 "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (:TemaCode, :TemaLevel, "
                 ":DocCode, :DocLevel)",
                 "", "", {"TemaCode", "TemaLevel", "DocCode", "DocLevel"}, "", ""},
                &m_msgs);
    docs.setParams({{"TemaCode", 1}, {"TemaLevel", 0}});
    docs.open();
    QCOMPARE(docs.count(), 2);
    docs.insert();
    docs.setValue("DocCode", 12);
    docs.setValue("DocLevel", 0);
    QVERIFY(docs.post()); // master values fill the new row's TemaCode and TemaLevel
    QCOMPARE(docs.count(), 3);
    QCOMPARE(dbCount("select count(*) from TEMADOC where TemaCode=1 and DocCode=12"), 1);
    // Opening again with new parameters rereads the rows, leaving one document for topic 2.
    docs.setParams({{"TemaCode", 2}, {"TemaLevel", 0}});
    docs.open();
    QCOMPARE(docs.count(), 1);
    QVERIFY(docs.rows().first().has("DOCLEVEL")); // field names known
}

// Builds main on a QCoreApplication, so the tests need no GUI.
QTEST_GUILESS_MAIN(TestRowSet)
#include "tst_rowset.moc"
