/*
 * A modal dialog that puts together a test's composition in two roles. Composition works on the
 * shared TestContext, shows the employee and the dates, and launches a TfmTesting run. Editor
 * works on its own context, m_own, loaded from a SavedTest, and writes it back with
 * writeSavedTest. The topic grid lists m_tc.Composition, and the document grid shows the
 * CompositionEditor's rows for the current topic. Every edit, topic change, grouping or loss of
 * focus goes through the editor first and is then drawn again by renderDocs and updateCounts.
 * m_rendering silences the grids' change signals while the code fills them itself.
 */
#include "testdesk/ui/TfmLessons.h"

#include "AppContext.h"
#include "DbError.h"
#include "MessageService.h"
#include "Statement.h"
#include "Transaction.h"
#include "testdesk/core/CompositionLoader.h"
#include "testdesk/core/NextDate.h"
#include "testdesk/core/SavedTestWriter.h"
#include "testdesk/ui/TfmProgList.h"
#include "testdesk/ui/TfmTestType.h"
#include "testdesk/ui/Controls.h"
#include "testdesk/ui/TestDates.h"
#include "testdesk/ui/TfmTesting.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace testdesk {

namespace {

const QString kAttention = QStringLiteral("Внимание");
const QString kError = QStringLiteral("Ошибка");
// Light green of a row marked for grouping.
const QColor kMarked(192, 220, 192);

// Columns of the document grid; the last one is the hidden mark for grouping.
enum DocColumn { DocCode, DocLevel, DocName, DocTotal, DocCount, DocMark, DocColumns };
// Column order of the topic grid; TemaColumns is the number of columns.
enum TemaColumn { TemaCode, TemaLevel, TemaName, TemaTotal, TemaSelected, TemaColumns };

// Only the Composition constructor sets it; the QPointer becomes null once that window is
// destroyed, and instance() then returns null.
QPointer<TfmLessons> g_instance;

// Cells are read-only and left-aligned by default; only the document grid's count cells add
// ItemIsEditable.
QTableWidgetItem* cell(const QString& text, Qt::ItemFlags flags = Qt::ItemIsEnabled,
                       Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(flags);
    item->setTextAlignment(align);
    return item;
}

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Shows the wait cursor for its scope; the destructor restores the cursor even when the scope is
// left by an exception.
class WaitCursor {
  public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Opens the bank connection on first use and hands back its default transaction.
db::Transaction& bankTransaction(AppContext& ctx) {
    db::Connection& bank = ctx.DB_BTZ();
    if (!bank.isOpen())
        bank.open();
    return bank.defaultTransaction();
}

} // namespace

// The editor of "выбрать": remembers the cell editor it opened, so that a button pressed while a
// count is being typed still takes the count.
class CountDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The method is const, so the member is mutable; each new editor replaces the one remembered
    // before.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_open = editor;
        return editor;
    }

    void commitOpenEditor() {
        // Cleared first, so a second call, or a call after the editor has closed, does nothing.
        QWidget* editor = m_open.data();
        m_open = nullptr;
        // A closed editor is hidden until it is deleted; it has nothing left to give.
        if (!editor || !editor->isVisible())
            return;
        // commitData makes the view write the typed text into the item, which fires itemChanged
        // and so countEdited; only then does closeEditor remove the editor.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

  private:
    // A QPointer, so an editor that Qt has already deleted reads as null instead of dangling.
    mutable QPointer<QWidget> m_open;
};

