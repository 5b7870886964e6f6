/*
 * Moves a document, with its questions, from one topic to another. The topic list is the data
 * module's shared list. The documents of the current topic and every other topic are two read-only
 * row sets on the same transaction, re-read by readFromTopic whenever the current topic changes.
 * m_reading stops that re-read while the topic list itself is opened or refreshed, so each change
 * reads the two lists only once.
 */
#include "bankcraft/ui/TfmDocMove.h"

#include "DataGrid.h"
#include "DbError.h"
#include "MessageService.h"
#include "RowSet.h"
#include "bankcraft/core/BankErrors.h"
#include "bankcraft/core/DocMove.h"
#include "bankcraft/core/RowKeys.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/BankColumns.h"
#include "bankcraft/ui/WindowParts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QVBoxLayout>

namespace bankcraft {

namespace {

// The counts name their rows by the alias of the outer select: the server does not let a subquery
// reach an aliased table by its own name.
const QString kDocumentsOfTopic = QStringLiteral(
    "Select d.DocCode, d.DocLevel, d.DocName, t.TemaCode, t.TemaLevel, (Select count(*) from quest where "
    "Quest.DocCode=d.DocCode AND Quest.DocLevel= d.DocLevel and Quest.TemaCode=t.TemaCode AND "
    "Quest.TemaLevel= "
    "t.TemaLevel) as qCnt from DOC d, TEMADOC t where d.DocCode= t.DocCode and d.DocLevel= t.DocLevel and "
    "t.TemaCode= :TemaCode and t.TemaLevel= :TemaLevel GROUP BY d.DocCode, d.DocLevel, d.DocName, "
    "t.TemaCode, "
    "t.TemaLevel");
// Excludes the source topic itself, so a document cannot be moved onto the topic it is already in.
const QString kOtherTopics = QStringLiteral(
    "Select t.TemaCode, t.TemaLevel, t.TemaName, (Select COUNT(*) from Quest where Quest.TemaCode= "
    "t.TemaCode and "
    "Quest.TemaLevel= t.TemaLevel) as qCnt from TEMA t where NOT (t.TemaCode= :TemaCode and t.TemaLevel= "
    ":TemaLevel) GROUP BY t.TemaCode, t.TemaLevel, t.TemaName");

// Replaces the caption of the third column; every column list passed in must have at least three
// entries.
QList<GridColumn> retitled(QList<GridColumn> columns, const QString& caption) {
    columns[2].caption = caption;
    return columns;
}

} // namespace

TfmDocMove::TfmDocMove(Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setUpWindow(this, QStringLiteral("TfmDocMove"), QStringLiteral("Перемещение документов"), {900, 640},
                false);

    db::Transaction& tr = dm.IBTransaction1();
    m_docRows =
        std::make_unique<RowSet>(tr, readOnlyList(kDocumentsOfTopic, "DOCCODE", "DOCLEVEL"), &dm.messages());
    m_targetRows =
        std::make_unique<RowSet>(tr, readOnlyList(kOtherTopics, "TEMACODE", "TEMALEVEL"), &dm.messages());

    m_topics = columns::readOnlyGrid(dm.dstTema(), retitled(columns::topics(false), QStringLiteral("Из темы")),
                            QStringLiteral("dxTemaList"), this);
    m_docs =
        columns::readOnlyGrid(*m_docRows, retitled(columns::topicDocuments(), QStringLiteral("Перенести документ")),
                     QStringLiteral("dxDocList"), this);
    m_targets = columns::readOnlyGrid(*m_targetRows, retitled(columns::topics(false), QStringLiteral("В тему")),
                             QStringLiteral("dxToTema"), this);
    m_move = windowButton(QStringLiteral("bMove"), QStringLiteral("Перенести"), this);
    QPushButton* exit = windowButton(QStringLiteral("bExit"), QStringLiteral("Выход"), this);

    auto* left = new QSplitter(Qt::Vertical, this);
    left->setChildrenCollapsible(false);
    left->addWidget(m_topics);
    left->addWidget(m_docs);
    auto* sides = new QSplitter(Qt::Horizontal, this);
    sides->setChildrenCollapsible(false);
    sides->addWidget(left);
    sides->addWidget(m_targets);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_move);
    bottom->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sides, 1);
    layout->addLayout(bottom);

    connect(m_move, &QPushButton::clicked, this, &TfmDocMove::move);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(&dm.dstTema(), &RowSet::currentChanged, this, [this] {
        // Skipped while the constructor or move opens or refreshes the topic list; both of them
        // read once afterwards.
        if (m_reading)
            return;
        try {
            readFromTopic();
        } catch (const db::Error& e) {
            // A failed read closes both lists and reports the server's message.
            m_docRows->close();
            m_targetRows->close();
            m_dm.messages().error(QStringLiteral("Ошибка"), e.message());
        }
        updateButtons();
    });

    {
        // The guard puts m_reading back to false at the end of the block.
        QScopedValueRollback guard(m_reading, true);
        dm.dstTema().open();
    }
    readFromTopic();
    updateButtons();
}

// Members are destroyed before the QDialog base deletes its children, so the grids are deleted
// here while the row sets they show still exist.
TfmDocMove::~TfmDocMove() {
    // The grids read the lists until they are gone.
    delete m_topics;
    delete m_docs;
    delete m_targets;
}

void TfmDocMove::readFromTopic() {
    // Both queries take the current topic's key as :TemaCode and :TemaLevel.
    const QVariantMap topic = temaKeyOf(m_dm.dstTema()).params();
    m_docRows->setParams(topic);
    m_docRows->refresh();
    m_targetRows->setParams(topic);
    m_targetRows->refresh();
}

void TfmDocMove::updateButtons() {
    // A move needs both a document to move and a topic to receive it.
    m_move->setEnabled(!m_docRows->isEmpty() && !m_targetRows->isEmpty());
}

void TfmDocMove::move() {
    if (m_docRows->isEmpty() || m_targetRows->isEmpty())
        return;
    // The current document's name goes into the question; a "no" leaves everything unchanged.
    const QString name = m_docRows->current().text(QStringLiteral("DOCNAME"));
    if (!m_dm.messages().ask(QStringLiteral("Внимание!"),
                             QStringLiteral("Перенести документ \"") + name + QStringLiteral("\"?")))
        return;
    try {
        // A db::Error is reported, and the lists are still refreshed below.
        moveDocument(m_dm, temaKeyOf(m_dm.dstTema()), docKeyOf(*m_docRows), temaKeyOf(*m_targetRows));
    } catch (const db::Error& e) {
        reportWriteFailure(m_dm.messages(), e);
    }
    // The counts again, on the same two topics (the lists return to their rows); the document is gone
    // from the source.
    try {
        {
            QScopedValueRollback guard(m_reading, true);
            // Refreshing the topic list fires currentChanged; the guard keeps that from reading
            // the lists a second time.
            m_dm.dstTema().refresh();
        }
        readFromTopic();
    } catch (const db::Error& e) {
        m_dm.messages().error(QStringLiteral("Ошибка"), e.message());
    }
    updateButtons();
}

// All three lists are closed, the shared topic list included; the constructor opens it again for a
// new window.
void TfmDocMove::closeEvent(QCloseEvent* event) {
    m_targetRows->close();
    m_docRows->close();
    m_dm.dstTema().close();
    QDialog::closeEvent(event);
}

} // namespace bankcraft
