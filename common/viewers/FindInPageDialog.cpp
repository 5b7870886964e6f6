/*
 * Searches a text browser's page from its current cursor and runs a small non-modal find dialog on
 * top of that search. findInPage asks the document for the next or previous match and, on a miss,
 * retries once from the start (from the end when backward), so the search wraps round the page.
 * Each of the dialog's two buttons calls find with a direction. A hit becomes the browser's
 * selection and is scrolled into view, so the next search starts after it; a miss is reported in
 * the result label. Editing the search text enables or disables both buttons and clears that
 * label.
 */
#include "FindInPageDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>

QTextCursor findInPage(QTextDocument* document, const QTextCursor& from, const QString& text, bool backward,
                       bool caseSensitive) {
    // An empty search text gives a null cursor at once, which callers treat as not found.
    if (text.isEmpty())
        return {};
    QTextDocument::FindFlags flags;
    if (backward)
        flags |= QTextDocument::FindBackward;
    if (caseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    QTextCursor found = document->find(text, from, flags);
    // When the text occurs nowhere, the second find from the edge also returns a null cursor. When
    // the only match is the current selection, the wrapped search selects it again.
    if (found.isNull()) {
        QTextCursor edge(document);
        edge.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        found = document->find(text, edge, flags);
    }
    return found;
}

FindInPageDialog::FindInPageDialog(QTextBrowser* browser, QWidget* parent)
    : QDialog(parent), m_browser(browser) {
    setObjectName(QStringLiteral("fmFindInPage"));
    setWindowTitle(QStringLiteral("Найти"));
    // Non-modal, so the user can keep reading and scrolling the browser while the dialog stays
    // open.
    setModal(false);

    auto* label = new QLabel(QStringLiteral("Найти:"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("edFind"));
    label->setBuddy(m_text);
    m_case = new QCheckBox(QStringLiteral("С учетом регистра"), this);
    m_case->setObjectName(QStringLiteral("cbCase"));
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("lbResult"));

    m_next = new QPushButton(QStringLiteral("Найти далее"), this);
    m_next->setObjectName(QStringLiteral("bFindNext"));
    m_next->setDefault(true);
    m_previous = new QPushButton(QStringLiteral("Найти ранее"), this);
    m_previous->setObjectName(QStringLiteral("bFindPrevious"));
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("bClose"));

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->addButton(m_next, QDialogButtonBox::ActionRole);
    buttons->addButton(m_previous, QDialogButtonBox::ActionRole);
    buttons->addButton(close, QDialogButtonBox::RejectRole);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_text, 0, 1);
    layout->addWidget(m_case, 1, 1);
    layout->addWidget(m_result, 2, 0, 1, 2);
    layout->addWidget(buttons, 0, 2, 3, 1);

    connect(m_next, &QPushButton::clicked, this, &FindInPageDialog::findNext);
    connect(m_previous, &QPushButton::clicked, this, &FindInPageDialog::findPrevious);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_text, &QLineEdit::textChanged, this, &FindInPageDialog::updateButtons);
    // Run once here, so both buttons start disabled for the empty edit.
    updateButtons();
}

bool FindInPageDialog::findNext() {
    return find(false);
}

bool FindInPageDialog::findPrevious() {
    return find(true);
}

bool FindInPageDialog::find(bool backward) {
    const QTextCursor found = findInPage(m_browser->document(), m_browser->textCursor(), m_text->text(),
                                         backward, m_case->isChecked());
    if (found.isNull()) {
        m_result->setText(QStringLiteral("Текст не найден"));
        return false;
    }
    m_result->clear();
    // Setting the found cursor selects the match and moves the browser's cursor there, which is
    // where the next search begins.
    m_browser->setTextCursor(found);
    m_browser->ensureCursorVisible();
    return true;
}

void FindInPageDialog::updateButtons() {
    const bool any = !m_text->text().isEmpty();
    m_next->setEnabled(any);
    m_previous->setEnabled(any);
    m_result->clear();
}
