// The question editor from the designer's main window over the demo databases: a text is loaded into
// the panel and imported into a pair, an imported question and one of its options are rewritten by
// typing, a picture is attached, a library link with an anchor is set, the other imported question is
// deleted, and the bank holds exactly that afterwards.
#include "tst_demo_programs.h"

#include "Cp1251.h"
#include "DataGrid.h"
#include "DemoWriter.h"
#include "RecordNavigator.h"
#include "Statement.h"
#include "WidgetDriver.h"
#include "bankcraft/core/QuestionEditor.h"
#include "bankcraft/ui/TfmQuest.h"
#include "bankcraft/ui/TfmSelectLibFile.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using Button = RecordNavigator::Button;

namespace {

const QString kText =
    QStringLiteral("/*\r\n9|9|9\r\n/-\r\nКакой знак означает опасность?\r\n-/\r\n1\r\n/-\r\n"
                   "Треугольник\r\n-/\r\n0\r\n/-\r\nКруг\r\n-/\r\n*/\r\n\r\n/*\r\n9 | 9 | 9\r\n/-\r\n"
                   "Вопрос на удаление\r\n-/\r\n0\r\n/-\r\nЛишний ответ\r\n-/\r\n*/\r\n");

// Fails with the button's object name if the navigator button is hidden or disabled. Otherwise it
// clicks the button.
void press(RecordNavigator* nav, Button b) {
    QToolButton* button = nav->button(b);
    QVERIFY2(!button->isHidden() && button->isEnabled(), qPrintable(RecordNavigator::objectNameOf(b)));
    button->click();
}

} // namespace

// Drives the question editor once through the designer's nQuest item, then checks the bank
// directly.
class BankcraftQuestionsEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir m_demo;
    // Holds the generated text file and picture.
    QTemporaryDir m_tmp;

  private slots:
    void questionsImportedEditedLinkedAndDeletedInTheEditor();
};

