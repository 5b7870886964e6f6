// The administration windows of the designer: the progress window, the menu actions with their file
// dialogs and questions, the report shown before a receipt, and the export by programmes.
#include "RecordingMessages.h"
#include "TestDatabases.h"
#include "WidgetDriver.h"
#include "tst_admin_fixture.h"

#include "bankcraft/core/AdminActions.h"
#include "bankcraft/core/BankCopy.h"
#include "bankcraft/core/NewDatabase.h"
#include "bankcraft/ui/AdminMenu.h"
#include "bankcraft/ui/TfmDBCopy.h"
#include "bankcraft/ui/TfmMessage.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "Settings.h"
#include "protocols/ReportPreview.h"

#include <QCheckBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

using namespace bankcraft;

namespace {

// Returns an empty string when the file cannot be opened; Latin-1 maps each byte to one character.
QString readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// The stages the progress window shows while an action runs: it lets the window paint, and so lets
// this sampler look at it.
class StageSampler : public QObject {
  public:
    // A zero-interval timer fires only when the event loop runs with nothing else pending, so
    // samples are taken only while the running action lets events through.
    StageSampler() {
        m_timer.setInterval(0);
        // A stage text is added only if it differs from the last one seen, so many samples of one
        // stage give one entry.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (TfmMessage* m = TfmMessage::current())
                if (seen.isEmpty() || seen.last() != m->stageText())
                    seen << m->stageText();
        });
        m_timer.start();
    }
    // Distinct consecutive stage texts, in the order they were shown.
    QStringList seen;

  private:
    // A member, so sampling stops when the sampler leaves scope.
    QTimer m_timer;
};

} // namespace

