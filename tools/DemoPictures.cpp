/*
 * Draws the illustrations for the demo question bank with QPainter on a fixed 480×360 white canvas
 * and encodes each one as PNG or JPEG bytes. renderPicture sends a PictureKind through draw to one
 * drawing function. That function builds a Canvas, paints shapes through its public painter, adds
 * texts and a caption, and calls finish. The image is then saved into an in-memory buffer in the
 * format that pictureExtension picks. Texts appear only when the Canvas was built with text
 * enabled, and textRenderingAvailable tells the caller whether that can work.
 */
#include "DemoPictures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace demo {

namespace {

// Canvas size shared by every picture; the drawing functions use absolute pixel coordinates in
// this frame, so changing it moves the caption strip (placed from kHeight) but none of the
// hard-coded shapes.
constexpr int kWidth = 480;
constexpr int kHeight = 360;

// Sign colours reused by several posters and diagrams, so one change recolours all of them.
const QColor kSignYellow(0xF9, 0xC8, 0x00);
const QColor kSignRed(0xC8, 0x10, 0x2E);
const QColor kSignGreen(0x00, 0x84, 0x50);
const QColor kSignBlue(0x00, 0x55, 0xA4);

// Owns the image and a painter that is already active on it; a drawing function paints through p,
// then calls finish exactly once, which ends the painter before the image is handed back.
class Canvas {
  public:
    // RGB32 has no alpha channel, so the white fill is the background of every picture;
    // antialiasing smooths the diagonal lines and curves.
    explicit Canvas(bool withText) : m_image(kWidth, kHeight, QImage::Format_RGB32), m_withText(withText) {
        m_image.fill(Qt::white);
        p.begin(&m_image);
        p.setRenderHint(QPainter::Antialiasing);
    }

    // Returns without drawing when text is off, so drawing functions may call it unconditionally;
    // save and restore keep the font and pen set here from leaking into shapes drawn afterwards.
    void text(const QRectF& box, const QString& s, int pixelSize, const QColor& color = Qt::black,
              bool bold = true, int flags = Qt::AlignCenter | Qt::TextWordWrap) {
        if (!m_withText)
            return;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        p.save();
        p.setFont(font);
        p.setPen(color);
        p.drawText(box, flags, s);
        p.restore();
    }

    // The caption strip under a sign or diagram.
    void caption(const QString& s) {
        // The strip spans x 10 to 470 and y 308 to 354 in regular 17 px type; an empty string
        // leaves it blank.
        text(QRectF(10, kHeight - 52, kWidth - 20, 46), s, 17, Qt::black, false);
    }

    // Ending the painter first flushes all painting into m_image; after this call p is inactive
    // and must not be used.
    QImage finish() {
        p.end();
        return m_image;
    }

    // Public so the drawing functions can set pens and brushes and draw on it directly.
    QPainter p;

