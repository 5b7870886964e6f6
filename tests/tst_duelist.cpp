// Who is due for a knowledge check: the latest protocol per employee, programme and testing type,
// the days left, the filters, the CSV file and the printout, and the window over them.
#include "AppContext.h"
#include "Cp1251.h"
#include "RecordingMessages.h"
#include "RussianText.h"
#include "TestDatabases.h"
#include "WidgetDriver.h"
#include "protocols/DueList.h"
#include "protocols/DueListReport.h"
#include "protocols/ReportPreview.h"
#include "protocols/TfmDueList.h"
#include "protocols/TfmProtView.h"
#include "tst_protocol_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

using namespace protocols;

// Registers the two enums with Qt's meta-type system, which QTest::addColumn and QFETCH need in
// order to carry them as data columns.
Q_DECLARE_METATYPE(protocols::DueMark)
Q_DECLARE_METATYPE(protocols::DuePeriod)

namespace {

// Names, programmes, enterprises and positions shared by the tests. The surname, the first word of
// each name, is what most expected lists compare.
const QString kIvanov = QStringLiteral("Иванов Иван Иванович");
const QString kPetrov = QStringLiteral("Петров Пётр Петрович");
const QString kSidorova = QStringLiteral("Сидорова Анна Ивановна");
const QString kKuznetsov = QStringLiteral("Кузнецов Олег Иванович");
const QString kOrlov = QStringLiteral("Орлов Игорь Сергеевич");
const QString kSmirnov = QStringLiteral("Смирнов Иван Петрович");
const QString kSafety = QStringLiteral("Охрана труда");
const QString kElectro = QStringLiteral("Электробезопасность");
const QString kEnergo = QStringLiteral("Энергосбыт");
const QString kHeat = QStringLiteral("Теплосеть");
const QString kFitter = QStringLiteral("Электромонтёр");
const QString kForeman = QStringLiteral("Мастер");

// Builds a protocol in memory, without a database. Every one was tested on 10.01.2025 at 09:00
// under "Аттестация" with mark 5, so only the person, enterprise, position, programme, next date
// and card flag set rows apart. The CSV test's "10.01.2025" for Ёлкин comes from this default.
DueProtocol protocol(int code, const QString& fio, const QString& firm, const QString& post,
                     const QString& prog, const QDate& nextDate, bool card = false) {
    DueProtocol p;
    p.protCode = code;
    p.testedAt = dueMoment(QDateTime(QDate(2025, 1, 10), QTime(9, 0)));
    p.fio = fio;
    p.firmName = firm;
    p.postName = post;
    p.progName = prog;
    p.testName = QStringLiteral("Аттестация");
    p.mark = 5.0;
    p.cardSet = card;
    p.nextDate = nextDate;
    return p;
}

// Keeps the rows' order and cuts each name at its first blank, so "Иванов Иван Иванович" gives
// "Иванов".
QStringList surnames(const QList<DueRow>& rows) {
    QStringList out;
    for (const DueRow& r : rows)
        out << r.fio.section(u' ', 0, 0);
    return out;
}

// Builds a protocol to be written into the protocol database, always of Энергосбыт and with one
// topic of one question. An invalid next date turns off showNextDate, which is how a testing type
// without a next date is written.
fixture::Protocol written(const QString& fio, const QString& prog, const QDateTime& cur, const QDate& next) {
    fixture::Protocol p;
    p.fio = fio;
    p.firm = kEnergo;
    p.prog = prog;
    p.curDate = cur;
    p.showNextDate = next.isValid();
    p.nextDate = next;
    p.topics = {{1,
                 0,
                 QStringLiteral("Допуск"),
                 {fixture::question(11, QStringLiteral("Кто допускается?"), 2, 1, {1})}}};
    return p;
}

// Reads the display text of one column through the grid's model, so it sees the rows left after
// the window's filters, in the order shown.
QStringList shownColumn(const TfmDueList& w, DueColumn column) {
    QStringList out;
    const QAbstractItemModel* m = w.grid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, int(column)).data().toString();
    return out;
}

// An uncoloured row has no background value, and value<QColor>() of an empty variant gives an
// invalid QColor, which compares equal to QColor().
QColor background(const TfmDueList& w, int row) {
    return w.grid()->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>();
}

// Looks a child up by its object name; a wrong name gives a null pointer, which the callers
// dereference.
template <typename T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

