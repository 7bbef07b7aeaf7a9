/*
 * Paints button pictures, the bar background and the program icon with QPainter, without loading
 * image files. A button request goes through a pixmap cache first; on a miss the frame is painted
 * at the logical size and with the caption that the two lookup functions give, then stored. Tabs
 * and other buttons take separate drawing branches, and the latter also get a pictogram. The
 * background and the icon bypass the cache, so each call paints them anew.
 */
#include "shell/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace tav {

namespace {

// Declared ahead because the cache lookup below calls it before its definition in the second
// unnamed namespace.
QPixmap drawButtonArtFrame(ButtonArt art, int frame, qreal dpr);

bool isTab(ButtonArt art) {
    return art == ButtonArt::TabPhotos || art == ButtonArt::TabDesign || art == ButtonArt::TabPrint;
}

// Small pictogram left of the caption of a bottom-bar button, in a 16 x 16 box.
void drawGlyph(QPainter& p, ButtonArt art, const QRectF& box, const QColor& ink) {
    // The saved state matters to the caller: the Help case makes the painter's font bold, and the
    // caption is later set in a font copied from the painter. Without the restore that caption
    // would turn bold too.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(ink, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The inset turns the 16 x 16 box into a 12 x 12 drawing area, leaving room for half the 1.6
    // pen width and for the power symbol's line, which starts 1 above the area.
    const QRectF b = box.adjusted(2, 2, -2, -2);
    const QPointF c = b.center();
    switch (art) {
        case ButtonArt::Quit:  // power symbol
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // The arc runs from 125 degrees through 290 to 55, leaving a 70 degree gap centred at
            // the top for the vertical line.
            p.drawArc(b, (90 + 35) * 16, (360 - 70) * 16);
            p.drawLine(QPointF(c.x(), b.top() - 1), QPointF(c.x(), c.y()));
            break;
        case ButtonArt::Save: {  // tray with an arrow into it
            // With the area spanning 2 to 14, the shaft runs from y 2 to 10, the head's strokes
            // start at y 6, and the tray's sides go from 10 down to 14.
            p.drawLine(QPointF(c.x(), b.top()), QPointF(c.x(), b.bottom() - 4));
            p.drawLine(QPointF(c.x() - 4, b.bottom() - 8), QPointF(c.x(), b.bottom() - 4));
            p.drawLine(QPointF(c.x() + 4, b.bottom() - 8), QPointF(c.x(), b.bottom() - 4));
            p.drawPolyline(QPolygonF({QPointF(b.left(), b.bottom() - 4), b.bottomLeft(),
                                      b.bottomRight(), QPointF(b.right(), b.bottom() - 4)}));
            break;
        }
        case ButtonArt::Open: {  // folder
            QPainterPath path;
            path.moveTo(b.left(), b.bottom());
            path.lineTo(b.left(), b.top() + 1);
            path.lineTo(b.left() + 5, b.top() + 1);
            path.lineTo(b.left() + 7, b.top() + 3);
            path.lineTo(b.right(), b.top() + 3);
            path.lineTo(b.right(), b.bottom());
            path.closeSubpath();
            p.drawPath(path);
            break;
        }
        case ButtonArt::Help: {  // question mark in a circle
            p.drawEllipse(b);
            QFont f = p.font();
            f.setBold(true);
            f.setPixelSize(int(b.height() * 0.8));
            p.setFont(f);
            p.drawText(b, Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        case ButtonArt::Download:  // arrow onto a line
            p.drawLine(QPointF(c.x(), b.top()), QPointF(c.x(), b.bottom() - 3));
            p.drawLine(QPointF(c.x() - 4, b.bottom() - 7), QPointF(c.x(), b.bottom() - 3));
            p.drawLine(QPointF(c.x() + 4, b.bottom() - 7), QPointF(c.x(), b.bottom() - 3));
            p.drawLine(b.bottomLeft(), b.bottomRight());
            break;
        case ButtonArt::Contact: {  // envelope
            const QRectF e = b.adjusted(0, 2, 0, -2);
            p.drawRect(e);
            p.drawPolyline(QPolygonF({e.topLeft(), QPointF(c.x(), c.y() + 1), e.topRight()}));
            break;
        }
        // The print screen's step buttons have no pictogram; the caller still keeps the space for
        // one to the left of their captions.
        default:
            break;
    }
    p.restore();
}

}  // namespace

QSize buttonArtSize(ButtonArt art) {
    if (isTab(art)) return QSize(120, 36);
    switch (art) {
        case ButtonArt::Download:
        case ButtonArt::Contact:
            return QSize(118, 27);
        case ButtonArt::PrinterSetup:
        case ButtonArt::Printing:
        case ButtonArt::ExportPdf:
            return QSize(170, 34);
        default:
            return QSize(84, 27);
    }
}

QString buttonArtCaption(ButtonArt art) {
    switch (art) {
        case ButtonArt::TabPhotos:
            return QStringLiteral("写真選択");
        case ButtonArt::TabDesign:
            return QStringLiteral("デザイン");
        case ButtonArt::TabPrint:
            return QStringLiteral("印刷");
        case ButtonArt::Quit:
            return QStringLiteral("終了");
        case ButtonArt::Save:
            return QStringLiteral("保存");
        case ButtonArt::Open:
            return QStringLiteral("開く");
        case ButtonArt::Help:
            return QStringLiteral("ヘルプ");
        case ButtonArt::Download:
            return QStringLiteral("ダウンロード");
        case ButtonArt::Contact:
            return QStringLiteral("お問い合わせ");
        case ButtonArt::PrinterSetup:
            return QStringLiteral("プリンタの設定");
        case ButtonArt::Printing:
            return QStringLiteral("印刷する");
        case ButtonArt::ExportPdf:
            return QStringLiteral("PDFに保存");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new button lacks a caption.
    return QString();
}

QPixmap buttonArtFrame(ButtonArt art, int frame, qreal dpr) {
    // Each label paints its frame on every repaint (hover, press, the window's first paint):
    // a frame is drawn once per ratio and then taken from the cache.
    const QString key = QStringLiteral("tav-art-%1-%2-%3")
                            .arg(static_cast<int>(art))
                            .arg(frame)
                            .arg(dpr, 0, 'g', 6);
    QPixmap cached;
    // The cache may drop entries when it is full; a miss then simply paints the frame again.
    if (QPixmapCache::find(key, &cached)) return cached;
    cached = drawButtonArtFrame(art, frame, dpr);
    QPixmapCache::insert(key, cached);
    return cached;
}

namespace {

QPixmap drawButtonArtFrame(ButtonArt art, int frame, qreal dpr) {
    const QSize size = buttonArtSize(art);
    // Qt rounds the scaled size to whole device pixels: 84 x 27 at 1.5 becomes 126 x 41.
    QPixmap pm(size * dpr);
    // Must be set before the painter is opened, so that all coordinates below are logical ones at
    // any ratio.
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The half-unit inset centres the 1-wide outline on a pixel row at ratio 1, which keeps its
    // straight edges sharp and inside the picture.
    const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);

    // Colours of the three frames: normal, pressed, hover / selected.
    QColor fill, ink, edge;
    if (isTab(art)) {
        const QColor normal(70, 70, 70), pressed(40, 40, 40), hover(255, 251, 240);
        // Any frame number other than 1 or 2 gets the normal look, here and in the button branch
        // below.
        fill = frame == 1 ? pressed : frame == 2 ? hover : normal;
        ink = frame == 2 ? QColor(40, 40, 40) : QColor(235, 235, 235);
        edge = frame == 2 ? QColor(230, 140, 40) : QColor(110, 110, 110);
        QPainterPath tab;  // a tab: rounded top corners, open towards the screen below
        const qreal rad = 6;
        // The path starts and ends below the picture's bottom edge and is left open, so no outline
        // shows there, while the fill still reaches the edge.
        tab.moveTo(r.left(), r.bottom() + 1);
        tab.lineTo(r.left(), r.top() + rad);
        tab.quadTo(r.left(), r.top(), r.left() + rad, r.top());
        tab.lineTo(r.right() - rad, r.top());
        tab.quadTo(r.right(), r.top(), r.right(), r.top() + rad);
        tab.lineTo(r.right(), r.bottom() + 1);
        p.setPen(QPen(edge, 1));
        p.setBrush(fill);
        p.drawPath(tab);
        if (frame == 2) {  // accent line along the top edge of the selected / hovered tab
            p.setPen(QPen(edge, 3));
            p.drawLine(QPointF(r.left() + rad, r.top() + 1.5),
                       QPointF(r.right() - rad, r.top() + 1.5));
        }
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(15);
        p.setFont(f);
        p.setPen(ink);
        // The pressed caption moves down by 1, as if pushed in; the button branch shifts its
        // pictogram and caption likewise.
        p.drawText(r.translated(0, frame == 1 ? 1 : 0), Qt::AlignCenter, buttonArtCaption(art));
        return pm;
    }

    // Bottom-bar button: a rounded pill on the black bar.
    fill = frame == 1 ? QColor(20, 20, 20) : frame == 2 ? QColor(75, 75, 75) : QColor(45, 45, 45);
    ink = frame == 2 ? QColor(255, 255, 255) : QColor(215, 215, 215);
    edge = frame == 2 ? QColor(230, 140, 40) : QColor(90, 90, 90);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 5, 5);
    const qreal shift = frame == 1 ? 1 : 0;
    // Centred by height: a 27-high button puts the pictogram at y 5.5, or 6.5 when pressed.
    drawGlyph(p, art, QRectF(7, (size.height() - 16) / 2.0 + shift, 16, 16), ink);
    QFont f = p.font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(ink);
    // The caption is centred in what remains right of the pictogram, from x 26 to 4 short of the
    // right edge: 26 to 80 on an 84-wide button.
    p.drawText(QRectF(26, shift, size.width() - 30, size.height()), Qt::AlignCenter,
               buttonArtCaption(art));
    return pm;
}

}  // namespace

QPixmap topBarBackground(QSize size, qreal dpr) {
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(38, 38, 38));
    g.setColorAt(1, QColor(0, 0, 0));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    // Painted after the gradient so that it covers the lowest two logical rows.
    p.fillRect(QRect(0, size.height() - 2, size.width(), 2), QColor(255, 251, 240));
    return pm;
}

