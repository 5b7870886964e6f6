// What every program gets from its start: Russian texts and formats whatever the system's locale
// (CTest runs this under LANG=C.UTF-8), questions whose first answer loses nothing, the general
// error report for what a handler lets escape, and a clean end on SIGTERM.
#include "DbError.h"
#include "ProgramStart.h"
#include "QtMessageService.h"
#include "RussianText.h"
#include "TestDatabases.h"
#include "protocols/ProtocolData.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <csignal>

#ifndef ZELV_STUDYDESK_EXE
#error "ZELV_STUDYDESK_EXE must name the studydesk program"
#endif

using Default = MessageService::Default;
Q_DECLARE_METATYPE(MessageService::Default)

namespace {
QString plain(QString text) { return text.remove(u'&'); }
bool hasCyrillic(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF; });
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void qtsOwnTextsAreRussian();
    void datesAndNumbersAreRussian();
    void questionsSpeakRussianAndOfferTheirDefault_data();
    void questionsSpeakRussianAndOfferTheirDefault();
    void anExceptionEscapingAHandlerIsReportedAndTheProgramGoesOn();
    void sigtermEndsEveryEventLoop();
    void aProgramEndsCleanlyOnSigterm();
};

void TestStartup::qtsOwnTextsAreRussian() {
    qInfo("LANG=%s", qgetenv("LANG").constData());
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close | QDialogButtonBox::Save |
                         QDialogButtonBox::Open);
    QCOMPARE(plain(box.button(QDialogButtonBox::Cancel)->text()), QString("Отмена"));
    QCOMPARE(plain(box.button(QDialogButtonBox::Close)->text()), QString("Закрыть"));
    QCOMPARE(plain(box.button(QDialogButtonBox::Save)->text()), QString("Сохранить"));
    QCOMPARE(plain(box.button(QDialogButtonBox::Open)->text()), QString("Открыть"));

    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            items << plain(a->text()).section(u'\t', 0, 0);
    QVERIFY2(items.contains("Копировать") && items.contains("Вставить"), qPrintable(items.join('|')));

    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto* lookIn = files.findChild<QLabel*>("lookInLabel");
    QVERIFY(lookIn);
    QVERIFY2(hasCyrillic(lookIn->text()), qPrintable(lookIn->text()));
}

void TestStartup::datesAndNumbersAreRussian() {
    const QDateTime at(QDate(2026, 12, 12), QTime(19, 35, 19));
    QCOMPARE(protocols::Format::dateTime(at), QString("12.12.2026 19:35:19"));
    QCOMPARE(protocols::Format::dateTime(QDate(2027, 12, 10)), QString("10.12.2027"));
    QCOMPARE(protocols::Format::listMark(6.3333), QString("6,33"));
    QCOMPARE(ru::number(0.9), QString("0,9"));
    // Widgets that format by themselves (date editors, the calendar, spin boxes) use the default.
    QCOMPARE(QLocale().toString(QDate(2027, 12, 10), QLocale::ShortFormat), QString("10.12.2027"));
    QCOMPARE(QLocale().toString(0.9), QString("0,9"));
    QVERIFY(hasCyrillic(QLocale().monthName(12)));
}

void TestStartup::questionsSpeakRussianAndOfferTheirDefault_data() {
    QTest::addColumn<Default>("defaultButton");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("offered");
    // Esc and then Enter on a question that loses data: both say "Нет".
    QTest::newRow("Enter on a destructive question") << Default::No << int(Qt::Key_Return) << false << "Нет";
    QTest::newRow("Esc") << Default::No << int(Qt::Key_Escape) << false << "Нет";
    QTest::newRow("Enter where Да loses nothing") << Default::Yes << int(Qt::Key_Return) << true << "Да";
}

void TestStartup::questionsSpeakRussianAndOfferTheirDefault() {
    QFETCH(Default, defaultButton);
    QFETCH(int, key);
    QFETCH(bool, answer);
    QFETCH(QString, offered);
    QtMessageService messages;
    QStringList buttons;
    QString offeredText;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        offeredText = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key(key));
    });
    QCOMPARE(messages.question("Внимание!", "Прервать тестирование?", defaultButton), answer);
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Да", "Нет"}));
    QCOMPARE(offeredText, offered);

    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttons().first()->text(), QString("ОК"));
        box->accept();
    });
    messages.error("Ошибка", "Текст");
}

void TestStartup::anExceptionEscapingAHandlerIsReportedAndTheProgramGoesOn() {
    auto* app = qobject_cast<GuardedApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    QStringList reports;
    app->setReport([&reports](const QString& text) { reports << text; });

    // A handler that lets a database error out, as a window might when its file is gone. (A timer's
    // handler: one behind a click is caught the same way, but the event Qt was delivering then leaks,
    // which the leak checker of sanitized builds would count against the test.)
    TestDatabases dbs;
    QTimer::singleShot(0, this, [&dbs] {
        db::Connection missing(TestDatabases::params(dbs.path("нет такой.fdb")));
        missing.open();
    });
    QTRY_COMPARE(reports.size(), 1);
    QVERIFY2(reports.first().startsWith("Файл базы данных не найден.\r\n"), qPrintable(reports.first()));
    QVERIFY2(reports.first().contains("нет такой.fdb"), qPrintable(reports.first()));

    // A queued call that throws any other error: its own text.
    QMetaObject::invokeMethod(this, [] { throw std::runtime_error("Сбой записи"); }, Qt::QueuedConnection);
    QTRY_COMPARE(reports.size(), 2);
    QCOMPARE(reports.last(), QString("Сбой записи"));

    // The program goes on: a window's button still works.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QPushButton("Другое", &window);
    layout->addWidget(other);
    int otherClicks = 0;
    connect(other, &QPushButton::clicked, this, [&otherClicks] { ++otherClicks; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(other, Qt::LeftButton);
    QCOMPARE(otherClicks, 1);
    QCOMPARE(reports.size(), 2);
    app->setReport({});
}

void TestStartup::sigtermEndsEveryEventLoop() {
    startup::quitOnSignals();
    // The database client sets up its own handlers on its first attach; they must not take over.
    TestDatabases dbs;
    dbs.createBank("bank.fdb")->close();

    bool innerReturned = false;
    QTimer::singleShot(0, this, [&innerReturned] {
        // A modal dialog's loop inside the program's: both end.
        QEventLoop inner;
        QTimer::singleShot(50, [] { ::raise(SIGTERM); });
        inner.exec();
        innerReturned = true;
    });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(innerReturned);
}

void TestStartup::aProgramEndsCleanlyOnSigterm() {
    QTemporaryDir start;
    QProcess program;
    program.setWorkingDirectory(start.path());
    program.start(QStringLiteral(ZELV_STUDYDESK_EXE), {});
    QVERIFY(program.waitForStarted());
    // Ready once it catches SIGTERM: the handlers are set before the main window shows.
    const QString status = QStringLiteral("/proc/%1/status").arg(program.processId());
    const auto catchesTerm = [&status] {
        QFile f(status);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(catchesTerm(), 60000);
    QTest::qWait(500);
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

int main(int argc, char* argv[]) {
    GuardedApplication app(argc, argv);
    if (!startup::installRussian(app))
        qWarning("Qt's Russian translations are not installed (qt6-translations-l10n)");
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
