/*
 * Question editor over a QuestionEditor the window owns. Topic and document lists sit on top.
 * Below them are the current question with its place boxes, text, library link and picture
 * buttons, its answers, and a text panel that loads, saves, imports and exports questions. Typing
 * writes straight into the editor's current row while m_typing is raised, so the row's change
 * signals do not push text back into the boxes. showQuestion fills the boxes while m_loading is
 * raised, so their change handlers ignore it. updateControls works out every read-only and enabled
 * state from whether a question exists, is being edited and may be edited. An application-wide
 * event filter steps through questions by keyboard and opens the answer text on F10.
 */
#include "bankcraft/ui/TfmQuest.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "LibraryRef.h"
#include "ListEditing.h"
#include "MessageService.h"
#include "QuestionPicture.h"
#include "RecordNavigator.h"
#include "RecordSearch.h"
#include "SearchButtons.h"
#include "SearchConfigs.h"
#include "TfmViewLib.h"
#include "ViewerWindow.h"
#include "bankcraft/core/ImportText.h"
#include "bankcraft/core/LibraryFile.h"
#include "bankcraft/core/LibraryLink.h"
#include "bankcraft/core/QuestionEditor.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/BankColumns.h"
#include "bankcraft/ui/TfmSelectLibFile.h"
#include "bankcraft/ui/TfmTextIn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace bankcraft {

