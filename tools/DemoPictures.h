#pragma once
#include "DemoContent.h"

#include <QByteArray>
#include <QString>

namespace demo {

// The extension, with its dot, that the picture of this kind is stored under (".png" or ".jpg").
QString pictureExtension(PictureKind kind);

// The bytes of the picture file: safety signs, posters and simple diagrams drawn with QPainter.
// Captions inside the picture are drawn only when `withText` (it needs a font); without them the
// shapes alone remain. Throws std::runtime_error when the image cannot be encoded.
QByteArray renderPicture(PictureKind kind, bool withText);

// True when a QGuiApplication runs and has fonts, so that captions can be drawn.
bool textRenderingAvailable();

} // namespace demo
