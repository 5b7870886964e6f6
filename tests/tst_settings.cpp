// The configuration file (Windows-1251 INI), the recent connection lists and the settings that
// replace built-in accounts and paths.
#include "AppContext.h"
#include "Cp1251.h"
#include "IniFile.h"
#include "RecentList.h"
#include "RecordingMessages.h"
#include "Settings.h"

#include <QtTest>

// Each test writes its own file into the temporary directory, so no test reads another's
// leftovers.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void iniIsReadAsWindows1251WithCaseInsensitiveNames();
    void iniWriteKeepsForeignLinesAndAddsSections();
    void iniWriteToAnImpossiblePathFails();
    void iniKeepsEveryByteItReadsAndTheRecentListHasNoBlankRows();
    void missingIniReadsEmpty();
    void recentListPutsTheNewestFirstWithoutDuplicates_data();
    void recentListPutsTheNewestFirstWithoutDuplicates();
    void rememberedConnectionGoesToItsKindsSection();
    void settingsComeFromEnvironmentThenIniThenDefaults();

private:
    // Writes the raw bytes unchanged into a new file named p1.INI, p2.INI and so on, and returns
    // its path; the caller decides the encoding.
    QString write(const QByteArray& bytes) {
        const QString name = m_dir.filePath(QStringLiteral("p%1.INI").arg(++m_n));
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return name;
    }
    // The directory lives as long as the test object, and its files go with it.
    QTemporaryDir m_dir;
    int m_n = 0;
};

void TestSettings::iniIsReadAsWindows1251WithCaseInsensitiveNames() {
    // The text is encoded to Windows-1251 before it is written, so the comparisons below only pass
    // if the reader decodes those bytes back into the same Cyrillic. A ';' comment line comes
    // before the first section.
    const QString name = write(cp1251::fromUnicode("; заметка\r\n[DB_BTZ]\r\nName1=сервер:/база/ЗЕЛВ.fdb\r\n"
                                                   "name2 = host:alias\r\n[Picture]\r\nPath=C:\\Рисунки\\a.jpg\r\n"));
    IniFile ini(name);
    QCOMPARE(ini.value("db_btz", "NAME1"), QStringLiteral("сервер:/база/ЗЕЛВ.fdb"));
    // The key "name2 " still finds Name2, so the key side is trimmed, but the value keeps the
    // space that follows '='.
    QCOMPARE(ini.value("DB_BTZ", "Name2"), QStringLiteral(" host:alias"));
    QCOMPARE(ini.value("Picture", "Path"), QStringLiteral("C:\\Рисунки\\a.jpg"));
    // A key is looked up only in its own section, and a missing key or section gives a null
    // QString.
    QCOMPARE(ini.value("Picture", "Name1"), QString());
    QCOMPARE(ini.value("Nope", "Path"), QString());
}

// The expected file shows how writing works. A new key goes after the last key of its section and
// before the blank line. An existing key is replaced where it stands and keeps the file's spelling
// of its section and key. A new section is added at the end. Comment and blank lines stay, and
// line ends stay CRLF.
void TestSettings::iniWriteKeepsForeignLinesAndAddsSections() {
    const QString name = write("; keep me\r\n[DB_BTZ]\r\nName1=a\r\n\r\n[Other]\r\nX=1\r\n");
    IniFile ini(name);
    ini.setValue("Picture", "Path", QStringLiteral("/картинки/щит.png"));
    ini.setValue("DB_BTZ", "Name2", "b");
    ini.setValue("other", "x", "2");
    QVERIFY(ini.save());
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(cp1251::toUnicode(f.readAll()),
             QStringLiteral("; keep me\r\n[DB_BTZ]\r\nName1=a\r\nName2=b\r\n\r\n[Other]\r\nX=2\r\n"
                            "[Picture]\r\nPath=/картинки/щит.png\r\n"));
    // A fresh reader shows that the Cyrillic value came through the encoding on disk.
    IniFile again(name);
    QCOMPARE(again.value("Picture", "Path"), QStringLiteral("/картинки/щит.png"));
}

// The parent folders do not exist, so save() cannot create the file and reports false.
void TestSettings::iniWriteToAnImpossiblePathFails() {
    IniFile ini(m_dir.filePath("no/such/folder/p.INI"));
    ini.setValue("Picture", "Path", "x");
    QVERIFY(!ini.save());
    QCOMPARE(ini.value("Picture", "Path"), QString("x")); // kept in memory
}

// The unassigned byte can only survive if a line that is not touched is written back as the bytes
// that were read. Name1 holds an empty value and must not count as a recent entry.
void TestSettings::iniKeepsEveryByteItReadsAndTheRecentListHasNoBlankRows() {
    // 0x98 is the one byte that Windows-1251 leaves unassigned.
    const QString name = write("[Other]\r\nNote=a\x98" "b\r\n[DB_Prot]\r\nName1=\r\nName2=srv:x\r\n");
    IniFile ini(name);
    RecentList::push(ini, "DB_Prot", "srv:y");
    QVERIFY(ini.save());
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY2(f.readAll().contains("Note=a\x98" "b\r\n"), "the unassigned byte did not survive");
    // entries() gives only the non-blank slots: the pushed srv:y first, then srv:x. It reads from
    // a new IniFile, so it sees what save() wrote.
    QCOMPARE(RecentList::entries(IniFile(name), "DB_Prot"), (QStringList{"srv:y", "srv:x"}));
}

void TestSettings::missingIniReadsEmpty() {
    IniFile ini(m_dir.filePath("absent.INI"));
    // read() always gives four slots, and they are blank when the file does not exist.
    QCOMPARE(RecentList::read(ini, "DB_Prot"), QStringList(4, QString()));
}