TfmLessons::TfmLessons(AppContext& ctx, TestContext& tc, Pickers pickers, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_role(Role::Composition), m_tc(tc), m_editor(tc.Composition),
      m_pickers(std::move(pickers)) {
    g_instance = this;
    setWindowTitle(QStringLiteral("Формирование теста"));
    // The next date follows the testing type that is shown: without a type there is none to record.
    if (m_tc.TestCode <= 0)
        m_tc.ShowNextDate = false;
    // Totals and grids show the choices made now: a composition left from an earlier test without its
    // programme is not one of them.
    if (m_tc.ProgCode <= 0)
        m_tc.Composition.clear();
    build();
    // Hidden until the first activation, which knows whether the chosen type shows a next date.
    m_dates->setNextVisible(false);
    renderDocs();
    updateCounts();
}

TfmLessons::TfmLessons(AppContext& ctx, const SavedTest& test, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_role(Role::Editor), m_tc(m_own), m_editor(m_own.Composition),
      m_test(test) {
    setWindowTitle(QStringLiteral("Формирование теста - ") + test.TaskName);
    // build runs while m_own is still empty; in this role it makes no TestDates and no employee
    // labels.
    build();
    m_own.TestCode = test.TestCode;
    m_own.ProgCode = test.ProgCode;
    m_own.ProgLevel = test.ProgLevel;
    db::Transaction& tr = bankTransaction(ctx);
    m_own.TestName = db::scalar(tr, QStringLiteral("Select TestName from TestOpt where TestCode= :TestCode"),
                                {{QStringLiteral("TestCode"), test.TestCode}})
                         .toString();
    m_own.ProgName =
        db::scalar(
            tr,
            QStringLiteral(
                "Select ProgName from Programm where ProgCode= :ProgCode AND ProgLevel= :ProgLevel"),
            {{QStringLiteral("ProgCode"), test.ProgCode}, {QStringLiteral("ProgLevel"), test.ProgLevel}})
            .toString();
    CompositionLoader loader(tr);
    // The same PairedDocuments variant that rebuildComposition uses in this role; the saved test's
    // task list is then applied to it.
    m_own.Composition =
        loader.load(test.ProgCode, test.ProgLevel, CompositionLoader::Variant::PairedDocuments);
    applyTaskList(m_own.Composition, loader.taskList(test.TaskCode));
    m_lbTitle->setText(m_own.TestName);
    m_lbProg->setText(m_own.ProgName);
    // Shown at once: firstActivation does nothing in this role.
    showComposition();
}

TfmLessons::~TfmLessons() = default;

TfmLessons* TfmLessons::instance() {
    return g_instance.data();
}

// ---- building ----

void TfmLessons::build() {
    setObjectName(QStringLiteral("TfmLessons"));
    setModal(true);
    // Closing the window deletes it, so nothing may use it after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(820, 640);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildTop());
    layout->addWidget(buildGrids(), 1);
    layout->addWidget(buildBottom());
}

QWidget* TfmLessons::buildTop() {
    auto* top = new QWidget(this);
    auto* g = new QGridLayout(top);
    g->setContentsMargins(0, 0, 0, 0);
    m_lbTitle = titleLabel(top);
    QPushButton* testType = button("bTestType", QStringLiteral("Тип тестирования"), top);
    connect(testType, &QPushButton::clicked, this, &TfmLessons::chooseTestType);
    g->addWidget(m_lbTitle, 0, 0, 1, 2);
    g->addWidget(testType, 0, 2);
    int row = 1;
    // Employee labels and dates exist only in the Composition role; in Editor these members stay
    // null, and showEmployee, showTestingType and updateCounts check for that.
    if (m_role == Role::Composition) {
        m_lbFio = label("lbFIO", top);
        m_lbFirm = label("lbFirm", top);
        m_lbPost = label("lbPost", top);
        // Long names wrap instead of widening the window each time another employee is chosen.
        for (QLabel* l : {m_lbTitle, m_lbFio, m_lbFirm, m_lbPost})
            l->setWordWrap(true);
        g->addWidget(new QLabel(QStringLiteral("ФИО:"), top), row, 0);
        g->addWidget(m_lbFio, row, 1);
        QPushButton* pers = button("bPers", QStringLiteral("Справочник"), top);
        connect(pers, &QPushButton::clicked, this, &TfmLessons::choosePerson);
        g->addWidget(pers, row++, 2);
        g->addWidget(new QLabel(QStringLiteral("Место работы:"), top), row, 0);
        g->addWidget(m_lbFirm, row++, 1);
        g->addWidget(new QLabel(QStringLiteral("Должность:"), top), row, 0);
        g->addWidget(m_lbPost, row++, 1);
        // Created here, because buildBottom places its next-date controls and build calls buildTop
        // first.
        m_dates = new TestDates(m_tc, top);
        g->addWidget(new QLabel(QStringLiteral("Дата:"), top), row, 0);
        g->addWidget(m_dates->date(), row++, 1, Qt::AlignLeft);
    }
    m_lbProg = label("lbProg", top);
    m_lbProg->setWordWrap(true);
    g->addWidget(new QLabel(QStringLiteral("Программа:"), top), row, 0);
    g->addWidget(m_lbProg, row, 1);
    QPushButton* prog = button("bProg", QStringLiteral("Справочник"), top);
    connect(prog, &QPushButton::clicked, this, &TfmLessons::chooseProgramme);
    g->addWidget(prog, row++, 2);
    g->setColumnStretch(1, 1);
    return top;
}

QWidget* TfmLessons::buildGrids() {
    auto* split = new QSplitter(Qt::Vertical, this);

    auto* temaPane = new QWidget(split);
    auto* temaLayout = new QVBoxLayout(temaPane);
    temaLayout->setContentsMargins(0, 0, 0, 0);
    // Only the editor shows a topic count; renderTopics fills it when m_lbTemaCnt exists.
    if (m_role == Role::Editor) {
        auto* count = new QHBoxLayout;
        count->addWidget(new QLabel(QStringLiteral("Темы:"), temaPane));
        m_lbTemaCnt = label("lbTemaCnt", temaPane);
        count->addWidget(m_lbTemaCnt);
        count->addStretch();
        temaLayout->addLayout(count);
    }
    m_dxTema = new QTableWidget(0, TemaColumns, temaPane);
    m_dxTema->setObjectName(QStringLiteral("dxTema"));
    m_dxTema->setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Ур."), QStringLiteral("Тема"),
                                         QStringLiteral("всего"), QStringLiteral("выбрано")});
    m_dxTema->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dxTema->setSelectionMode(QAbstractItemView::SingleSelection);
    // Read-only: picking a row only changes the current topic.
    m_dxTema->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dxTema->verticalHeader()->hide();
    m_dxTema->setTabKeyNavigation(false);
    m_dxTema->horizontalHeader()->setSectionResizeMode(TemaName, QHeaderView::Stretch);
    m_dxTema->setColumnWidth(TemaCode, 50);
    m_dxTema->setColumnWidth(TemaLevel, 35);
    m_dxTema->setColumnWidth(TemaTotal, 55);
    m_dxTema->setColumnWidth(TemaSelected, 60);
    connect(m_dxTema, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // m_rendering keeps renderTopics' setCurrentCell from moving the editor; row != previous
        // ignores a repeat of the same row; -1 comes when the grid is emptied.
        if (!m_rendering && row != previous && row >= 0)
            topicChanged(row);
    });
    temaLayout->addWidget(m_dxTema);

    auto* docPane = new QWidget(split);
    auto* docLayout = new QGridLayout(docPane);
    docLayout->setContentsMargins(0, 0, 0, 0);
    docLayout->addWidget(new QLabel(QStringLiteral("Документы:"), docPane), 0, 0);
    // Starts with one row, like the empty placeholder row that renderDocs keeps for a topic
    // without documents.
    m_sgDoc = new QTableWidget(1, DocColumns, docPane);
    m_sgDoc->setObjectName(QStringLiteral("sgDoc"));
    m_sgDoc->setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Ур."),
                                        QStringLiteral("Документ"), QStringLiteral("всего"),
                                        QStringLiteral("выбрать"), QString()});
    // The hidden column holds, on each marked row, the group number paintMarks reads from the
    // editor.
    m_sgDoc->setColumnHidden(DocMark, true);
    m_sgDoc->verticalHeader()->hide();
    m_sgDoc->setTabKeyNavigation(false);
    m_sgDoc->setWordWrap(true);
    m_sgDoc->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key starts editing a cell, but only the DocCount cells are editable.
    m_sgDoc->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_sgDoc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_countDelegate = new CountDelegate(m_sgDoc);
    m_sgDoc->setItemDelegateForColumn(DocCount, m_countDelegate);
    // eventFilter watches this grid for focus leaving it and for resizes.
    m_sgDoc->installEventFilter(this);
    // Only the user's edits get past m_rendering; countEdited also ignores every column except
    // DocCount.
    connect(m_sgDoc, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_rendering)
            countEdited(item->row(), item->column());
    });
    // Fires on a mouse press in any cell; docPressed toggles the row's mark except in the count
    // column.
    connect(m_sgDoc, &QTableWidget::pressed, this,
            [this](const QModelIndex& index) { docPressed(index.row(), index.column()); });
    docLayout->addWidget(m_sgDoc, 1, 0);

    auto* groupButtons = new QVBoxLayout;
    QPushButton* grp = button("bGruop", QStringLiteral("Группировать"), docPane);
    grp->setToolTip(QStringLiteral("Группировать"));
    QPushButton* ungrp = button("bUnGroup", QStringLiteral("Разгруппировать"), docPane);
    ungrp->setToolTip(QStringLiteral("Разгруппировать"));
    connect(grp, &QPushButton::clicked, this, &TfmLessons::group);
    connect(ungrp, &QPushButton::clicked, this, &TfmLessons::ungroup);
    groupButtons->addWidget(grp);
    groupButtons->addWidget(ungrp);
    groupButtons->addStretch();
    docLayout->addLayout(groupButtons, 1, 1);
    docLayout->setRowStretch(1, 1);

    split->addWidget(temaPane);
    split->addWidget(docPane);
    split->setStretchFactor(1, 2);
    return split;
}