// Everything inside the editor happens in one modal drive. The database checks run after the
// editor has closed.
void BankcraftQuestionsEndToEnd::questionsImportedEditedLinkedAndDeletedInTheEditor() {
    demo::writeDemo(m_demo.path(), false);
    demoprograms::Designer designer(m_demo.path(), m_tmp.path());
    // The library root used both for the file chosen in the link dialog and for the anchors shown
    // in the picker.
    designer.ctx.LibDir = QDir(m_demo.path()).filePath("LIB");
    const QString textFile = QDir(m_tmp.path()).filePath("вопросы.txt");
    const QString pictureFile = QDir(m_tmp.path()).filePath("знак.png");
    {
        QFile f(textFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text file is written in cp1251 bytes rather than UTF-8.
        f.write(cp1251::fromUnicode(kText));
        // An 8x6 yellow image. Its saved bytes are read back below and must equal PICTBODY
        // exactly.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        QVERIFY(image.save(pictureFile, "PNG"));
    }
    QFile picture(pictureFile);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    const QByteArray pictureBytes = picture.readAll();

    // pair keys the topic/document the questions go into, and link is the expected HELPFILE. kept
    // and deleted are the SysQuestCodes of the two imported questions.
    QVariantMap pair;
    QString link;
    int kept = 0;
    int deleted = 0;
    QStringList opened;
    const auto drive = [&](bankcraft::TfmQuest* w) {
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        bankcraft::QuestionEditor& e = w->editor();
        // The first pair whose document has a library page.
        for (int t = 0; t < e.topics().count() && pair.isEmpty(); ++t) {
            e.topics().setCurrentIndex(t);
            for (int i = 0; i < e.documents().count() && pair.isEmpty(); ++i) {
                e.documents().setCurrentIndex(i);
                const db::Row& doc = e.documents().current();
                if (!doc.text("DOCFILE").isEmpty())
                    pair = {{"TEMACODE", doc.value("TEMACODE")},
                            {"TEMALEVEL", doc.value("TEMALEVEL")},
                            {"DOCCODE", doc.value("DOCCODE")},
                            {"DOCLEVEL", doc.value("DOCLEVEL")}};
            }
        }
        QVERIFY2(!pair.isEmpty(), "a pair with a library page");
        // The expected link is the document's library file with the anchor p1, for example
        // "docs\a.htm#p1".
        link = e.documents().current().text("DOCFILE") + "#p1";
        const int before = e.documents().value("QCNT").toInt();

        // The file dialog opened by bLoad takes this path. bAutoInput then imports the panel's
        // text into the current pair.
        designer.messages.files.enqueue(textFile);
        click(w, "bLoad");
        click(w, "bAutoInput");
        QCOMPARE(designer.messages.last().text, QStringLiteral("В БД успешно внесено 2 вопросов."));
        QCOMPARE(e.documents().value("QCNT").toInt(), before + 2);

        // Locating the second question only to record its code, then the first, leaves the first
        // one current for editing.
        QVERIFY2(e.questions().locate({{"QUESTTEXT", "Вопрос на удаление"}}), "the second question");
        deleted = e.questions().value("SYSQUESTCODE").toInt();
        QVERIFY2(e.questions().locate({{"QUESTTEXT", "Какой знак означает опасность?"}}),
                 "the first question");
        kept = e.questions().value("SYSQUESTCODE").toInt();

        // The question's text, typed over.
        auto* text = w->findChild<QPlainTextEdit*>("mQuest");
        // Selecting all before typing replaces the text instead of appending to it. Post saves the
        // change.
        text->setFocus();
        text->selectAll();
        typeText(text, QStringLiteral("Какой знак предупреждает об опасности?"));
        press(w->questNavigator(), Button::Post);

        // Its second option, typed over in the grid.
        QVERIFY2(e.answers().locate({{"ANSCODE", 2}}), "the second option");
        press(w->answerNavigator(), Button::Edit);
        QTableView* grid = w->answerGrid()->view();
        // In edit mode the current cell carries an editor widget, taken here as a QLineEdit.
        QWidget* cell = grid->indexWidget(grid->currentIndex());
        QVERIFY2(cell, "the option's text is open for typing");
        qobject_cast<QLineEdit*>(cell)->selectAll();
        typeText(cell, QStringLiteral("Круг с красной каймой"));
        press(w->answerNavigator(), Button::Post);

        // Queued for the file dialog that spbPict opens.
        designer.messages.files.enqueue(pictureFile);
        click(w, "spbPict");
        // The library link: the document's page chosen in the file dialog, its anchor p1 in the picker.
        designer.messages.files.enqueue(
            QDir(designer.ctx.LibDir).filePath(QString(link).section(u'#', 0, 0).replace(u'\\', u'/')));
        click(w, "spbDoc");
        // The picker is not run through the modal runner, so it is reached through the editor's
        // libraryPicker pointer.
        auto* picker = qobject_cast<bankcraft::TfmSelectLibFile*>(w->libraryPicker.data());
        QVERIFY2(picker, "the link picker opens beside the editor");
        auto* tags = picker->findChild<QListWidget*>("lbTags");
        const QList<QListWidgetItem*> anchor = tags->findItems("p1", Qt::MatchExactly);
        QCOMPARE(anchor.size(), 1);
        tags->setCurrentItem(anchor.first());
        // Emitted by hand, as a mouse click on the item would.
        emit tags->itemClicked(anchor.first());
        click(picker, "bSelect");
        QCOMPARE(w->findChild<QLineEdit*>("edDoc")->text(), link);

        // Relocating the deleted question makes it current. The queued answer confirms the
        // deletion prompt, which is checked in the final message list.
        QVERIFY2(e.questions().locate({{"SYSQUESTCODE", deleted}}), "the question to delete");
        designer.messages.answers.enqueue(true);
        press(w->questNavigator(), Button::Delete);
        // The document's count ends one above the start: two imported, one deleted.
        QCOMPARE(e.documents().value("QCNT").toInt(), before + 1);
        click(w, "bExit");
    };
    designer.main.setModalRunner([&](QDialog& d) {
        opened << d.objectName();
        if (auto* w = qobject_cast<bankcraft::TfmQuest*>(&d))
            drive(w);
        // The return value is ignored by the flow, so 0 is returned for every dialog.
        return 0;
    });
    QVERIFY(designer.main.runItem("nQuest"));
    QCOMPARE(opened, QStringList{"TfmQuest"});
    QVERIFY(!pair.isEmpty());

    // A fresh connection reads what the editor committed.
    db::Connection bank(designer.ctx.DB_BTZ().params());
    bank.open();
    db::Transaction tr(bank);
    QVariantMap params = pair;
    params.insert("K", kept);
    // The kept question must still sit in the chosen pair at level 1.
    const db::Rows quest =
        db::query(tr,
                  "select * from QUEST where SysQuestCode = :K and SysQuestLevel = 1 and TemaCode = "
                  ":TEMACODE and TemaLevel = :TEMALEVEL and DocCode = :DOCCODE and DocLevel = :DOCLEVEL",
                  params);
    QCOMPARE(quest.size(), 1);
    const db::Row& q = quest.first();
    // The codes come from the text's 9|9|9 line, and QUESTCODE 1 is the first imported question.
    QCOMPARE(QStringList({q.text("RAZDCODE"), q.text("GLAVACODE"), q.text("PARACODE"), q.text("QUESTCODE")}),
             QStringList({"9", "9", "9", "1"}));
    QCOMPARE(q.text("QUESTTEXT"), QStringLiteral("Какой знак предупреждает об опасности?"));
    QCOMPARE(q.text("HELPFILE"), link);
    // PICTFILE keeps only the extension, while the bytes go to PICTBODY.
    QCOMPARE(q.text("PICTFILE"), QStringLiteral(".png"));
    QCOMPARE(q.value("PICTBODY").toByteArray(), pictureBytes);
    QStringList answers;
    for (const db::Row& a :
         db::query(tr,
                   "select AnsCode, AnsText, Correct from ANSWER where SysQuestCode = :K and "
                   "SysQuestLevel = 1 order by AnsCode",
                   {{"K", kept}}))
        answers << a.text("ANSCODE") + "|" + a.text("ANSTEXT") + "|" + a.text("CORRECT");
    // Option 1 is unchanged, option 2 is retyped, and the flags come from the imported text.
    QCOMPARE(answers, (QStringList{"1|Треугольник|1", "2|Круг с красной каймой|0"}));
    // The deleted question is gone at any level, and its answers at level 1.
    QCOMPARE(db::scalar(tr, "select count(*) from QUEST where SysQuestCode = :K", {{"K", deleted}}).toInt(),
             0);
    QCOMPARE(db::scalar(tr, "select count(*) from ANSWER where SysQuestCode = :K and SysQuestLevel = 1",
                        {{"K", deleted}})
                 .toInt(),
             0);
    tr.commit();
    // Nothing but the confirmations was told.
    QStringList told;
    for (const auto& m : designer.messages.shown)
        told << m.text;
    QCOMPARE(told, (QStringList{"В БД успешно внесено 2 вопросов.", "Удалить\r\n\"Вопрос на удаление\"?"}));
}

QTEST_MAIN(BankcraftQuestionsEndToEnd)
#include "bankcraft_questions_end_to_end.moc"
