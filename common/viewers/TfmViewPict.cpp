#include "TfmViewPict.h"

#include "AppContext.h"

#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>

TfmViewPict::TfmViewPict(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("fmViewPict"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Рисунок"));
    resize(870, 640);

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("imPict"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setWordWrap(true);
    // The label must not grow to the picture's own size; the picture is scaled to the label.
    m_image->setMinimumSize(1, 1);
    m_image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_image);
}

TfmViewPict* TfmViewPict::instance(AppContext& ctx, QWidget* owner) {
    if (auto* viewer = qobject_cast<TfmViewPict*>(ctx.PictViewer.data()))
        return viewer;
    auto* viewer = new TfmViewPict(owner);
    ctx.PictViewer = viewer;
    return viewer;
}

bool TfmViewPict::openFile(const QString& file) {
    m_file = file;
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    m_picture = QPixmap::fromImage(image);
    if (m_picture.isNull()) {
        m_image->setPixmap(QPixmap());
        m_image->setText(QStringLiteral("Невозможно показать рисунок\n") + QDir::toNativeSeparators(file) +
                         QStringLiteral("\n") + reader.errorString());
        return false;
    }
    fit();
    return true;
}

void TfmViewPict::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit();
}

void TfmViewPict::fit() {
    if (m_picture.isNull())
        return;
    const QSize room = m_image->size();
    // A picture smaller than the window keeps its size; a larger one is scaled down to fit.
    if (m_picture.width() <= room.width() && m_picture.height() <= room.height())
        m_image->setPixmap(m_picture);
    else
        m_image->setPixmap(m_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