QWidget* TfmLessons::buildBottom() {
    auto* bottom = new QWidget(this);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    m_lbQuestTemSel = label("lbQuestTemSel", bottom);
    m_lbQuestSel = label("lbQuestSel", bottom);
    row->addWidget(new QLabel(QStringLiteral("Выбрано по теме:"), bottom));
    row->addWidget(m_lbQuestTemSel);
    row->addSpacing(12);
    // The Composition role shows the totals, the launch button and the next date; the Editor role
    // shows the selected count and Save.
    if (m_role == Role::Composition) {
        m_lbQuestCnt = label("lbQuestCnt", bottom);
        row->addWidget(new QLabel(QStringLiteral("Всего вопросов:"), bottom));
        row->addWidget(m_lbQuestCnt);
        row->addSpacing(12);
        row->addWidget(new QLabel(QStringLiteral("Выбрано всего:"), bottom));
        row->addWidget(m_lbQuestSel);
        row->addSpacing(12);
        QPushButton* test = button("bTest", QStringLiteral("Тестирование"), bottom);
        connect(test, &QPushButton::clicked, this, &TfmLessons::launch);
        row->addWidget(test);
        // Uses the m_dates that buildTop made.
        row->addWidget(m_dates->nextLabel());
        row->addWidget(m_dates->next());
    } else {
        row->addWidget(new QLabel(QStringLiteral("Вопросов выбрано:"), bottom));
        row->addWidget(m_lbQuestSel);
        row->addSpacing(12);
        QPushButton* saveButton = button("bSave", QStringLiteral("Сохранить"), bottom);
        connect(saveButton, &QPushButton::clicked, this, &TfmLessons::save);
        row->addWidget(saveButton);
    }
    row->addStretch();
    QPushButton* exit = button("bExit", QStringLiteral("Выход"), bottom);
    // close() reaches done() through reject(), so typed counts are committed on exit unless a run
    // was launched.
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(exit);
    return bottom;
}

