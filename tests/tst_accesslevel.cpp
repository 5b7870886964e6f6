// The access level: what the user typed read as a level, the level kept in SYS, and setting it in
// the bank and in the program at once, or in neither.
#include "RecordingMessages.h"
#include "TestDatabases.h"
#include "tst_admin_fixture.h"

#include "bankcraft/core/AccessLevel.h"

#include "AppContext.h"

#include <QtTest>

using namespace bankcraft;

// Each slot opens its own connections to the banks created once in initTestCase.
class TestAccessLevel : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;

  private slots:
    // One bank as it is, and one whose level cannot be written.
    void initTestCase() {
        m_dbs.createBank("bank.fdb", true, 3);
        // Before every update of SYS, the guarded bank raises E_STOP, so writing a level there
        // fails. The exception is committed before the trigger that raises it is created.
        auto guarded = m_dbs.createBank("guarded.fdb", true, 3);
        db::Transaction& tr = guarded->defaultTransaction();
        db::exec(tr, "create exception E_STOP 'остановлено'");
        tr.commit();
        db::exec(tr, "create trigger STOP_LEVEL for SYS before update as begin exception E_STOP; end");
        tr.commit();
    }

    // Leading blanks and a plus sign are accepted, but a trailing blank is not. A value too large
    // for an int counts as not an integer and leaves level 0, while a negative value keeps its
    // number.
    void typedLevel_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<AccessLevel::Input>("input");
        QTest::addColumn<int>("level");
        QTest::newRow("zero") << "0" << AccessLevel::Input::Valid << 0;
        QTest::newRow("leading blanks") << "   7" << AccessLevel::Input::Valid << 7;
        QTest::newRow("plus sign") << "+3" << AccessLevel::Input::Valid << 3;
        QTest::newRow("blanks only") << "   " << AccessLevel::Input::Empty << 0;
        QTest::newRow("nothing") << "" << AccessLevel::Input::Empty << 0;
        QTest::newRow("negative") << "-1" << AccessLevel::Input::Negative << -1;
        QTest::newRow("letters") << "abc" << AccessLevel::Input::NotInteger << 0;
        QTest::newRow("fraction") << "2.5" << AccessLevel::Input::NotInteger << 0;
        QTest::newRow("trailing blank") << "7 " << AccessLevel::Input::NotInteger << 0;
        QTest::newRow("too large") << "99999999999" << AccessLevel::Input::NotInteger << 0;
    }
    void typedLevel() {
        QFETCH(QString, typed);
        QFETCH(AccessLevel::Input, input);
        QFETCH(int, level);
        const AccessLevel::Parsed p = AccessLevel::parse(typed);
        QCOMPARE(p.input, input);
        QCOMPARE(p.level, level);
    }

    void levelInSys_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("level"); // -1: no level
        QTest::newRow("number") << "4" << 4;
        QTest::newRow("blanks around") << " 4 " << 4;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("word") << "четыре" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void levelInSys() {
        QFETCH(QString, content);
        QFETCH(int, level);
        QCOMPARE(AccessLevel::fromContent(content).value_or(-1), level);
    }

    // Every refused row leaves the level at 3 both in the program and in the bank. Blank input is
    // refused without any message.
    void setLevel_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("failingWrite");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("level");
        QTest::newRow("new level") << "   7" << false << true << "Новый уровень доступа установлен" << 7;
        QTest::newRow("zero") << "0" << false << true << "Новый уровень доступа установлен" << 0;
        QTest::newRow("blanks only") << "  " << false << false << QString() << 3;
        QTest::newRow("not a number")
            << "abc" << false << false << "Введите новый уровень доступа (целое положительное число)" << 3;
        QTest::newRow("negative") << "-1" << false << false << "Уровень доступа не может быть меньше нуля"
                                  << 3;
        QTest::newRow("write refused")
            << "5" << true << false << "Не удалось записать новое значение уровня доступа в БД" << 3;
    }
    void setLevel() {
        QFETCH(QString, typed);
        QFETCH(bool, failingWrite);
        QFETCH(bool, set);
        QFETCH(QString, message);
        QFETCH(int, level);
        const QString file = m_dbs.path(failingWrite ? "guarded.fdb" : "bank.fdb");
        db::Connection bank(TestDatabases::params(file));
        // The ordinary bank is reset to 3 before each row because an earlier row may have changed
        // it. The guarded bank refuses updates, so it keeps the level it was created with, which
        // its row expects to be 3.
        if (!failingWrite) {
            bankfx::sys(bank.defaultTransaction(), "CurLevel", "3");
            bank.defaultTransaction().commit();
        }
        RecordingMessages msgs;
        AppContext ctx(ProgramKind::Bankcraft, m_dbs.dir(), m_dbs.dir(), m_dbs.path("none.INI"), &msgs);
        ctx.DB_BTZ().setDatabaseName(file);
        ctx.CurLevel = 3;

        // Returns true only when the bank and ctx.CurLevel were both changed; the next two checks
        // confirm both sides.
        QCOMPARE(AccessLevel::set(ctx, typed), set);
        QCOMPARE(ctx.CurLevel, level);
        QCOMPARE(bankfx::curLevel(bank), QString::number(level));
        if (message.isEmpty()) {
            QVERIFY(msgs.shown.isEmpty());
            return;
        }
        // Exactly one message, with the warning caption. Its text only has to start with the
        // expected one, and its icon is Error only for the refused write.
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.last().caption, QString("Внимание"));
        QVERIFY2(msgs.last().text.startsWith(message), qPrintable(msgs.last().text));
        QCOMPARE(msgs.last().icon,
                 failingWrite ? MessageService::Icon::Error : MessageService::Icon::Information);
    }
};

QTEST_GUILESS_MAIN(TestAccessLevel)
#include "tst_accesslevel.moc"
