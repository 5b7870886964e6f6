/*
 * Shows the current row of a question list in read-only fields and moves through the list with a
 * navigator. The constructor lays out one labelled line edit per entry of kFields, puts the
 * navigator beside them and the question text below. It then ties showCurrent to the row set's
 * currentChanged and rowsReset signals, so the fields follow the current row.
 */
#include "bankcraft/ui/QuestionPanel.h"

#include "RecordNavigator.h"
#include "RowSet.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace bankcraft {

namespace {

struct Field {
    const char* name;
    const char* caption;
    const char* field;
};
// Order matters: showCurrent reads kFields[i] into the i-th edit, because the constructor appends
// the edits in this same order.
const Field kFields[] = {
    {"edSysQuestCode", "Код", "SYSQUESTCODE"}, {"edSysQuestLevel", "Ур.", "SYSQUESTLEVEL"},
    {"edRazdCode", "Разд.", "RAZDCODE"},       {"edGlavaCode", "Глава", "GLAVACODE"},
    {"edParaCode", "Параг.", "PARACODE"},      {"edQuestCode", "№ п/п", "QUESTCODE"}};

} // namespace

QuestionPanel::QuestionPanel(RowSet& questions, QWidget* parent) : QWidget(parent), m_rows(questions) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    int column = 0;
    for (const Field& f : kFields) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->setReadOnly(true);
        edit->setMaximumWidth(80);
        grid->addWidget(new QLabel(QString::fromUtf8(f.caption), this), 0, column);
        grid->addWidget(edit, 1, column++);
        m_edits << edit;
    }
    m_nav = new RecordNavigator(questions, this);
    m_nav->setObjectName(QStringLiteral("navQuest"));
    using B = RecordNavigator::Button;
    m_nav->setVisibleButtons({B::First, B::Prior, B::Next, B::Last});
    // The navigator takes the column after the last field and all the stretch, so the fields keep
    // their fixed width.
    grid->addWidget(m_nav, 1, column);
    grid->setColumnStretch(column, 1);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("memQuestText"));
    m_text->setReadOnly(true);
    m_text->setTabChangesFocus(true);
    // The text spans every column, the navigator's included: column + 1 cells.
    grid->addWidget(m_text, 2, 0, 1, column + 1);

    connect(&questions, &RowSet::currentChanged, this, &QuestionPanel::showCurrent);
    connect(&questions, &RowSet::rowsReset, this, &QuestionPanel::showCurrent);
    showCurrent();
}

QList<QWidget*> QuestionPanel::fields() const {
    QList<QWidget*> out(m_edits.cbegin(), m_edits.cend());
    out << m_text;
    return out;
}

void QuestionPanel::showCurrent() {
    // A closed or empty list clears every field instead of reading a current row.
    const bool shown = m_rows.isOpen() && !m_rows.isEmpty();
    for (int i = 0; i < m_edits.size(); ++i)
        m_edits[i]->setText(shown ? m_rows.current().text(QString::fromLatin1(kFields[i].field)) : QString());
    m_text->setPlainText(shown ? m_rows.current().text(QStringLiteral("QUESTTEXT")) : QString());
}

} // namespace bankcraft
