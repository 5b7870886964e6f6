/*
 * Implements the learning browser: three stacked panes for topic, document and question, each with
 * a code label, a text, a count and a scroll bar. LearnLevels holds the lists. Its changed signal
 * refreshes the panes from the moved level down, and barsChanged resets the scroll bars. Moving a
 * bar calls moveBar, and showBars writes positions back with signals blocked so they do not feed
 * back. The question pane adds the library page beside the text and the picture and library
 * buttons. The search is limited to the programme chosen last. A single static pointer makes the
 * open window reachable.
 */
#include "studydesk/ui/TfmLearn.h"

#include "AppContext.h"
#include "LibBrowser.h"
#include "LibraryRef.h"
#include "RecordSearch.h"
#include "RowSet.h"
#include "SearchButtons.h"
#include "SearchConfigs.h"
#include "studydesk/core/Tdm.h"
#include "studydesk/ui/QuestionButtons.h"
#include "studydesk/ui/StudyWindows.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace studydesk {

namespace {

// The QPointer becomes null when the window is destroyed, so instance() never returns a deleted
// window.
QPointer<TfmLearn> g_instance;

const QUrl kBlank(QStringLiteral("about:blank"));

// The page beside the question text. A question without a library page leaves it blank.
class EmbeddedPage : public LibBrowser {
  public:
    using LibBrowser::LibBrowser;
    // The blank URL is answered with an empty page here and is never looked up in the library.
    QVariant loadResource(int type, const QUrl& name) override {
        if (name == kBlank)
            return QStringLiteral("<html><body></body></html>");
        return LibBrowser::loadResource(type, name);
    }
};

QLabel* label(QWidget* parent, const QString& text, const QString& name = QString()) {
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

QPlainTextEdit* memo(QWidget* parent, const QString& name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    return m;
}

QFrame* frame(QWidget* parent, const QString& name) {
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::StyledPanel);
    return p;
}

// The fields of a level's current row that its pane shows.
struct LevelFields {
    QString code;
    QString text;
};
// Indexed by LearnLevels::Level. For example, Document (1) shows DOCCODE in its code label and
// DOCNAME in its text.
const std::array<LevelFields, 3> kFields{{{QStringLiteral("TEMACODE"), QStringLiteral("TEMANAME")},
                                          {QStringLiteral("DOCCODE"), QStringLiteral("DOCNAME")},
                                          {QStringLiteral("SYSQUESTCODE"), QStringLiteral("QUESTTEXT")}}};

} // namespace

// The names and captions of a level's pane; the topic pane shows no count.
struct TfmLearn::PaneNames {
    // The topic pane passes empty count names, so levelPane adds no count label and m_count[Topic]
    // stays null.
    QString pane, codeCaption, codeLabel, countCaption, countLabel, text, bar;
};