QPixmap programIcon(int pixels) {
    QPixmap pm(pixels, pixels);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The shapes below use a 64 x 64 grid; at 128 pixels each unit becomes 2. They are painted
    // back to front, so their order matters.
    p.scale(pixels / 64.0, pixels / 64.0);
    // An open book: two cream pages on a dark rounded square, a photo on the right page.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(45, 45, 45));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    p.setBrush(QColor(255, 251, 240));
    p.drawPolygon(QPolygonF({QPointF(8, 16), QPointF(31, 20), QPointF(31, 52), QPointF(8, 48)}));
    p.drawPolygon(QPolygonF({QPointF(33, 20), QPointF(56, 16), QPointF(56, 48), QPointF(33, 52)}));
    p.setBrush(QColor(230, 140, 40));
    p.drawPolygon(
        QPolygonF({QPointF(37, 24), QPointF(52, 21.5), QPointF(52, 33), QPointF(37, 35.5)}));
    p.setPen(QPen(QColor(120, 120, 120), 1.5));
    // Three text lines start at y 26, 33 and 40 and drop 2.5 over 15 units, close to the slope of
    // the left page's edges.
    for (int i = 0; i < 3; ++i) p.drawLine(QPointF(12, 26 + 7 * i), QPointF(27, 28.5 + 7 * i));
    return pm;
}

}  // namespace tav