namespace {

using Button = RecordNavigator::Button;

const QString kAttention = QStringLiteral("Внимание");
const QString kPictFile = QStringLiteral("PICTFILE");
const QString kHelpFile = QStringLiteral("HELPFILE");
const QString kChooseQuestion = QStringLiteral("Выберите тестовое задание");
// Filter string in the format MessageService's file dialogs take here: caption and pattern,
// separated by bars.
const QString kTextFilter = QStringLiteral("Текстовые файлы|*.txt|Все файлы|*.*");

// The question's place and level: edit box, caption, column.
struct PlaceBox {
    const char* name;
    const char* caption;
    const char* field;
};
// The order here is the order of m_fields, and Insert focuses the first entry, the section box.
// The level box is editable here, unlike on the card editor.
const PlaceBox kBoxes[] = {{"edR", "Разд.", "RAZDCODE"},
                           {"edG", "Гл.", "GLAVACODE"},
                           {"edP", "Пар.", "PARACODE"},
                           {"edN", "№", "QUESTCODE"},
                           {"edLevel", "Ур.", "SYSQUESTLEVEL"}};

// The button is not auto-default, so Enter in a box of this dialog does not press it.
QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfmQuest::TfmQuest(Tdm& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_editor(std::make_unique<QuestionEditor>(dm)) {
    setObjectName(QStringLiteral("TfmQuest"));
    setWindowTitle(QStringLiteral("Редактирование тестовых заданий"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 720);
    // The default hook opens the picker window. If it is cleared, attachLibraryFile writes the
    // chosen page as the link directly.
    openLibraryPicker = [this](const QString& pagePath, const QString& oldAnchor) {
        openPicker(pagePath, oldAnchor);
    };

    m_body = new QWidget(this);
    m_split = new QSplitter(Qt::Vertical, m_body);
    m_split->setChildrenCollapsible(false);
    // The top splitter holds the lists. Below them, a horizontal splitter puts question and
    // answers on the left and the text panel on the right, in a 3:2 stretch.
    m_split->addWidget(buildLists(m_split));
    auto* lower = new QSplitter(Qt::Horizontal, m_split);
    lower->setChildrenCollapsible(false);
    m_leftSplit = new QSplitter(Qt::Vertical, lower);
    m_leftSplit->setChildrenCollapsible(false);
    m_leftSplit->addWidget(buildQuestion(m_leftSplit));
    m_leftSplit->addWidget(buildAnswers(m_leftSplit));
    lower->addWidget(m_leftSplit);
    lower->addWidget(buildTextPanel(lower));
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 2);
    m_split->addWidget(lower);

    QPushButton* exit = pushButton(m_body, "bExit", QStringLiteral("Выход"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(exit);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(m_split, 1);
    bodyLayout->addLayout(bottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_body);

    m_search =
        new RecordSearch(searchConfig(SearchInstance::Questions), dm.IBTransaction1(), dm.messages(), this);
    m_search->setLocators({[this](const QVariantMap& key) { return m_editor->topics().locate(key); },
                           [this](const QVariantMap& key) { return m_editor->documents().locate(key); },
                           [this](const QVariantMap& key) { return m_editor->questions().locate(key); }});
    SearchButtons::bind(this, *m_search);

    RowSet& quests = m_editor->questions();
    // A new current question refreshes the boxes, the controls, the library viewer and the picker.
    connect(m_editor.get(), &QuestionEditor::questionChanged, this, &TfmQuest::questionChanged);
    // What is being typed is the row's value already: the boxes are filled only from elsewhere.
    connect(&quests, &RowSet::stateChanged, this, [this] {
        if (!m_typing)
            showQuestion();
        updateControls();
    });
    connect(&quests, &RowSet::rowChanged, this, [this] {
        if (!m_typing)
            showQuestion();
    });
    // Answer state and resets decide the answer buttons and the attach buttons.
    connect(&m_editor->answers(), &RowSet::stateChanged, this, &TfmQuest::updateControls);
    connect(&m_editor->answers(), &RowSet::rowsReset, this, &TfmQuest::updateControls);
    // The editability of the current question is rechecked when the data module's level changes.
    connect(&dm, &Tdm::levelChanged, this, &TfmQuest::updateControls);
    // The window sees the keys before its controls do.
    qApp->installEventFilter(this);

    // Opens the lists, then fills the window once for whatever question is current.
    m_editor->open();
    questionChanged();
}

// The filter is removed and signals are cut before m_body goes, so deleting the widgets reaches no
// slot of this half-destroyed window.
TfmQuest::~TfmQuest() {
    // The grids and boxes read the editor's lists until they are gone, and are told nothing after.
    qApp->removeEventFilter(this);
    for (QObject* source :
         std::initializer_list<QObject*>{m_editor.get(), &m_editor->questions(), &m_editor->answers(), &m_dm})
        disconnect(source, nullptr, this, nullptr);
    delete m_body;
    m_editor->close();
}

QWidget* TfmQuest::buildLists(QWidget* parent) {
    m_listSplit = new QSplitter(Qt::Horizontal, parent);
    m_listSplit->setChildrenCollapsible(false);
    // The topic and document grids come ready-made from the column helpers, over the editor's
    // lists.
    m_topics = columns::topicGrid(m_editor->topics(), m_listSplit);
    m_docs = columns::topicDocumentGrid(m_editor->documents(), m_listSplit);
    m_listSplit->addWidget(m_topics);
    m_listSplit->addWidget(m_docs);
    return m_listSplit;
}

// The hint is used both as the button text and as its tooltip. Clicking runs the given member.
QToolButton* TfmQuest::toolButton(QWidget* parent, const char* name, const QString& hint,
                                  void (TfmQuest::*action)()) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(hint);
    b->setToolTip(hint);
    connect(b, &QToolButton::clicked, this, action);
    return b;
}

QWidget* TfmQuest::buildQuestion(QWidget* parent) {
    auto* pane = new QWidget(parent);
    m_navQuest = new RecordNavigator(m_editor->questions(), pane);
    m_navQuest->setObjectName(QStringLiteral("navQuest"));
    // The question navigator allows editing only of rows the data module accepts by their
    // SYSQUESTLEVEL.
    m_navQuest->editAllowed = [this](const db::Row& row) {
        return m_dm.isEditableRow(row, QStringLiteral("SYSQUESTLEVEL"));
    };
    // The navigator's own handling runs only when questNavAction returns false.
    m_navQuest->ownAction = [this](Button b) { return questNavAction(int(b)); };

    auto* place = new QHBoxLayout;
    // An optional sign and at most nine digits, so toInt never overflows: 999999999 is below 2^31.
    // An empty box or a lone "-" gives ok false and stores a null value.
    const auto* wholeNumber =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[+-]?\\d{0,9}")), pane);
    for (const PlaceBox& box : kBoxes) {
        auto* edit = new QLineEdit(pane);
        edit->setObjectName(QString::fromLatin1(box.name));
        edit->setValidator(wholeNumber);
        edit->setMaximumWidth(70);
        const QString field = QString::fromLatin1(box.field);
        // textEdited fires only for the user's typing, not for setText, so showQuestion filling
        // the box does not write back.
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
            bool ok = false;
            const int value = text.toInt(&ok);
            // The counter, not a flag, lets these writes nest without the inner one ending the
            // guard early.
            ++m_typing;
            m_editor->setQuestField(field, ok ? QVariant(value) : QVariant());
            --m_typing;
        });
        place->addWidget(new QLabel(QString::fromUtf8(box.caption), pane));
        place->addWidget(edit);
        m_fields.append({edit, field});
    }
    m_code = new QLineEdit(pane);
    m_code->setObjectName(QStringLiteral("edCode"));
    m_code->setReadOnly(true);
    m_code->setMaximumWidth(90);
    place->addWidget(new QLabel(QStringLiteral("Код"), pane));
    place->addWidget(m_code);
    place->addStretch();

    m_quest = new QPlainTextEdit(pane);
    m_quest->setObjectName(QStringLiteral("mQuest"));
    m_quest->setTabChangesFocus(true);
    // textChanged also fires on setPlainText, so text loaded by showQuestion is skipped by the
    // m_loading guard.
    connect(m_quest, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        ++m_typing;
        // The box's text is converted to the stored form on every change.
        m_editor->setQuestField(QStringLiteral("QUESTTEXT"), TfmTextIn::forBank(m_quest->toPlainText()));
        --m_typing;
    });