// Tests the due list itself (rows, cells, marks, filters, CSV and printout), built from protocols
// in memory, and the TfmDueList window over a real protocol database.
class TestDueList : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    // The list itself.
    void latestProtocolPerEmployeeProgrammeAndTypeWins();
    void latestProtocolDecidesWhetherSomethingIsDue();
    void cardSetIsTheProtocolNameWithoutTheCard_data();
    void cardSetIsTheProtocolNameWithoutTheCard();
    void daysLeftAndColourFollowTheCalendar_data();
    void daysLeftAndColourFollowTheCalendar();
    void filtersKeepTheRowsTheyName_data();
    void filtersKeepTheRowsTheyName();
    void csvIsWindows1251WithSemicolonsAndQuotedFields();
    void printoutNamesTheFilterAndDateAndColoursTheRows();

    // The window.
    void switchingFiltersChangesRowsAndColours();
    void latestProtocolOpensInTheViewer_data();
    void latestProtocolOpensInTheViewer();
    void untestedEmployeesComeFromThePersonnelList();
    void unreadablePersonnelListLeavesTheUntestedOff();
    void printAndCsvTakeTheRowsShown();

  private:
    // A fresh protocol database and the program's context over it, made on first use in a test: the
    // tests of the list alone need neither.
    AppContext& ctx();
    // The comma expression calls ctx() first so that m_conn exists, then writes the protocol and
    // returns what fixture::write gives, which the tests compare with protCode.
    int write(const fixture::Protocol& p) { return (ctx(), fixture::write(*m_conn, p)); }
    QList<DueRow> readList(const QDate& today, const DueFilter& filter);

    TestDatabases m_dbs;
    // Counts the protocol databases made, so that each test that needs one gets a file name of its
    // own.
    int m_n = 0;
    std::unique_ptr<db::Connection> m_conn;
    // Records the messages shown, the questions asked and the file dialogs opened, and hands out
    // the file names queued in files as the dialogs' answers.
    RecordingMessages m_msgs;
    QTemporaryDir m_tmp;
    // Reset in cleanup before m_conn; ctx() makes it again on first use in the next test.
    std::unique_ptr<AppContext> m_ctx;
};

// Clears what the previous test recorded, so shown, last() and fileDialogs speak of this test
// only.
void TestDueList::init() {
    m_msgs = RecordingMessages();
}

// Makes the connection first because the context's protocol database is pointed at its file name.
// The program folder, the data folder and the INI file all lie in m_tmp.
AppContext& TestDueList::ctx() {
    if (!m_ctx) {
        m_conn = m_dbs.createProt(QStringLiteral("prot%1.fdb").arg(++m_n));
        m_ctx = std::make_unique<AppContext>(ProgramKind::Testdesk, m_tmp.path(), m_tmp.path(),
                                             m_tmp.filePath("program.INI"), &m_msgs);
        m_ctx->DB_Prot().setParams(TestDatabases::params(m_conn->databaseName()));
        m_ctx->DB_Prot().open();
    }
    return *m_ctx;
}

// The windows are local objects of the tests, so by now none may be left. The context goes before
// the connection it was opened over. Any question asked without a prepared answer fails the test.
void TestDueList::cleanup() {
    deleteLeftoverDialogs();
    QVERIFY(!TfmDueList::instance());
    QVERIFY(!TfmProtView::instance());
    m_ctx.reset();
    m_conn.reset();
    QVERIFY2(m_msgs.unexpectedQuestions.isEmpty(), qPrintable(m_msgs.unexpectedQuestions.join('|')));
}

// Reads every protocol in one transaction and commits before filtering. Today is passed in, so
// these results do not depend on the clock.
QList<DueRow> TestDueList::readList(const QDate& today, const DueFilter& filter) {
    ctx();
    db::Transaction tr(*m_conn);
    const DueList list(DueDb::readProtocols(tr));
    tr.commit();
    return list.filtered(filter, today);
}

// A row's key is the person, enterprise, programme and testing type. Within a key the latest test
// date and time wins, and on a tie the later record wins; names are matched regardless of case and
// blanks. A card protocol, another type and another enterprise each give a row of their own.
void TestDueList::latestProtocolPerEmployeeProgrammeAndTypeWins() {
    const QDateTime jan2025(QDate(2025, 1, 20), QTime(10, 0));
    write(written(kPetrov, kSafety, QDateTime(QDate(2023, 3, 10), QTime(9, 0)), QDate(2024, 3, 10)));
    write(written(kPetrov, kSafety, jan2025, QDate(2026, 1, 20)));
    // Recorded later, but of an earlier test (a run recorded afterwards): it does not win.
    write(written(kPetrov, kSafety, QDateTime(QDate(2024, 5, 5), QTime(9, 0)), QDate(2025, 5, 5)));
    // The same test date and time, the name typed in other letters and blanks: the later record wins.
    const int latest =
        write(written(QStringLiteral("ПЕТРОВ  Пётр   петрович "), kSafety, jan2025, QDate(2026, 2, 1)));
    // Recorded after it, but an hour earlier on the same day: the time of day counts.
    write(written(kPetrov, kSafety, jan2025.addSecs(-3600), QDate(2026, 6, 1)));
    // A card of a set named like the programme, another testing type, a namesake elsewhere: rows of
    // their own.
    fixture::Protocol card =
        written(kPetrov, kSafety + QStringLiteral(". Билет 4"), jan2025, QDate(2026, 3, 1));
    card.card = true;
    const int cardCode = write(card);
    fixture::Protocol otherType = written(kPetrov, kSafety, jan2025, QDate(2026, 4, 1));
    otherType.testName = QStringLiteral("Проверка");
    const int typeCode = write(otherType);
    fixture::Protocol namesake = written(kPetrov, kSafety, jan2025, QDate(2026, 5, 1));
    namesake.firm = kHeat;
    const int namesakeCode = write(namesake);

    DueFilter all;
    all.period = DuePeriod::All;
    // On 01.01.2026 the All period keeps every row, and the expected rows come in the order of
    // their next dates.
    const QList<DueRow> rows = readList(QDate(2026, 1, 1), all);
    QStringList seen;
    for (const DueRow& r : rows)
        seen << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(r.protCode)
                    .arg(r.fio, r.firmName, r.programmeText(), r.testName, ru::date(r.nextDate));
    // The winning row shows the name as that record typed it, not as the other records did.
    const QString fio = QStringLiteral("ПЕТРОВ  Пётр   петрович ");
    QCOMPARE(
        seen,
        (QStringList{
            QStringLiteral("%1|%2|Энергосбыт|Охрана труда|Аттестация|01.02.2026").arg(latest).arg(fio),
            QStringLiteral("%1|%2|Энергосбыт|Билеты: Охрана труда|Аттестация|01.03.2026")
                .arg(cardCode)
                .arg(kPetrov),
            QStringLiteral("%1|%2|Энергосбыт|Охрана труда|Проверка|01.04.2026").arg(typeCode).arg(kPetrov),
            QStringLiteral("%1|%2|Теплосеть|Охрана труда|Аттестация|01.05.2026")
                .arg(namesakeCode)
                .arg(kPetrov),
        }));
}