// The "before" values become Name1..NameN, and "after" is the four slots that read() gives. "fifth
// drops the oldest": pushing e onto a,b,c,d gives e,a,b,c, and d falls off. "gaps close": blanks
// are removed before the shift. A pushed value is trimmed, so "  a " matches a. An empty push
// changes nothing.
void TestSettings::recentListPutsTheNewestFirstWithoutDuplicates_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("pushed");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("into empty") << QStringList{} << "a" << QStringList{"a", "", "", ""};
    QTest::newRow("to top") << QStringList{"a", "b"} << "c" << QStringList{"c", "a", "b", ""};
    QTest::newRow("existing moves up") << QStringList{"a", "b", "c"} << "c" << QStringList{"c", "a", "b", ""};
    QTest::newRow("fifth drops the oldest") << QStringList{"a", "b", "c", "d"} << "e" << QStringList{"e", "a", "b", "c"};
    QTest::newRow("gaps close") << QStringList{"", "b", "", "d"} << "e" << QStringList{"e", "b", "d", ""};
    QTest::newRow("blanks trimmed") << QStringList{"a"} << "  a " << QStringList{"a", "", "", ""};
    QTest::newRow("empty ignored") << QStringList{"a"} << "" << QStringList{"a", "", "", ""};
}

void TestSettings::recentListPutsTheNewestFirstWithoutDuplicates() {
    QFETCH(QStringList, before);
    QFETCH(QString, pushed);
    QFETCH(QStringList, after);
    // The file is never saved here; push and read both use this same in-memory object.
    IniFile ini(m_dir.filePath(QStringLiteral("r%1.INI").arg(++m_n)));
    // The keys are numbered from 1: Name1 to Name4.
    for (int i = 0; i < before.size(); ++i)
        ini.setValue("DB_Pers", QStringLiteral("Name%1").arg(i + 1), before.at(i));
    RecentList::push(ini, "DB_Pers", pushed);
    QCOMPARE(RecentList::read(ini, "DB_Pers"), after);
}

// Each DbKind has its own section: Prot goes to DB_Prot and Bank to DB_BTZ, while DB_Pers stays
// blank. Because the check reads a new IniFile, rememberConnection must have saved to disk.
void TestSettings::rememberedConnectionGoesToItsKindsSection() {
    RecordingMessages msgs;
    const QString ini = m_dir.filePath("remember.INI");
    AppContext ctx(ProgramKind::Bankcraft, m_dir.path(), QString(), ini, &msgs);
    QVERIFY(ctx.rememberConnection(DbKind::Prot, "srv:/data/prot.fdb"));
    QVERIFY(ctx.rememberConnection(DbKind::Bank, "srv:/data/btz.fdb"));
    QVERIFY(ctx.rememberConnection(DbKind::Prot, "srv:/data/prot2.fdb"));
    IniFile check(ini);
    QCOMPARE(RecentList::read(check, "DB_Prot"), (QStringList{"srv:/data/prot2.fdb", "srv:/data/prot.fdb", "", ""}));
    QCOMPARE(RecentList::read(check, "DB_BTZ"), (QStringList{"srv:/data/btz.fdb", "", "", ""}));
    QCOMPARE(RecentList::read(check, "DB_Pers"), QStringList(4, QString()));
}

// With no INI file, load() gives the built-in values, and the schema script paths must point at
// files that exist.
void TestSettings::settingsComeFromEnvironmentThenIniThenDefaults() {
    const Settings defaults = Settings::load(nullptr);
    QCOMPARE(defaults.dbUser, QString("DEMO"));
    QCOMPARE(defaults.dbPassword, QString("wendalorik"));
    QCOMPARE(defaults.createUser, QString("SYSDBA"));
    QCOMPARE(defaults.packageUser, QString("ZELV"));
    QVERIFY2(QFile::exists(defaults.bankSchemaScript), qPrintable(defaults.bankSchemaScript));
    QVERIFY(QFile::exists(defaults.personSchemaScript) && QFile::exists(defaults.protSchemaScript));

    // The INI sets the user, the password and the bank script. The environment also sets the
    // password, and its value wins over the INI.
    const QString name = write("[Access]\r\nUser=STATION\r\nPassword=secret1\r\n[Schema]\r\nBank=/opt/zelv/bank.sql\r\n");
    IniFile ini(name);
    qputenv("ZELV_DB_PASSWORD", "from-env");
    const Settings s = Settings::load(&ini);
    // Unset right after loading, so the variable does not reach later tests or loads.
    qunsetenv("ZELV_DB_PASSWORD");
    QCOMPARE(s.dbUser, QString("STATION"));
    QCOMPARE(s.dbPassword, QString("from-env"));
    QCOMPARE(s.bankSchemaScript, QString("/opt/zelv/bank.sql"));
    // The create password appears in neither the INI nor the environment, so it stays at its
    // default.
    QCOMPARE(s.createPassword, defaults.createPassword);

    // The connect time-out: 15 seconds unless a positive number says otherwise.
    QCOMPARE(defaults.connectTimeout, 15);
    // 40 is positive and is taken; -3 is not, so the time-out falls back to 15.
    IniFile timeouts(write("[Connect]\r\nTimeout=40\r\n"));
    QCOMPARE(Settings::load(&timeouts).connectTimeout, 40);
    IniFile nonsense(write("[Connect]\r\nTimeout=-3\r\n"));
    QCOMPARE(Settings::load(&nonsense).connectTimeout, 15);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