    m_link = new QLineEdit(pane);
    m_link->setObjectName(QStringLiteral("edDoc"));
    m_link->setReadOnly(true);
    auto* links = new QHBoxLayout;
    links->addWidget(new QLabel(QStringLiteral("Библиотека"), pane));
    links->addWidget(m_link, 1);
    links->addWidget(
        toolButton(pane, "spbViewLib", QStringLiteral("Посмотреть в библиотеке"), &TfmQuest::viewLibrary));
    links->addWidget(toolButton(pane, "spbDoc", QStringLiteral("Прикрепить файл библиотеки"),
                                &TfmQuest::attachLibraryFile));
    links->addWidget(toolButton(pane, "spbDelDoc", QStringLiteral("Удалить ссылку в библиотеку"),
                                &TfmQuest::removeLibraryLink));

    auto* pictures = new QHBoxLayout;
    pictures->addWidget(
        toolButton(pane, "spbViewPict", QStringLiteral("Посмотреть рисунок"), &TfmQuest::viewPicture));
    pictures->addWidget(
        toolButton(pane, "spbPict", QStringLiteral("Прикрепить рисунок"), &TfmQuest::attachPicture));
    pictures->addWidget(
        toolButton(pane, "spbDelPict", QStringLiteral("Удалить рисунок"), &TfmQuest::removePicture));
    pictures->addStretch();
    const SearchButtons search = SearchButtons::create(pane);
    // The search buttons sit at the right of the picture row, in find, previous, counter, next
    // order.
    for (QWidget* w : std::initializer_list<QWidget*>{search.find, search.prev, search.counter, search.next})
        pictures->addWidget(w);

    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navQuest);
    layout->addLayout(place);
    layout->addWidget(m_quest, 1);
    layout->addLayout(links);
    layout->addLayout(pictures);
    return pane;
}

QWidget* TfmQuest::buildAnswers(QWidget* parent) {
    auto* pane = new QWidget(parent);
    RowSet& answers = m_editor->answers();
    m_navAns = new RecordNavigator(answers, pane);
    m_navAns->setObjectName(QStringLiteral("navAns"));
    m_answers = new DataGrid(answers,
                             {{QStringLiteral("ANSCODE"),
                               QStringLiteral("№ п/п"),
                               60,
                               Qt::AlignRight | Qt::AlignVCenter,
                               true,
                               {}},
                              {QStringLiteral("ANSTEXT"),
                               QStringLiteral("Ответ"),
                               400,
                               Qt::AlignLeft | Qt::AlignVCenter,
                               true,
                               {}},
                              {QStringLiteral("CORRECT"),
                               QStringLiteral("Верно?"),
                               60,
                               Qt::AlignRight | Qt::AlignVCenter,
                               true,
                               {}}},
                             pane);
    m_answers->setObjectName(QStringLiteral("dxAnswerList"));
    m_answers->setStretchColumn(QStringLiteral("ANSTEXT"));
    // Answers are edited in place, with ANSTEXT as the column that in-place editing opens on.
    bindInPlaceEditing(m_answers, m_navAns, QStringLiteral("ANSTEXT"));
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navAns);
    layout->addWidget(m_answers, 1);
    return pane;
}