TfmLearn::TfmLearn(Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("TfmLearn"));
    setWindowTitle(QStringLiteral("Обучение"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 640);

    // Opens the bank's connection when it is closed; a db::Error here leaves the constructor.
    db::Transaction& tr = dm.bank();
    m_levels = new LearnLevels(tr, dm.app().messages(), this);

    auto* header = frame(this, QStringLiteral("p1"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->addWidget(label(header, QString(), QStringLiteral("lbProg")), 1);
    headerRow->addWidget(label(header, QStringLiteral("Всего по программе:")));
    headerRow->addWidget(label(header, QStringLiteral("Тем: ")));
    headerRow->addWidget(label(header, QString(), QStringLiteral("lbTemCnt")));
    headerRow->addWidget(label(header, QStringLiteral("Заданий:")));
    headerRow->addWidget(label(header, QString(), QStringLiteral("lbQuestCnt")));

    // The lambda reads the question list's current row each time it is called, so the buttons
    // follow every move of the levels.
    m_buttons = new QuestionButtons(dm.app(), this,
                                    [this]() -> const db::Row& { return m_levels->questions().current(); });
    // A second "Авто" beside the library button is kept hidden: the page beside the text follows
    // every question anyway.
    auto* autoLib = new QCheckBox(QStringLiteral("Авто"), this);
    autoLib->setObjectName(QStringLiteral("cbLib"));
    autoLib->setVisible(false);

    auto* panes = new QSplitter(Qt::Vertical, this);
    panes->setObjectName(QStringLiteral("splLevels"));
    panes->setChildrenCollapsible(false);
    // The memo is stored in m_text while it is passed as the pane's content, so showLevels can
    // fill it later.
    panes->addWidget(levelPane(LearnLevels::Topic,
                               {"p2", "Код темы --", "lbTemNum", QString(), QString(), "mTema", "sbTema"},
                               m_text[LearnLevels::Topic] = memo(this, QStringLiteral("mTema"))));
    panes->addWidget(levelPane(
        LearnLevels::Document,
        {"Panel2", "Код документа --", "lbDocNum", "Документов по теме:", "lbDocInTem", "mDoc", "sbDoc"},
        m_text[LearnLevels::Document] = memo(this, QStringLiteral("mDoc"))));
    // questionText sets m_text[Question] itself; the picture and library controls and the hidden
    // "Авто" go into this pane's title row.
    panes->addWidget(levelPane(LearnLevels::Question,
                               {"p3", "Код задания --", "lbVoprNum",
                                "Заданий по теме-документу:", "lbQuestInDoc", "mQuest", "sbVopr"},
                               questionText(), m_buttons->widgets() << autoLib));
    // Extra height goes to the question pane, at index 2.
    panes->setStretchFactor(2, 1);

    QPushButton* exit = studywindows::button(this, QStringLiteral("bExit"), QStringLiteral("Выход"));
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    const SearchButtons search = SearchButtons::create(this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(exit);
    bottom->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{search.find, search.prev, search.counter, search.next})
        bottom->addWidget(w);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(panes, 1);
    layout->addLayout(bottom);

    // The search covers only the programme chosen last in the data module. Its locators make the
    // hit's topic, document and question current in turn.
    m_search = new RecordSearch(searchConfig(SearchInstance::Learning), tr, dm.app().messages(), this);
    m_search->setParameter(QStringLiteral("SelProgCode"), dm.SelProgCode);
    m_search->setParameter(QStringLiteral("SelProgLevel"), dm.SelProgLevel);
    m_search->setLocators(m_levels->locators());
    SearchButtons::bind(this, *m_search);

    // Connected before open, so whatever open emits already reaches the panes and bars.
    connect(m_levels, &LearnLevels::changed, this, &TfmLearn::showLevels);
    connect(m_levels, &LearnLevels::barsChanged, this, &TfmLearn::showBars);
    for (QScrollBar* bar : m_bars)
        bar->setEnabled(false);
    m_levels->open(dm.SelProgCode, dm.SelProgLevel);
    // The topic count is shown once here; the document and question counts change with their
    // masters and are set in showLevels.
    findChild<QLabel*>(QStringLiteral("lbTemCnt"))
        ->setText(QString::number(m_levels->count(LearnLevels::Topic)));
    for (QScrollBar* bar : m_bars)
        bar->setEnabled(true);
    // Registered only after open succeeded, so a constructor that throws leaves instance()
    // unchanged.
    g_instance = this;
}

// Closed by any means, the window is destroyed: the viewers it opened go with it, those that another
// window opened are closed.
TfmLearn::~TfmLearn() {
    AppContext& ctx = m_dm.app();
    for (QObject* viewer : {ctx.PictViewer.data(), ctx.LibViewer.data()})
        if (auto* window = qobject_cast<QWidget*>(viewer))
            window->close();
    // The search is closed first, then the three lists it locates in.
    m_search->close();
    m_levels->close();
}

TfmLearn* TfmLearn::instance() {
    return g_instance.data();
}

QFrame* TfmLearn::levelPane(LearnLevels::Level level, const PaneNames& names, QWidget* content,
                            const QList<QWidget*>& extra) {
    QFrame* p = frame(this, names.pane);
    auto* title = new QHBoxLayout;
    title->addWidget(label(p, names.codeCaption));
    // m_code keeps the label so showLevels can write the current row's code into it.
    title->addWidget(m_code[level] = label(p, QString(), names.codeLabel));
    title->addStretch();
    if (!names.countLabel.isEmpty()) {
        title->addWidget(label(p, names.countCaption));
        title->addWidget(m_count[level] = label(p, QString(), names.countLabel));
    }
    for (QWidget* w : extra)
        title->addWidget(w);

    auto* bar = new QScrollBar(Qt::Vertical, p);
    bar->setObjectName(names.bar);
    // The range stays at 1 to 1 until showBars gives the list's size. Steps of 1 make each arrow
    // click or page click move one row.
    bar->setRange(1, 1);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    // Every value change, whether made by the user or unblocked, goes to moveBar, which steps the
    // list row by row.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, level](int position) { m_levels->moveBar(level, position); });
    m_bars[level] = bar;

    auto* body = new QHBoxLayout;
    body->addWidget(content, 1);
    body->addWidget(bar);
    auto* layout = new QVBoxLayout(p);
    layout->addLayout(title);
    layout->addLayout(body, 1);
    return p;
}

QWidget* TfmLearn::questionText() {
    // The question text and its library page side by side, so that the page can be read.
    auto* text = new QSplitter(Qt::Horizontal, this);
    text->setObjectName(QStringLiteral("splQuest"));
    text->setChildrenCollapsible(false);
    m_text[LearnLevels::Question] = memo(text, QStringLiteral("mQuest"));
    m_page = new EmbeddedPage(text);
    m_page->setObjectName(QStringLiteral("wbLib"));
    text->addWidget(m_text[LearnLevels::Question]);
    text->addWidget(m_page);
    return text;
}

void TfmLearn::setProgramme(const QString& name, int questionCount) {
    // The name is shown in quotes after the caption, for example ПРОГРАММА: "name".
    findChild<QLabel*>(QStringLiteral("lbProg"))->setText(QStringLiteral("ПРОГРАММА: \"") + name + u'"');
    findChild<QLabel*>(QStringLiteral("lbQuestCnt"))->setText(QString::number(questionCount));
}

void TfmLearn::showLevels(LearnLevels::Level from) {
    for (LearnLevels::Level level : {LearnLevels::Topic, LearnLevels::Document, LearnLevels::Question}) {
        // Levels above the moved one keep their rows: from Document, only the document and
        // question panes are rewritten.
        if (level < from)
            continue;
        const db::Row& row = m_levels->list(level).current();
        m_code[level]->setText(studywindows::fieldText(row, kFields[level].code));
        m_text[level]->setPlainText(studywindows::fieldText(row, kFields[level].text));
        // Null for Topic, so the topic count set in the constructor is never overwritten.
        if (m_count[level])
            m_count[level]->setText(QString::number(m_levels->count(level)));
    }
    // Runs on every change, since any level's move can bring another current question.
    showPage();
}

// The library page of the current question beside its text, when the library holds its file.
void TfmLearn::showPage() {
    const QString help = studywindows::fieldText(m_levels->questions().current(), QStringLiteral("HELPFILE"));
    // An empty HELPFILE is never resolved against the library directory.
    const LibraryRef::Target target =
        help.isEmpty() ? LibraryRef::Target() : LibraryRef::resolve(m_dm.app().LibDir, help);
    m_page->setSource(target.exists ? target.url : kBlank);
    // The library button is enabled exactly when the page could be shown beside the text.
    m_buttons->follow(target.exists);
}

void TfmLearn::showBars() {
    for (LearnLevels::Level level : {LearnLevels::Topic, LearnLevels::Document, LearnLevels::Question}) {
        const LearnLevels::Bar b = m_levels->bar(level);
        // Without the blocker, setRange and setValue would emit valueChanged and move the lists a
        // second time.
        const QSignalBlocker block(m_bars[level]);
        // An empty list (maximum 0) still gives the range 1 to 1, so the position 1 stays valid.
        m_bars[level]->setRange(1, qMax(1, b.maximum));
        m_bars[level]->setValue(b.position);
    }
}

QUrl TfmLearn::embeddedPage() const {
    // Returns kBlank after a question without a library page.
    return m_page->source();
}

} // namespace studydesk
