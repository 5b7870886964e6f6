// Russian forms of dates, numbers and counted nouns, independent of the system's locale.
#include "RussianText.h"

#include <QtTest>

class TestRussianText : public QObject {
    Q_OBJECT
private slots:
    // The default locale is set to C for the whole run, so any Russian decimal comma, date order
    // or noun form seen below must come from the ru functions and not from the system.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void nounAgreesWithItsCount_data();
    void nounAgreesWithItsCount();
    void datesAndTimesHaveTheRussianFormWhateverTheLocale();
    void numbersUseTheDecimalComma_data();
    void numbersUseTheDecimalComma();
    void numbersAreReadWithCommaOrPoint_data();
    void numbersAreReadWithCommaOrPoint();
};

// The counts cover each of the three forms: a last digit 1 outside 11 takes "минута" (1, 21, 101),
// a last digit 2 to 4 outside 12 to 14 takes "минуты" (2, 22, 1004), and everything else takes
// "минут" (0, 5, 11, 14, 111, 112); -1 checks that a negative count agrees like 1.
void TestRussianText::nounAgreesWithItsCount_data() {
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("text");
    const struct {
        qint64 n;
        const char* text;
    } cases[] = {{0, "0 минут"},     {1, "1 минута"},     {2, "2 минуты"},     {4, "4 минуты"},
                 {5, "5 минут"},     {11, "11 минут"},    {12, "12 минут"},    {14, "14 минут"},
                 {21, "21 минута"},  {22, "22 минуты"},   {25, "25 минут"},    {101, "101 минута"},
                 {111, "111 минут"}, {112, "112 минут"},  {1004, "1004 минуты"}, {-1, "-1 минута"}};
    // Each row is named by its count, such as "21", so a failing case names itself.
    for (const auto& c : cases)
        QTest::newRow(QByteArray::number(c.n).constData()) << c.n << QString::fromUtf8(c.text);
}

void TestRussianText::nounAgreesWithItsCount() {
    QFETCH(qint64, n);
    QFETCH(QString, text);
    QCOMPARE(ru::counted(n, "минута", "минуты", "минут"), text);
}

void TestRussianText::datesAndTimesHaveTheRussianFormWhateverTheLocale() {
    const QDateTime dt(QDate(2026, 12, 12), QTime(19, 35, 19));
    QCOMPARE(ru::dateTime(dt), QStringLiteral("12.12.2026 19:35:19"));
    QCOMPARE(ru::date(QDate(2027, 1, 5)), QStringLiteral("05.01.2027"));
    QCOMPARE(ru::time(QTime(7, 3, 9)), QStringLiteral("07:03:09"));
    // An invalid date gives an empty string, not zeros or a placeholder.
    QCOMPARE(ru::date(QDate()), QString());
}

void TestRussianText::numbersUseTheDecimalComma_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // A decimals value of -1 gives the shortest form, so 0.9 keeps its one digit and 4.0 shows no
    // fraction; 12345.5 shows that no group separator is put in.
    QTest::newRow("two decimals") << 6.333 << 2 << "6,33";
    QTest::newRow("shortest") << 0.9 << -1 << "0,9";
    QTest::newRow("whole") << 4.0 << -1 << "4";
    QTest::newRow("no group separator") << 12345.5 << 1 << "12345,5";
}

void TestRussianText::numbersUseTheDecimalComma() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(ru::number(value, decimals), text);
}

void TestRussianText::numbersAreReadWithCommaOrPoint_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    // Both separators are read, and surrounding spaces are accepted; letters, an empty string and
    // a second comma all fail, and each failure returns 0.
    QTest::newRow("comma") << "0,9" << true << 0.9;
    QTest::newRow("point") << " 0.9 " << true << 0.9;
    QTest::newRow("whole") << "7" << true << 7.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
}

void TestRussianText::numbersAreReadWithCommaOrPoint() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // The flag starts as the opposite of the expected one, so the check passes only if parseNumber
    // really writes it.
    bool good = !ok;
    QCOMPARE(ru::parseNumber(text, &good), value);
    QCOMPARE(good, ok);
}

QTEST_GUILESS_MAIN(TestRussianText)
#include "tst_russiantext.moc"