// ---- life ----

bool TfmLessons::event(QEvent* event) {
    // Only the first activation counts; m_activated stops later activations from drawing
    // everything again.
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        if (m_role == Role::Composition)
            firstActivation();
    }
    return QDialog::event(event);
}

void TfmLessons::firstActivation() {
    // A type chosen before the window opened shows its name, and the next date is recomputed from
    // its interval.
    if (m_tc.TestCode > 0) {
        m_lbTitle->setText(m_tc.TestName);
        m_dates->recompute();
    }
    // The kept testing type, or the one a saved test brought, says whether there is a next date.
    m_dates->setNextVisible(m_tc.ShowNextDate);
    if (m_tc.PersCode > 0)
        showEmployee();
    // Each topic of a kept composition has its documents sorted by SortTemaDoc before it is shown.
    if (m_tc.ProgCode > 0 && !m_tc.Composition.isEmpty()) {
        m_lbProg->setText(m_tc.ProgName);
        for (TTema& tema : m_tc.Composition)
            SortTemaDoc(tema);
        showComposition();
    }
}

void TfmLessons::done(int result) {
    // Counts typed into the grid belong to the composition that stays in the testing context; after a
    // run that composition holds what the draw made of it and is left alone.
    if (!m_launched)
        leaveCurrentTopic();
    QDialog::done(result);
}

