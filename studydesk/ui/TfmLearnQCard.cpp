/*
 * Builds the modal card-study window. A vertical splitter holds the grid of cards above. Below it
 * sit the current question's topic, document, place fields, reference buttons and the question
 * grid, with a navigator over the questions at the bottom. Every grid and the navigator read row
 * sets owned by one CardStudy, which the window creates as its child, and open() passes a set code
 * on to it. Each questionChanged signal from the study calls showQuestion, which copies the
 * current question's fields into the read-only widgets. The live window is recorded so that
 * callers can reuse it instead of building another.
 */
#include "studydesk/ui/TfmLearnQCard.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "RecordNavigator.h"
#include "RowSet.h"
#include "studydesk/core/CardStudy.h"
#include "studydesk/core/Tdm.h"
#include "studydesk/ui/QuestionButtons.h"
#include "studydesk/ui/StudyWindows.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace studydesk {

namespace {

// A QPointer becomes null by itself when the dialog is deleted. With WA_DeleteOnClose that happens
// on closing, so instance() then returns null.
QPointer<TfmLearnQCard> g_instance;

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// The question's place in its document: section, chapter, paragraph and number.
struct PlaceField {
    const char* name;
    const char* caption;
    const char* field;
};
// The order of this table is the left-to-right order of the place edits. Index i of m_place is
// filled from kPlace[i].field, so both must keep the same order.
const PlaceField kPlace[] = {{"edRazd", "Разд.", "RAZDCODE"},
                             {"edGlava", "Гл.", "GLAVACODE"},
                             {"edPara", "Пар.", "PARACODE"},
                             {"edQuestCode", "№", "QUESTCODE"}};

// Read-only text box capped at 60 pixels, used for the topic and document names.
QPlainTextEdit* memo(QWidget* parent, const QString& name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    m->setMaximumHeight(60);
    return m;
}

} // namespace

TfmLearnQCard::TfmLearnQCard(Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("TfmLearnQCard"));
    setWindowTitle(QStringLiteral("Обучение. "));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(800, 565);
    resize(900, 640);
    // Centres the window on the primary screen's free area. Without a screen it keeps the default
    // position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));

    // The study is a child of the window, so the window's own destruction removes it.
    m_study = new CardStudy(dm.bank(), dm.app().messages(), this);

    m_cards = new DataGrid(m_study->cards(),
                           {{QStringLiteral("QCARDCODE"), QStringLiteral("Код"), 60, kRight, false, {}},
                            {QStringLiteral("QCARDNAME"), QStringLiteral("Билет"), 0, kLeft, false, {}},
                            {QStringLiteral("QCNT"), QStringLiteral("Заданий"), 70, kRight, false, {}}},
                           this);
    m_cards->setObjectName(QStringLiteral("dxQCard"));
    // The footer counts the card rows. The formatter turns the double it receives into integer
    // text, for example 12.0 into "12".
    m_cards->setFooter(QStringLiteral("QCNT"), DataGrid::Footer::Count,
                       [](double n) { return QString::number(qint64(n)); });
    studywindows::readOnlyGrid(m_cards);

    auto* parts = new QSplitter(Qt::Vertical, this);
    parts->setObjectName(QStringLiteral("splCards"));
    parts->setChildrenCollapsible(false);
    parts->addWidget(m_cards);
    parts->addWidget(questionPane());
    // Extra height goes to the question pane, not to the card grid.
    parts->setStretchFactor(1, 1);

    // The navigator moves through the questions of the current card, not through the cards.
    auto* nav = new RecordNavigator(m_study->questions(), this);
    nav->setObjectName(QStringLiteral("navQCard"));
    nav->setVisibleButtons({RecordNavigator::Button::First, RecordNavigator::Button::Prior,
                            RecordNavigator::Button::Next, RecordNavigator::Button::Last});
    QPushButton* exit = studywindows::button(this, QStringLiteral("bExit"), QStringLiteral("Выход"));
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(nav);
    bottom->addStretch();
    bottom->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(parts, 1);
    layout->addLayout(bottom);

    // showQuestion runs on every questionChanged signal of the study.
    connect(m_study, &CardStudy::questionChanged, this, &TfmLearnQCard::showQuestion);
    g_instance = this;
}