// Only the latest protocol of a key counts, so its next date alone decides whether the row is due.
void TestDueList::latestProtocolDecidesWhetherSomethingIsDue() {
    const QDate today(2026, 6, 15);
    // Overdue, then tested again under a type without a next date: nothing is due any more.
    write(written(kIvanov, kSafety, QDateTime(QDate(2024, 1, 10), QTime(9, 0)), QDate(2025, 1, 10)));
    const int ended = write(written(kIvanov, kSafety, QDateTime(QDate(2025, 2, 1), QTime(9, 0)), QDate()));
    // First without a next date, then with one that has passed: due again.
    write(written(kPetrov, kSafety, QDateTime(QDate(2024, 1, 10), QTime(9, 0)), QDate()));
    const int due =
        write(written(kPetrov, kSafety, QDateTime(QDate(2025, 2, 1), QTime(9, 0)), QDate(2026, 6, 1)));

    // 01.06.2026 lies 14 days before 15.06.2026, so Петров is overdue. The Soon period keeps him
    // as well, since it takes overdue rows in.
    for (DuePeriod period : {DuePeriod::Overdue, DuePeriod::Soon}) {
        DueFilter f;
        f.period = period;
        const QList<DueRow> rows = readList(today, f);
        QCOMPARE(surnames(rows), QStringList{QStringLiteral("Петров")});
        QCOMPARE(rows.first().protCode, due);
        QCOMPARE(dueCell(rows.first(), DueColumn::DaysLeft, today), QStringLiteral("-14"));
    }
    // Under All, rows without a next date come after the others. Иванов's row keeps its last date
    // but shows no next date, no days left and no mark.
    DueFilter all;
    all.period = DuePeriod::All;
    const QList<DueRow> rows = readList(today, all);
    QCOMPARE(surnames(rows), (QStringList{QStringLiteral("Петров"), QStringLiteral("Иванов")}));
    const DueRow& free = rows.last();
    QCOMPARE(free.protCode, ended);
    QCOMPARE(dueMark(free, today, 30), DueMark::None);
    QCOMPARE(dueCell(free, DueColumn::NextDate, today), QString());
    QCOMPARE(dueCell(free, DueColumn::DaysLeft, today), QString());
    QCOMPARE(dueCell(free, DueColumn::LastDate, today), QStringLiteral("01.02.2025"));
}

// A card protocol's name is the set's name followed by ". " and the card's name. Of the known sets
// that fit the name, the longest is taken.
void TestDueList::cardSetIsTheProtocolNameWithoutTheCard_data() {
    QTest::addColumn<QString>("progName");
    QTest::addColumn<QStringList>("known");
    QTest::addColumn<QString>("set");
    QTest::newRow("set and card") << "ПТЭ. Билет 3" << QStringList() << "ПТЭ";
    // With no known sets, the name is cut at its last ". ".
    QTest::newRow("point in the set's name")
        << "Правила. Часть 1. Билет 2" << QStringList() << "Правила. Часть 1";
    QTest::newRow("point in the card's name, set known")
        << "Комплект. Билет 1. Пожар" << QStringList{"Другой", "Комплект"} << "Комплект";
    // "А. Б" beats "А" because it is longer and is still followed by ". " in the name.
    QTest::newRow("the longest known set") << "А. Б. В" << QStringList{"А", "А. Б"} << "А. Б";
    // "ПТЭ. Б" begins the name as a string but is not followed there by ". ". So it does not fit,
    // and the name is cut as if no set were known.
    QTest::newRow("known sets that do not fit") << "ПТЭ. Билет 3" << QStringList{"ПТЭ. Б"} << "ПТЭ";
    QTest::newRow("no card name") << "Без билета" << QStringList() << "Без билета";
}

