/*
 * Edits which questions belong to a programme, with an adding mode and a removal mode whose
 * captions count the questions not included or included. The lists live in ProgQuestLists; the
 * window shows them and retitles the name and count columns by mode in showMode. showMode runs
 * after every listsRead, mode change and action. eventFilter sets the scope of an action to the
 * area that last took focus: the topic grid, the document grid or any question-panel field. act
 * confirms topic and document scopes with a question, then hands the scope and the current keys to
 * the lists.
 */
#include "bankcraft/ui/TfmProgQuest.h"

#include "DataGrid.h"
#include "DbError.h"
#include "MessageService.h"
#include "RecordSearch.h"
#include "SearchButtons.h"
#include "SearchConfigs.h"
#include "bankcraft/core/BankErrors.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/BankColumns.h"
#include "bankcraft/ui/QuestionPanel.h"
#include "bankcraft/ui/WindowParts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace bankcraft {

namespace {

const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// Builds the code, level, name and count columns for the topic and document grids. showMode fills
// in the count column's empty caption.
QList<GridColumn> codeLevelName(const char* code, const char* level, const char* name, const char* caption) {
    return {columns::number(QString::fromLatin1(code), QStringLiteral("Код"), 50),
            columns::number(QString::fromLatin1(level), QStringLiteral("Ур."), 35),
            {QString::fromLatin1(name), QString::fromUtf8(caption), 0, kLeft, false, {}},
            columns::number(QStringLiteral("QCNT"), QString(), 130)};
}

} // namespace

// m_lists is created first because every grid and the question panel are built over its row sets.
TfmProgQuest::TfmProgQuest(Tdm& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_lists(new ProgQuestLists(dm, this)) {
    setUpWindow(this, QStringLiteral("TfmProgQuest"), QStringLiteral("Редактирование программ"), {980, 760});

    // The name and count columns are titled by the mode (showMode).
    m_progs = columns::readOnlyGrid(m_lists->programmes(), columns::programmes(false, QString()),
                           QStringLiteral("dxProgList"), this);
    m_progs->setStretchColumn(QStringLiteral("PROGNAME"));
    m_topics = columns::readOnlyGrid(m_lists->topics(), codeLevelName("TEMACODE", "TEMALEVEL", "TEMANAME", "Из темы"),
                            QStringLiteral("dxTemaList"), this);
    m_topics->setStretchColumn(QStringLiteral("TEMANAME"));
    m_docs =
        columns::readOnlyGrid(m_lists->documents(), codeLevelName("DOCCODE", "DOCLEVEL", "DOCNAME", "Из документа"),
                     QStringLiteral("dxDocList"), this);
    m_docs->setStretchColumn(QStringLiteral("DOCNAME"));
    // Each footer sums its grid's QCNT column.
    for (DataGrid* g : {m_progs, m_topics, m_docs})
        g->setFooter(QStringLiteral("QCNT"), DataGrid::Footer::Sum, columns::countText);
    m_panel = new QuestionPanel(m_lists->questions(), this);

    // Topics and documents sit side by side, below the programmes and above the question panel; no
    // pane can collapse to nothing.
    auto* pair = new QSplitter(Qt::Horizontal, this);
    pair->setChildrenCollapsible(false);
    pair->addWidget(m_topics);
    pair->addWidget(m_docs);
    auto* parts = new QSplitter(Qt::Vertical, this);
    parts->setChildrenCollapsible(false);
    parts->addWidget(m_progs);
    parts->addWidget(pair);
    parts->addWidget(m_panel);

    m_modeAdd = windowButton(QStringLiteral("bModeAdd"), QStringLiteral("Режим добавления"), this);
    m_modeDel = windowButton(QStringLiteral("bModeDel"), QStringLiteral("Режим исключения"), this);
    // QButtonGroup is exclusive by default, so only one mode button is checked at a time.
    auto* modes = new QButtonGroup(this);
    for (QPushButton* b : {m_modeAdd, m_modeDel}) {
        b->setCheckable(true);
        modes->addButton(b);
    }
    m_modeAdd->setChecked(true);
    m_add = windowButton(QStringLiteral("bAdd"), QStringLiteral("Добавить"), this);
    m_del = windowButton(QStringLiteral("bDel"), QStringLiteral("Исключить"), this);
    QPushButton* exit = windowButton(QStringLiteral("bExit"), QStringLiteral("Выход"), this);

    auto* bottom = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_modeAdd, m_modeDel, m_add, m_del})
        bottom->addWidget(w);
    bottom->addStretch();
    const SearchButtons search = SearchButtons::create(this);
    for (QWidget* w : std::initializer_list<QWidget*>{search.find, search.prev, search.counter, search.next})
        bottom->addWidget(w);
    bottom->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(parts, 1);
    layout->addLayout(bottom);

    connect(m_modeAdd, &QPushButton::clicked, this, [this] { setMode(ProgQuestLists::Mode::Adding); });
    connect(m_modeDel, &QPushButton::clicked, this, [this] { setMode(ProgQuestLists::Mode::Removal); });
    // Both buttons run the same act; the mode of the lists decides what it does.
    connect(m_add, &QPushButton::clicked, this, &TfmProgQuest::act);
    connect(m_del, &QPushButton::clicked, this, &TfmProgQuest::act);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    // Each re-read of the lists retitles the columns and re-enables the buttons.
    connect(m_lists, &ProgQuestLists::listsRead, this, &TfmProgQuest::showMode);

    // The scope is the area that last had the focus.
    m_topics->view()->installEventFilter(this);
    m_docs->view()->installEventFilter(this);
    // Any field of the question panel counts as the question scope.
    for (QWidget* w : m_panel->fields())
        w->installEventFilter(this);

    // The three locators move the topic, document and question lists to a key the search finds.
    m_search = new RecordSearch(searchConfig(SearchInstance::ProgrammeMembership), dm.IBTransaction1(),
                                dm.messages(), this);
    m_search->setLocators({[this](const QVariantMap& key) { return m_lists->topics().locate(key); },
                           [this](const QVariantMap& key) { return m_lists->documents().locate(key); },
                           [this](const QVariantMap& key) { return m_lists->questions().locate(key); }});
    SearchButtons::bind(this, *m_search);

    // The lists are opened before showMode, so the buttons start enabled only when questions are
    // present.
    m_lists->open();
    showMode();
}

