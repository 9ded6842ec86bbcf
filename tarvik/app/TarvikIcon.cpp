/*
 * Paints a white zigzag line on a blue rounded square, 32 by 32 pixels, and returns it as an icon.
 */
#include "tarvik/app/TarvikIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon TarvikIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1f, 0x6f, 0xb5));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(1, 1, 30, 30, 6, 6);
    painter.setPen(QPen(Qt::white, 3));
    const QPointF bars[] = {{7, 24}, {13, 16}, {19, 20}, {25, 8}};
    painter.drawPolyline(bars, 4);
    // Painting must have ended before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}