QWidget* TfmQuest::buildTextPanel(QWidget* parent) {
    auto* pane = new QWidget(parent);
    QPushButton* load = pushButton(pane, "bLoad", QStringLiteral("Загрузить"));
    QPushButton* save = pushButton(pane, "bSave", QStringLiteral("Сохранить"));
    QPushButton* import = pushButton(pane, "bAutoInput", QStringLiteral("Внести в БД"));
    connect(load, &QPushButton::clicked, this, &TfmQuest::loadText);
    connect(save, &QPushButton::clicked, this, &TfmQuest::saveText);
    connect(import, &QPushButton::clicked, this, &TfmQuest::importText);
    m_text = new QPlainTextEdit(pane);
    m_text->setObjectName(QStringLiteral("mText"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Работа\nс файлами"), pane));
    buttons->addWidget(load);
    buttons->addWidget(save);
    buttons->addStretch();
    buttons->addWidget(import);

    // The text's format, recognised from the text unless chosen, and the place of GIFT and Aiken
    // questions, which their formats do not carry.
    m_format = new QComboBox(pane);
    m_format->setObjectName(QStringLiteral("cbFormat"));
    // Data -1 means "recognise from the text". textFormat treats any negative value so, and the
    // real formats carry their enum value.
    m_format->addItem(QStringLiteral("Распознать по тексту"), -1);
    for (const ImportFormat f : {ImportFormat::Own, ImportFormat::Gift, ImportFormat::Aiken})
        m_format->addItem(importFormatName(f), int(f));
    m_formatShown = new QLabel(pane);
    m_formatShown->setObjectName(QStringLiteral("lbFormat"));
    // Section, chapter and paragraph for GIFT and Aiken imports, separated by bars. The default is
    // 1|1|1.
    m_place = new QLineEdit(QStringLiteral("1|1|1"), pane);
    m_place->setObjectName(QStringLiteral("edPlace"));
    m_place->setToolTip(QStringLiteral("Раздел|глава|пункт вопросов GIFT и Aiken"));
    m_place->setMaximumWidth(90);
    QPushButton* exportText = pushButton(pane, "bExportText", QStringLiteral("Выгрузить в текст"));
    auto* scopes = new QMenu(exportText);
    // Captures the menu by reference, which is only valid while this builder runs. The actions it
    // connects capture only this and the kind.
    const auto addScope = [&](const char* name, const QString& caption, TextExportScope::Kind kind) {
        QAction* a = scopes->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, kind] { writeText(kind); });
    };
    addScope("nExportPair", QStringLiteral("Вопросы темы и документа"), TextExportScope::Kind::Pair);
    addScope("nExportDoc", QStringLiteral("Вопросы документа во всех темах"),
             TextExportScope::Kind::Document);
    addScope("nExportTema", QStringLiteral("Вопросы всей темы"), TextExportScope::Kind::Topic);
    exportText->setMenu(scopes);
    auto* format = new QHBoxLayout;
    format->addWidget(new QLabel(QStringLiteral("Формат:"), pane));
    format->addWidget(m_format);
    format->addWidget(m_formatShown, 1);
    format->addWidget(new QLabel(QStringLiteral("Р|Г|П:"), pane));
    format->addWidget(m_place);
    format->addWidget(exportText);
    // Each text change restarts the timer, so recognition runs once 300 ms pass without typing
    // rather than on every keystroke.
    m_recognise = new QTimer(this);
    m_recognise->setSingleShot(true);
    m_recognise->setInterval(300);
    connect(m_recognise, &QTimer::timeout, this, &TfmQuest::showFormat);
    connect(m_text, &QPlainTextEdit::textChanged, m_recognise, qOverload<>(&QTimer::start));
    connect(m_format, &QComboBox::currentIndexChanged, this, &TfmQuest::showFormat);

    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addLayout(format);
    layout->addWidget(m_text, 1);
    // Sets the label and the place box once before any text arrives.
    showFormat();
    return pane;
}