  private:
    QImage m_image;
    bool m_withText;
};

// Points are offsets from `c` scaled by `s`, spanning ±0.5·s vertically and ±0.2·s horizontally;
// for example s = 150 at (240, 195) fills y 120 to 270, inside the warning triangle whose base is
// at 280.
QPolygonF lightning(const QPointF& c, double s) {
    // A zigzag arrow pointing down, `s` being its height.
    return QPolygonF(
        {c + QPointF(0.10 * s, -0.50 * s), c + QPointF(-0.18 * s, 0.04 * s), c + QPointF(0.02 * s, 0.04 * s),
         c + QPointF(-0.12 * s, 0.42 * s), c + QPointF(-0.20 * s, 0.34 * s), c + QPointF(-0.16 * s, 0.50 * s),
         c + QPointF(0.02 * s, 0.40 * s), c + QPointF(-0.06 * s, 0.36 * s), c + QPointF(0.16 * s, -0.06 * s),
         c + QPointF(-0.04 * s, -0.06 * s), c + QPointF(0.20 * s, -0.50 * s)});
}

// `h` is the height from the feet to the neck region: hip at 0.45·h, neck at 0.82·h, head centre
// at 0.92·h with radius 0.09·h; each foot sits `legSpread`·h to the side, and the pen is 0.07·h
// wide. save and restore leave the caller's pen and brush intact.
void stickFigure(QPainter& p, const QPointF& feet, double h, const QColor& color, double legSpread = 0.25) {
    p.save();
    QPen pen(color, h * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF hip = feet - QPointF(0, h * 0.45);
    const QPointF neck = feet - QPointF(0, h * 0.82);
    p.drawLine(feet + QPointF(-h * legSpread, 0), hip);
    p.drawLine(feet + QPointF(h * legSpread, 0), hip);
    p.drawLine(hip, neck);
    p.drawLine(neck + QPointF(0, h * 0.08), neck + QPointF(-h * 0.22, h * 0.30));
    p.drawLine(neck + QPointF(0, h * 0.08), neck + QPointF(h * 0.22, h * 0.30));
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(neck - QPointF(0, h * 0.10), h * 0.09, h * 0.09);
    p.restore();
}

// The head is a triangle whose two sides run 4×width back from `to` at ±0.45 rad from the line's
// direction, found with atan2 so any direction works; for example width 3 gives a 12 px head.
void arrowLine(QPainter& p, const QPointF& from, const QPointF& to, const QColor& color, double width) {
    p.save();
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double head = width * 4;
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({to, to - QPointF(head * std::cos(a - 0.45), head * std::sin(a - 0.45)),
                             to - QPointF(head * std::cos(a + 0.45), head * std::sin(a + 0.45))}));
    p.restore();
}

// Each drawing function takes `t` (draw text or not) and passes it to Canvas; here a yellow
// triangle with a thick rounded black edge holds a lightning bolt.
QImage electricHazardSign(bool t) {
    Canvas c(t);
    const QPolygonF tri({QPointF(240, 30), QPointF(390, 280), QPointF(90, 280)});
    c.p.setPen(QPen(Qt::black, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    c.p.setBrush(kSignYellow);
    c.p.drawPolygon(tri);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(Qt::black);
    c.p.drawPolygon(lightning(QPointF(240, 195), 150));
    c.caption(QStringLiteral("Осторожно! Электрическое напряжение"));
    return c.finish();
}

// Red-framed white poster with two lines of red text.
QImage doNotSwitchOnPoster(bool t) {
    Canvas c(t);
    c.p.setPen(QPen(kSignRed, 16));
    c.p.setBrush(Qt::white);
    c.p.drawRect(QRectF(60, 40, 360, 230));
    // Without text, two red bars take the place of the lines, so the textless poster still shows
    // where its wording goes.
    if (t) {
        c.text(QRectF(70, 60, 340, 90), QStringLiteral("НЕ ВКЛЮЧАТЬ!"), 40, kSignRed);
        c.text(QRectF(70, 150, 340, 100), QStringLiteral("Работают люди"), 32, kSignRed);
    } else {
        c.p.setPen(Qt::NoPen);
        c.p.setBrush(kSignRed);
        c.p.drawRect(QRectF(100, 95, 280, 30));
        c.p.drawRect(QRectF(130, 175, 220, 24));
    }
    c.caption(QStringLiteral("Плакат «Не включать! Работают люди»"));
    return c.finish();
}

// A green square with a white inner square; the caption text sits on the white square.
QImage workHerePoster(bool t) {
    Canvas c(t);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(kSignGreen);
    c.p.drawRect(QRectF(115, 25, 250, 250));
    c.p.setBrush(Qt::white);
    c.p.drawRect(QRectF(165, 75, 150, 150));
    c.text(QRectF(165, 75, 150, 150), QStringLiteral("РАБОТАТЬ ЗДЕСЬ"), 24);
    c.caption(QStringLiteral("Плакат «Работать здесь»"));
    return c.finish();
}

// Red-framed white poster with a lightning bolt between a top and a bottom line of text.
QImage stopVoltagePoster(bool t) {
    Canvas c(t);
    c.p.setPen(QPen(kSignRed, 14));
    c.p.setBrush(Qt::white);
    c.p.drawRect(QRectF(90, 25, 300, 260));
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(Qt::black);
    c.p.drawPolygon(lightning(QPointF(240, 158), 130));
    c.text(QRectF(100, 30, 280, 56), QStringLiteral("СТОЙ!"), 36);
    c.text(QRectF(100, 225, 280, 56), QStringLiteral("НАПРЯЖЕНИЕ"), 30);
    c.caption(QStringLiteral("Плакат «Стой! Напряжение»"));
    return c.finish();
}

// Blue plate with a white earth symbol: a vertical stem and three bars narrowing from 90 to 60 to
// 30 px.
QImage earthedPoster(bool t) {
    Canvas c(t);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(kSignBlue);
    c.p.drawRect(QRectF(80, 50, 320, 200));
    c.p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
    c.p.drawLine(QPointF(240, 80), QPointF(240, 140));
    c.p.drawLine(QPointF(195, 140), QPointF(285, 140));
    c.p.drawLine(QPointF(210, 158), QPointF(270, 158));
    c.p.drawLine(QPointF(225, 176), QPointF(255, 176));
    c.text(QRectF(90, 185, 300, 60), QStringLiteral("ЗАЗЕМЛЕНО"), 38, Qt::white);
    c.caption(QStringLiteral("Плакат «Заземлено»"));
    return c.finish();
}

// Ground band with rings of decreasing potential around the point where a wire meets the ground, a
// figure walking with feet together, and an 8 m distance arrow.
QImage stepVoltage(bool t) {
    Canvas c(t);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(QColor(0xD9, 0xE8, 0xC4));
    c.p.drawRect(QRectF(0, 170, kWidth, 130));
    const QPointF contact(150, 235);
    // Drawn from the largest ring (i = 5, radii 130×50) down to the smallest, so inner rings paint
    // over outer ones; fills deepen inward, from (255, 220, 170) at i = 5 to (255, 100, 50) at i =
    // 1.
    for (int i = 5; i >= 1; --i) {
        c.p.setPen(QPen(QColor(200 - 25 * i, 30, 30), 2));
        c.p.setBrush(QColor(255, 250 - 30 * (6 - i), 200 - 30 * (6 - i)));
        c.p.drawEllipse(contact, 26.0 * i, 10.0 * i);
    }
    // A brown pole with a black wire running down from its top to the ground contact point.
    c.p.setPen(QPen(QColor(90, 60, 30), 10));
    c.p.drawLine(QPointF(60, 40), QPointF(60, 230));
    c.p.setPen(QPen(Qt::black, 3));
    c.p.drawLine(QPointF(60, 50), QPointF(contact.x() + 10, contact.y()));
    // A leg spread of 0.05 keeps the feet almost together.
    stickFigure(c.p, QPointF(360, 265), 120, QColor(40, 40, 40), 0.05);
    arrowLine(c.p, QPointF(contact.x(), 300), QPointF(contact.x() + 130, 300), kSignRed, 3);
    c.text(QRectF(contact.x() + 10, 272, 130, 26), QStringLiteral("8 м"), 18, kSignRed);
    c.caption(QStringLiteral("Выход из зоны шагового напряжения «гусиным шагом»"));
    return c.finish();
}

// Black flame path and stem first, then the red ring and bar on top, so the bar crosses the flame.
QImage noOpenFlameSign(bool t) {
    Canvas c(t);
    const QPointF centre(240, 150);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(Qt::black);
    QPainterPath flame;
    flame.moveTo(240, 70);
    flame.cubicTo(290, 120, 290, 190, 240, 215);
    flame.cubicTo(190, 190, 195, 140, 225, 110);
    flame.cubicTo(230, 140, 240, 150, 245, 150);
    flame.cubicTo(255, 120, 250, 95, 240, 70);
    c.p.drawPath(flame);
    c.p.drawRect(QRectF(235, 212, 10, 50));
    c.p.setPen(QPen(kSignRed, 22));
    c.p.setBrush(Qt::NoBrush);
    c.p.drawEllipse(centre, 115, 115);
    // 115/√2 ≈ 81.3 puts both ends of the 45° bar on the ring of radius 115.
    const double d = 115 / std::numbers::sqrt2;
    c.p.drawLine(centre + QPointF(-d, -d), centre + QPointF(d, d));
    c.caption(QStringLiteral("Запрещается пользоваться открытым огнем и курить"));
    return c.finish();
}

// Green plate with a door, a running figure and an arrow in white.
QImage exitSign(bool t) {
    Canvas c(t);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(kSignGreen);
    c.p.drawRect(QRectF(40, 60, 400, 200));
    c.p.setBrush(Qt::white);
    // White door outline, then a green inner rect inset by 12 px on three sides; its bottom (97 +
    // 138 = 235) meets the outline's bottom (85 + 150 = 235), so the frame is open at the floor.
    c.p.drawRect(QRectF(70, 85, 90, 150));
    c.p.setBrush(kSignGreen);
    c.p.drawRect(QRectF(82, 97, 66, 138));
    stickFigure(c.p, QPointF(230, 235), 140, Qt::white, 0.3);
    arrowLine(c.p, QPointF(300, 160), QPointF(410, 160), Qt::white, 10);
    c.caption(QStringLiteral("Знак «Выход здесь»"));
    return c.finish();
}

// Red square with a white extinguisher body, neck, nozzle line and a curved hose.
QImage extinguisherSign(bool t) {
    Canvas c(t);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(kSignRed);
    c.p.drawRect(QRectF(115, 25, 250, 250));
    c.p.setBrush(Qt::white);
    c.p.drawRoundedRect(QRectF(205, 90, 70, 160), 22, 22);
    c.p.drawRect(QRectF(222, 60, 36, 34));
    c.p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap));
    c.p.drawLine(QPointF(258, 66), QPointF(300, 52));
    QPainterPath hose;
    hose.moveTo(222, 72);
    hose.cubicTo(160, 80, 150, 160, 175, 215);
    c.p.setBrush(Qt::NoBrush);
    c.p.drawPath(hose);
    c.caption(QStringLiteral("Знак пожарной безопасности"));
    return c.finish();
}

// Each side of the triangle gets its own pen colour so the three sides can be labelled separately;
// the flame sits inside.
QImage fireTriangle(bool t) {
    Canvas c(t);
    const QPointF top(240, 30), right(400, 270), left(80, 270);
    c.p.setPen(QPen(QColor(0x8B, 0x45, 0x13), 14, Qt::SolidLine, Qt::RoundCap));
    c.p.drawLine(left, top);
    c.p.setPen(QPen(kSignBlue, 14, Qt::SolidLine, Qt::RoundCap));
    c.p.drawLine(top, right);
    c.p.setPen(QPen(kSignRed, 14, Qt::SolidLine, Qt::RoundCap));
    c.p.drawLine(right, left);
    QPainterPath flame;
    flame.moveTo(240, 120);
    flame.cubicTo(280, 160, 275, 220, 240, 240);
    flame.cubicTo(205, 220, 205, 175, 232, 150);
    flame.cubicTo(236, 170, 244, 175, 248, 172);
    flame.cubicTo(255, 150, 250, 135, 240, 120);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(QColor(0xF5, 0x8A, 0x07));
    c.p.drawPath(flame);
    c.text(QRectF(0, 90, 160, 50), QStringLiteral("Горючее вещество"), 16, Qt::black, true,
           Qt::AlignRight | Qt::TextWordWrap);
    c.text(QRectF(325, 100, 155, 50), QStringLiteral("Окислитель"), 16, Qt::black, true,
           Qt::AlignLeft | Qt::TextWordWrap);
    c.text(QRectF(80, 278, 320, 26), QStringLiteral("Источник зажигания"), 16);
    // An empty caption keeps the same call order as the other pictures but draws nothing.
    c.caption(QString());
    return c.finish();
}

// A ladder 250 px long leaning on a wall at 75°: its foot lands at about x 315.3 and its top at
// about y 38.5.
QImage ladderAngle(bool t) {
    Canvas c(t);
    const double groundY = 280, wallX = 380;
    c.p.setPen(QPen(Qt::black, 4));
    c.p.drawLine(QPointF(30, groundY), QPointF(450, groundY));
    c.p.setBrush(QColor(0xCC, 0xCC, 0xCC));
    c.p.drawRect(QRectF(wallX, 20, 40, groundY - 20));
    const double angle = 75.0 * std::numbers::pi / 180.0;
    const double length = 250;
    const QPointF foot(wallX - length * std::cos(angle), groundY);
    const QPointF top(wallX, groundY - length * std::sin(angle));
    // (−sin, −cos) is perpendicular to the ladder's direction (cos, −sin), so the second rail and
    // the rungs run square to the first rail.
    const QPointF side(-14 * std::sin(angle), -14 * std::cos(angle)); // between the two rails
    c.p.setPen(QPen(QColor(0x8B, 0x5A, 0x2B), 6, Qt::SolidLine, Qt::RoundCap));
    c.p.drawLine(foot, top);
    c.p.drawLine(foot + side, top + side);
    // Eight rungs at ninths of the length, leaving the ends bare.
    for (int i = 1; i < 9; ++i) {
        const QPointF on = foot + (top - foot) * (i / 9.0);
        c.p.drawLine(on, on + side);
    }
    c.p.setPen(QPen(kSignRed, 3));
    c.p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree counter-clockwise from 3 o'clock, so 0 to 75·16
    // marks the angle between the ground and the ladder; the arc and its label are fixed at 75 and
    // do not follow `angle`.
    c.p.drawArc(QRectF(foot.x() - 60, groundY - 60, 120, 120), 0, 75 * 16);
    c.text(QRectF(foot.x() + 55, groundY - 50, 80, 30), QStringLiteral("75°"), 20, kSignRed);
    c.caption(QStringLiteral("Угол наклона приставной лестницы"));
    return c.finish();
}

// Ceiling beam with a yellow anchor ring, a worker standing on a platform, and a dashed red line
// from the ring down to the worker.
QImage anchorAbove(bool t) {
    Canvas c(t);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(QColor(0x70, 0x70, 0x70));
    c.p.drawRect(QRectF(40, 30, 400, 22));
    c.p.drawRect(QRectF(40, 230, 240, 16));
    const QPointF anchor(200, 62);
    c.p.setPen(QPen(Qt::black, 5));
    c.p.setBrush(kSignYellow);
    c.p.drawEllipse(anchor, 12, 12);
    stickFigure(c.p, QPointF(200, 230), 130, QColor(0x20, 0x40, 0x90), 0.18);
    c.p.setPen(QPen(kSignRed, 4, Qt::DashLine));
    // Starts at the bottom of the 12 px ring and ends at y 135, between the figure's neck (about
    // 123) and hip (about 172).
    c.p.drawLine(anchor + QPointF(0, 12), QPointF(200, 135));
    c.p.setPen(QPen(Qt::black, 3));
    c.p.drawLine(QPointF(280, 246), QPointF(280, 330));
    // Left-aligned without word wrap, so a long label runs on in one line.
    c.text(QRectF(230, 62, 200, 30), QStringLiteral("анкерное устройство"), 16, Qt::black, false,
           Qt::AlignLeft);
    c.caption(QString());
    return c.finish();
}

// Torso outline with a dashed midline; the translucent red oval (alpha 90) marks the hand position
// and the arrow points into it.
QImage chestCompression(bool t) {
    Canvas c(t);
    c.p.setPen(QPen(Qt::black, 4));
    c.p.setBrush(QColor(0xF3, 0xD9, 0xC0));
    c.p.drawEllipse(QPointF(240, 45), 32, 36);
    c.p.drawRoundedRect(QRectF(150, 85, 180, 200), 50, 40);
    c.p.setPen(QPen(QColor(0x99, 0x66, 0x33), 3, Qt::DashLine));
    c.p.drawLine(QPointF(240, 95), QPointF(240, 230));
    c.p.setPen(QPen(kSignRed, 4));
    c.p.setBrush(QColor(0xC8, 0x10, 0x2E, 90));
    c.p.drawEllipse(QPointF(240, 162), 30, 20);
    arrowLine(c.p, QPointF(360, 130), QPointF(278, 160), kSignRed, 4);
    c.text(QRectF(340, 100, 140, 30), QStringLiteral("30:2"), 20, kSignRed);
    c.caption(QStringLiteral("Положение рук: середина грудной клетки"));
    return c.finish();
}

// Hook hanging from a line, two sling legs running down to the corners of a load, and a red arc
// marking the angle between the legs.
QImage slingAngle(bool t) {
    Canvas c(t);
    const QPointF hook(240, 50);
    c.p.setPen(QPen(Qt::black, 6, Qt::SolidLine, Qt::RoundCap));
    c.p.drawLine(QPointF(240, 10), hook);
    c.p.setBrush(Qt::NoBrush);
    c.p.drawArc(QRectF(226, 42, 28, 28), 180 * 16, 200 * 16);
    // From the hook at (240, 50) each eye is 115 px across and 115 px down.
    const QPointF leftEye(125, 165), rightEye(355, 165); // legs at 45° to the vertical
    c.p.setPen(QPen(QColor(0x33, 0x33, 0x33), 4));
    c.p.drawLine(hook, leftEye);
    c.p.drawLine(hook, rightEye);
    c.p.setPen(QPen(Qt::black, 3));
    c.p.setBrush(QColor(0xB0, 0x8D, 0x57));
    c.p.drawRect(QRectF(105, 165, 270, 115));
    c.p.setPen(QPen(kSignRed, 3));
    c.p.setBrush(Qt::NoBrush);
    // The legs leave the hook at -45° and -135° (Qt angles), so the arc spans their 90°.
    c.p.drawArc(QRectF(hook.x() - 55, hook.y() - 55, 110, 110), -135 * 16, 90 * 16);
    c.text(QRectF(170, 110, 140, 28), QStringLiteral("не более 90°"), 17, kSignRed);
    c.caption(QStringLiteral("Угол между ветвями стропа"));
    return c.finish();
}

// Dial with 11 ticks labelled 0.0 to 1.0, a red mark at 0.6 and a needle at 0.45.
QImage pressureGauge(bool t) {
    Canvas c(t);
    const QPointF centre(240, 160);
    const double r = 130;
    c.p.setPen(QPen(Qt::black, 8));
    c.p.setBrush(QColor(0xF4, 0xF4, 0xF4));
    c.p.drawEllipse(centre, r, r);
    // The scale runs clockwise from 225° (zero) to -45° (full scale, 1.0 МПа).
    auto at = [&](double value, double radius) {
        // Degrees are converted to radians; y is negated because screen y grows downward. For
        // example 0.5 gives 90°, straight up, and the red mark at 0.6 lands at 63°.
        const double a = (225.0 - 270.0 * value) * std::numbers::pi / 180.0;
        return centre + QPointF(radius * std::cos(a), -radius * std::sin(a));
    };
    c.p.setPen(QPen(Qt::black, 3));
    for (int i = 0; i <= 10; ++i) {
        c.p.drawLine(at(i / 10.0, r - 10), at(i / 10.0, r - 28));
        // Each label box is 40×24 centred on the point 48 px inside the rim, so the numbers sit
        // inside the tick ring.
        c.text(QRectF(at(i / 10.0, r - 48) - QPointF(20, 12), QSizeF(40, 24)),
               QString::number(i / 10.0, 'f', 1), 13, Qt::black, false);
    }
    c.p.setPen(QPen(kSignRed, 7));
    c.p.drawLine(at(0.6, r - 6), at(0.6, r - 34));
    c.p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
    c.p.drawLine(centre, at(0.45, r - 40));
    c.p.setBrush(Qt::black);
    c.p.drawEllipse(centre, 9, 9);
    c.text(QRectF(centre.x() - 40, centre.y() + 40, 80, 26), QStringLiteral("МПа"), 18);
    c.caption(QStringLiteral("Красная черта — разрешенное давление"));
    return c.finish();
}

// Maps each kind to its drawing function; None, and any value not listed, reach the throw below.
QImage draw(PictureKind kind, bool t) {
    switch (kind) {
    case PictureKind::ElectricHazardSign:
        return electricHazardSign(t);
    case PictureKind::DoNotSwitchOnPoster:
        return doNotSwitchOnPoster(t);
    case PictureKind::WorkHerePoster:
        return workHerePoster(t);
    case PictureKind::StopVoltagePoster:
        return stopVoltagePoster(t);
    case PictureKind::EarthedPoster:
        return earthedPoster(t);
    case PictureKind::StepVoltage:
        return stepVoltage(t);
    case PictureKind::NoOpenFlameSign:
        return noOpenFlameSign(t);
    case PictureKind::ExitSign:
        return exitSign(t);
    case PictureKind::ExtinguisherSign:
        return extinguisherSign(t);
    case PictureKind::FireTriangle:
        return fireTriangle(t);
    case PictureKind::LadderAngle:
        return ladderAngle(t);
    case PictureKind::AnchorAbove:
        return anchorAbove(t);
    case PictureKind::ChestCompression:
        return chestCompression(t);
    case PictureKind::SlingAngle:
        return slingAngle(t);
    case PictureKind::PressureGauge:
        return pressureGauge(t);
    case PictureKind::None:
        break;
    }
    throw std::runtime_error("no picture for this kind");
}

} // namespace