bool TfmLessons::eventFilter(QObject* watched, QEvent* event) {
    // Focus and resize events caused by the code's own rendering are ignored.
    if (watched == m_sgDoc && !m_rendering) {
        if (event->type() == QEvent::FocusOut) {
            // Focus that moves into the grid's own cell editor has not left the grid.
            const QWidget* now = QApplication::focusWidget();
            // Focus leaving for no widget at all (another application) also counts as leaving the
            // grid.
            if (!now || !m_sgDoc->isAncestorOf(now)) {
                m_editor.leaveGrid();
                renderDocs();
                updateCounts();
            }
        } else if (event->type() == QEvent::Resize) {
            // Keeps the document column filling the viewport's width as the grid is resized.
            fitDocColumns();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- choices ----

bool TfmLessons::showModal(const std::function<QDialog*()>& make) {
    // A QPointer: if the dialog is deleted while it runs, it reads as null afterwards and is
    // neither closed nor deleted again.
    QPointer<QDialog> window;
    try {
        // Making the dialog may read the bank; a db::Error is shown and false is returned, so the
        // caller keeps its old values.
        window = make();
    } catch (const db::Error& e) {
        m_ctx.messages().error(kError, e.message());
        return false;
    }
    runModal(m_runner, *window);
    if (window) {
        window->close();
        delete window.data();
    }
    // True even when the user closed the dialog without choosing; callers then take back the
    // values they passed in.
    return true;
}

void TfmLessons::chooseTestType() {
    if (m_role == Role::Composition) {
        // After the picker, the title and the next date are drawn again from whatever the context
        // now holds.
        if (m_pickers.testType)
            m_pickers.testType(this);
        showTestingType();
        return;
    }
    // The editor of testing types forgets the choice when it opens: closed without "Выбрать" it
    // leaves no type chosen.
    TestingType type;
    // Prefilled with the current type, which the dialog may replace or clear.
    type.TestCode = m_own.TestCode;
    type.TestName = m_own.TestName;
    if (!showModal([&] { return new TfmTestType(m_ctx, TfmTestType::Role::Editor, &type, this); }))
        return;
    m_own.TestCode = type.TestCode;
    m_own.TestName = type.TestName;
    // A TestCode of 0 or less means no type is chosen and is shown as an empty title.
    m_lbTitle->setText(m_own.TestCode > 0 ? m_own.TestName : QString());
}

void TfmLessons::showTestingType() {
    m_lbTitle->setText(m_tc.TestCode > 0 ? m_tc.TestName : QString());
    // In the Editor role there are no dates; only the title changes.
    if (!m_dates)
        return;
    m_dates->setNextVisible(m_tc.ShowNextDate);
    // Recomputed even over a hand-set date, because the interval may have changed with the type.
    if (m_tc.ShowNextDate)
        m_dates->recompute();
}

void TfmLessons::choosePerson() {
    if (m_role != Role::Composition)
        return;
    if (m_pickers.person)
        m_pickers.person(this);
    showEmployee();
}

void TfmLessons::showEmployee() {
    if (!m_lbFio)
        return;
    m_lbFio->setText(m_tc.FIO);
    m_lbFirm->setText(m_tc.FirmName);
    m_lbPost->setText(m_tc.PostName);
}

void TfmLessons::chooseProgramme() {
    if (m_role == Role::Composition) {
        if (m_pickers.programme)
            m_pickers.programme(this);
    } else {
        // The programme dialog edits this copy, and its values are taken back after it closes.
        ProgrammeChoice programme{m_own.ProgCode, m_own.ProgLevel, m_own.ProgName};
        if (!showModal([&] { return new TfmProgList(m_ctx, &programme, this); }))
            return;
        m_own.ProgCode = programme.ProgCode;
        m_own.ProgLevel = programme.ProgLevel;
        m_own.ProgName = programme.ProgName;
    }
    // In both roles the choice is now in m_tc (in Editor that is m_own); without a programme the
    // composition is left as it is.
    if (m_tc.ProgCode <= 0)
        return;
    m_lbProg->setText(m_tc.ProgName);
    rebuildComposition();
}

void TfmLessons::rebuildComposition() {
    WaitCursor wait;
    // The grid must not hand its rows of the old composition to the new one.
    m_editor.showTopic(-1);
    // Cleared before loading, so a failed load leaves no topics of the old programme.
    m_tc.Composition.clear();
    try {
        m_tc.Composition =
            CompositionLoader(bankTransaction(m_ctx))
                .load(m_tc.ProgCode, m_tc.ProgLevel,
                      m_role == Role::Composition ? CompositionLoader::Variant::Testing
                                                  : CompositionLoader::Variant::PairedDocuments);
    } catch (const db::Error& e) {
        m_tc.Composition.clear();
        m_ctx.messages().error(kError, e.message());
    }
    // Drawn even after a failure, then with empty grids.
    showComposition();
}

void TfmLessons::showComposition() {
    // Moves the editor to the first topic before both grids are drawn from it.
    m_editor.showTopic(0);
    renderTopics();
    renderDocs();
    updateCounts();
}

// ---- grids ----

void TfmLessons::renderTopics() {
    // While the guard lives, setItem and setCurrentCell cannot reach topicChanged.
    QScopedValueRollback guard(m_rendering, true);
    const TemaList& topics = m_tc.Composition;
    m_dxTema->setRowCount(int(topics.size()));
    for (int i = 0; i < topics.size(); ++i) {
        const TTema& t = topics[i];
        m_dxTema->setItem(i, TemaCode, cell(QString::number(t.TemaCode), Qt::ItemIsEnabled, kRight));
        m_dxTema->setItem(i, TemaLevel, cell(QString::number(t.TemaLevel), Qt::ItemIsEnabled, kRight));
        m_dxTema->setItem(i, TemaName, cell(t.TemaName, Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        m_dxTema->setItem(i, TemaTotal, cell(QString::number(t.QCnt), Qt::ItemIsEnabled, kRight));
        m_dxTema->setItem(i, TemaSelected, cell(QString::number(t.SelCnt), Qt::ItemIsEnabled, kRight));
    }
    // A current topic below 0, as after showTopic(-1), leaves no current row.
    if (m_editor.currentTopic() >= 0)
        m_dxTema->setCurrentCell(m_editor.currentTopic(), TemaName);
    if (m_lbTemaCnt)
        m_lbTemaCnt->setText(QString::number(topics.size()));
}

void TfmLessons::renderDocs() {
    QScopedValueRollback guard(m_rendering, true);
    const QVector<DocGridRow>& rows = m_editor.rows();
    m_sgDoc->clearContents();
    // A topic without documents still shows one empty row.
    m_sgDoc->setRowCount(std::max(int(rows.size()), 1));
    for (int r = 0; r < rows.size(); ++r) {
        const DocGridRow& row = rows[r];
        m_sgDoc->setItem(r, DocCode, cell(row.code, Qt::ItemIsEnabled, kRight));
        m_sgDoc->setItem(r, DocLevel, cell(row.level, Qt::ItemIsEnabled, kRight));
        m_sgDoc->setItem(r, DocName, cell(row.name));
        m_sgDoc->setItem(r, DocTotal, cell(QString::number(row.total), Qt::ItemIsEnabled, kRight));
        m_sgDoc->setItem(
            r, DocCount,
            cell(row.count, Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable, kRight));
        // Every row gets a DocMark item, so paintMarks always finds one to write into.
        m_sgDoc->setItem(r, DocMark, cell(QString()));
    }
    // The placeholder cells come from cell() and are read-only, so the empty row cannot be typed
    // into.
    if (rows.isEmpty())
        for (int c = 0; c < DocColumns; ++c)
            m_sgDoc->setItem(0, c, cell(QString()));
    paintMarks();
    fitDocColumns();
}

void TfmLessons::paintMarks() {
    QScopedValueRollback guard(m_rendering, true);
    const QVector<DocGridRow>& rows = m_editor.rows();
    for (int r = 0; r < rows.size(); ++r) {
        const bool marked = rows[r].marked;
        // Every marked row shows the same number: the group the editor would hand out next.
        m_sgDoc->item(r, DocMark)->setText(marked ? QString::number(m_editor.nextFreeGroup()) : QString());
        for (int c = 0; c < DocColumns; ++c)
            m_sgDoc->item(r, c)->setBackground(marked ? QBrush(kMarked) : QBrush());
    }
}

void TfmLessons::fitDocColumns() {
    // The same fixed widths as the topic grid's columns.
    const int code = 50, level = 35, total = 55, count = 60;
    m_sgDoc->setColumnWidth(DocCode, code);
    m_sgDoc->setColumnWidth(DocLevel, level);
    m_sgDoc->setColumnWidth(DocTotal, total);
    m_sgDoc->setColumnWidth(DocCount, count);
    // The document column takes what the others leave, less 25 pixels.
    m_sgDoc->setColumnWidth(DocName,
                            std::max(100, m_sgDoc->viewport()->width() - code - level - total - count - 25));
    m_sgDoc->resizeRowsToContents();
    // Each row gets ten pixels on top of the height of its wrapped text.
    for (int r = 0; r < m_sgDoc->rowCount(); ++r)
        m_sgDoc->setRowHeight(r, m_sgDoc->rowHeight(r) + 10);
}

void TfmLessons::updateCounts() {
    m_lbQuestTemSel->setText(QString::number(m_editor.topicSelected()));
    m_lbQuestSel->setText(QString::number(m_editor.totalSelected()));
    if (m_lbQuestCnt)
        m_lbQuestCnt->setText(QString::number(m_editor.totalQuestions()));
    QScopedValueRollback guard(m_rendering, true);
    // Only the "выбрано" column is rewritten, up to the shorter of the composition and the grid.
    for (int i = 0; i < m_tc.Composition.size() && i < m_dxTema->rowCount(); ++i)
        if (QTableWidgetItem* item = m_dxTema->item(i, TemaSelected))
            item->setText(QString::number(m_tc.Composition[i].SelCnt));
}

void TfmLessons::leaveCurrentTopic() {
    // The order matters: the open editor's text must reach the item, and through countEdited the
    // editor, before the grid's rows go back to the composition.
    m_countDelegate->commitOpenEditor();
    m_editor.leaveGrid();
    m_editor.leaveTopic();
    renderDocs();
    updateCounts();
}

void TfmLessons::topicChanged(int row) {
    m_countDelegate->commitOpenEditor();
    m_editor.leaveGrid();
    // Switches topics only after the old topic's rows are taken back; the grid then shows the new
    // topic's rows.
    m_editor.moveToTopic(row);
    renderDocs();
    updateCounts();
}

void TfmLessons::countEdited(int row, int column) {
    // Edits in other columns, and rows beyond the editor's rows, are ignored.
    if (column != DocCount || row >= m_editor.rows().size())
        return;
    m_editor.setCount(row, m_sgDoc->item(row, column)->text());
    // leaveRow checks the row and returns an error message, empty when the count is accepted.
    const QString message = m_editor.leaveRow(row);
    {
        QScopedValueRollback guard(m_rendering, true);
        // Shows the count the editor kept, which may differ from what was typed; the guard stops
        // this write from calling countEdited again.
        m_sgDoc->item(row, column)->setText(m_editor.rows().at(row).count);
    }
    updateCounts();
    // The message comes after the totals, which already show the kept count.
    if (!message.isEmpty())
        m_ctx.messages().error(CompositionEditor::CountErrorCaption, message);
}

void TfmLessons::docPressed(int row, int column) {
    // A press in the count column starts editing instead of marking; the placeholder row is
    // ignored.
    if (column == DocCount || row < 0 || row >= m_editor.rows().size())
        return;
    m_editor.toggleMark(row);
    // Only the marks change, so only they are repainted.
    paintMarks();
}

void TfmLessons::group() {
    // Committed first, so a count still being typed is not lost when the grid is rebuilt.
    m_countDelegate->commitOpenEditor();
    m_editor.group();
    renderDocs();
    updateCounts();
}

void TfmLessons::ungroup() {
    m_countDelegate->commitOpenEditor();
    m_editor.ungroup();
    renderDocs();
    updateCounts();
}

// ---- launching and saving ----

void TfmLessons::launch() {
    if (m_role != Role::Composition)
        return;
    // Commits the typed counts, so the total checked below is current.
    leaveCurrentTopic();
    const QString refusal = launchRefusal(m_tc, m_editor.totalSelected());
    // A non-empty refusal is shown and nothing is launched.
    if (!refusal.isEmpty()) {
        m_ctx.messages().information(kAttention, refusal);
        return;
    }
    if (!m_ctx.messages().ask(QStringLiteral("Внимание!"), QStringLiteral("Вы готовы начать тестирование?")))
        return;
    // The run is a composed test, not a card test.
    m_tc.CardMode = false;
    // Set before the run, so done(), reached through close(), leaves the drawn composition alone.
    m_launched = true;
    QPointer<TfmTesting> testing =
        new TfmTesting(m_ctx, m_tc, m_dates->date()->dateTime(), m_dates->next()->date(), this);
    testing->setModalRunner(m_runner);
    runModal(m_runner, *testing);
    // The run closes itself; a runner that returns with it still open leaves it to be removed here.
    delete testing.data();
    // The window closes after every run and, with WA_DeleteOnClose, is deleted; nothing may
    // follow.
    close();
}

void TfmLessons::save() {
    if (m_role != Role::Editor)
        return;
    // Commits the typed counts before the total is checked.
    leaveCurrentTopic();
    const QString refusal = saveRefusal(m_own, m_editor.totalSelected());
    if (!refusal.isEmpty()) {
        m_ctx.messages().information(kAttention, refusal);
        return;
    }
    try {
        db::Connection& bank = m_ctx.DB_BTZ();
        if (!bank.isOpen())
            bank.open();
        // Any db::Error from opening or writing becomes the same message, and the window stays
        // open.
        writeSavedTest(bank, m_test.TaskCode, m_own);
    } catch (const db::Error&) {
        m_ctx.messages().error(kError, QStringLiteral("Сохранение прервано!"));
        return;
    }
    // Listeners hear of the save before the window closes and deletes itself.
    emit saved();
    close();
}

} // namespace testdesk