ImportFormat TfmQuest::textFormat() const {
    const int chosen = m_format->currentData().toInt();
    // For example, with "Распознать по тексту" chosen the format comes from the current text. With
    // Aiken chosen it is Aiken whatever the text says.
    return chosen < 0 ? recogniseImportFormat(m_text->toPlainText()) : ImportFormat(chosen);
}

void TfmQuest::showFormat() {
    const ImportFormat format = textFormat();
    const bool recognised = m_format->currentData().toInt() < 0;
    // In recognise mode with blank text the label stays empty. A recognised format shows
    // "распознан: " before its name, and a chosen one shows only its name.
    m_formatShown->setText(recognised && m_text->toPlainText().trimmed().isEmpty()
                               ? QString()
                               : (recognised ? QStringLiteral("распознан: ") : QString()) +
                                     importFormatName(format));
    // The place box is only needed for formats that do not carry a place, so it is disabled for
    // the own format.
    m_place->setEnabled(format != ImportFormat::Own);
}

// Returns true for the buttons handled here, all through the editor. Any other button falls back
// to the navigator's own action.
bool TfmQuest::questNavAction(int button) {
    switch (Button(button)) {
    case Button::Insert:
        // The section box gets the focus only when a row was really inserted.
        if (m_editor->insertQuestion())
            m_fields.first().first->setFocus();
        return true;
    case Button::Edit:
        m_editor->editQuestion();
        return true;
    case Button::Post:
        m_editor->postQuestion();
        return true;
    case Button::Cancel:
        m_editor->cancelQuestion();
        return true;
    case Button::Delete:
        m_editor->deleteQuestion();
        return true;
    case Button::Refresh:
        // Refresh first drops any unsaved question, then rereads the lists.
        m_editor->cancelQuestion();
        m_editor->reread();
        return true;
    default:
        return false;
    }
}

// The window's reaction to a new current question. The signal carries the question's library link
// and whether it may be written, both blank or false with no question, and the picker follows it.
void TfmQuest::questionChanged() {
    showQuestion();
    updateControls();
    followLibraryViewer();
    // Selecting all keeps typing from mixing the new question's text with the old.
    if (m_quest->hasFocus())
        m_quest->selectAll();
    const RowSet& quests = m_editor->questions();
    emit currentQuestionChanged(m_editor->hasQuestion() ? quests.current().text(kHelpFile) : QString(),
                                m_editor->hasQuestion() && m_editor->questionEditable());
}

void TfmQuest::showQuestion() {
    const RowSet& quests = m_editor->questions();
    // A row being inserted is shown although hasQuestion may not count it yet. Otherwise every box
    // is blanked.
    const bool shown = m_editor->hasQuestion() || quests.isEditing();
    const db::Row& row = quests.current();
    const auto text = [&](const QString& field) { return shown ? row.text(field) : QString(); };
    // The guard keeps the textChanged handler of the question text from writing the loaded text
    // back.
    ++m_loading;
    for (const auto& [edit, field] : std::as_const(m_fields))
        if (edit->text() != text(field))
            edit->setText(text(field));
    m_code->setText(text(QStringLiteral("SYSQUESTCODE")));
    const QString questText = TfmTextIn::forBox(text(QStringLiteral("QUESTTEXT")));
    if (m_quest->toPlainText() != questText)
        m_quest->setPlainText(questText);
    m_link->setText(text(kHelpFile));
    --m_loading;
}

