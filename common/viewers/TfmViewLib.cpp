#include "TfmViewLib.h"

#include "AppContext.h"
#include "LibBrowser.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Библиотека");
}

TfmViewLib::TfmViewLib(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("fmViewLib"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    resize(870, 640);

    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("bBack"));
    m_back->setText(QStringLiteral("Назад"));
    m_back->setEnabled(false);
    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("bForward"));
    m_forward->setText(QStringLiteral("Вперед"));
    m_forward->setEnabled(false);
    m_browser = new LibBrowser(this);
    m_browser->setObjectName(QStringLiteral("wbLib"));

    auto* tools = new QHBoxLayout;
    tools->addWidget(m_back);
    tools->addWidget(m_forward);
    tools->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_browser, 1);

    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &TfmViewLib::updateCaption);
}

TfmViewLib* TfmViewLib::instance(AppContext& ctx, QWidget* owner) {
    if (auto* viewer = qobject_cast<TfmViewLib*>(ctx.LibViewer.data()))
        return viewer;
    auto* viewer = new TfmViewLib(owner);
    ctx.LibViewer = viewer;
    return viewer;
}

void TfmViewLib::openFile(const QString& file, const QString& anchor) {
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    m_browser->setSource(url, QTextDocument::HtmlResource);
}

QString TfmViewLib::currentFile() const {
    return m_browser->source().toLocalFile();
}

void TfmViewLib::updateCaption() {
    const QString title = m_browser->documentTitle().trimmed();
    setWindowTitle(title.isEmpty() ? kCaption : kCaption + QStringLiteral(" - ") + title);
}