// Any kind not listed here, None included, gets ".png".
QString pictureExtension(PictureKind kind) {
    // Diagrams go as JPEG, signs and posters as PNG, so the bank holds both kinds of file.
    switch (kind) {
    case PictureKind::StepVoltage:
    case PictureKind::LadderAngle:
    case PictureKind::ChestCompression:
    case PictureKind::SlingAngle:
    case PictureKind::PressureGauge:
        return QStringLiteral(".jpg");
    default:
        return QStringLiteral(".png");
    }
}

// Drawing happens first, so a kind with no picture throws before any encoding starts.
QByteArray renderPicture(PictureKind kind, bool withText) {
    const QImage image = draw(kind, withText);
    // The format is chosen from the extension string, so the stored bytes always match the
    // extension this file reports.
    const bool jpeg = pictureExtension(kind) == QStringLiteral(".jpg");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG at quality 90, PNG at Qt's default (−1); a failed encode throws std::runtime_error
    // naming the format.
    if (!image.save(&buffer, jpeg ? "JPG" : "PNG", jpeg ? 90 : -1))
        throw std::runtime_error(QStringLiteral("Не удалось записать рисунок в формате %1")
                                     .arg(jpeg ? "JPEG" : "PNG")
                                     .toStdString());
    return bytes;
}

// Text drawing needs a QGuiApplication and at least one font family; because of &&, the font
// families are looked up only when a QGuiApplication exists, and a null or console-only
// application yields false.
bool textRenderingAvailable() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           !QFontDatabase::families().isEmpty();
}

} // namespace demo