// Example: while a new question is being typed, the boxes are writable but the answers, their
// navigator and every attach, remove and view button are disabled. For a listed question that may
// not be edited, the boxes are read-only and the answer navigator hides Insert, Delete and Edit.
void TfmQuest::updateControls() {
    const RowSet& quests = m_editor->questions();
    const bool editing = quests.isEditing();
    const bool hasQuestion = m_editor->hasQuestion();
    const bool editable = m_editor->questionEditable();
    const db::Row& row = quests.current();
    const bool writable = editing || (hasQuestion && editable);
    for (const auto& [edit, field] : std::as_const(m_fields))
        edit->setReadOnly(!writable);
    m_quest->setReadOnly(!writable);

    // While a question is being written its options, picture and link wait.
    m_answers->setEnabled(!editing);
    m_navAns->setEnabled(!editing);
    QSet<Button> answerButtons{Button::First,  Button::Prior, Button::Next, Button::Last,   Button::Insert,
                               Button::Delete, Button::Edit,  Button::Post, Button::Cancel, Button::Refresh};
    if (hasQuestion && !editable)
        answerButtons -= {Button::Insert, Button::Delete, Button::Edit};
    m_navAns->setVisibleButtons(answerButtons);
    // The question navigator recomputes its own buttons, which depend on editAllowed and the
    // editing state.
    m_navQuest->updateButtons();

    const auto enable = [this](const char* name, bool on) {
        // Buttons are found by object name, so the names given in buildQuestion must match these.
        if (auto* b = findChild<QToolButton*>(QString::fromLatin1(name)))
            b->setEnabled(on);
    };
    // With no question listed the attach buttons say so when pressed.
    const bool mayAttach = !editing && (!hasQuestion || editable);
    enable("spbDoc", mayAttach);
    enable("spbPict", mayAttach);
    // The remove and view buttons also need a stored link or picture, so they stay disabled when
    // the matching column is empty.
    enable("spbDelDoc", !editing && hasQuestion && editable && !row.text(kHelpFile).isEmpty());
    enable("spbDelPict", !editing && hasQuestion && editable && !row.text(kPictFile).isEmpty());
    enable("spbViewLib", !editing && hasQuestion && !row.text(kHelpFile).isEmpty());
    enable("spbViewPict", !editing && hasQuestion && !row.text(kPictFile).isEmpty());
}

// Moves an open library viewer to the current question's link. It does nothing if no viewer is
// open, there is no question or link, or the link's file does not exist.
void TfmQuest::followLibraryViewer() {
    auto* viewer = qobject_cast<TfmViewLib*>(m_dm.app().LibViewer.data());
    if (!viewer || !m_editor->hasQuestion())
        return;
    const QString link = m_editor->questions().current().text(kHelpFile);
    if (link.isEmpty())
        return;
    const LibraryRef::Target target = LibraryRef::resolve(m_dm.app().LibDir, link);
    if (target.exists)
        viewer->navigate(target.url);
}

bool TfmQuest::setCurrentHelpFile(const QString& reference) {
    return m_editor->setHelpFile(reference);
}

// Stepping is refused while a question or an answer is being edited, so a pending row is never
// left by keyboard.
void TfmQuest::step(int by) {
    RowSet& quests = m_editor->questions();
    if (quests.isEditing() || m_editor->answers().isEditing())
        return;
    quests.setCurrentIndex(quests.currentIndex() + by);
}

// Installed on the application, so it sees every object's events. Key handling is limited to
// widgets inside this window.
bool TfmQuest::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_quest && event->type() == QEvent::FocusIn)
        m_quest->selectAll();
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    int by = 0;
    // Ctrl with an arrow steps, and so does PageUp or PageDown with any other modifiers, Shift
    // included. Ctrl+PageDown matches neither and does not step.
    if (mods == Qt::ControlModifier) {
        if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down)
            by = 1;
        else if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up)
            by = -1;
    } else if (key->key() == Qt::Key_PageDown) {
        by = 1;
    } else if (key->key() == Qt::Key_PageUp) {
        by = -1;
    }
    if (by) {
        step(by);
        // Stepping keys are consumed even when step refuses to move.
        return true;
    }
    // F10 opens the text dialog only inside the answers grid and only while an answer is being
    // edited.
    if (key->key() == Qt::Key_F10 && (widget == m_answers || m_answers->isAncestorOf(widget)) &&
        m_editor->answers().isEditing()) {
        editAnswerText();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Closes the open cell, asks for the text in TfmTextIn and, if a text comes back and the answer is
// still being edited, stores it and posts the answer.
void TfmQuest::editAnswerText() {
    closeOpenCell(m_answers, true);
    RowSet& answers = m_editor->answers();
    const std::optional<QString> text =
        TfmTextIn::ask(this, answers.current().text(QStringLiteral("ANSTEXT")), m_runner);
    // A cancelled dialog, or editing that ended meanwhile, leaves the answer untouched.
    if (!text || !answers.isEditing())
        return;
    answers.setValue(QStringLiteral("ANSTEXT"), *text);
    answers.post();
}

void TfmQuest::applyProportions() {
    // The lists take a third of the height, the topics two fifths of their width, the question two
    // fifths of the part beneath.
    layout()->activate();
    const int height = m_split->height() - m_split->handleWidth();
    // Example: a splitter 606 high with a 6-pixel handle gives 600, split into 200 and 400. The
    // left splitter then shares 400 minus its own handle.
    m_split->setSizes({height / 3, height - height / 3});
    const int width = m_listSplit->width() - m_listSplit->handleWidth();
    m_listSplit->setSizes({width * 2 / 5, width - width * 2 / 5});
    const int lower = height - height / 3 - m_leftSplit->handleWidth();
    m_leftSplit->setSizes({lower * 2 / 5, lower - lower * 2 / 5});
}

void TfmQuest::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    applyProportions();
}

