/*
 * A separate window that reads one picture from a file or from bytes through QImageReader, keeps
 * the decoded image and draws a scaled copy into a label inside a scroll area. m_zoom picks the
 * mode: 0 fits the picture to the viewport and is redone on every viewport resize through the
 * event filter; a positive value is a fixed scale stepped by the buttons, their shortcuts or Ctrl
 * with the wheel. Every change of picture or mode ends in render(), which also switches the scroll
 * area between sizing the label itself and scrolling it. instance() keeps one viewer in
 * AppContext::PictViewer, and the window deletes itself when closed.
 */
#include "TfmViewPict.h"

#include "AppContext.h"
#include "ViewerWindow.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// Each step multiplies or divides the scale by 1.25, and setZoom clamps the result to 0.05..16:
// from 1.0, three zoomIn calls give 1.953125.
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 16.0;

// Auto-transform applies the orientation the image file records. The reason is written only on
// failure, so callers pass an empty string and it stays empty after a successful read.
QImage readImage(QImageReader& reader, QString* reason) {
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        *reason = reader.errorString();
    return image;
}
} // namespace

// Qt::Window makes it a top-level window of its own while the owner still owns it.
TfmViewPict::TfmViewPict(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("fmViewPict"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Рисунок"));
    resize(870, 640);

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    // The button and the shortcut call the same member, so the tool bar and the keyboard always do
    // the same thing.
    auto addButton = [this, tools](const char* name, const QString& hint, const QIcon& icon,
                                   const QKeySequence& keys, void (TfmViewPict::*action)()) {
        QToolButton* button = ViewerWindow::addToolButton(tools, name, hint, icon);
        connect(button, &QToolButton::clicked, this, action);
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    addButton("sbtZoomIn", QStringLiteral("Увеличить"),
              QIcon::fromTheme(QStringLiteral("zoom-in"), style()->standardIcon(QStyle::SP_ArrowUp)),
              QKeySequence::ZoomIn, &TfmViewPict::zoomIn);
    addButton("sbtZoomOut", QStringLiteral("Уменьшить"),
              QIcon::fromTheme(QStringLiteral("zoom-out"), style()->standardIcon(QStyle::SP_ArrowDown)),
              QKeySequence::ZoomOut, &TfmViewPict::zoomOut);
    addButton("sbtFit", QStringLiteral("По размеру окна"),
              QIcon::fromTheme(QStringLiteral("zoom-fit-best"),
                               style()->standardIcon(QStyle::SP_TitleBarNormalButton)),
              QKeySequence(Qt::CTRL | Qt::Key_0), &TfmViewPict::fitToWindow);

    // Esc closes the viewer, as it closes a dialog.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

    // The label has no parent until setWidget hands it to the scroll area. Word wrap lets a
    // failure message with a long path break over lines.
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("imPict"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    // The label never asks for the picture's own size: fitted, the picture is scaled to the label.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("wbPict"));
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setWidget(m_label);
    // The filter on the viewport refits the picture on resize and turns Ctrl with the wheel into
    // zoom steps.
    m_area->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(m_area, 1);
    // No picture yet: this only sets the scroll area to resize the label.
    render();
    ViewerWindow::centreOnScreen(this);
}

TfmViewPict* TfmViewPict::instance(AppContext& ctx, QWidget* owner) {
    // An existing viewer is returned as it is. A new one is owned by the opener's top-level
    // window. Neither is shown here.
    if (auto* viewer = qobject_cast<TfmViewPict*>(ctx.PictViewer.data()))
        return viewer;
    auto* viewer = new TfmViewPict(ViewerWindow::ownerOf(owner));
    ctx.PictViewer = viewer;
    return viewer;
}

bool TfmViewPict::openFile(const QString& file) {
    // Set before reading, so currentFile names the file even when it could not be read.
    m_file = file;
    QImageReader reader(file);
    QString reason;
    const QImage image = readImage(reader, &reason);
    // The native path goes first, so the message says which file failed.
    return display(image, QDir::toNativeSeparators(file) + QStringLiteral("\n") + reason);
}

bool TfmViewPict::openBytes(const QByteArray& bytes) {
    // Bytes have no file, so currentFile becomes empty.
    m_file.clear();
    QBuffer buffer;
    buffer.setData(bytes);
    // The buffer must stay open while the reader reads. Both are locals, and the read happens
    // inside this scope.
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QString reason;
    const QImage image = readImage(reader, &reason);
    return display(image, reason);
}

bool TfmViewPict::display(const QImage& image, const QString& reason) {
    m_image = image;
    // Any new picture, readable or not, starts fitted. On failure the label gets the text. On
    // success render() puts the pixmap in its place.
    m_zoom = 0;
    if (m_image.isNull())
        m_label->setText(QStringLiteral("Не удалось показать рисунок\n") + reason);
    render();
    return !m_image.isNull();
}

QString TfmViewPict::message() const {
    // Before anything is opened, the image is null and the label has no text, so the message is
    // empty.
    return m_image.isNull() ? m_label->text() : QString();
}

// maximumViewportSize leaves out scroll bars. Example: room 800x600 and image 1600x900 give
// min(0.5, 0.667) = 0.5. A 400x300 image gives 2, which is capped at 1.
double TfmViewPict::fittedScale() const {
    if (m_image.isNull())
        return 1;
    const QSize room = m_area->maximumViewportSize();
    // A picture smaller than the window keeps its size; a larger one is scaled down into it.
    const double scale =
        qMin(double(room.width()) / m_image.width(), double(room.height()) / m_image.height());
    return qMin(1.0, scale);
}

double TfmViewPict::scale() const {
    // Zoom steps start from the fitted scale: when fitted at 0.5, the first zoomIn gives 0.625.
    return m_zoom > 0 ? m_zoom : fittedScale();
}

void TfmViewPict::setZoom(double zoom) {
    // Without a picture, zooming does nothing and the viewer stays fitted.
    if (m_image.isNull())
        return;
    m_zoom = qBound(kMinZoom, zoom, kMaxZoom);
    render();
}

void TfmViewPict::zoomIn() {
    setZoom(scale() * kZoomStep);
}

void TfmViewPict::zoomOut() {
    setZoom(scale() / kZoomStep);
}

void TfmViewPict::fitToWindow() {
    m_zoom = 0;
    render();
}

void TfmViewPict::render() {
    // Fitted, the label fills the viewport; zoomed, it takes the picture's size and the area scrolls.
    m_area->setWidgetResizable(fitsWindow());
    if (m_image.isNull())
        return;
    // The size is rounded and kept at least 1x1: 10x4 at 0.05 gives 0.5x0.2, which rounds to 1x0
    // and becomes 1x1.
    const QSize size = (QSizeF(m_image.size()) * scale()).toSize().expandedTo(QSize(1, 1));
    // At scale 1 the stored image is shown without a smooth rescale.
    const QImage shown = size == m_image.size()
                             ? m_image
                             : m_image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_label->setPixmap(QPixmap::fromImage(shown));
    // When zoomed, the label takes the exact scaled size so the scroll bars cover the picture.
    // When fitted, the scroll area sizes the label.
    if (!fitsWindow())
        m_label->resize(shown.size());
}

bool TfmViewPict::eventFilter(QObject* watched, QEvent* event) {
    // Only the fitted scale depends on the viewport size. The resize event is still passed on.
    if (watched == m_area->viewport() && event->type() == QEvent::Resize && fitsWindow())
        render();
    if (watched == m_area->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Ctrl with the wheel is consumed even when its vertical delta is 0, so the area never
        // scrolls then. Each event is one step, whatever the size of its delta. A plain wheel
        // event passes on and scrolls.
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            if (delta > 0)
                zoomIn();
            else if (delta < 0)
                zoomOut();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
