/*
 * Reads a card set's cards, and each card's questions, in one transaction, then lays them out as a
 * rich-text document for printing. readCardSet runs one query for the cards and then one query per
 * card for that card's questions, joined with their topic and document names. cardSetReport writes
 * a centred title and the set's name, then one single-cell table per card and one per question.
 * Each band is appended at the document's end, so bands follow one another in the order they are
 * made.
 */
#include "bankcraft/core/CardSetReport.h"

#include "Statement.h"
#include "protocols/ProtocolReport.h"
#include "protocols/ReportText.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace bankcraft {

namespace {

using protocols::boldFormat;
using protocols::writePlain;
namespace geometry = protocols::ReportGeometry;

QTextCharFormat italicFormat() {
    QTextCharFormat f;
    f.setFontItalic(true);
    return f;
}

// "Название:" and the like: the bold label, a blank, the value in `valueFormat`.
void labelled(QTextCursor& c, const QString& label, const QString& value,
              const QTextCharFormat& valueFormat = {}) {
    // The blank goes out in bold with the label, so the value starts right after it in its own
    // format.
    writePlain(c, label + u' ', boldFormat());
    writePlain(c, value, valueFormat);
}

// A band across the page under a solid or dotted line; the cursor writes into it.
QTextCursor band(QTextDocument& doc, bool solid) {
    // With no border and no spacing, the only visible line is the rule topRule draws along the
    // cell's top. A solid band (a card) gets 10 above it against 4 for a dotted one (a question),
    // so cards stand further apart.
    QTextTableFormat f;
    f.setBorder(0);
    f.setCellSpacing(0);
    f.setCellPadding(2);
    f.setTopMargin(solid ? 10 : 4);
    f.setWidth(QTextLength(QTextLength::FixedLength, geometry::ContentWidth));
    // A fresh cursor moved to End places the table after everything written so far, whatever other
    // cursors exist.
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    QTextTable* table = end.insertTable(1, 1, f);
    protocols::topRule(table, 0, 0, solid);
    return table->cellAt(0, 0).firstCursorPosition();
}

QString field(const db::Row& row, const char* name) {
    return row.text(QLatin1String(name));
}

// Where the question stands: its topic, document, section, chapter, paragraph, number and key.
QString placeLine(const db::Row& q) {
    // Eight blanks separate the pairs of the place; a sixteen-blank gap sets the question's key
    // apart from its place.
    const QString gap(8, u' ');
    return QStringLiteral("Тема/ур: ") + field(q, "TEMACODE") + u'/' + field(q, "TEMALEVEL") + gap +
           QStringLiteral("Документ/ур:") + field(q, "DOCCODE") + u'/' + field(q, "DOCLEVEL") + gap +
           QStringLiteral("Раздел:") + field(q, "RAZDCODE") + gap + QStringLiteral("Глава:") +
           field(q, "GLAVACODE") + gap + QStringLiteral("Параграф:") + field(q, "PARACODE") + gap +
           QStringLiteral("№:") + field(q, "QUESTCODE") + QString(16, u' ') + QStringLiteral("Код задания/ур:") +
           field(q, "SYSQUESTCODE") + u'/' + field(q, "SYSQUESTLEVEL");
}

// Topic name, document name, the bold heading with `number`, the italic place line and the tagged
// text each take their own block in one dotted band.
void questionBand(QTextDocument& doc, const db::Row& q, int number) {
    QTextCursor c = band(doc, false);
    labelled(c, QStringLiteral("Тема:"), field(q, "TEMANAME"));
    c.insertBlock();
    labelled(c, QStringLiteral("Документ:"), field(q, "DOCNAME"));
    c.insertBlock();
    writePlain(c, QStringLiteral("ТЕСТОВОЕ  ЗАДАНИЕ № %1").arg(number), boldFormat());
    c.insertBlock();
    writePlain(c, placeLine(q), italicFormat());
    c.insertBlock();
    protocols::writeTagged(c, field(q, "QUESTTEXT"));
}

} // namespace

QList<PrintedCard> readCardSet(db::Transaction& tr, int setCode) {
    // The set's code is the only parameter of the card query and the base of every question
    // query's parameters.
    const QVariantMap set{{QStringLiteral("QCardSetCode"), setCode}};
    QList<PrintedCard> cards;
    for (const db::Row& card :
         db::query(tr, QStringLiteral("Select QCardCode, QCardName from QCard where QCardSetCode= :QCardSetCode "
                                      "ORDER BY QCardCode"),
                   set)) {
        // Each card's key is the set's map plus that card's QCardCode, supplying both parameters
        // of the question query.
        QVariantMap key = set;
        key.insert(QStringLiteral("QCardCode"), card.value(QStringLiteral("QCardCode")));
        // Questions are picked through QCardList with EXISTS, so a question comes once per card.
        // The inner joins with Tema and Doc leave out any question lacking either row. Ordering is
        // by topic and document only, so within one document the query fixes no order.
        cards.append(
            {card,
             db::query(tr,
                       QStringLiteral(
                           "Select t.TemaName, d.DocName, q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel, "
                           "q.SysQuestCode, q.SysQuestLevel, q.RazdCode, q.GlavaCode, q.ParaCode, q.QuestCode, "
                           "q.QuestText from Quest q, Tema t, Doc d where t.TemaCode= q.TemaCode AND t.TemaLevel= "
                           "q.TemaLevel AND d.DocCode= q.DocCode AND d.DocLevel= q.DocLevel AND Exists (Select * "
                           "from QCardList qcl where qcl.QCardSetCode= :QCardSetCode AND qcl.QCardCode= :QCardCode "
                           "AND qcl.SysQuestCode= q.SysQuestCode AND qcl.SysQuestLevel= q.SysQuestLevel) ORDER BY "
                           "q.TemaCode, q.TemaLevel, q.DocCode, q.DocLevel"),
                       key)});
    }
    return cards;
}

std::unique_ptr<QTextDocument> cardSetReport(const QString& setName, const QList<PrintedCard>& cards) {
    auto doc = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("Times New Roman"));
    // Pixels, not points: the report's units are fixed, whatever the screen's resolution.
    font.setPixelSize(13);
    doc->setDefaultFont(font);
    doc->setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Комплект билетов ") + setName);
    doc->setPageSize(geometry::a4());
    // The root frame's format must be fetched, changed and set back for the margin to take effect.
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setMargin(geometry::Margin);
    doc->rootFrame()->setFrameFormat(root);

    QTextCursor c(doc.get());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    writePlain(c, QStringLiteral("КОМПЛЕКТ БИЛЕТОВ"), boldFormat());
    // A default block format ends the centring, so the set's name and everything after it are not
    // centred.
    c.insertBlock(QTextBlockFormat());
    labelled(c, QStringLiteral("Название:"), setName, italicFormat());

    // A card with no questions still gets its solid band and heading, with nothing under it.
    for (const PrintedCard& card : cards) {
        QTextCursor head = band(*doc, true);
        writePlain(head, QStringLiteral("БИЛЕТ № ") + field(card.card, "QCARDCODE"), boldFormat());
        head.insertBlock();
        labelled(head, QStringLiteral("Название:"), field(card.card, "QCARDNAME"));
        // Numbering restarts for every card: each card's first question prints as number 1, its
        // third as 3.
        int number = 0;
        for (const db::Row& q : card.questions)
            questionBand(*doc, q, ++number);
    }
    return doc;
}

} // namespace bankcraft