void TfmQuest::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    applyProportions();
}

void TfmQuest::closeEvent(QCloseEvent* event) {
    // Deleting through the QPointer is harmless when no picker is open, because deleting null does
    // nothing.
    delete libraryPicker.data();
    m_search->close();
    m_editor->close();
    QDialog::closeEvent(event);
}

void TfmQuest::attachPicture() {
    MessageService& messages = m_dm.messages();
    if (!m_editor->hasQuestion()) {
        messages.information(kAttention, kChooseQuestion);
        return;
    }
    const QString file = messages.openFile(
        this, m_dm.app().PictureDir,
        QStringLiteral("Графические файлы|*.jpg; *.bmp; *.gif; *.png|Все файлы|*.*"), QString());
    // Only a file that exists is handed to the editor, and a cancelled dialog does nothing.
    if (!file.isEmpty() && QFileInfo::exists(file))
        m_editor->attachPicture(file);
}

void TfmQuest::viewPicture() {
    if (!m_editor->hasQuestion())
        return;
    const db::Row& row = m_editor->questions().current();
    QuestionPicture::showForEditor(m_dm.app(), row.integer(QStringLiteral("SYSQUESTCODE")),
                                   row.text(kPictFile), row.value(QStringLiteral("PICTBODY")).toByteArray(),
                                   this);
}

void TfmQuest::removePicture() {
    m_editor->removePicture();
}

void TfmQuest::viewLibrary() {
    // There is nothing to open without a current question.
    if (m_editor->hasQuestion())
        openAtReference(m_dm.app(), m_editor->questions().current().text(kHelpFile), this,
                        LibOpenOptions::questionEditor());
}

void TfmQuest::attachLibraryFile() {
    MessageService& messages = m_dm.messages();
    AppContext& ctx = m_dm.app();
    if (!m_editor->hasQuestion()) {
        messages.information(kAttention, kChooseQuestion);
        return;
    }
    // Only one picker exists at a time. Pressing again brings the existing one to the front.
    if (libraryPicker) {
        ViewerWindow::bringToFront(libraryPicker);
        return;
    }
    if (ctx.LibDir.isEmpty()) {
        messages.information(kAttention, QStringLiteral("Не задан каталог библиотеки"));
        return;
    }
    // The dialog starts at the question's page, else at the document's, else in the library.
    const QString link = m_editor->questions().current().text(kHelpFile);
    const QString docFile =
        m_editor->hasDocument() ? m_editor->documents().current().text(QStringLiteral("DOCFILE")) : QString();
    QString start = ctx.LibDir;
    QString anchor;
    // Example: a question linked to a page with an anchor starts the dialog in that page's file
    // and keeps the anchor for the picker. An unlinked question in a document with a DOCFILE
    // starts in that file.
    if (!link.isEmpty()) {
        const LibraryRef::Target linked = LibraryRef::resolve(ctx.LibDir, link);
        start = linked.file;
        anchor = linked.anchor;
    } else if (!docFile.isEmpty()) {
        start = LibraryRef::resolve(ctx.LibDir, docFile, false).file;
    }
    const QString file =
        messages.openFile(this, start, QStringLiteral("Файлы HTML|*.htm; *.html|Все файлы|*.*"), {});
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    // A file outside the library directory gives no page and is rejected with the library's
    // message.
    const std::optional<QString> page = docFileFor(ctx.LibDir, file);
    if (!page) {
        messages.information(kAttention, LibraryLink::pageOutsideText(ctx.LibDir));
        return;
    }
    // The picker receives the full path and the old anchor. Without the hook, the page reference
    // becomes the link at once.
    if (openLibraryPicker)
        openLibraryPicker(file, anchor);
    else
        setCurrentHelpFile(*page);
}