void TestDueList::cardSetIsTheProtocolNameWithoutTheCard() {
    QFETCH(QString, progName);
    QFETCH(QStringList, known);
    QFETCH(QString, set);
    QCOMPARE(cardSetOf(progName, known), set);
}

// Days left counts the calendar days from today to the next date and is negative once the date has
// passed. A row is Soon from 0 up to the period's days and Overdue below 0. For example,
// 28.02.2024 to 01.03.2024 crosses 29.02 and gives 2.
void TestDueList::daysLeftAndColourFollowTheCalendar_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("next");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("days");
    QTest::addColumn<DueMark>("mark");
    QTest::newRow("today") << QDate(2026, 3, 1) << QDate(2026, 3, 1) << 30 << "0" << DueMark::Soon;
    QTest::newRow("yesterday") << QDate(2026, 3, 1) << QDate(2026, 2, 28) << 30 << "-1" << DueMark::Overdue;
    QTest::newRow("into the new year")
        << QDate(2026, 12, 30) << QDate(2027, 1, 2) << 30 << "3" << DueMark::Soon;
    QTest::newRow("back into the old year")
        << QDate(2027, 1, 2) << QDate(2026, 12, 30) << 30 << "-3" << DueMark::Overdue;
    QTest::newRow("over a leap day") << QDate(2024, 2, 28) << QDate(2024, 3, 1) << 30 << "2" << DueMark::Soon;
    // 02.12.2026 to 01.01.2027 is 30 days, the period's last day, so the row is still Soon. One
    // day earlier gives 31 and no mark.
    QTest::newRow("last day of the period")
        << QDate(2026, 12, 2) << QDate(2027, 1, 1) << 30 << "30" << DueMark::Soon;
    QTest::newRow("a day after the period")
        << QDate(2026, 12, 1) << QDate(2027, 1, 1) << 30 << "31" << DueMark::None;
    QTest::newRow("a year ahead") << QDate(2025, 12, 31) << QDate(2026, 12, 31) << 30 << "365"
                                  << DueMark::None;
}

// The colour follows the mark: DueColours::Overdue, DueColours::Soon, or an invalid QColor when
// there is no mark.
void TestDueList::daysLeftAndColourFollowTheCalendar() {
    QFETCH(QDate, today);
    QFETCH(QDate, next);
    QFETCH(int, period);
    QFETCH(QString, days);
    QFETCH(DueMark, mark);
    const DueList list({protocol(1, kIvanov, kEnergo, kFitter, kSafety, next)});
    const DueRow& row = list.rows().first();
    QCOMPARE(dueCell(row, DueColumn::DaysLeft, today), days);
    QCOMPARE(dueMark(row, today, period), mark);
    const QColor colour = mark == DueMark::Overdue ? DueColours::Overdue
                          : mark == DueMark::Soon  ? DueColours::Soon
                                                   : QColor();
    QCOMPARE(dueRowColour(row, today, period), colour);
}

// The period selects rows by their days left, and an empty filter string puts no condition on its
// column. When untested is set, the untested come first whatever the period.
void TestDueList::filtersKeepTheRowsTheyName_data() {
    QTest::addColumn<DuePeriod>("period");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("programme");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("untested");
    QTest::addColumn<QStringList>("shown");
    // An empty expectation becomes an empty list, since splitting an empty string would give one
    // empty item.
    const auto row = [](const char* name, DuePeriod period, int days, const QString& firm,
                        const QString& post, const QString& prog, const QString& fio, bool untested,
                        const QString& shown) {
        QTest::newRow(name) << period << days << firm << post << prog << fio << untested
                            << (shown.isEmpty() ? QStringList() : shown.split(u' '));
    };
    const QString any;
    // Иванов overdue by 10 days, Петров due today, Сидорова in 30 days, Кузнецов (card set) in 31,
    // Орлов without a next date; Смирнов of the personnel list never tested.
    row("overdue", DuePeriod::Overdue, 30, any, any, any, any, false, "Иванов");
    row("within 30 days, overdue included", DuePeriod::Soon, 30, any, any, any, any, false,
        "Иванов Петров Сидорова");
    row("within 7 days", DuePeriod::Soon, 7, any, any, any, any, false, "Иванов Петров");
    row("all, without a next date last", DuePeriod::All, 30, any, any, any, any, false,
        "Иванов Петров Сидорова Кузнецов Орлов");
    row("all with the untested first", DuePeriod::All, 30, any, any, any, any, true,
        "Смирнов Иванов Петров Сидорова Кузнецов Орлов");
    row("untested whatever the period", DuePeriod::Overdue, 30, any, any, any, any, true, "Смирнов Иванов");
    row("enterprise", DuePeriod::All, 30, kHeat, any, any, any, false, "Сидорова Кузнецов");
    row("position with the untested", DuePeriod::All, 30, any, kForeman, any, any, true,
        "Смирнов Петров Сидорова");
    row("enterprise and period", DuePeriod::Soon, 30, kEnergo, any, any, any, false, "Иванов Петров");
    // Кузнецов's card set is also named Охрана труда, yet the programme filter leaves it out.
    // Смирнов has no programme and is left out too, although untested is set.
    row("programme, not the card set of its name", DuePeriod::All, 30, any, any, kSafety, any, true,
        "Иванов Сидорова Орлов");
    row("card set", DuePeriod::All, 30, any, any, QStringLiteral("Билеты: Охрана труда"), any, false,
        "Кузнецов");
    // "ИВАНОВ" is also found in the patronymics of Сидорова and Кузнецов, but not in Смирнов's
    // "Иван Петрович".
    row("part of the name in any case", DuePeriod::All, 30, any, any, any, QStringLiteral("ИВАНОВ"), true,
        "Иванов Сидорова Кузнецов");
    // The blanks around the name are dropped, and "пётр" matches "Пётр" in Петров's first name.
    row("name with blanks around", DuePeriod::All, 30, any, any, any, QStringLiteral("  пётр "), false,
        "Петров");
    row("nothing fits", DuePeriod::Overdue, 30, kHeat, any, any, any, false, "");
}