// Each test gets a fresh copy of a template bank made once, and a new context over that copy.
class TestAdminUi : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    RecordingMessages m_msgs;
    std::unique_ptr<AppContext> m_ctx;
    QString m_bankFile;

  private slots:
    // The template is filled by smallBank at level 2 and committed there.
    void initTestCase() { bankfx::smallBank(m_dbs.createBank("template.fdb")->defaultTransaction()); }
    void init() {
        // The counter gives each test a new file name, since copied refuses an existing target.
        static int n = 0;
        m_bankFile = bankfx::copied(m_dbs, m_dbs, "template.fdb", QStringLiteral("bank%1.fdb").arg(++n));
        // The messages are reset before the context is made, and the context keeps a pointer to
        // m_msgs.
        m_msgs = RecordingMessages();
        m_ctx = std::make_unique<AppContext>(ProgramKind::Bankcraft, m_dbs.dir(), m_dbs.dir(),
                                             m_dbs.path("none.INI"), &m_msgs);
        // Only the name is set; the connection is opened by whatever action first needs it.
        m_ctx->DB_BTZ().setDatabaseName(m_bankFile);
    }
    void cleanup() {
        // Every test must leave no progress window open and no question it did not script an
        // answer for.
        QVERIFY(!TfmMessage::current());
        QVERIFY(m_msgs.unexpectedQuestions.isEmpty());
        // The context goes first, then leftover dialogs are deleted.
        m_ctx.reset();
        deleteLeftoverDialogs();
    }

    // The progress window is a single, modeless, always-on-top window shared by every stage call,
    // ignores Escape, and exists only while its WindowProgress does.
    void progressWindowIsOneAndGoesWithItsAction() {
        QWidget owner;
        {
            WindowProgress progress(&owner);
            progress.stage("Перенос сведений о вопросах", 10);
            TfmMessage* m = TfmMessage::current();
            QVERIFY(m);
            QCOMPARE(m->windowTitle(), QString("Внимание"));
            QVERIFY(m->windowFlags() & Qt::WindowStaysOnTopHint);
            QVERIFY(!m->isModal());
            QVERIFY(m->findChild<QLabel*>("lbMess"));
            progress.stage("Перенос сведений об ответах", 60);
            // Opening again while one is shown returns the same window and does not create a
            // second one.
            QCOMPARE(TfmMessage::open(&owner), m);
            QCOMPARE(m->findChild<QLabel*>("lbMess")->text(), QString("Перенос сведений об ответах"));
            QCOMPARE(m->findChild<QProgressBar*>("pb")->value(), 60);
            // Escape must not close the window while its action is still running.
            QTest::keyClick(m, Qt::Key_Escape);
            QCOMPARE(TfmMessage::current(), m);
        }
        QVERIFY(!TfmMessage::current());
    }

    void prepareAsksBeforeReplacingAFile() {
        const QString file = m_dbs.path("old.fdb");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        // files feeds the next file dialog and answers the next question; answering No here must
        // leave the old file and the closed bank alone.
        m_msgs.files << file;
        m_msgs.answers << false;
        runPrepareUpdate(*m_ctx, nullptr);
        QCOMPARE(readAll(file), QString("old"));
        QCOMPARE(m_msgs.shown.size(), 1);
        QCOMPARE(m_msgs.last().caption, QString());
        QCOMPARE(m_msgs.last().text, QString("Файл %1 уже существует.\r\nПереписать?").arg(file));
        QCOMPARE(m_msgs.last().defaultButton, MessageService::Default::No);
        QVERIFY(!m_ctx->DB_BTZ().isOpen());
        // A file dialog is recorded as its folder, filter and default extension.
        QCOMPARE(m_msgs.fileDialogs.first(), (QStringList{m_dbs.dir(), "Файлы БД|*.fdb", "fdb"}));

        // "Да" replaces it.
        m_msgs.clear();
        m_msgs.files << file;
        m_msgs.answers << true;
        // The sampler is created before the run so it sees every stage.
        StageSampler sampler;
        runPrepareUpdate(*m_ctx, nullptr);
        QCOMPARE(m_msgs.last().caption, QString("Экспорт"));
        QCOMPARE(m_msgs.last().text,
                 QString("Подготовка обновления БД завершена. Сформирован файл\r\n") + file);
        QCOMPARE(sampler.seen, QStringList({"Перенос сведений о темах и документах",
                                            "Перенос сведений о вопросах", "Перенос сведений об ответах"}));
        db::Connection package(TestDatabases::params(file, m_ctx->settings().packageUser));
        // Level 3 is the template's 2 raised by one; the package is opened with the package
        // account.
        QCOMPARE(bankfx::curLevel(package), QString("3"));
    }

    // A cancelled dialog does nothing, and the bank's own file is never overwritten.
    void fileChoicesThatWriteNothing() {
        // With no files queued both dialogs come back cancelled, and nothing is shown.
        runPrepareUpdate(*m_ctx, nullptr);
        runExportAll(*m_ctx, nullptr);
        QVERIFY(m_msgs.shown.isEmpty());
        const auto before = bankfx::content(m_ctx->DB_BTZ());
        // Choosing the bank's own file is refused with one message, and its content is unchanged.
        m_msgs.files << m_bankFile;
        runExportAll(*m_ctx, nullptr);
        QCOMPARE(m_msgs.shown.size(), 1);
        QVERIFY(m_msgs.last().text.startsWith(QString("Файл %1 - это БД тестовых заданий").arg(m_bankFile)));
        QCOMPARE(bankfx::content(m_ctx->DB_BTZ()), before);
    }

    void exportFailureIsReportedAndLeavesNoFile() {
        // The bank is opened first so the raw insert below has a live connection.
        QVERIFY(ensureConnectedForTest());
        const QString file = m_dbs.path("broken.fdb");
        db::exec(m_ctx->DB_BTZ().defaultTransaction(), "insert into SYS (Param, Content) values ('X', 'y')");
        m_ctx->DB_BTZ().defaultTransaction().commit();
        // A schema script that lacks SYS makes the copy fail half-way.
        QFile script(m_dbs.path("nosys.sql"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        QFile full(m_ctx->settings().bankSchemaScript);
        QVERIFY(full.open(QIODevice::ReadOnly));
        script.write(full.readAll().replace("CREATE TABLE SYS", "CREATE TABLE SYS_OTHER"));
        script.close();
        // The variable is set only around the construction of ctx, so this context alone gets the
        // script without SYS; m_ctx keeps the full one.
        qputenv("ZELV_BANK_SCRIPT", script.fileName().toLocal8Bit());
        AppContext ctx(ProgramKind::Bankcraft, m_dbs.dir(), m_dbs.dir(), m_dbs.path("none.INI"), &m_msgs);
        qunsetenv("ZELV_BANK_SCRIPT");
        ctx.DB_BTZ().setDatabaseName(m_bankFile);
        m_msgs.files << file;
        runExportAll(ctx, nullptr);
        QCOMPARE(m_msgs.last().caption, QString("Ошибка"));
        QVERIFY(m_msgs.last().text.startsWith("Ошибка экспорта БД\r\n"));
        QCOMPARE(m_msgs.last().icon, MessageService::Icon::Error);
        // A failed export must remove the file it started.
        QVERIFY(!QFile::exists(file));
    }

    void receiptShowsItsReportFirst() {
        // A package made from this bank, then the bank loses a question and gains one of its own.
        const QString package = m_dbs.path("package.fdb");
        m_msgs.files << package;
        // The package file does not exist yet, so no question is asked and no answer is queued.
        runPrepareUpdate(*m_ctx, nullptr);
        db::Transaction& tr = m_ctx->DB_BTZ().defaultTransaction();
        // After this the package holds question 4, which the bank lacks, and the bank holds
        // question 30 at level 1, which the package lacks.
        db::exec(tr, "delete from QUEST where SysQuestCode = 4");
        bankfx::question(tr, {30, 1, 1, 1, "Вопрос, которого нет в пакете?", {}, {}});
        tr.commit();

        m_msgs.clear();
        m_msgs.files << package;
        // The single answer confirms the receipt after the report is shown.
        m_msgs.answers << true;
        QString reportText;
        // Each dialog is closed at once; only the report preview gives up its text.
        runReceiveUpdate(*m_ctx, nullptr, [&](QDialog& d) {
            auto* preview = qobject_cast<protocols::ReportPreview*>(&d);
            if (preview)
                reportText = preview->document()->toPlainText();
            d.close();
            return 0;
        });
        QVERIFY(reportText.contains("Удаляемые тестовые задания\nВОПРОС  ранга 1   № 30"));
        QVERIFY(reportText.contains("Добавляемые тестовые задания\nВОПРОС  ранга 0   № 4"));
        QCOMPARE(m_msgs.last().text, QString("Обновление БД выполнено успешно."));
        // The level is checked both in memory and in SYS: the package's 3 replaces the bank's 2.
        QCOMPARE(m_ctx->CurLevel, 3);
        QCOMPARE(bankfx::curLevel(m_ctx->DB_BTZ()), QString("3"));
    }

    void exportByProgrammesWindow() {
        QWidget owner;
        TfmDBCopy* seen = nullptr;
        QStringList rows;
        runExportByProgrammes(*m_ctx, &owner, [&](QDialog& d) {
            seen = qobject_cast<TfmDBCopy*>(&d);
            QTableView* view = seen->grid()->view();
            // Column 0 is the programme code and column 3 a count; for smallBank it reads 2, 1 and
            // 1, matching the questions in programmes 5, 6 and 9.
            for (int r = 0; r < view->model()->rowCount(); ++r)
                rows << view->model()->index(r, 0).data().toString() + ":" +
                            view->model()->index(r, 3).data().toString();
            view->clearSelection();
            // A click with nothing selected must only ask for a choice; this is the first message
            // checked below.
            click(&d, "bCopy");
            // Programmes 5 and 9 marked, all questions not asked for.
            view->selectionModel()->select(view->model()->index(0, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            view->selectionModel()->select(view->model()->index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            m_msgs.files << m_dbs.path("progs.fdb");
            click(&d, "bCopy");
            return 0;
        });
        QVERIFY(seen);
        QCOMPARE(seen->windowTitle(), QString("Выгрузка базы данных"));
        QCOMPARE(rows, QStringList({"5:2", "6:1", "9:1"}));
        QCOMPARE(m_msgs.shown.first().text, QString("Выберите программы для копирования"));
        QCOMPARE(m_msgs.last().caption, QString("Выгрузка"));
        db::Connection copy(TestDatabases::params(m_dbs.path("progs.fdb")));
        QCOMPARE(bankfx::content(copy, {"PROGRAMM"})["PROGRAMM"].size(), 2);
        QCOMPARE(bankfx::content(copy, {"QUEST"})["QUEST"].size(), 3);

        // The window is kept with its list as first read.
        bankfx::programme(m_ctx->DB_BTZ().defaultTransaction(), 10, 0, "Новая", {});
        m_ctx->DB_BTZ().defaultTransaction().commit();
        TfmDBCopy* again = nullptr;
        runExportByProgrammes(*m_ctx, &owner, [&](QDialog& d) {
            again = qobject_cast<TfmDBCopy*>(&d);
            return 0;
        });
        QCOMPARE(again, seen);
        QVERIFY(!again->findChild<QCheckBox*>("cbAllQuestions")->isChecked());
        QCOMPARE(again->grid()->view()->model()->rowCount(), 3);
    }

  private:
    // Opens the bank's connection and reports whether it is now open.
    bool ensureConnectedForTest() {
        m_ctx->DB_BTZ().open();
        return m_ctx->DB_BTZ().isOpen();
    }
};

// QTEST_MAIN creates a full application object, which the widgets here need.
QTEST_MAIN(TestAdminUi)
#include "tst_adminui.moc"