// Closed by any means, the window is destroyed with the viewers it opened.
TfmLearnQCard::~TfmLearnQCard() {
    // The grids show the rows of the study, which goes first among the children.
    delete m_cards;
    delete m_questions;
    // The study is closed only after the two grids that read its rows are gone.
    m_study->close();
}

TfmLearnQCard* TfmLearnQCard::instance() {
    return g_instance.data();
}

QWidget* TfmLearnQCard::questionPane() {
    auto* p = new QWidget(this);
    m_tema = memo(p, QStringLiteral("mTema"));
    m_doc = memo(p, QStringLiteral("mDoc"));
    auto* names = new QFormLayout;
    names->addRow(new QLabel(QStringLiteral("Тема"), p), m_tema);
    names->addRow(new QLabel(QStringLiteral("Документ"), p), m_doc);

    auto* place = new QHBoxLayout;
    for (const PlaceField& f : kPlace) {
        auto* edit = new QLineEdit(p);
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->setReadOnly(true);
        edit->setMaximumWidth(70);
        place->addWidget(new QLabel(QString::fromUtf8(f.caption), p));
        place->addWidget(edit);
        // Appending in kPlace order keeps m_place index-aligned with kPlace for showQuestion.
        m_place << edit;
    }
    place->addStretch();
    // The buttons get a function rather than a row, so each press reads whichever question is
    // current at that moment.
    m_buttons = new QuestionButtons(m_dm.app(), this,
                                    [this]() -> const db::Row& { return m_study->questions().current(); });
    // Added after the stretch, so the buttons sit at the right end of the place row.
    for (QWidget* w : m_buttons->widgets())
        place->addWidget(w);

    m_questions =
        new DataGrid(m_study->questions(),
                     {{QStringLiteral("SYSQUESTCODE"), QStringLiteral("Код"), 60, kRight, false, {}},
                      {QStringLiteral("SYSQUESTLEVEL"), QStringLiteral("Ур."), 35, kRight, false, {}},
                      {QStringLiteral("QUESTTEXT"), QStringLiteral("Тестовое задание"), 0, kLeft, false, {}}},
                     p);
    m_questions->setObjectName(QStringLiteral("dxQuest"));
    m_questions->setFooter(QStringLiteral("SYSQUESTCODE"), DataGrid::Footer::Count,
                           [](double n) { return QString::number(qint64(n)); });
    studywindows::readOnlyGrid(m_questions);

    auto* layout = new QVBoxLayout(p);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(names);
    layout->addLayout(place);
    layout->addWidget(m_questions, 1);
    return p;
}

void TfmLearnQCard::open(const QVariant& cardSetCode) {
    m_study->open(cardSetCode);
}

void TfmLearnQCard::showQuestion() {
    // The reference is taken fresh on each change. It refers to the row that the question set
    // currently has.
    const db::Row& q = m_study->questions().current();
    m_tema->setPlainText(m_study->topicName());
    m_doc->setPlainText(m_study->documentName());
    // Each edit shows the field that kPlace names for its index, for example edGlava shows
    // GLAVACODE.
    for (int i = 0; i < m_place.size(); ++i)
        m_place[i]->setText(studywindows::fieldText(q, QString::fromLatin1(kPlace[i].field)));
    // The file of the reference is looked for only when "Библиотека" is pressed. A card without
    // questions leaves nothing to show a picture or a page of.
    m_buttons->follow(!studywindows::fieldText(q, QStringLiteral("HELPFILE")).isEmpty());
}

} // namespace studydesk
