/*
 * A modal dialog for editing one text in a plain text box. Line breaks are converted from the
 * bank's CR LF to the box's LF on the way in and back on the way out. "Готово" sets the confirmed
 * flag before accepting. ask() builds the dialog on the stack, runs it through the modal runner
 * and returns the converted text only when it was confirmed.
 */
#include "bankcraft/ui/TfmTextIn.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bankcraft {

TfmTextIn::TfmTextIn(const QString& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfmTextIn"));
    setWindowTitle(QStringLiteral("Ввод текста"));
    setModal(true);
    resize(560, 360);
    m_box = new QPlainTextEdit(this);
    m_box->setObjectName(QStringLiteral("mText"));
    m_box->setPlainText(forBox(text));
    // Tab moves on to the buttons; the text's own line breaks are typed with Enter.
    m_box->setTabChangesFocus(true);

    auto* ok = new QPushButton(QStringLiteral("Готово"), this);
    ok->setObjectName(QStringLiteral("bOk"));
    ok->setAutoDefault(false);
    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    exit->setObjectName(QStringLiteral("bExit"));
    exit->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        // ask() reads this flag rather than the dialog's result code.
        m_confirmed = true;
        accept();
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_box, 1);
    layout->addLayout(buttons);
    m_box->setFocus();
}

QString TfmTextIn::forBox(QString stored) {
    // CR LF must be replaced before lone CR, or it would turn into two LFs. Example: "a\r\nb\rc"
    // becomes "a\nb\rc", then "a\nb\nc".
    return stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

QString TfmTextIn::forBank(QString typed) {
    // Running forBox first turns any CR already in the text into LF, so none is doubled. Example:
    // "a\r\nb" becomes "a\nb", then "a\r\nb".
    return forBox(std::move(typed)).replace(u'\n', QStringLiteral("\r\n"));
}

QString TfmTextIn::text() const {
    return forBank(m_box->toPlainText());
}

std::optional<QString> TfmTextIn::ask(QWidget* parent, const QString& text, const ModalRunner& runner) {
    TfmTextIn dialog(text, parent);
    runModal(runner, dialog);
    if (!dialog.confirmed())
        return std::nullopt;
    return dialog.text();
}

} // namespace bankcraft