// Deleting the grids and panel here, before the base destroys the remaining children, keeps them
// from outliving the lists they read.
TfmProgQuest::~TfmProgQuest() {
    // The grids read the lists until they are gone.
    delete m_progs;
    delete m_topics;
    delete m_docs;
    delete m_panel;
}

// Reads the mode from m_lists rather than from the buttons, so after a failed switch the window
// shows the mode the lists are really in. Only the matching action button is visible, and it is
// enabled only while the question list has rows.
void TfmProgQuest::showMode() {
    const bool adding = m_lists->mode() == ProgQuestLists::Mode::Adding;
    m_progs->model()->setCaption(QStringLiteral("PROGNAME"),
                                 adding ? QStringLiteral("Добавление заданий в программу:")
                                        : QStringLiteral("Исключение заданий из программы:"));
    const QString count = adding ? QStringLiteral("Не включено заданий") : QStringLiteral("Включено заданий");
    for (DataGrid* g : {m_progs, m_topics, m_docs})
        g->model()->setCaption(QStringLiteral("QCNT"), count);
    (adding ? m_modeAdd : m_modeDel)->setChecked(true);
    m_add->setVisible(adding);
    m_del->setVisible(!adding);
    const bool hasQuestions = !m_lists->questions().isEmpty();
    m_add->setEnabled(hasQuestions);
    m_del->setEnabled(hasQuestions);
}

void TfmProgQuest::setMode(ProgQuestLists::Mode mode) {
    // Choosing the current mode only refreshes the display, without re-reading the lists.
    if (mode == m_lists->mode()) {
        showMode();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_lists->setMode(mode);
    } catch (const db::Error& e) {
        m_dm.messages().error(QStringLiteral("Ошибка"), e.message());
    }
    // Restored after the catch, so the cursor comes back whether or not setMode throws.
    QApplication::restoreOverrideCursor();
    showMode();
}

// Question scope acts without asking. Topic and document scopes ask using the current row's name,
// for example "Удалить все вопросы по теме: …?" in removal mode, and return the answer.
bool TfmProgQuest::confirm(const MemberScope& scope) {
    const bool adding = m_lists->mode() == ProgQuestLists::Mode::Adding;
    const QString verb = adding ? QStringLiteral("Добавить") : QStringLiteral("Удалить");
    if (scope.kind == MemberScope::Kind::Question)
        return true;
    const bool topic = scope.kind == MemberScope::Kind::Topic;
    const QString name = topic ? m_lists->topics().current().text(QStringLiteral("TEMANAME"))
                               : m_lists->documents().current().text(QStringLiteral("DOCNAME"));
    return m_dm.messages().ask(QStringLiteral("Внимание"),
                               verb +
                                   (topic ? QStringLiteral(" все вопросы по теме: \r\n")
                                          : QStringLiteral(" все вопросы по документу: \r\n")) +
                                   name + u'?');
}

void TfmProgQuest::act() {
    // No action without a question row, matching the enabled state of the buttons.
    if (m_lists->questions().isEmpty())
        return;
    // The membership reads the keys its kind takes.
    const MemberScope scope{m_scope, m_lists->topic(), m_lists->document(), m_lists->question()};
    if (!confirm(scope))
        return;
    try {
        m_lists->act(scope);
    } catch (const db::Error& e) {
        // A failed write is only reported; showMode still runs, so the buttons follow whatever the
        // lists then hold.
        reportWriteFailure(m_dm.messages(), e);
    }
    showMode();
}

bool TfmProgQuest::eventFilter(QObject* watched, QEvent* event) {
    // Only FocusIn changes the scope. The topic view gives Topic and the document view gives
    // Document; any other watched object is a question-panel field and gives Question. The base
    // filter decides the return, so events still reach their targets.
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_topics->view())
            m_scope = MemberScope::Kind::Topic;
        else if (watched == m_docs->view())
            m_scope = MemberScope::Kind::Document;
        else
            m_scope = MemberScope::Kind::Question;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmProgQuest::closeEvent(QCloseEvent* event) {
    // The search is closed before the lists it locates in.
    m_search->close();
    m_lists->close();
    QDialog::closeEvent(event);
}

} // namespace bankcraft
