// The designer's question cards over a real bank: the numbering of cards and its duplicate rule, what
// becomes of a card's questions when the card is renumbered or deleted, putting a question on a card
// and taking it off, the bank lists following the card's question, the printout of a set, and the two
// windows driven as a user would.
#include "tst_bank_fixture.h"

#include "DataGrid.h"
#include "RowSet.h"
#include "GridDriver.h"
#include "bankcraft/core/CardSetEditor.h"
#include "bankcraft/core/CardSetReport.h"
#include "bankcraft/ui/TfmQCard.h"
#include "bankcraft/ui/TfmQCardSet.h"
#include "protocols/ReportPreview.h"

#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace bankcraft;
using bankfixture::Designer;
using bankfixture::dump;

namespace {

// The lines of text of the printout in order, those inside the bands included.
QStringList reportLines(const QTextDocument& doc) {
    QStringList out;
    // QTextDocument::begin and next walk every block, those inside table cells included, so the
    // text of bands is listed; empty blocks are skipped.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (!b.text().isEmpty())
            out << b.text();
    return out;
}

// The headings of the printout: the card bands and the question numbers, in order.
QStringList headings(const QTextDocument& doc) {
    QStringList out;
    // Card bands start with "БИЛЕТ № " and question headings with "ТЕСТОВОЕ".
    for (const QString& line : reportLines(doc))
        if (line.startsWith(u"БИЛЕТ № ") || line.startsWith(u"ТЕСТОВОЕ"))
            out << line;
    return out;
}

} // namespace