// "Выбор раздела в документе" beside the editor: it follows the current question, and its "Выбрать"
// writes the link into it.
void TfmQuest::openPicker(const QString& pagePath, const QString& oldAnchor) {
    const AppContext& ctx = m_dm.app();
    auto* picker = new TfmSelectLibFile(ctx.LibDir, ctx.LibIndexFile, this, &m_dm.messages());
    // Kept as a QPointer so attachLibraryFile and closeEvent find the open picker and see when it
    // has gone.
    libraryPicker = picker;
    connect(picker, &TfmSelectLibFile::linkChosen, this,
            [this](const QString& reference) { setCurrentHelpFile(reference); });
    // While open, the picker follows every new current question.
    connect(this, &TfmQuest::currentQuestionChanged, picker, &TfmSelectLibFile::followQuestion);
    // The starting writability, which later comes with currentQuestionChanged.
    picker->setWritable(m_editor->hasQuestion() && m_editor->questionEditable());
    picker->openPage(pagePath, oldAnchor);
    picker->show();
}

void TfmQuest::removeLibraryLink() {
    m_editor->removeHelpFile();
}

void TfmQuest::loadText() {
    MessageService& messages = m_dm.messages();
    const QString file = messages.openFile(this, m_dm.app().StartDir, kTextFilter, QStringLiteral("txt"));
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        messages.error(QStringLiteral("Ошибка"), QStringLiteral("Не удалось прочитать файл\r\n") + file +
                                                     QStringLiteral("\r\n") + f.errorString());
        return;
    }
    // The file's bytes are decoded for import, then converted to the box's form.
    m_text->setPlainText(TfmTextIn::forBox(decodeImportFile(f.readAll())));
}

void TfmQuest::saveText() {
    MessageService& messages = m_dm.messages();
    const QString file = messages.saveFile(this, m_dm.app().StartDir, kTextFilter, QStringLiteral("txt"));
    if (file.isEmpty())
        return;
    QString error;
    // The box text is converted to the stored form before writing.
    if (!writeTextFile(file, TfmTextIn::forBank(m_text->toPlainText()), &error)) {
        messages.error(QStringLiteral("Ошибка"), error);
        return;
    }
    // After a successful save the text box is cleared.
    m_text->clear();
}

void TfmQuest::importText() {
    const ImportFormat format = textFormat();
    const std::optional<QuestionPlace> place = m_editor->importPlace(format, m_place->text());
    // An unusable place leaves the text untouched and puts the focus on the place box.
    if (!place) {
        m_place->setFocus();
        return;
    }
    const ImportOutcome out = m_editor->importText(m_text->toPlainText(), format, *place);
    m_dm.messages().show(out.caption, out.fullText(), out.icon);
    // Only a parse failure selects the faulty span of the text, so the user can correct it there.
    if (out.kind != ImportOutcome::Kind::ParseFailed)
        return;
    QTextCursor cursor(m_text->document());
    cursor.setPosition(out.span.offset);
    cursor.setPosition(out.span.offset + out.span.length, QTextCursor::KeepAnchor);
    m_text->setTextCursor(cursor);
    m_text->setFocus();
}

// "Выгрузить в текст": the questions in the import format, to a Windows-1251 file written whole or not at
// all.
void TfmQuest::writeText(TextExportScope::Kind kind) {
    MessageService& messages = m_dm.messages();
    const std::optional<TextExport> out = m_editor->exportText(kind);
    // No result means there is nothing to export for this scope.
    if (!out)
        return;
    // Any problem stops the export before a file is even asked for.
    if (!out->problems.isEmpty()) {
        messages.error(QStringLiteral("Ошибка"), problemsText(out->problems));
        return;
    }
    const QString file = messages.saveFile(this, m_dm.app().StartDir, kTextFilter, QStringLiteral("txt"));
    if (file.isEmpty())
        return;
    QString error;
    if (!writeTextFile(file, out->text, &error)) {
        messages.error(QStringLiteral("Ошибка"), error);
        return;
    }
    // The message reports the file and the number of questions written.
    messages.information(QString(),
                         QStringLiteral("В файл %1 выгружено вопросов: %2").arg(file).arg(out->questions));
}

} // namespace bankcraft
