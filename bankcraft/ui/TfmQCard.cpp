/*
 * Builds the editor for the cards of one card set over a CardSetEditor tied to the data module's
 * SelQCardSetCode. The window holds the cards, named in place, then the lines of the current card,
 * then a bank pane of topics, documents and questions. Activating a bank question adds its code
 * and level to the card, and activating a line removes it. The place boxes refresh when the
 * question list moves or is reset. The editor opens last in the constructor, once every grid and
 * connection exists, and is closed in closeEvent and again in the destructor after the grids that
 * read its rows are deleted.
 */
#include "bankcraft/ui/TfmQCard.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DbError.h"
#include "ListEditing.h"
#include "MessageService.h"
#include "RecordNavigator.h"
#include "RecordSearch.h"
#include "SearchButtons.h"
#include "SearchConfigs.h"
#include "bankcraft/core/CardSetEditor.h"
#include "bankcraft/core/CardSetReport.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/BankColumns.h"
#include "bankcraft/ui/WindowParts.h"
#include "protocols/ReportPreview.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

namespace bankcraft {

namespace {

// Left and vertically centred, shared by the left-aligned text columns of this file.
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// Section, chapter, paragraph and number of the current bank question.
struct PlaceField {
    // Object name of the read-only box.
    const char* name;
    // Label shown before the box.
    const char* caption;
    // Column of the current bank question whose text fills the box.
    const char* field;
};
// The order here is the order of m_place: showPlace fills box i from entry i.
const PlaceField kPlace[] = {{"edR", "Разд.", "RAZDCODE"},
                             {"edG", "Гл.", "GLAVACODE"},
                             {"edP", "Пар.", "PARACODE"},
                             {"edN", "№", "QUESTCODE"}};

} // namespace

// The editor takes SelQCardSetCode as it stands now, so the caller must set the code before
// constructing the window, as TfmQCardSet::editClicked does.
TfmQCard::TfmQCard(Tdm& dm, const QString& setName, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_setName(setName), m_editor(new CardSetEditor(dm, dm.SelQCardSetCode, this)) {
    setObjectName(QStringLiteral("TfmQCard"));
    setWindowTitle(QStringLiteral("Формирование билетов в комплекте \"") + setName + u'"');
    setModal(true);
    // The window frees itself once closed, so closeEvent always runs before the destructor when
    // the user closes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setMinimumSize(800, 565);
    resize(900, 700);

    m_cards = new DataGrid(m_editor->cards(),
                           {{QStringLiteral("QCARDCODE"), QStringLiteral("Код"), 60, Qt::AlignRight | Qt::AlignVCenter,
                             true, {}},
                            {QStringLiteral("QCARDNAME"), QStringLiteral("Билет"), 600, kLeft, true, {}},
                            columns::number(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 70)},
                           this);
    m_cards->setObjectName(QStringLiteral("dxQCard"));
    // Under the name column goes the number of cards; under QCNT goes the sum of their question
    // counts.
    m_cards->setFooter(QStringLiteral("QCARDNAME"), DataGrid::Footer::Count, countText);
    m_cards->setFooter(QStringLiteral("QCNT"), DataGrid::Footer::Sum, countText);
    m_nav = new RecordNavigator(m_editor->cards(), this);
    m_nav->setObjectName(QStringLiteral("navQCard"));
    bindInPlaceEditing(m_cards, m_nav, QStringLiteral("QCARDNAME"));

    // Builds a numeric column from a Latin-1 field name and a UTF-8 caption, so the line columns
    // below stay short.
    const auto code = [](const char* field, const char* caption, int width) {
        return columns::number(QString::fromLatin1(field), QString::fromUtf8(caption), width);
    };
    m_lines = readOnlyGrid(m_editor->lines(),
                           {code("TEMACODE", "Тема", 50), code("TEMALEVEL", "Ур. темы", 65),
                            code("DOCCODE", "Документ", 70), code("DOCLEVEL", "Ур. документа", 95),
                            code("RAZDCODE", "Раздел", 60), code("GLAVACODE", "Глава", 55),
                            code("PARACODE", "Параграф", 70), code("QUESTCODE", "Вопрос", 60),
                            code("SYSQUESTCODE", "Задание", 65), code("SYSQUESTLEVEL", "Ур. задания", 85)},
                           QStringLiteral("dxQCardList"), this);
    m_lines->setFooter(QStringLiteral("TEMACODE"), DataGrid::Footer::Count, countText);

    auto* parts = new QSplitter(Qt::Vertical, this);
    parts->setChildrenCollapsible(false);
    parts->addWidget(m_cards);
    parts->addWidget(m_lines);
    // bankPane creates m_topics, m_docs, m_quests and the place boxes, and the connections below
    // use m_quests, so it must run before them.
    parts->addWidget(bankPane());
    // Index 2 is the bank pane, so it takes the larger share of any extra height.
    parts->setStretchFactor(2, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_nav);
    const SearchButtons search = SearchButtons::create(this);
    for (QWidget* w : std::initializer_list<QWidget*>{search.prev, search.find, search.next, search.counter})
        bottom->addWidget(w);
    bottom->addStretch();
    QPushButton* print = windowButton(QStringLiteral("bPrint"), QStringLiteral("Печать"), this);
    QPushButton* exit = windowButton(QStringLiteral("bExit"), QStringLiteral("Выход"), this);
    bottom->addWidget(print);
    bottom->addWidget(exit);
    connect(print, &QPushButton::clicked, this, &TfmQCard::print);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(parts, 1);
    layout->addLayout(bottom);

    m_search = new RecordSearch(searchConfig(SearchInstance::Questions), dm.IBTransaction1(), dm.messages(), this);
    // The locators go topic, document, question. Topics are located in the data module's dstTema,
    // the same list the topic grid shows, and the other two in the editor's lists.
    m_search->setLocators({[&dm](const QVariantMap& key) { return dm.dstTema().locate(key); },
                           [this](const QVariantMap& key) { return m_editor->documents().locate(key); },
                           [this](const QVariantMap& key) { return m_editor->questions().locate(key); }});
    SearchButtons::bind(this, *m_search);

    // Enter or a double-click on a bank question puts that question on the current card.
    connect(m_quests->view(), &QAbstractItemView::activated, this, &TfmQCard::addCurrentQuestion);
    connect(m_lines->view(), &QAbstractItemView::activated, this, [this] { m_editor->removeLine(); });
    // Both a move and a reset refresh the boxes, so they empty when the question list is closed or
    // left without rows.
    connect(&m_editor->questions(), &RowSet::currentChanged, this, &TfmQCard::showPlace);
    connect(&m_editor->questions(), &RowSet::rowsReset, this, &TfmQCard::showPlace);

    // Opening comes after every connect, so the first reset of the question list already fills the
    // place boxes.
    m_editor->open();
}

TfmQCard::~TfmQCard() {
    // The grids read the editor's rows until they are gone, and the editor goes first among the
    // children.
    delete m_cards;
    delete m_lines;
    delete m_topics;
    delete m_docs;
    delete m_quests;
    delete m_nav;
    // This runs even when the window is destroyed without a close event.
    m_editor->close();
}

// Returns the lower pane for the splitter and, as a side effect, sets m_topics, m_docs, m_quests
// and m_place. Topics come from the data module, documents and questions from the editor.
QWidget* TfmQCard::bankPane() {
    auto* pane = new QWidget(this);
    m_topics = readOnlyGrid(m_dm.dstTema(), columns::topics(false), QStringLiteral("dxTemaList"), pane);
    m_topics->setFooter(QStringLiteral("TEMANAME"), DataGrid::Footer::Count, countText);
    m_topics->setFooter(QStringLiteral("QCNT"), DataGrid::Footer::Sum, countText);
    m_docs = readOnlyGrid(m_editor->documents(), columns::topicDocuments(), QStringLiteral("dxDocList"), pane);
    m_docs->setFooter(QStringLiteral("DOCNAME"), DataGrid::Footer::Count, countText);
    m_docs->setFooter(QStringLiteral("QCNT"), DataGrid::Footer::Sum, countText);
    auto* lists = new QSplitter(Qt::Horizontal, pane);
    lists->setChildrenCollapsible(false);
    lists->addWidget(m_topics);
    lists->addWidget(m_docs);

    auto* place = new QHBoxLayout;
    for (const PlaceField& f : kPlace) {
        auto* edit = new QLineEdit(pane);
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->setReadOnly(true);
        edit->setMaximumWidth(70);
        place->addWidget(new QLabel(QString::fromUtf8(f.caption), pane));
        place->addWidget(edit);
        m_place << edit;
    }
    place->addStretch();

    m_quests = readOnlyGrid(m_editor->questions(),
                            {columns::number(QStringLiteral("SYSQUESTCODE"), QStringLiteral("Код"), 60),
                             columns::number(QStringLiteral("SYSQUESTLEVEL"), QStringLiteral("Ур."), 35),
                             {QStringLiteral("QUESTTEXT"), QStringLiteral("Тестовое задание"), 0, kLeft, false, {}}},
                            QStringLiteral("dxQuest"), pane);

    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lists, 1);
    layout->addLayout(place);
    // The questions get twice the extra height of the topic and document lists.
    layout->addWidget(m_quests, 2);
    return pane;
}

void TfmQCard::showPlace() {
    const RowSet& quests = m_editor->questions();
    // With the list closed or empty, every box is cleared rather than left with the text of the
    // last question.
    const bool shown = quests.isOpen() && !quests.isEmpty();
    for (int i = 0; i < m_place.size(); ++i)
        m_place[i]->setText(shown ? quests.current().text(QString::fromLatin1(kPlace[i].field)) : QString());
}

void TfmQCard::addCurrentQuestion() {
    // Closes any cell still open in the card grid before a line is added.
    closeOpenCell(m_cards, true);
    const RowSet& quests = m_editor->questions();
    // With no current bank question, nothing happens.
    if (!quests.isOpen() || quests.isEmpty())
        return;
    const db::Row& q = quests.current();
    // A line is identified by the question's code and level together.
    m_editor->addLine({q.integer(QStringLiteral("SYSQUESTCODE")), q.integer(QStringLiteral("SYSQUESTLEVEL"))});
}

void TfmQCard::print() {
    closeOpenCell(m_cards, true);
    RowSet& cards = m_editor->cards();
    // A card still being typed is posted first. If posting fails, nothing is printed.
    if (cards.isEditing() && !cards.post())
        return;
    if (cards.isEmpty()) {
        m_dm.messages().information(QStringLiteral("Внимание"), QStringLiteral("В комплекте нет ни одного билета."));
        return;
    }
    // The preview is built only inside the runner's factory. It reads the whole set afresh through
    // the transaction, so the printout shows what is stored, not what the grids show.
    showCreated(m_runner, m_dm.messages(), [this] {
        return new protocols::ReportPreview(
            m_dm.app(), cardSetReport(m_setName, readCardSet(m_dm.IBTransaction1(), m_editor->setCode())), this);
    });
}

// Search and editor are closed before the dialog's own handling, so no list stays open once the
// window goes.
void TfmQCard::closeEvent(QCloseEvent* event) {
    m_search->close();
    m_editor->close();
    QDialog::closeEvent(event);
}

} // namespace bankcraft
