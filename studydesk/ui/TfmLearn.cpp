#include "studydesk/ui/TfmLearn.h"

#include "AppContext.h"
#include "LibBrowser.h"
#include "LibraryRef.h"
#include "RecordSearch.h"
#include "RowSet.h"
#include "SearchButtons.h"
#include "SearchConfigs.h"
#include "TfmViewLib.h"
#include "TfmViewPict.h"
#include "studydesk/core/Tdm.h"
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

QPointer<TfmLearn> g_instance;

const QUrl kBlank(QStringLiteral("about:blank"));

// The page beside the question text. A question without a library page leaves it blank.
class EmbeddedPage : public LibBrowser {
  public:
    using LibBrowser::LibBrowser;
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

QFrame* pane(QWidget* parent, const QString& name) {
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::StyledPanel);
    return p;
}

} // namespace

TfmLearn::TfmLearn(Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("TfmLearn"));
    setWindowTitle(QStringLiteral("Обучение"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 640);

    db::Transaction& tr = dm.bank();
    m_levels = new LearnLevels(tr, dm.app().messages(), this);

    auto* header = pane(this, QStringLiteral("p1"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->addWidget(label(header, QString(), QStringLiteral("lbProg")), 1);
    headerRow->addWidget(label(header, QStringLiteral("Всего по программе:")));
    headerRow->addWidget(label(header, QStringLiteral("Тем: ")));
    headerRow->addWidget(label(header, QString(), QStringLiteral("lbTemCnt")));
    headerRow->addWidget(label(header, QStringLiteral("Заданий:")));
    headerRow->addWidget(label(header, QString(), QStringLiteral("lbQuestCnt")));

    auto* panes = new QSplitter(Qt::Vertical, this);
    panes->setObjectName(QStringLiteral("splLevels"));
    panes->setChildrenCollapsible(false);
    panes->addWidget(topicPane());
    panes->addWidget(documentPane());
    panes->addWidget(questionPane());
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

    m_search = new RecordSearch(searchConfig(SearchInstance::Learning), tr, dm.app().messages(), this);
    m_search->setParameter(QStringLiteral("SelProgCode"), dm.SelProgCode);
    m_search->setParameter(QStringLiteral("SelProgLevel"), dm.SelProgLevel);
    m_search->setLocators(m_levels->locators());
    SearchButtons::bind(this, *m_search);

    connect(m_levels, &LearnLevels::changed, this, &TfmLearn::showLevels);
    connect(m_levels, &LearnLevels::barsChanged, this, &TfmLearn::showBars);
    for (QScrollBar* bar : m_bars)
        bar->setEnabled(false);
    m_levels->open(dm.SelProgCode, dm.SelProgLevel);
    findChild<QLabel*>(QStringLiteral("lbTemCnt"))
        ->setText(QString::number(m_levels->count(LearnLevels::Topic)));
    for (QScrollBar* bar : m_bars)
        bar->setEnabled(true);
    g_instance = this;
}

// Closed by any means, the window is destroyed: the viewers it opened go with it, those that another
// window opened are closed.
TfmLearn::~TfmLearn() {
    AppContext& ctx = m_dm.app();
    for (QObject* viewer : {ctx.PictViewer.data(), ctx.LibViewer.data()})
        if (auto* window = qobject_cast<QWidget*>(viewer))
            window->close();
    m_search->close();
    m_levels->close();
}

TfmLearn* TfmLearn::instance() {
    return g_instance.data();
}

QWidget* TfmLearn::topicPane() {
    QFrame* p = pane(this, QStringLiteral("p2"));
    auto* title = new QHBoxLayout;
    title->addWidget(label(p, QStringLiteral("Код темы --")));
    m_temNum = label(p, QString(), QStringLiteral("lbTemNum"));
    title->addWidget(m_temNum);
    title->addStretch();
    m_tema = memo(p, QStringLiteral("mTema"));
    auto* body = new QHBoxLayout;
    body->addWidget(m_tema, 1);
    body->addWidget(levelBar(LearnLevels::Topic, QStringLiteral("sbTema")));
    auto* layout = new QVBoxLayout(p);
    layout->addLayout(title);
    layout->addLayout(body, 1);
    return p;
}

QWidget* TfmLearn::documentPane() {
    QFrame* p = pane(this, QStringLiteral("Panel2"));
    auto* title = new QHBoxLayout;
    title->addWidget(label(p, QStringLiteral("Код документа --")));
    m_docNum = label(p, QString(), QStringLiteral("lbDocNum"));
    title->addWidget(m_docNum);
    title->addStretch();
    title->addWidget(label(p, QStringLiteral("Документов по теме:")));
    m_docInTem = label(p, QString(), QStringLiteral("lbDocInTem"));
    title->addWidget(m_docInTem);
    m_doc = memo(p, QStringLiteral("mDoc"));
    auto* body = new QHBoxLayout;
    body->addWidget(m_doc, 1);
    body->addWidget(levelBar(LearnLevels::Document, QStringLiteral("sbDoc")));
    auto* layout = new QVBoxLayout(p);
    layout->addLayout(title);
    layout->addLayout(body, 1);
    return p;
}

QWidget* TfmLearn::questionPane() {
    QFrame* p = pane(this, QStringLiteral("p3"));
    auto* title = new QHBoxLayout;
    title->addWidget(label(p, QStringLiteral("Код задания --")));
    m_voprNum = label(p, QString(), QStringLiteral("lbVoprNum"));
    title->addWidget(m_voprNum);
    title->addStretch();
    title->addWidget(label(p, QStringLiteral("Заданий по теме-документу:")));
    m_questInDoc = label(p, QString(), QStringLiteral("lbQuestInDoc"));
    title->addWidget(m_questInDoc);
    m_pict = studywindows::button(p, QStringLiteral("bbPict"), QStringLiteral("Рисунок"));
    m_autoPict = new QCheckBox(QStringLiteral("Авто"), p);
    m_autoPict->setObjectName(QStringLiteral("cbPict"));
    m_lib = studywindows::button(p, QStringLiteral("bbLib"), QStringLiteral("Библиотека"));
    m_lib->setEnabled(false);
    // A second "Авто" beside the library button is kept hidden: the page beside the text follows
    // every question anyway.
    auto* autoLib = new QCheckBox(QStringLiteral("Авто"), p);
    autoLib->setObjectName(QStringLiteral("cbLib"));
    autoLib->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pict, m_autoPict, m_lib, autoLib})
        title->addWidget(w);
    connect(m_pict, &QAbstractButton::clicked, this, &TfmLearn::showPicture);
    connect(m_lib, &QAbstractButton::clicked, this, &TfmLearn::showLibrary);

    // The question text and its library page side by side, so that the page can be read.
    auto* text = new QSplitter(Qt::Horizontal, p);
    text->setObjectName(QStringLiteral("splQuest"));
    text->setChildrenCollapsible(false);
    m_quest = memo(text, QStringLiteral("mQuest"));
    m_page = new EmbeddedPage(text);
    m_page->setObjectName(QStringLiteral("wbLib"));
    text->addWidget(m_quest);
    text->addWidget(m_page);
    auto* body = new QHBoxLayout;
    body->addWidget(text, 1);
    body->addWidget(levelBar(LearnLevels::Question, QStringLiteral("sbVopr")));
    auto* layout = new QVBoxLayout(p);
    layout->addLayout(title);
    layout->addLayout(body, 1);
    return p;
}