void TestDueList::filtersKeepTheRowsTheyName() {
    QFETCH(DuePeriod, period);
    QFETCH(int, days);
    QFETCH(QString, firm);
    QFETCH(QString, post);
    QFETCH(QString, programme);
    QFETCH(QString, name);
    QFETCH(bool, untested);
    QFETCH(QStringList, shown);
    const QDate today(2026, 6, 15);
    // Against 15.06.2026 these next dates give the days named in the data's comment: 30 for
    // Сидорова, 0 for Петров, none for Орлов, 31 for Кузнецов and -10 for Иванов.
    DueList list({protocol(1, kSidorova, kHeat, kForeman, kSafety, today.addDays(30)),
                  protocol(2, kPetrov, kEnergo, kForeman, kElectro, today),
                  protocol(3, kOrlov, kEnergo, kFitter, kSafety, QDate()),
                  protocol(4, kKuznetsov, kHeat, kFitter, kSafety + QStringLiteral(". Билет 2"),
                           today.addDays(31), true),
                  protocol(5, kIvanov, kEnergo, kFitter, kSafety, today.addDays(-10))});
    // Иванов is on the personnel list as well: tested, so not among the untested.
    list.addUntested({{kIvanov, kEnergo, kFitter}, {kSmirnov, kHeat, kForeman}});
    DueFilter f;
    f.period = period;
    f.days = days;
    f.firmName = firm;
    f.postName = post;
    f.programme = programme;
    f.name = name;
    f.untested = untested;
    QCOMPARE(surnames(list.filtered(f, today)), shown);
}

// The CSV has a header and one line per row, each ended by CR LF, with fields joined by ';'. A
// field holding a quote, a ';' or a line break is put in quotes, with its own quotes doubled. The
// untested row shows "не проверялся" and leaves programme, type, result, next date and days empty.
void TestDueList::csvIsWindows1251WithSemicolonsAndQuotedFields() {
    const QDate today(2026, 1, 25);
    DueProtocol quoted =
        protocol(7, QStringLiteral("Иванов \"Ваня\" Иван"), QStringLiteral("ООО \"Энергия\"; филиал"),
                 kFitter, kSafety, QDate(2026, 1, 20));
    quoted.testedAt = dueMoment(QDateTime(QDate(2025, 1, 20), QTime(10, 30)));
    quoted.mark = 4.0;
    DueProtocol points =
        protocol(8, QStringLiteral("Ёлкин Пётр"), kHeat, kForeman, kElectro, QDate(2026, 3, 1));
    points.mark = 3.3333333; // shown as the viewer shows it
    DueList list({quoted, points});
    list.addUntested({{QStringLiteral("Щукин Яков"), kHeat, QStringLiteral("Мастер\r\nсмены")}});
    DueFilter all;
    all.period = DuePeriod::All;
    all.untested = true;
    const QByteArray csv = dueCsv(list.filtered(all, today), today);

    // A mark of 4.0 loses its fraction, and 3.3333333 is rounded to two places with a comma. The
    // days left are -5 for 20.01.2026 and 35 for 01.03.2026: 6 days to 31 January, 28 in February
    // and 1.
    const QString expected = QStringLiteral(
        "ФИО;Предприятие;Должность;Программа / билеты;Тип тестирования;Последняя проверка;Результат;"
        "Следующая проверка;Осталось дней\r\n"
        "Щукин Яков;Теплосеть;\"Мастер\r\nсмены\";;;не проверялся;;;\r\n"
        "\"Иванов \"\"Ваня\"\" Иван\";\"ООО \"\"Энергия\"\"; филиал\";Электромонтёр;Охрана труда;Аттестация;"
        "20.01.2025;4;20.01.2026;-5\r\n"
        "Ёлкин Пётр;Теплосеть;Мастер;Электробезопасность;Аттестация;10.01.2025;3,33;01.03.2026;35\r\n");
    QCOMPARE(csv, cp1251::fromUnicode(expected));
    // Single bytes of Windows-1251: "ФИО;" and "Ёлкин" as a Russian spreadsheet program reads them.
    QVERIFY(csv.startsWith(QByteArray("\xD4\xC8\xCE;")));
    QVERIFY(csv.contains(QByteArray("\n\xA8\xEB\xEA\xE8\xED ")));
}

