// The learning browser: the three chained levels of a programme with their counts and scroll bars
// (without a window), and the window's wiring of labels, bars, search, pictures and library pages.
#include "WidgetDriver.h"
#include "tst_studydesk_fixture.h"

#include "LibBrowser.h"
#include "RecordSearch.h"
#include "RowSet.h"
#include "SearchConfigs.h"
#include "TfmViewLib.h"
#include "TfmViewPict.h"
#include "studydesk/core/LearnLevels.h"
#include "studydesk/ui/QuestionButtons.h"
#include "studydesk/ui/TfmLearn.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QtTest>

using studydesk::LearnLevels;
using studydesk::TfmLearn;
using studyfixture::Program;

using studyfixture::labelText;
using studyfixture::memoText;

namespace {

// Joins the code and level of the current row as "code/level", e.g. "10/0"; if the current row has
// no fields (count() is zero, as for an empty list), it yields "-" instead.
QString key(const RowSet& rows, const char* code, const char* level) {
    const db::Row& r = rows.current();
    return r.count() ? r.text(code) + u'/' + r.text(level) : QStringLiteral("-");
}

// The current topic, document and question, as "topic:doc/level:question".
QString position(const LearnLevels& lv) {
    // Gives one string to compare before and after a move, e.g. "3:30/0:301" for topic 3, document
    // 30 at level 0 and question 301.
    return lv.topics().current().text("TEMACODE") + u':' + key(lv.documents(), "DOCCODE", "DOCLEVEL") + u':' +
           lv.questions().current().text("SYSQUESTCODE");
}

// Looks up a scroll bar of the window by its object name, such as "sbTema", "sbDoc" or "sbVopr".
QScrollBar* bar(QWidget* w, const char* name) {
    return w->findChild<QScrollBar*>(name);
}

// Formats a bar as "value of min..max", e.g. "1 of 1..5" for the topic bar on the first of five
// topics.
QString range(const QScrollBar* b) {
    return QStringLiteral("%1 of %2..%3").arg(b->value()).arg(b->minimum()).arg(b->maximum());
}

} // namespace

// Qt Test class whose private slots run in order; one bank in m_shared is created once for all
// tests, while each test builds its own Program over it.
class TstLearn : public QObject {
    Q_OBJECT

    studyfixture::SharedBank m_shared;

    // Builds a fresh Program over the shared start directory and bank file and selects programme
    // `progCode` at level 0, so levels and windows made from p->dm open that programme.
    std::unique_ptr<Program> program(int progCode) {
        auto p = std::make_unique<Program>(m_shared.start.path(), m_shared.file);
        p->dm->SelProgCode = progCode;
        p->dm->SelProgLevel = 0;
        return p;
    }

    // The search of the learning browser, answering "Найти" with `text`.
    static void find(TfmLearn& w, const QString& text) {
        // Replaces the prompt with a lambda that returns `text`, so clicking bFind searches
        // without a dialog; `text` is captured by value because the lambda outlives this call.
        w.search().setAskText([text] { return text; });
        click(&w, "bFind");
    }

  private slots:
    // The bank must exist before any test builds a Program; cleanup closes windows such as the
    // picture and library viewers that a test left open.
    void initTestCase() { m_shared.create(); }
    void cleanup() { studyfixture::closeLeftoverWindows(); }

    // ---- the levels ----

