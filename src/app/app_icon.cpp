// The application icon, drawn on a 64-unit grid scaled to the requested size.
#include "app/app_icon.h"
#include "ui/palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

QImage paint_app_icon(int size)
{
    if (size < 1)
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);

    const QColor accent(ACCENT_COLOR);
    const QColor white(CARD_BG);
    const QColor coin(WARNING_COLOR);

    // The tile: accent colour, a little lighter at the top.
    QLinearGradient tile_fill(0, 2, 0, 62);
    tile_fill.setColorAt(0, QColor(ACCENT_HOVER));
    tile_fill.setColorAt(1, accent);
    p.setBrush(tile_fill);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 13, 13);

    // The phone: white body, accent screen, home button.
    p.setBrush(white);
    p.drawRoundedRect(QRectF(14, 8, 26, 48), 5, 5);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(17, 13, 20, 33), 1.5, 1.5);
    p.drawEllipse(QPointF(27, 51), 2.2, 2.2);
    // A tick on the screen: the kiosk is set up.
    QPen tick(white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(tick);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(21.5, 29.5), QPointF(25.5, 33.5), QPointF(32.5, 24.5)}));

    // The coin, ringed in white so it stands off the phone, with its embossed rim.
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    p.drawEllipse(QPointF(45, 44), 14, 14);
    p.setBrush(coin);
    p.drawEllipse(QPointF(45, 44), 11.5, 11.5);
    QPen rim(coin.darker(135), 2.0);
    p.setPen(rim);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(45, 44), 7.5, 7.5);
    p.end();
    return image;
}

QIcon app_icon()
{
    QIcon icon;
    for (int size : APP_ICON_SIZES)
        icon.addPixmap(QPixmap::fromImage(paint_app_icon(size)));
    return icon;
}