void TestDueList::printoutNamesTheFilterAndDateAndColoursTheRows() {
    const QDate today(2026, 1, 25);
    // With 21 days, -3 is Overdue, 21 is still Soon and 22 gets no colour. "ов" is in all three
    // names, so every row is kept.
    const DueList list({protocol(1, kIvanov, kEnergo, kFitter, kSafety, today.addDays(-3)),
                        protocol(2, kPetrov, kEnergo, kFitter, kSafety, today.addDays(21)),
                        protocol(3, kOrlov, kEnergo, kFitter, kSafety, today.addDays(22))});
    DueFilter f;
    f.period = DuePeriod::All;
    f.days = 21;
    f.firmName = kEnergo;
    f.name = QStringLiteral("ов");
    const QList<DueRow> rows = list.filtered(f, today);
    const std::unique_ptr<QTextDocument> doc = buildDueReport(rows, f, today);

    QCOMPARE(doc->metaInformation(QTextDocument::DocumentTitle),
             QStringLiteral("Сроки проверки знаний на 25.01.2026"));
    // The plain text starts with the title, then the filter in words (under All no days are
    // named), then the row count.
    const QStringList lines = doc->toPlainText().split(u'\n');
    QCOMPARE(lines.at(0), QStringLiteral("Сроки проверки знаний на 25.01.2026"));
    QCOMPARE(lines.at(1), QStringLiteral("Все; предприятие: Энергосбыт; ФИО содержит «ов»"));
    QCOMPARE(lines.at(2), QStringLiteral("Записей: 3"));
    // Of the root frame's child frames, the last table found is the one checked.
    QTextTable* table = nullptr;
    for (QTextFrame* frame : doc->rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(frame))
            table = t;
    QVERIFY(table);
    QCOMPARE(table->rows(), 4);
    QCOMPARE(table->format().headerRowCount(), 1);
    // Selects from a cell's first cursor position to its last and returns the selected text.
    const auto cell = [table](int r, int c) {
        QTextCursor cur = table->cellAt(r, c).firstCursorPosition();
        cur.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cur.selectedText();
    };
    QCOMPARE(cell(0, 8), QStringLiteral("Осталось дней"));
    QCOMPARE(cell(1, 0), kIvanov);
    QCOMPARE(cell(1, 8), QStringLiteral("-3"));
    // The first and the last column of each body row carry the row's colour. An uncoloured cell
    // has no background property at all.
    const QList<QColor> colours = {DueColours::Overdue, DueColours::Soon, QColor()};
    for (int r = 0; r < 3; ++r)
        for (int c : {0, 8}) {
            const QTextCharFormat format = table->cellAt(r + 1, c).format();
            QCOMPARE(format.hasProperty(QTextFormat::BackgroundBrush) ? format.background().color()
                                                                      : QColor(),
                     colours[r]);
        }
    // The period's words agree with its number.
    f.period = DuePeriod::Soon;
    QCOMPARE(dueFilterText(f).section(u';', 0, 0), QStringLiteral("В ближайшие 21 день"));
    f.days = 3;
    QCOMPARE(dueFilterText(f).section(u';', 0, 0), QStringLiteral("В ближайшие 3 дня"));
}