QScrollBar* TfmLearn::levelBar(LearnLevels::Level level, const QString& name) {
    auto* bar = new QScrollBar(Qt::Vertical, this);
    bar->setObjectName(name);
    bar->setRange(1, 1);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    connect(bar, &QScrollBar::valueChanged, this,
            [this, level](int position) { m_levels->moveBar(level, position); });
    m_bars[level] = bar;
    return bar;
}

void TfmLearn::setProgramme(const QString& name, int questionCount) {
    findChild<QLabel*>(QStringLiteral("lbProg"))->setText(QStringLiteral("ПРОГРАММА: \"") + name + u'"');
    findChild<QLabel*>(QStringLiteral("lbQuestCnt"))->setText(QString::number(questionCount));
}

void TfmLearn::showLevels(LearnLevels::Level from) {
    if (from <= LearnLevels::Topic) {
        const db::Row& topic = m_levels->topics().current();
        m_temNum->setText(studywindows::fieldText(topic, QStringLiteral("TEMACODE")));
        m_tema->setPlainText(studywindows::fieldText(topic, QStringLiteral("TEMANAME")));
    }
    if (from <= LearnLevels::Document) {
        const db::Row& doc = m_levels->documents().current();
        m_docInTem->setText(QString::number(m_levels->count(LearnLevels::Document)));
        m_docNum->setText(studywindows::fieldText(doc, QStringLiteral("DOCCODE")));
        m_doc->setPlainText(studywindows::fieldText(doc, QStringLiteral("DOCNAME")));
        m_questInDoc->setText(QString::number(m_levels->count(LearnLevels::Question)));
    }
    showQuestion();
}

void TfmLearn::showQuestion() {
    const db::Row& q = m_levels->questions().current();
    m_voprNum->setText(studywindows::fieldText(q, QStringLiteral("SYSQUESTCODE")));
    m_quest->setPlainText(studywindows::fieldText(q, QStringLiteral("QUESTTEXT")));

    const bool picture = !studywindows::fieldText(q, QStringLiteral("PICTFILE")).isEmpty();
    m_pict->setEnabled(picture);
    if (picture && m_autoPict->isChecked())
        showPicture();

    bool page = false;
    const QString help = studywindows::fieldText(q, QStringLiteral("HELPFILE"));
    if (!help.isEmpty()) {
        const LibraryRef::Target target = LibraryRef::resolve(m_dm.app().LibDir, help);
        page = target.exists;
        if (page)
            m_page->setSource(target.url);
    }
    if (!page)
        m_page->setSource(kBlank);
    m_lib->setEnabled(page);
}

void TfmLearn::showBars() {
    for (LearnLevels::Level level : {LearnLevels::Topic, LearnLevels::Document, LearnLevels::Question}) {
        const LearnLevels::Bar b = m_levels->bar(level);
        const QSignalBlocker block(m_bars[level]);
        m_bars[level]->setRange(1, qMax(1, b.maximum));
        m_bars[level]->setValue(b.position);
    }
}

QUrl TfmLearn::embeddedPage() const {
    return m_page->source();
}

void TfmLearn::showPicture() {
    studywindows::showQuestionPicture(m_dm.app(), m_levels->questions().current(), this);
}

void TfmLearn::showLibrary() {
    openAtReference(m_dm.app(),
                    studywindows::fieldText(m_levels->questions().current(), QStringLiteral("HELPFILE")),
                    this);
}

} // namespace studydesk
