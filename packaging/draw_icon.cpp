// Draws the program's icon (the same picture as tovan1.svg) as PNG files
// of the given sizes, for the hicolor icon theme:
//   draw_icon OUT_DIR SIZE...   writes OUT_DIR/<SIZE>/tovan1.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>

namespace {

// The picture on a 256 x 256 canvas, as in tovan1.svg.
void Draw_Tovan1_Icon(QPainter& p) {
    // Antialiasing keeps edges smooth when the 256-unit picture is scaled down to small icon
    // sizes.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#3b4452"));
    // The darker body goes first. The lighter one on top is 8 units shorter, so the dark one shows
    // only as a bottom edge.
    p.drawRoundedRect(QRectF(8, 24, 240, 208), 28, 28);
    p.setBrush(QColor("#56627a"));
    p.drawRoundedRect(QRectF(8, 24, 240, 200), 28, 28);
    p.setBrush(QColor("#0d1a12"));
    p.drawRoundedRect(QRectF(28, 44, 200, 152), 10, 10);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor("#2e5a3c"), 2));
    // The grid lines are thin. The centre axes are drawn afterwards, thicker and brighter, so they
    // lie over the grid.
    for (int x : {68, 108, 148, 188}) p.drawLine(QPointF(x, 44), QPointF(x, 196));
    for (int y : {82, 158}) p.drawLine(QPointF(28, y), QPointF(228, y));
    p.setPen(QPen(QColor("#3f7a52"), 3));
    p.drawLine(QPointF(28, 120), QPointF(228, 120));
    p.drawLine(QPointF(128, 44), QPointF(128, 196));
    QPainterPath sine(QPointF(28, 120));
    sine.cubicTo(53, 60, 78, 60, 103, 120);
    sine.cubicTo(128, 180, 153, 180, 178, 120);
    sine.cubicTo(203, 60, 203, 60, 228, 88);
    p.setPen(QPen(QColor("#7dff9c"), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(sine);
    // The pulse starts and ends a little inside the screen's edges. Its round caps and joins
    // soften the corners.
    QPainterPath pulse(QPointF(36, 176));
    for (const QPointF pt : {QPointF(76, 176), QPointF(76, 150), QPointF(116, 150), QPointF(116, 176),
                             QPointF(156, 176), QPointF(156, 150), QPointF(196, 150), QPointF(196, 176),
                             QPointF(220, 176)})
        pulse.lineTo(pt);
    p.setPen(QPen(QColor("#ffd24a"), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(pulse);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#c9ced8"));
    // A light disc with a smaller dark centre forms a ring.
    p.drawEllipse(QPointF(212, 212), 12, 12);
    p.setBrush(QColor("#3b4452"));
    p.drawEllipse(QPointF(212, 212), 5, 5);
}

}  // namespace

// The output folder and at least one size are required. Otherwise the program prints usage and
// exits with status 2.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        // atoi gives 0 for text that is not a number, so such text fails the range check just like
        // a size above 1024.
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "%s: bad size %s\n", argv[0], argv[i]);
            return 2;
        }
        // The transparent fill keeps the corners outside the rounded body transparent in the PNG.
        QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            // Maps the 256-unit picture onto size pixels. For example, size 48 scales by 0.1875.
            p.scale(size / 256.0, size / 256.0);
            Draw_Tovan1_Icon(p);
        }
        const QString dir = out + "/" + QString::number(size);
        // mkpath creates the nested folders. The first failure returns 1, and sizes written before
        // it stay on disk.
        if (!QDir().mkpath(dir) || !img.save(dir + "/tovan1.png")) {
            std::fprintf(stderr, "%s: cannot write %s/tovan1.png\n", argv[0], qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