void TestDueList::switchingFiltersChangesRowsAndColours() {
    // The window reads today's date itself, so every date here is set relative to the current
    // date.
    const QDate today = QDate::currentDate();
    const QDateTime tested(today.addYears(-1), QTime(9, 0));
    write(written(kIvanov, kSafety, tested, today.addDays(-5)));
    write(written(kPetrov, kSafety, tested, today.addDays(10)));
    write(written(kSidorova, kElectro, tested, today.addDays(100)));
    write(written(kOrlov, kSafety, tested, QDate()));

    TfmDueList w(ctx());
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Сроки проверки знаний"));
    // Within 30 days at first: the overdue row red, the one due soon yellow.
    QVERIFY(child<QRadioButton>(&w, "rbSoon")->isChecked());
    QCOMPARE(child<QSpinBox>(&w, "seDays")->value(), 30);
    QCOMPARE(shownColumn(w, DueColumn::Fio), (QStringList{kIvanov, kPetrov}));
    QCOMPARE(shownColumn(w, DueColumn::DaysLeft), (QStringList{"-5", "10"}));
    QCOMPARE(background(w, 0), DueColours::Overdue);
    QCOMPARE(background(w, 1), DueColours::Soon);

    click(&w, "rbOverdue");
    QCOMPARE(shownColumn(w, DueColumn::Fio), QStringList{kIvanov});
    // Under 30 days, Сидорова (due in 100 days) and Орлов (no next date) stay uncoloured.
    click(&w, "rbAll");
    QCOMPARE(shownColumn(w, DueColumn::Fio), (QStringList{kIvanov, kPetrov, kSidorova, kOrlov}));
    QCOMPARE(background(w, 2), QColor());
    QCOMPARE(background(w, 3), QColor());
    // A longer period colours the further row too.
    child<QSpinBox>(&w, "seDays")->setValue(101);
    // At 101 days, Сидорова's 100 days fall within the period, so her row turns Soon even under
    // All. 101 takes "день" like 21.
    QCOMPARE(child<QLabel>(&w, "lbDays")->text(), QStringLiteral("день"));
    QCOMPARE(background(w, 2), DueColours::Soon);
    click(&w, "rbSoon");
    QCOMPARE(shownColumn(w, DueColumn::Fio), (QStringList{kIvanov, kPetrov, kSidorova}));

    auto* prog = child<QComboBox>(&w, "cbProg");
    QCOMPARE(prog->itemText(0), QStringLiteral("Все"));
    prog->setCurrentText(kElectro);
    QCOMPARE(shownColumn(w, DueColumn::Fio), QStringList{kSidorova});
    prog->setCurrentIndex(0);
    typeInto(&w, "edName", QStringLiteral("петр"));
    QCOMPARE(shownColumn(w, DueColumn::Fio), QStringList{kPetrov});
    // The second number is the four rows read, not the three that the period alone keeps.
    QCOMPARE(child<QLabel>(&w, "lbCount")->text(), QStringLiteral("Строк: 1 из 4"));
    typeInto(&w, "edName", QStringLiteral("никто"));
    QCOMPARE(w.grid()->model()->rowCount(), 0);
    // Nothing to open, print or write.
    for (const char* name : {"bOpen", "bPrint", "bCsv"})
        QVERIFY2(!child<QPushButton>(&w, name)->isEnabled(), name);
    QVERIFY(m_msgs.shown.isEmpty());
}

void TestDueList::latestProtocolOpensInTheViewer_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("button") << "button";
}

// The two protocols share one key, so only the latest, a year old and due in 3 days, is listed.
// Each way of opening it shows that protocol in the Full mode.
void TestDueList::latestProtocolOpensInTheViewer() {
    QFETCH(QString, how);
    const QDate today = QDate::currentDate();
    write(written(kIvanov, kSafety, QDateTime(today.addYears(-2), QTime(9, 0)), today.addDays(-30)));
    const int latest =
        write(written(kIvanov, kSafety, QDateTime(today.addYears(-1), QTime(9, 0)), today.addDays(3)));
    TfmDueList w(ctx());
    w.show();
    QList<std::pair<int, TfmProtView::Mode>> opened;
    // The runner takes the place of running a dialog modally: it records the viewer it is given
    // and returns 0 at once.
    w.setModalRunner([&](QDialog& d) {
        auto* viewer = qobject_cast<TfmProtView*>(&d);
        if (viewer)
            opened << std::make_pair(viewer->protCode(), viewer->mode());
        return 0;
    });
    QTableView* grid = w.grid();
    const QModelIndex first = grid->model()->index(0, 0);
    if (how == "double-click") {
        doubleClickCell(grid, first);
    } else if (how == "Enter") {
        grid->setCurrentIndex(first);
        QTest::keyClick(grid, Qt::Key_Return);
    } else {
        click(&w, "bOpen");
    }
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first, latest);
    QCOMPARE(opened.first().second, TfmProtView::Mode::Full);
    QVERIFY(m_msgs.shown.isEmpty());
}

// Fills a personnel database with two employees, one of them tested, and closes it so that only
// the window opens it again.
void TestDueList::untestedEmployeesComeFromThePersonnelList() {
    auto person = m_dbs.createPerson(QStringLiteral("person%1.fdb").arg(m_n));
    {
        db::Transaction& tr = person->defaultTransaction();
        db::exec(tr, "insert into FIRM (FIRMCODE, FIRMNAME) values (1, :N)", {{"N", kEnergo}});
        db::exec(tr, "insert into POST (POSTCODE, POSTNAME) values (1, :N)", {{"N", kForeman}});
        const QString insert =
            QStringLiteral("insert into PERSON (PERSCODE, FIO, FIRMCODE, POSTCODE) values (:C, :F, 1, 1)");
        db::exec(tr, insert, {{"C", 1}, {"F", kIvanov}});
        db::exec(tr, insert, {{"C", 2}, {"F", kSmirnov}});
        tr.commit();
    }
    person->close();
    ctx().DB_Person().setDatabaseName(person->databaseName());
    write(written(kIvanov, kSafety, QDateTime(QDate::currentDate().addYears(-1), QTime(9, 0)),
                  QDate::currentDate().addDays(-1)));

    TfmDueList w(ctx());
    w.show();
    QCOMPARE(shownColumn(w, DueColumn::Fio), QStringList{kIvanov});
    // The personnel database stays closed until the untested are asked for.
    QVERIFY(!ctx().DB_Person().isOpen());
    click(&w, "cbUntested");
    QVERIFY(ctx().DB_Person().isOpen());
    QCOMPARE(shownColumn(w, DueColumn::Fio), (QStringList{kSmirnov, kIvanov}));
    QCOMPARE(shownColumn(w, DueColumn::LastDate).first(), QStringLiteral("не проверялся"));
    // The untested row comes first, shows "не проверялся" and has no colour.
    QCOMPARE(background(w, 0), QColor());
    // The untested employee has no protocol to open.
    w.grid()->setCurrentIndex(w.grid()->model()->index(0, 0));
    QVERIFY(!child<QPushButton>(&w, "bOpen")->isEnabled());
    w.grid()->setCurrentIndex(w.grid()->model()->index(1, 0));
    QVERIFY(child<QPushButton>(&w, "bOpen")->isEnabled());
    click(&w, "cbUntested");
    QCOMPARE(shownColumn(w, DueColumn::Fio), QStringList{kIvanov});
    QVERIFY(m_msgs.shown.isEmpty());
}