// Each test function gets its own bank file from init, filled by bankfixture::fill; tests add
// cards and lines through SQL and read the tables back with dump.
class TstQCards : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    std::unique_ptr<db::Connection> m_bank;
    // Counter that keeps each test's bank file name distinct.
    int m_file = 0;

    void run(const QString& sql, const QVariantMap& params = {}) { bankfixture::run(*m_bank, sql, params); }
    // Each card is named "Билет" and its number, as the expected lists show.
    void addCards(int set, const QList<int>& codes) {
        for (int code : codes)
            run("insert into QCARD (QCardSetCode, QCardCode, QCardName) values (:S, :C, :N)",
                {{"S", set}, {"C", code}, {"N", QStringLiteral("Билет %1").arg(code)}});
    }
    // The question level is always 0.
    void addLine(int set, int card, int quest) {
        run("insert into QCARDLIST (QCardSetCode, QCardCode, SysQuestCode, SysQuestLevel) values (:S, :C, :Q, 0)",
            {{"S", set}, {"C", card}, {"Q", quest}});
    }
    // dump gives each row as its columns joined by "|", such as "2|Билет 2", ordered by card
    // number.
    QStringList cardsOf(int set) {
        return dump(*m_bank, QStringLiteral("select QCardCode, QCardName from QCARD where QCardSetCode = %1 order by 1")
                                 .arg(set));
    }
    // Rows read "card|question", sorted by card and then question.
    QStringList linesOf(int set) {
        return dump(*m_bank, QStringLiteral("select QCardCode, SysQuestCode from QCARDLIST where QCardSetCode = %1 "
                                            "order by 1, 2")
                                 .arg(set));
    }

  private slots:
    void init() {
        m_bank = m_dbs.createBank(QStringLiteral("cards%1.fdb").arg(++m_file), true, 1);
        bankfixture::fill(*m_bank);
    }
    void cleanup() {
        // Dialogs left by a test are deleted before the connection is dropped.
        deleteLeftoverDialogs();
        m_bank.reset();
    }

    // ---- numbering ----

    void aNewCardTakesTheLargestNumberPlusOne_data() {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("expected");
        // Set 2 starts without cards, so the first card gets 1.
        QTest::newRow("the first card of an empty set") << QList<int>{} << 1;
        // Gaps are not filled: the largest, 5, plus one.
        QTest::newRow("after 1, 2 and 5") << QList<int>{1, 2, 5} << 6;
    }
    void aNewCardTakesTheLargestNumberPlusOne() {
        QFETCH(QList<int>, existing);
        QFETCH(int, expected);
        addCards(2, existing);
        Designer d(m_bank->params(), 1);
        CardSetEditor e(*d.dm, 2);
        e.open();
        // insert fills the number and the set code before any field is typed.
        e.cards().insert();
        QCOMPARE(e.cards().value("QCARDCODE").toInt(), expected);
        QCOMPARE(e.cards().value("QCARDSETCODE").toInt(), 2);
        e.cards().setValue("QCARDNAME", QStringLiteral("Новый"));
        // Posting the suggested number raises no message.
        QVERIFY(e.cards().post());
        QVERIFY(cardsOf(2).contains(QStringLiteral("%1|Новый").arg(expected)));
        QVERIFY(d.messages.shown.isEmpty());
    }

    // Card 2 carries question 100; whatever number it ends with, the question goes with it.
    void aSavedCardKeepsItsNumberApartFromTheOthers_data() {
        QTest::addColumn<int>("newCode");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<int>("savedAs");
        QTest::addColumn<QString>("message");
        // 5 is held, so the card is saved as 6, one above the largest, with a notice.
        QTest::newRow("a number another card holds") << 5 << "Билет 2" << 6 << "Билет с кодом 5 уже существует";
        QTest::newRow("a free number") << 7 << "Билет 2" << 7 << "";
        // Keeping its own number is not a clash.
        QTest::newRow("the name only") << 2 << "Билет второй" << 2 << "";
    }
    void aSavedCardKeepsItsNumberApartFromTheOthers() {
        QFETCH(int, newCode);
        QFETCH(QString, newName);
        QFETCH(int, savedAs);
        QFETCH(QString, message);
        addCards(2, {1, 2, 5});
        addLine(2, 2, 100);
        Designer d(m_bank->params(), 1);
        CardSetEditor e(*d.dm, 2);
        e.open();
        QVERIFY(e.cards().locate({{"QCARDCODE", 2}}));
        e.cards().edit();
        e.cards().setValue("QCARDCODE", newCode);
        e.cards().setValue("QCARDNAME", newName);
        QVERIFY(e.cards().post());

        QStringList expected{"1|Билет 1", "5|Билет 5"};
        // The renamed card sorts between 1 and 5 when saved as 2, and after 5 when saved as 6 or
        // 7.
        expected.insert(savedAs < 5 ? 1 : 2, QStringLiteral("%1|%2").arg(savedAs).arg(newName));
        QCOMPARE(cardsOf(2), expected);
        // The card's line moves to its new number with it.
        QCOMPARE(linesOf(2), QStringList{QStringLiteral("%1|100").arg(savedAs)});
        QCOMPARE(e.cards().value("QCARDCODE").toInt(), savedAs);
        // QCNT still counts the one question after the renumbering.
        QCOMPARE(e.cards().value("QCNT").toInt(), 1);
        if (message.isEmpty()) {
            QVERIFY(d.messages.shown.isEmpty());
        } else {
            QCOMPARE(d.messages.shown.size(), 1);
            // The notice's caption has no exclamation mark and uses the information icon.
            QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание"));
            QCOMPARE(d.messages.last().text, message);
            QCOMPARE(d.messages.last().icon, MessageService::Icon::Information);
        }
    }

    void aNewCardTypedWithANumberInUseGetsTheNextFree() {
        addCards(2, {1, 2});
        Designer d(m_bank->params(), 1);
        CardSetEditor e(*d.dm, 2);
        e.open();
        e.cards().insert();
        e.cards().setValue("QCARDCODE", 1);
        e.cards().setValue("QCARDNAME", QStringLiteral("Ещё один"));
        QVERIFY(e.cards().post());
        // With 1 and 2 held, the typed 1 gives way to 3, one above the largest.
        QCOMPARE(cardsOf(2), (QStringList{"1|Билет 1", "2|Билет 2", "3|Ещё один"}));
        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(d.messages.last().text, QStringLiteral("Билет с кодом 1 уже существует"));
    }

    // A deleted card takes its questions along, so the card that next takes its number starts empty;
    // questions an earlier program left under a number no card holds join no new card either.
    void aDeletedCardTakesItsQuestionsAlong() {
        addCards(2, {1, 2});
        addLine(2, 1, 100);
        addLine(2, 2, 101);
        addLine(2, 2, 102);
        addLine(2, 3, 100); // left behind by an earlier program
        Designer d(m_bank->params(), 1);
        CardSetEditor e(*d.dm, 2);
        e.open();
        // last() selects card 2, the higher number.
        e.cards().last();

        // The queued false answers the confirmation with no: remove returns false and nothing is
        // deleted.
        d.messages.answers.enqueue(false);
        QVERIFY(!e.cards().remove());
        QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание!"));
        QCOMPARE(d.messages.last().text, QStringLiteral("Удалить\r\n\"Билет 2\"?"));
        QCOMPARE(d.messages.last().defaultButton, MessageService::Default::No);
        QCOMPARE(linesOf(2), (QStringList{"1|100", "2|101", "2|102", "3|100"}));

        d.messages.answers.enqueue(true);
        QVERIFY(e.cards().remove());
        QCOMPARE(cardsOf(2), QStringList{"1|Билет 1"});
        QCOMPARE(linesOf(2), (QStringList{"1|100", "3|100"}));

        // New cards take 2 and then 3; each starts without questions, number 3 included though a
        // stray line carried it.
        for (int expected : {2, 3}) {
            e.cards().insert();
            e.cards().setValue("QCARDNAME", QStringLiteral("Новый %1").arg(expected));
            QVERIFY(e.cards().post());
            QCOMPARE(e.cards().value("QCARDCODE").toInt(), expected);
            QCOMPARE(e.cards().value("QCNT").toInt(), 0);
            QCOMPARE(e.lines().count(), 0);
        }
        // Giving number 3 to a new card removed the stray line, leaving only card 1's.
        QCOMPARE(linesOf(2), QStringList{"1|100"});
        QVERIFY(d.messages.unexpectedQuestions.isEmpty());
    }

    // ---- lines ----

    void aQuestionStandsOnACardOnce() {
        // Set 1 already has card 1 from the fill; card 2 is added.
        addCards(1, {2});
        Designer d(m_bank->params(), 1);
        CardSetEditor e(*d.dm, 1);
        e.open();
        // Each line is given as a question code and level.
        QCOMPARE(e.addLine({100, 0}), CardSetEditor::AddResult::Added);
        QCOMPARE(e.addLine({102, 0}), CardSetEditor::AddResult::Added);
        QVERIFY(d.messages.shown.isEmpty());
        // The same question and level on the same card is refused with a notice, and the count
        // stays 2.
        QCOMPARE(e.addLine({100, 0}), CardSetEditor::AddResult::AlreadyOnCard);
        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(d.messages.last().text,
                 QStringLiteral("Тестовое задание с кодом 100 и уровнем доступа 0\r\nуже внесено в билет"));
        QCOMPARE(e.lines().count(), 2);
        QCOMPARE(e.cards().value("QCNT").toInt(), 2);

        // Another card of the set may hold it too.
        e.cards().next();
        QCOMPARE(e.cards().value("QCARDCODE").toInt(), 2);
        // Card 2 takes question 100 though card 1 holds it.
        QCOMPARE(e.addLine({100, 0}), CardSetEditor::AddResult::Added);
        QCOMPARE(linesOf(1), (QStringList{"1|100", "1|102", "2|100"}));

        // Taken off at once, without a question; the list stays at the same row.
        e.cards().first();
        e.lines().last();
        // Which question is last depends on the lines' order, so the expected remainder is derived
        // from it.
        const QVariant taken = e.lines().value("SYSQUESTCODE");
        QVERIFY(e.removeLine());
        QCOMPARE(e.lines().count(), 1);
        // After removing the last of two lines, the remaining one is at index 0.
        QCOMPARE(e.lines().currentIndex(), 0);
        QCOMPARE(linesOf(1), (QStringList{QStringLiteral("1|%1").arg(taken.toInt() == 100 ? 102 : 100), "2|100"}));
        QCOMPARE(e.cards().value("QCNT").toInt(), 1);
        // No new message: taking a line off asks nothing.
        QCOMPARE(d.messages.shown.size(), 1);
    }

    void aSetWithoutCardsTakesNoQuestion() {
        Designer d(m_bank->params(), 1);
        CardSetEditor e(*d.dm, 2);
        e.open();
        // Set 2 has no card after the fill, so the question cannot be put anywhere.
        QCOMPARE(e.addLine({100, 0}), CardSetEditor::AddResult::NoCard);
        QCOMPARE(d.messages.last().text, QStringLiteral("В комплекте нет ни одного билета."));
        QVERIFY(linesOf(2).isEmpty());
    }

    void theBankListsFollowTheCardsQuestion() {
        addLine(1, 1, 101); // topic 2/0, document 10/0
        addLine(1, 1, 102); // topic 1/0, document 11/0
        Designer d(m_bank->params(), 1);
        CardSetEditor e(*d.dm, 1);
        e.open();
        // following() must be on for moves in the card's lines to drive the bank lists.
        QVERIFY(e.following());
        // Reports the topic, document and question the bank lists stand on.
        const auto where = [&] {
            return QStringLiteral("%1 %2 %3")
                .arg(d.dm->dstTema().value("TEMACODE").toInt())
                .arg(e.documents().value("DOCCODE").toInt())
                .arg(e.questions().value("SYSQUESTCODE").toInt());
        };
        // Going to 102, 101 and back to 102 shows the lists follow each move, not only the first.
        for (const auto& [quest, expected] : {std::pair{102, "1 11 102"}, {101, "2 10 101"}, {102, "1 11 102"}}) {
            QVERIFY(e.lines().locate({{"SYSQUESTCODE", quest}}));
            QCOMPARE(where(), QString::fromLatin1(expected));
        }
        // Putting the question shown below on the card reads the card again without moving the lists.
        QVERIFY(d.dm->dstTema().locate({{"TEMACODE", 1}}));
        QVERIFY(e.documents().locate({{"DOCCODE", 10}}));
        QCOMPARE(e.addLine({100, 0}), CardSetEditor::AddResult::Added);
        // After adding, topic and document stay put and the question list stands on 100.
        QCOMPARE(where(), QStringLiteral("1 10 100"));
        QCOMPARE(e.lines().count(), 3);
    }

    // ---- printing ----

    void theSetIsPrintedCardByCard() {
        addCards(2, {1, 2, 3});
        for (int quest : {100, 101})
            addLine(2, 1, quest);
        // Card 2 gets its questions in the order 101, 102, 100; card 3 gets none.
        for (int quest : {101, 102, 100})
            addLine(2, 2, quest);
        db::Transaction tr(*m_bank);
        // readCardSet reads the set inside the transaction and cardSetReport builds the document
        // from the title and that data.
        const std::unique_ptr<QTextDocument> doc = cardSetReport(QStringLiteral("Комплект 2"), readCardSet(tr, 2));
        tr.commit();
        // Card 3 has no question and still has its band; every card numbers its questions from 1.
        QCOMPARE(headings(*doc), (QStringList{"БИЛЕТ № 1", "ТЕСТОВОЕ  ЗАДАНИЕ № 1", "ТЕСТОВОЕ  ЗАДАНИЕ № 2",
                                              "БИЛЕТ № 2", "ТЕСТОВОЕ  ЗАДАНИЕ № 1", "ТЕСТОВОЕ  ЗАДАНИЕ № 2",
                                              "ТЕСТОВОЕ  ЗАДАНИЕ № 3", "БИЛЕТ № 3"}));
        const QStringList lines = reportLines(*doc);
        // The printout opens with its title and the set's name.
        QCOMPARE(lines.mid(0, 2), (QStringList{"КОМПЛЕКТ БИЛЕТОВ", "Название: Комплект 2"}));
        QCOMPARE(lines.at(lines.indexOf("БИЛЕТ № 3") + 1), QStringLiteral("Название: Билет 3"));
        // A card's questions come by topic and document: on card 2, 100 (1/10), 102 (1/11), 101 (2/10).
        const qsizetype second = lines.indexOf("БИЛЕТ № 2");
        // After the band heading and the card name come the topic line, the document line, the
        // question heading, the position line and the question text.
        QCOMPARE(lines.mid(second + 2, 5),
                 (QStringList{"Тема: Общие требования", "Документ: Инструкция А", "ТЕСТОВОЕ  ЗАДАНИЕ № 1",
                              "Тема/ур: 1/0        Документ/ур:10/0        Раздел:1        Глава:1        "
                              "Параграф:1        №:1                Код задания/ур:100/0",
                              "Вопрос 100"}));
        QStringList order;
        for (const QString& l : lines.mid(second))
            if (l.startsWith(u"Тема/ур"))
                order << l.section(u':', -1);
        QCOMPARE(order, (QStringList{"100/0", "102/0", "101/0"}));
    }

    void printingShowsTheSetInThePreviewOrSaysItHasNoCard() {
        Designer d(m_bank->params(), 1);
        QStringList shown;
        // Set 1 has a card from the fill, set 2 none.
        for (int set : {1, 2}) {
            d.dm->SelQCardSetCode = set;
            bankfixture::Window<TfmQCard> w(new TfmQCard(*d.dm, QStringLiteral("Комплект %1").arg(set)));
            // Stands in for modal dialogs: a preview yields its headings joined by commas, any
            // other dialog its object name.
            w->setModalRunner([&](QDialog& dialog) {
                auto* preview = qobject_cast<protocols::ReportPreview*>(&dialog);
                shown << (preview ? headings(*preview->document()).join(u',') : dialog.objectName());
                return 0;
            });
            click(w, "bPrint");
        }
        // Only set 1 opened a preview, and its single card has no question heading; set 2 opened
        // no dialog.
        QCOMPARE(shown, QStringList{"БИЛЕТ № 1"});
        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание"));
        // Instead of a preview, set 2 gives the no-card notice.
        QCOMPARE(d.messages.last().text, QStringLiteral("В комплекте нет ни одного билета."));
    }

    // ---- the windows ----

    void theCardsOfASetAreEditedFromTheSetList() {
        Designer d(m_bank->params(), 1);
        bankfixture::Window<TfmQCardSet> sets(new TfmQCardSet(*d.dm));
        QStringList seen;
        // Drives the card window opened by bEdit; any other dialog returns at once.
        sets->setModalRunner([&](QDialog& dialog) {
            auto* cards = qobject_cast<TfmQCard*>(&dialog);
            if (!cards)
                return 0;
            seen << cards->windowTitle();
            cards->show();
            CardSetEditor& e = cards->editor();
            // Question 102 of topic 1/0, document 11/0, put on the card by a double-click.
            [&] {
                QVERIFY(d.dm->dstTema().locate({{"TEMACODE", 1}}));
                QVERIFY(e.documents().locate({{"DOCCODE", 11}}));
                // Double-clicking the first question row puts that question on the current card.
                doubleClickRow(cards->questionGrid(), 0);
            }();
            seen << dump(*m_bank, "select QCardCode, SysQuestCode from QCARDLIST where QCardSetCode = 1").join(u',');
            // Double-clicking the card's line takes it off again, without a confirmation.
            [&] { doubleClickRow(cards->lineGrid(), 0); }();
            seen << QString::number(e.lines().count());
            click(cards, "bExit");
            return 0;
        });
        // bEdit works on the set the set list stands on.
        QVERIFY(d.dm->dstQCardSet().locate({{"QCARDSETCODE", 1}}));
        click(sets, "bEdit");
        QCOMPARE(d.dm->SelQCardSetCode, 1);
        // The window title, the line written by the double-click, and the line count after taking
        // it off.
        QCOMPARE(seen, (QStringList{"Формирование билетов в комплекте \"Комплект 1\"", "1|102", "0"}));
        QVERIFY(linesOf(1).isEmpty());
        QVERIFY(d.messages.shown.isEmpty());
        // The editor closed the topic list it opened.
        QVERIFY(!d.dm->dstTema().isOpen());
    }
};

QTEST_MAIN(TstQCards)
#include "tst_qcards.moc"
