/*
 * A modal dialog, deleted when closed, with two grids split vertically: the data module's shared
 * topic list on top and, below, a row set owned by the dialog. That row set holds the documents
 * linked to the current topic, each with the number of that topic's questions on it. Moving the
 * topic cursor runs the document query again with the topic's code and level. "Изменить" opens the
 * pair editor through the modal runner and reads the documents again afterwards. Closing the
 * dialog closes both row sets.
 */
#include "bankcraft/ui/TfmTemaDoc.h"

#include "DataGrid.h"
#include "DbError.h"
#include "MessageService.h"
#include "RowSet.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/BankColumns.h"
#include "bankcraft/ui/TfmChangeDocList.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace bankcraft {

namespace {

// A document qualifies when a TemaDoc row pairs it with the topic's code and level. qCnt counts
// the Quest rows with that topic and with the document's own code and level. Each of :TemaCode and
// :TemaLevel appears twice, so one parameter set fills both uses.
const QString kLinkedDocs = QStringLiteral(
    "Select d.DocCode, d.DocName, d.DocLevel, (Select COUNT(*) from Quest where Quest.DocCode=d.DocCode and "
    "Quest.TemaCode=:TemaCode AND Quest.TemaLevel= :TemaLevel AND Quest.DocLevel= d.DocLevel) as qCnt from DOC "
    "d where Exists (Select * from TemaDoc td where td.TemaCode= :TemaCode AND td.TemaLevel= :TemaLevel AND "
    "d.DocCode= td.DocCode AND d.DocLevel= td.DocLevel ) GROUP BY d.DocCode, d.DocName, d.DocLevel");

} // namespace

TfmTemaDoc::TfmTemaDoc(Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("TfmTemaDoc"));
    setWindowTitle(QStringLiteral("Просмотр связей \"Тема -- Документы\""));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 600);

    // The document rows live in a unique_ptr owned by the dialog, run on the data module's
    // IBTransaction1 and report through its message service.
    m_docRows = std::make_unique<RowSet>(
        dm.IBTransaction1(),
        RowSetSql{kLinkedDocs, {}, {}, {}, {QStringLiteral("DOCCODE"), QStringLiteral("DOCLEVEL")}, {}, {}},
        &dm.messages());

    RowSet& topics = dm.dstTema();
    m_topics = new DataGrid(topics, columns::topics(false), this);
    m_topics->setObjectName(QStringLiteral("dxTemaList"));
    m_topics->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The lambda reads curLevel on every call, so colouring by TEMALEVEL follows level changes.
    // The repaint connected on the next line is what makes those changes visible.
    m_topics->model()->rowColour = LevelColours::byLevel(QStringLiteral("TEMALEVEL"), [&dm] { return dm.curLevel(); });
    connect(&dm, &Tdm::levelChanged, m_topics, [this] { m_topics->view()->viewport()->update(); });
    m_docs = new DataGrid(*m_docRows, columns::topicDocuments(), this);
    m_docs->setObjectName(QStringLiteral("dxDocList"));
    m_docs->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Footers: the number of linked documents, and the sum of their question counts for the topic.
    m_docs->setFooter(QStringLiteral("DOCNAME"), DataGrid::Footer::Count);
    m_docs->setFooter(QStringLiteral("QCNT"), DataGrid::Footer::Sum);

    auto* change = new QPushButton(QStringLiteral("Изменить"), this);
    change->setObjectName(QStringLiteral("bChange"));
    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    exit->setObjectName(QStringLiteral("bExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // With autoDefault off, neither button becomes the default that Enter would press while a grid
    // has focus.
    for (QPushButton* b : {change, exit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(change, &QPushButton::clicked, this, &TfmTemaDoc::changeClicked);
    // close() rather than reject() is used so that a close event is sent and closeEvent closes the
    // row sets.
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_topics);
    split->addWidget(m_docs);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    // Both connections are made before the list opens, so its first reset already sets the button
    // state. The explicit read below fills the lower grid for the first current row.
    connect(&topics, &RowSet::currentChanged, this, &TfmTemaDoc::readDocuments);
    // "Изменить" stays enabled only while the topic list has rows, and is re-evaluated on every
    // reset.
    connect(&topics, &RowSet::rowsReset, this, [change, &topics] { change->setEnabled(!topics.isEmpty()); });
    topics.open();
    readDocuments();
}

TfmTemaDoc::~TfmTemaDoc() {
    // The document grid reads its rows until it is gone, and the rows go before the dialog's children.
    delete m_docs;
}

void TfmTemaDoc::readDocuments() {
    const RowSet& topics = m_dm.dstTema();
    const db::Row& topic = topics.current();
    // With no topics, or a current row without columns, the document set is closed so the lower
    // grid empties instead of showing the previous topic.
    if (topics.isEmpty() || topic.count() == 0) {
        m_docRows->close();
        return;
    }
    m_docRows->setParams(TemaKey{topic.integer(QStringLiteral("TEMACODE")), topic.integer(QStringLiteral("TEMALEVEL"))}
                             .params());
    // An open failure is reported and leaves the set closed rather than throwing out of a method
    // that signals also call.
    try {
        m_docRows->open();
    } catch (const db::Error& e) {
        m_docRows->close();
        m_dm.messages().error(QStringLiteral("Ошибка"), e.message());
    }
}

void TfmTemaDoc::changeClicked() {
    const RowSet& topics = m_dm.dstTema();
    if (topics.isEmpty())
        return;
    // The row is held by value for the editor's key and caption, rather than as a reference into
    // the list.
    const db::Row topic = topics.current();
    showCreated(m_runner, m_dm.messages(), [&] {
        return new TfmChangeDocList(
            m_dm, {topic.integer(QStringLiteral("TEMACODE")), topic.integer(QStringLiteral("TEMALEVEL"))},
            topic.text(QStringLiteral("TEMANAME")), this);
    });
    // The documents are read again however the editor ended.
    readDocuments();
}

// The topic list belongs to the data module but is closed here as well, so it does not stay open
// after the dialog.
void TfmTemaDoc::closeEvent(QCloseEvent* event) {
    m_docRows->close();
    m_dm.dstTema().close();
    QDialog::closeEvent(event);
}

} // namespace bankcraft
