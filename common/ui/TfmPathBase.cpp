/*
 * Builds the help-text, path-edit and button layout from a Setup that the subclass fills. browse()
 * opens a file chooser in the folder of the current path and copies the chosen file into the edit.
 * "Тест" calls the subclass's test(). fileExists() and viewerOwner() are helpers for those tests.
 */
#include "TfmPathBase.h"

#include "AppContext.h"
#include "MessageService.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmPathBase::TfmPathBase(AppContext& ctx, const Setup& setup, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_filter(setup.filter), m_defaultSuffix(setup.defaultSuffix) {
    setWindowTitle(setup.caption);

    auto* memo = new QPlainTextEdit(setup.help, this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(setup.editName);
    auto* open = new QPushButton(QStringLiteral("..."), this);
    open->setObjectName(QStringLiteral("btnOpen"));
    auto* test = new QPushButton(QStringLiteral("Тест"), this);
    test->setObjectName(QStringLiteral("btnTest"));
    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    exit->setObjectName(QStringLiteral("btnExit"));

    auto* editRow = new QHBoxLayout;
    editRow->addWidget(m_edit, 1);
    editRow->addWidget(open);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(test);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo, 1);
    layout->addLayout(editRow);
    layout->addLayout(buttons);
    resize(520, 320);

    connect(open, &QPushButton::clicked, this, &TfmPathBase::browse);
    // The lambda calls test(), which resolves to the subclass's override.
    connect(test, &QPushButton::clicked, this, [this] { this->test(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TfmPathBase::viewerOwner() const {
    // window() climbs to the top-level window of the dialog's parent. The result is null when the
    // dialog has no parent.
    return parentWidget() ? parentWidget()->window() : nullptr;
}

bool TfmPathBase::fileExists(const QString& missing) const {
    // isFile() is false for both missing paths and folders.
    if (QFileInfo(m_edit->text()).isFile())
        return true;
    m_ctx.messages().error(QStringLiteral("Ошибка"), missing);
    return false;
}

void TfmPathBase::browse() {
    const QString text = m_edit->text();
    // An empty edit passes an empty folder, so the chooser starts where openFile decides.
    const QString dir = text.isEmpty() ? QString() : QFileInfo(text).path();
    const QString file = m_ctx.messages().openFile(this, dir, m_filter, m_defaultSuffix);
    // A cancelled chooser returns an empty name and leaves the edit as it was.
    if (!file.isEmpty())
        m_edit->setText(file);
}
