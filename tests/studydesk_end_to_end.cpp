// One session of the self-study program over the demo data, from the main window: a programme is
// chosen, the learning browser is led by its search to a question with a picture and a library page,
// both are opened; then a card set is chosen and a card's questions are read. The bank is the same
// afterwards, row for row.
#include "WidgetDriver.h"
#include "tst_studydesk_fixture.h"

#include "DataGrid.h"
#include "DemoWriter.h"
#include "LibBrowser.h"
#include "LibraryRef.h"
#include "RecordSearch.h"
#include "RowSet.h"
#include "TfmViewLib.h"
#include "TfmViewPict.h"
#include "studydesk/core/CardStudy.h"
#include "studydesk/ui/TfmLearn.h"
#include "studydesk/ui/TfmLearnQCard.h"
#include "studydesk/ui/TfmMain.h"
#include "studydesk/ui/TfmQCardSet.h"
#include "studydesk/ui/TfmSelProg.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>
#include <algorithm>

using namespace studydesk;

using studyfixture::labelText;
using studyfixture::memoText;

namespace {

QStringList codes(const RowSet& rows, const char* field) {
    QStringList out;
    for (const db::Row& r : rows.rows())
        out << r.text(field);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

class StudydeskEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir m_demo;
    QTemporaryDir m_tmp;

  private slots:
    void programmeAndCardStudyFromTheMainWindow();
};

void StudydeskEndToEnd::programmeAndCardStudyFromTheMainWindow() {
    demo::writeDemo(m_demo.path(), false);
    const QString bankFile = m_demo.filePath("Base/ZELV_BTZ.demo");
    RecordingMessages messages;
    AppContext ctx(ProgramKind::Studydesk, m_demo.path(), m_tmp.path(), m_tmp.filePath("studydesk.INI"),
                   &messages);
    ctx.DB_BTZ().setParams(TestDatabases::params(bankFile));
    Tdm dm(ctx);
    TfmMain main(ctx, dm);
    main.show();

    db::Connection bank(TestDatabases::params(bankFile));
    bank.open();
    db::Transaction& tr = bank.defaultTransaction();
    const QString before = studyfixture::bankContents(tr);

    // The first question of a programme, in programme and code order, with a picture and a library
    // page that the library holds.
    db::Row quest;
    LibraryRef::Target page;
    for (const db::Row& r : db::query(
             tr,
             "select q.*, p.ProgCode, p.ProgLevel, p.ProgName, t.TemaName, d.DocName from Quest q "
             "join QuestProg qp on qp.SysQuestCode = q.SysQuestCode and qp.SysQuestLevel = q.SysQuestLevel "
             "join Programm p on p.ProgCode = qp.ProgCode and p.ProgLevel = qp.ProgLevel "
             "join Tema t on t.TemaCode = q.TemaCode and t.TemaLevel = q.TemaLevel "
             "join Doc d on d.DocCode = q.DocCode and d.DocLevel = q.DocLevel "
             "where q.PictFile <> '' and q.HelpFile like '%#%' order by p.ProgCode, q.SysQuestCode")) {
        page = LibraryRef::resolve(ctx.LibDir, r.text("HELPFILE"));
        if (page.exists) {
            quest = r;
            break;
        }
    }
    QVERIFY2(quest.count() > 0, "the demo data hold no question with a picture and a library page");
    const QString code = quest.text("SYSQUESTCODE");
    // The set and card to study: the first set with cards, its last card.
    const db::Row set =
        db::query(
            tr, "select first 1 s.QCardSetCode, s.QCardSetName, max(c.QCardCode) as LastCard from QCardSet s "
                "join QCard c on c.QCardSetCode = s.QCardSetCode group by 1, 2 order by 1")
            .value(0);
    QVERIFY(set.count() > 0);
    QStringList cardQuestions;
    for (const db::Row& r :
         db::query(tr, "select SysQuestCode from QCardList where QCardSetCode = :S and QCardCode = :C",
                   {{"S", set.value("QCARDSETCODE")}, {"C", set.value("LASTCARD")}}))
        cardQuestions << r.text("SYSQUESTCODE");
    std::sort(cardQuestions.begin(), cardQuestions.end());
    tr.commit();

    // What is done in each window the main window and its choosers show.
    const std::function<void(QDialog&)> drive = [&](QDialog& d) {
        if (auto* programmes = qobject_cast<TfmSelProg*>(&d)) {
            QVERIFY(dm.dstProg().locate(
                {{"PROGCODE", quest.value("PROGCODE")}, {"PROGLEVEL", quest.value("PROGLEVEL")}}));
            click(programmes, "bSelect");
        } else if (auto* learn = qobject_cast<TfmLearn*>(&d)) {
            QCOMPARE(labelText(learn, "lbProg"), "ПРОГРАММА: \"" + quest.text("PROGNAME") + u'"');
            learn->search().setAskText([code] { return code; });
            click(learn, "bFind");
            QCOMPARE((QStringList{labelText(learn, "lbTemNum"), memoText(learn, "mTema"),
                                  labelText(learn, "lbDocNum"), memoText(learn, "mDoc"),
                                  labelText(learn, "lbVoprNum"), memoText(learn, "mQuest")}),
                     (QStringList{quest.text("TEMACODE"), quest.text("TEMANAME"), quest.text("DOCCODE"),
                                  quest.text("DOCNAME"), code, quest.text("QUESTTEXT")}));

            // The picture through the cache, exactly the bank's bytes.
            click(learn, "bbPict");
            auto* viewer = qobject_cast<TfmViewPict*>(ctx.PictViewer.data());
            QVERIFY(viewer && viewer->hasPicture());
            QFile cached(viewer->currentFile());
            QVERIFY(cached.open(QIODevice::ReadOnly));
            QCOMPARE(QFileInfo(cached).fileName(), code + quest.text("PICTFILE"));
            QCOMPARE(cached.readAll(), quest.value("PICTBODY").toByteArray());

            // The library page beside the question text, and in the library browser.
            QCOMPARE(learn->embeddedPage().toLocalFile(), page.file);
            QCOMPARE(learn->embeddedPage().fragment(), page.anchor);
            QVERIFY(learn->findChild<LibBrowser*>("wbLib")->isVisible());
            QVERIFY(!learn->findChild<LibBrowser*>("wbLib")->toPlainText().isEmpty());
            click(learn, "bbLib");
            auto* library = qobject_cast<TfmViewLib*>(ctx.LibViewer.data());
            QVERIFY(library && library->isVisible());
            QCOMPARE(library->currentFile(), page.file);
            click(learn, "bExit");
        } else if (auto* sets = qobject_cast<TfmQCardSet*>(&d)) {
            QVERIFY(dm.dstQCardSet().locate({{"QCARDSETCODE", set.value("QCARDSETCODE")}}));
            click(sets, "bSelect");
            click(sets, "bExit");
        } else if (auto* study = qobject_cast<TfmLearnQCard*>(&d)) {
            QCOMPARE(study->windowTitle(), "Обучение. " + set.text("QCARDSETNAME"));
            RowSet& cards = study->study().cards();
            QVERIFY(cards.locate({{"QCARDCODE", set.value("LASTCARD")}}));
            QCOMPARE(codes(study->study().questions(), "SYSQUESTCODE"), cardQuestions);
            QCOMPARE(study->questionGrid()->footerText("SYSQUESTCODE"),
                     QString::number(cardQuestions.size()));
            QVERIFY(!memoText(study, "mTema").isEmpty());
            QVERIFY(!memoText(study, "mDoc").isEmpty());
            click(study, "bExit");
        }
    };
    QStringList opened;
    main.setModalRunner([&](QDialog& d) {
        opened << d.objectName();
        d.show();
        drive(d);
        return d.result();
    });

    click(&main, "bLearn");
    QVERIFY(!TfmSelProg::instance());
    QVERIFY(!ctx.PictViewer && !ctx.LibViewer);
    click(&main, "BitBtn1");
    QCOMPARE(opened, (QStringList{"TfmSelProg", "TfmLearn", "TfmQCardSet", "TfmLearnQCard"}));
    QCOMPARE(messages.shown.size(), 0);

    // The session changed nothing in the bank.
    main.close();
    QVERIFY(!ctx.DB_BTZ().isOpen());
    QCOMPARE(studyfixture::bankContents(tr), before);
    tr.commit();
}

QTEST_MAIN(StudydeskEndToEnd)
#include "studydesk_end_to_end.moc"