    void levelsHoldOnlyWhatLeadsToTheProgramme_data() {
        // Columns: the programme code, one walk line per topic in the form "topic (documents):
        // doc/level[questions]...", and the maxima of the topic, document and question bars in
        // that order.
        QTest::addColumn<int>("programme");
        QTest::addColumn<QStringList>("walk");
        QTest::addColumn<QList<int>>("maxima");
        // Each topic with its documents and their questions, and the document count of the topic.
        QTest::newRow("five topics") << 1
                                     << QStringList{"1 (2): 10/0[101 102] 20/0[103]",
                                                    "2 (2): 10/0[201] 20/1[202]", "3 (1): 30/0[301 302]",
                                                    "4 (1): 20/0[401]", "5 (1): 10/0[501]"}
                                     << QList<int>{5, 2, 2};
        // Programme 2 has one topic with one document of two questions, so the maxima are 1, 1 and
        // 2.
        QTest::newRow("one topic and one document")
            << 2 << QStringList{"3 (1): 30/0[301 302]"} << QList<int>{1, 1, 2};
    }
    void levelsHoldOnlyWhatLeadsToTheProgramme() {
        QFETCH(int, programme);
        QFETCH(QStringList, walk);
        QFETCH(QList<int>, maxima);
        auto p = program(programme);
        LearnLevels lv(p->dm->bank(), p->messages);
        lv.open(programme, 0);
        // Right after open() the bars sit on the first rows, so the document and question maxima
        // are those of topic 1 and its first document, e.g. 2 and 2 in the first row.
        QCOMPARE((QList<int>{lv.bar(LearnLevels::Topic).maximum, lv.bar(LearnLevels::Document).maximum,
                             lv.bar(LearnLevels::Question).maximum}),
                 maxima);
        // The topic count reported by the levels must equal both the expected walk and the rows
        // actually in the topic list.
        QCOMPARE(lv.count(LearnLevels::Topic), walk.size());
        QCOMPARE(lv.topics().count(), walk.size());

        QStringList seen;
        // Bar positions are 1-based, so positions 1 through count() visit every row.
        for (int t = 1; t <= lv.topics().count(); ++t) {
            lv.moveBar(LearnLevels::Topic, t);
            // After each topic move the document count must already match the re-run document
            // list.
            QCOMPARE(lv.count(LearnLevels::Document), lv.documents().count());
            QString line = lv.topics().current().text("TEMACODE") +
                           QStringLiteral(" (%1):").arg(lv.count(LearnLevels::Document));
            for (int d = 1; d <= lv.documents().count(); ++d) {
                lv.moveBar(LearnLevels::Document, d);
                QCOMPARE(lv.count(LearnLevels::Question), lv.questions().count());
                QStringList codes;
                for (const db::Row& q : lv.questions().rows())
                    codes << q.text("SYSQUESTCODE");
                // Appends e.g. " 10/0[101 102]" for a document, building lines like "1 (2):
                // 10/0[101 102] 20/0[103]".
                line += u' ' + key(lv.documents(), "DOCCODE", "DOCLEVEL") + u'[' + codes.join(u' ') + u']';
            }
            seen << line;
        }
        QCOMPARE(seen, walk);
        // Past the ends a bar stays within its range and the lists stay where they are.
        const QString before = position(lv);
        // `before` is taken at the last topic and document reached by the walk; a move far past
        // the maximum and a move to 0 must both leave the lists unchanged.
        lv.moveBar(LearnLevels::Topic, lv.bar(LearnLevels::Topic).maximum + 3);
        lv.moveBar(LearnLevels::Document, 0);
        QCOMPARE(position(lv), before);
        // None of these moves may raise a message.
        QVERIFY(p->messages.shown.isEmpty());
    }

