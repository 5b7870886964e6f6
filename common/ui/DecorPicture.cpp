/*
 * Paints a fixed decorative scene: a sky, works buildings with a chimney and smoke, a power-line
 * mast, ground, and a shield emblem with a hard hat. The scene is drawn in a 400 by 300 coordinate
 * space scaled to the frame's contents, and QFrame then draws its styled frame over it. Nothing is
 * stored between paints; every paint redraws the whole scene from fixed coordinates.
 */
#include "DecorPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

DecorPicture::DecorPicture(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The minimum is half the canvas in each direction, which keeps its 4:3 shape at the smallest
    // size.
    setMinimumSize(200, 150);
}

void DecorPicture::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = contentsRect();
    // The scene is drawn on a 400 by 300 canvas and stretched to the frame.
    p.translate(r.topLeft());
    // The two axes scale separately, so the scene is stretched rather than letterboxed: an 800 by
    // 300 contents rect doubles x and leaves y at 1.
    p.scale(r.width() / 400.0, r.height() / 300.0);

    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(0x9C, 0xC8, 0xEA));
    sky.setColorAt(0.7, QColor(0xE8, 0xF1, 0xF8));
    p.fillRect(QRectF(0, 0, 400, 300), sky);

    // Works buildings, a chimney and a power-line mast along the horizon.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5B, 0x6B, 0x7A));
    p.drawRect(QRectF(20, 180, 90, 70));
    p.drawRect(QRectF(120, 160, 60, 90));
    p.drawRect(QRectF(145, 90, 14, 70));
    p.drawRect(QRectF(190, 195, 110, 55));
    QPainterPath roof;
    roof.moveTo(190, 195);
    // Five teeth, each 22 units wide, span x 190 to 300, the width of the building below, with
    // each peak 15 units above the building's top.
    for (int i = 0; i < 5; ++i) {
        roof.lineTo(190 + 22 * i + 11, 180);
        roof.lineTo(190 + 22 * (i + 1), 195);
    }
    p.drawPath(roof);
    p.setBrush(QColor(0xD0, 0xD8, 0xDF, 200));
    p.drawEllipse(QRectF(150, 70, 26, 18));
    p.drawEllipse(QRectF(162, 52, 32, 22));
    p.setPen(QPen(QColor(0x45, 0x52, 0x5E), 2.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath mast;
    mast.moveTo(330, 250);
    mast.lineTo(350, 120);
    mast.lineTo(370, 250);
    mast.moveTo(336, 210);
    mast.lineTo(364, 210);
    mast.moveTo(342, 165);
    mast.lineTo(358, 165);
    mast.moveTo(325, 135);
    mast.lineTo(375, 135);
    p.drawPath(mast);
    p.drawLine(QPointF(325, 135), QPointF(400, 150));
    p.drawLine(QPointF(375, 135), QPointF(400, 142));
    // The ground is filled last, and the buildings and the mast all end at y 250, its top edge, so
    // they stand on it.
    p.fillRect(QRectF(0, 250, 400, 50), QColor(0x8A, 0x9A, 0x6E));

    // The emblem: a shield with a hard hat, in the top left.
    QPainterPath shield;
    shield.moveTo(40, 25);
    shield.lineTo(100, 25);
    shield.lineTo(100, 70);
    shield.quadTo(100, 100, 70, 115);
    shield.quadTo(40, 100, 40, 70);
    shield.closeSubpath();
    p.setPen(QPen(QColor(0x2E, 0x5E, 0x2E), 3));
    p.setBrush(QColor(0x4C, 0x9A, 0x4C));
    p.drawPath(shield);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF2, 0xC1, 0x1D));
    // Qt angles are in sixteenths of a degree, so 0 to 180*16 is the upper half of the circle,
    // which forms the hat's crown above the brim.
    p.drawChord(QRectF(50, 50, 40, 40), 0, 180 * 16);
    p.drawRoundedRect(QRectF(46, 68, 48, 6), 3, 3);
    // The painter is ended before QFrame::paintEvent, which opens its own painter on the same
    // widget.
    p.end();
    QFrame::paintEvent(event);
}