// The personnel database points at a file that is not there. Asking for the untested fails: the
// box goes back to unchecked, one error is shown and the list stays as it was.
void TestDueList::unreadablePersonnelListLeavesTheUntestedOff() {
    ctx().DB_Person().setDatabaseName(m_dbs.path(QStringLiteral("missing.fdb")));
    write(written(kIvanov, kSafety, QDateTime(QDate::currentDate().addYears(-1), QTime(9, 0)),
                  QDate::currentDate().addDays(-1)));
    TfmDueList w(ctx());
    w.show();
    click(&w, "cbUntested");
    QVERIFY(!child<QCheckBox>(&w, "cbUntested")->isChecked());
    QCOMPARE(m_msgs.shown.size(), 1);
    // The connection check says what went wrong, in its own words.
    QVERIFY(m_msgs.last().caption.startsWith(QStringLiteral("Ошибка")));
    QCOMPARE(m_msgs.last().icon, MessageService::Icon::Error);
    QCOMPARE(shownColumn(w, DueColumn::Fio), QStringList{kIvanov});
}

// Under Overdue, two of the three rows are shown, and printing and the CSV take just those two.
// The name with a ';' and quotes checks the CSV's quoting through the window.
void TestDueList::printAndCsvTakeTheRowsShown() {
    const QDate today = QDate::currentDate();
    const QDateTime tested(today.addYears(-1), QTime(9, 0));
    write(written(kIvanov, kSafety, tested, today.addDays(-5)));
    write(written(QStringLiteral("Петров; \"Пётр\""), kSafety, tested, today.addDays(-2)));
    write(written(kSidorova, kSafety, tested, today.addDays(10)));
    TfmDueList w(ctx());
    w.show();
    click(&w, "rbOverdue");
    QCOMPARE(w.shownRows().size(), 2);

    QString title, text;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Captures the preview instead of showing it: its document's title and text, and the printer's
    // orientation.
    w.setModalRunner([&](QDialog& d) {
        auto* preview = qobject_cast<ReportPreview*>(&d);
        if (preview) {
            title = preview->document()->metaInformation(QTextDocument::DocumentTitle);
            text = preview->document()->toPlainText();
            orientation = preview->printer().pageLayout().orientation();
        }
        return 0;
    });
    click(&w, "bPrint");
    QCOMPARE(title, QStringLiteral("Сроки проверки знаний на ") + ru::date(today));
    // "Просрочено" is the Overdue period in words, standing on the filter line by itself.
    QVERIFY(text.contains(QStringLiteral("\nПросрочено\n")));
    QVERIFY(text.contains(kIvanov));
    QVERIFY(!text.contains(kSidorova));
    QCOMPARE(orientation, QPageLayout::Landscape);

    const QString file = m_tmp.filePath("due.csv");
    // The queued file name is the save dialog's answer.
    m_msgs.files.enqueue(file);
    click(&w, "bCsv");
    QCOMPARE(m_msgs.fileDialogs.size(), 1);
    QVERIFY(m_msgs.fileDialogs.first().at(0).endsWith(QStringLiteral(".csv")));
    QFile out(file);
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QString csv = cp1251::toUnicode(out.readAll());
    // Three line ends: the header and the two rows shown.
    QCOMPARE(csv.count(QStringLiteral("\r\n")), 3);
    QVERIFY(csv.contains(QStringLiteral("\r\n\"Петров; \"\"Пётр\"\"\";Энергосбыт;")));
    QVERIFY(!csv.contains(kSidorova));
    QCOMPARE(m_msgs.last().text, QStringLiteral("Файл записан:\r\n") + QDir::toNativeSeparators(file));

    // A folder that is not there: said, and nothing else happens.
    m_msgs.files.enqueue(m_tmp.filePath("missing/due.csv"));
    click(&w, "bCsv");
    QCOMPARE(m_msgs.last().caption, QStringLiteral("Ошибка"));
    QVERIFY(m_msgs.last().text.startsWith(QStringLiteral("Не удалось записать файл ")));
}

QTEST_MAIN(TestDueList)
#include "tst_duelist.moc"