    // Columns: the search text (empty for none), the bar targets moved to in order, the position
    // after each topic change, and the final topic bar value.
    void topicBarStepsThroughEveryRowInBetween_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<QStringList>("passed");
        QTest::addColumn<int>("finalBar");
        // From 1 to 4 the bar passes topics 2, 3 and 4, one change each.
        QTest::newRow("down three") << QString() << QList<int>{4}
                                    << QStringList{"2:10/0:201", "3:30/0:301", "4:20/0:401"} << 4;
        // From 1 down to 5 gives four changes, then back to 3 gives two more, through 4 and 3.
        QTest::newRow("down to the last, back up two")
            << QString() << QList<int>{5, 3}
            << QStringList{"2:10/0:201", "3:30/0:301", "4:20/0:401", "5:10/0:501", "4:20/0:401", "3:30/0:301"}
            << 3;
        // The search moved the list to topic 3 but not the bar: four steps down from there pass
        // topics 4 and 5 and stop at the last row.
        QTest::newRow("after a search, stopping at the last row")
            << QStringLiteral("огнетушитель") << QList<int>{5} << QStringList{"4:20/0:401", "5:10/0:501"}
            << 5;
    }
    void topicBarStepsThroughEveryRowInBetween() {
        QFETCH(QString, search);
        QFETCH(QList<int>, moves);
        QFETCH(QStringList, passed);
        QFETCH(int, finalBar);
        auto p = program(1);
        LearnLevels lv(p->dm->bank(), p->messages);
        lv.open(1, 0);
        // The finder is limited to programme 1 at level 0 by its parameters, and the levels'
        // locators let it move their lists to a found record.
        RecordSearch finder(searchConfig(SearchInstance::Learning), p->dm->bank(), p->messages);
        finder.setParameter("SelProgCode", 1);
        finder.setParameter("SelProgLevel", 0);
        finder.setLocators(lv.locators());
        if (!search.isEmpty()) {
            finder.search(search);
            QCOMPARE(position(lv), QStringLiteral("3:30/0:301"));
            QCOMPARE(lv.bar(LearnLevels::Topic).position, 1);
        }

        // Every topic passed re-runs its documents and questions, and puts their bars back to 1.
        QStringList seen;
        // Connected only after the search, so the search's own move is not recorded; the
        // connection dies with `lv` at the end of the test.
        connect(&lv, &LearnLevels::changed, this, [&](LearnLevels::Level level) {
            QCOMPARE(level, LearnLevels::Topic);
            QCOMPARE(lv.bar(LearnLevels::Document).position, 1);
            QCOMPARE(lv.bar(LearnLevels::Document).maximum, lv.documents().count());
            QCOMPARE(lv.bar(LearnLevels::Question).maximum, lv.questions().count());
            seen << position(lv);
        });
        for (int m : moves)
            lv.moveBar(LearnLevels::Topic, m);
        QCOMPARE(seen, passed);
        QCOMPARE(lv.bar(LearnLevels::Topic).position, finalBar);
    }

    // ---- the window ----

    void windowShowsEveryLevelAndFollowsItsBars() {
        auto p = program(1);
        // Built without being shown; the labels and bars are filled from the programme chosen in
        // p->dm.
        TfmLearn w(*p->dm);
        // The second argument is what lbQuestCnt shows, "10" below.
        w.setProgramme(QStringLiteral("Охрана труда"), 10);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Обучение"));
        QCOMPARE(
            (QStringList{labelText(&w, "lbProg"), labelText(&w, "lbTemCnt"), labelText(&w, "lbQuestCnt")}),
            (QStringList{"ПРОГРАММА: \"Охрана труда\"", "5", "10"}));
        // Order: topic number and text, document number, documents in the topic and document text,
        // question number, questions in the document and question text, then the three bar ranges.
        const auto shown = [&] {
            return QStringList{
                labelText(&w, "lbTemNum"),     memoText(&w, "mTema"),   labelText(&w, "lbDocNum"),
                labelText(&w, "lbDocInTem"),   memoText(&w, "mDoc"),    labelText(&w, "lbVoprNum"),
                labelText(&w, "lbQuestInDoc"), memoText(&w, "mQuest"),  range(bar(&w, "sbTema")),
                range(bar(&w, "sbDoc")),       range(bar(&w, "sbVopr"))};
        };
        QCOMPARE(shown(),
                 (QStringList{"1", "Общие требования", "10", "2", "Правила по охране труда", "101", "2",
                              "Кто допускается к работе?", "1 of 1..5", "1 of 1..2", "1 of 1..2"}));
        for (const char* name : {"sbTema", "sbDoc", "sbVopr"})
            QVERIFY(bar(&w, name)->isEnabled());

        // Document 20 has one question, so after this step the question bar becomes 1..1 and
        // lbQuestInDoc shows "1".
        bar(&w, "sbDoc")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(shown(),
                 (QStringList{"1", "Общие требования", "20", "2", "Инструкция по электробезопасности", "103",
                              "1", "Что такое наряд-допуск?", "1 of 1..5", "2 of 1..2", "1 of 1..1"}));
        // Dragged from 1 to 4, the topic bar passes topics 2 and 3 on its way.
        QStringList passed;
        // The lambda reads the topic label on every change, so it shows that the window updates
        // for each row passed and not just at the end.
        connect(&w.levels(), &LearnLevels::changed, this, [&] { passed << labelText(&w, "lbTemNum"); });
        bar(&w, "sbTema")->setValue(4);
        QCOMPARE(passed, (QStringList{"2", "3", "4"}));
        QCOMPARE(
            shown(),
            (QStringList{"4", "Работы на высоте", "20", "1", "Инструкция по электробезопасности", "401", "1",
                         "Когда нужна страховочная привязь?", "4 of 1..5", "1 of 1..1", "1 of 1..1"}));
        QVERIFY(p->messages.shown.isEmpty());
    }

    // Programme 2 has one topic and one document, so both bars are 1..1 and a single step cannot
    // move them.
    void oneTopicAndDocumentLeaveTheirBarsFixed() {
        auto p = program(2);
        TfmLearn w(*p->dm);
        QCOMPARE((QStringList{range(bar(&w, "sbTema")), range(bar(&w, "sbDoc"))}),
                 (QStringList{"1 of 1..1", "1 of 1..1"}));
        for (const char* name : {"sbTema", "sbDoc"})
            bar(&w, name)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // Topic 3 and document 30 are still shown after the steps.
        QCOMPARE((QStringList{labelText(&w, "lbTemNum"), labelText(&w, "lbDocNum"), range(bar(&w, "sbTema")),
                              range(bar(&w, "sbDoc"))}),
                 (QStringList{"3", "30", "1 of 1..1", "1 of 1..1"}));
    }

    void searchLeavesTheBarAndItsArrowMovesOnFromTheFoundTopic() {
        auto p = program(1);
        TfmLearn w(*p->dm);
        find(w, QStringLiteral("огнетушитель"));
        // The search reaches topic 3, document 30, question 301 with one hit, while the topic bar
        // stays at 1 of 1..5.
        QCOMPARE(
            (QStringList{labelText(&w, "lbTemNum"), labelText(&w, "lbDocNum"), labelText(&w, "lbVoprNum"),
                         labelText(&w, "lbFoundCnt"), range(bar(&w, "sbTema"))}),
            (QStringList{"3", "30", "301", "1 из 1", "1 of 1..5"}));
        // The arrow steps from the found topic 3 to topic 4 and sets the bar to 2, the next value
        // after its own.
        bar(&w, "sbTema")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(
            (QStringList{labelText(&w, "lbTemNum"), labelText(&w, "lbVoprNum"), range(bar(&w, "sbTema"))}),
            (QStringList{"4", "401", "2 of 1..5"}));
        // A question outside the programme is not found, though the bank holds it.
        find(w, QStringLiteral("601"));
        // Question 601 exists in the bank but not in programme 1, so the search shows exactly one
        // not-found message.
        QCOMPARE(p->messages.shown.size(), 1);
        QCOMPARE(p->messages.last().text, QStringLiteral("Запись с кодом: 601 не найдена"));
        // A failed search leaves the levels on topic 4.
        QCOMPARE(labelText(&w, "lbTemNum"), QStringLiteral("4"));
    }

    void libraryPageFollowsTheQuestion() {
        auto p = program(1);
        TfmLearn w(*p->dm);
        w.show();
        // The library page is embedded and visible, and its checkbox is hidden in this window.
        auto* page = w.findChild<LibBrowser*>("wbLib");
        QVERIFY(page && page->isVisible());
        QVERIFY(w.findChild<QCheckBox*>("cbLib")->isHidden());
        // All library references in these steps point to one file under the start directory's LIB
        // folder.
        const QString doc10 = QDir(m_shared.start.filePath("LIB")).filePath("DOC10/Index.htm");
        // One step: a question code, whether it has a library file, the expected URL fragment and
        // text the page must contain.
        struct Step {
            const char* question;
            bool library;
            QString fragment;
            const char* text;
        };
        // A missing file in between must not keep the same page from showing again afterwards.
        const QList<Step> steps = {{"101", true, "p1", "Point one"}, {"102", false, {}, ""},
                                   {"101", true, "p1", "Point one"}, {"103", false, {}, ""},
                                   {"201", true, "p2", "Point two"}, {"301", true, {}, "Point one"}};
        for (const Step& s : steps) {
            find(w, QString::fromLatin1(s.question));
            QCOMPARE(labelText(&w, "lbVoprNum"), QString::fromLatin1(s.question));
            QCOMPARE(w.findChild<QAbstractButton*>("bbLib")->isEnabled(), s.library);
            if (s.library) {
                // The reference resolves to doc10; question 301 has no fragment but still shows
                // the same file.
                QCOMPARE(w.embeddedPage().toLocalFile(), doc10);
                QCOMPARE(w.embeddedPage().fragment(), s.fragment);
                QVERIFY2(page->toPlainText().contains(QString::fromLatin1(s.text)), s.question);
            } else {
                // Without a library file the page is reset to a blank URL with no text, so a later
                // visit to the same file loads it again.
                QCOMPARE(w.embeddedPage(), QUrl("about:blank"));
                QCOMPARE(page->toPlainText(), QString());
            }
        }
        QVERIFY(p->messages.shown.isEmpty());

        // The button opens the library browser at the reference; for a missing file it only says so.
        find(w, "201");
        // The button opens the library viewer, which the context keeps in LibViewer.
        click(&w, "bbLib");
        auto* browser = qobject_cast<TfmViewLib*>(p->ctx->LibViewer.data());
        QVERIFY(browser);
        QCOMPARE(browser->currentFile(), doc10);
        find(w, "102");
        // bbLib is disabled for 102, as the steps show, so showLibrary() is called directly to
        // reach the error path.
        w.buttons().showLibrary();
        QCOMPARE(p->messages.shown.size(), 1);
        QCOMPARE(p->messages.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(p->messages.last().text, QStringLiteral("Файл библиотеки не найден"));
        QCOMPARE(p->messages.last().icon, MessageService::Icon::Error);
    }

    void autoShowsThePictureOfEveryQuestionThatHasOne() {
        auto p = program(1);
        // Held only by pointer; the test ends by closing it through bExit rather than by a local
        // owner.
        auto* w = new TfmLearn(*p->dm);
        w->show();
        QVERIFY(w->findChild<QAbstractButton*>("bbPict")->isEnabled());
        // Showing the window opens no picture viewer on its own.
        QVERIFY(!p->ctx->PictViewer);
        // With cbPict ticked, every move that lands on a question with a picture shows it in the
        // viewer.
        w->findChild<QCheckBox*>("cbPict")->setChecked(true);
        struct Step {
            const char* bar;
            int value;
            const char* question;
            bool picture;
            int shownWidth; // width of the picture in the viewer afterwards
        };
        // Questions 102 and 501 have no picture, so the viewer stays open and keeps the previous
        // width, 10 and 30.
        const QList<Step> steps = {{"sbDoc", 2, "103", true, 20},
                                   {"sbDoc", 1, "101", true, 10},
                                   {"sbVopr", 2, "102", false, 10},
                                   {"sbTema", 3, "301", true, 30},
                                   {"sbTema", 5, "501", false, 30}};
        for (const Step& s : steps) {
            bar(w, s.bar)->setValue(s.value);
            QCOMPARE(labelText(w, "lbVoprNum"), QString::fromLatin1(s.question));
            QCOMPARE(w->findChild<QAbstractButton*>("bbPict")->isEnabled(), s.picture);
            auto* viewer = qobject_cast<TfmViewPict*>(p->ctx->PictViewer.data());
            // The viewer must exist after every step, including the ones without a picture.
            QVERIFY(viewer);
            QCOMPARE(viewer->image().width(), s.shownWidth);
        }
        // The last picture shown is question 301's, read as "301.png" from the context's picture
        // cache directory.
        const QString cached = QDir(p->ctx->pictureCacheDir()).filePath("301.png");
        QCOMPARE(qobject_cast<TfmViewPict*>(p->ctx->PictViewer.data())->currentFile(), cached);

        // Closing the browser closes the viewers with it.
        find(*w, "101");
        click(w, "bbLib");
        QVERIFY(p->ctx->LibViewer);
        click(w, "bExit");
        // The viewers are held through guarded pointers; QTRY_VERIFY keeps processing events until
        // both have gone after the window closes.
        QTRY_VERIFY(!p->ctx->PictViewer && !p->ctx->LibViewer);
    }
};

// Creates the application and runs every private slot of TstLearn in order, with data rows for the
// tests that have _data slots.
QTEST_MAIN(TstLearn)
#include "tst_learn.moc"
