#include "ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ui {

namespace {

// The printer drawn on a square of side pixels, in coordinates of a 32-unit
// square: the sheet going in at the top, the body, the sheet coming out.
QPixmap PrinterPicture(int side)
{
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 32.0, side / 32.0);
    const QColor outline(60, 60, 60);
    p.setPen(QPen(outline, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10));   // the sheet going in
    p.setBrush(QColor(170, 170, 176));
    p.drawRoundedRect(QRectF(3, 12, 26, 12), 2.5, 2.5);   // the body
    p.setBrush(QColor(110, 110, 116));
    p.drawRect(QRectF(7, 20, 18, 3));   // the slot
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 21, 14, 9));   // the printed sheet
    p.setPen(QPen(QColor(120, 120, 120), 1));
    for (const double y : {24.5, 27.0})
        p.drawLine(QPointF(11.5, y), QPointF(20.5, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 170, 60));
    p.drawEllipse(QPointF(25, 16), 1.4, 1.4);   // the power light
    return picture;
}

} // namespace

QIcon PrintIcon()
{
    if (QIcon::hasThemeIcon(QStringLiteral("document-print")))
        return QIcon::fromTheme(QStringLiteral("document-print"));
    QIcon icon;
    for (const int side : {16, 24, 32, 48})
        icon.addPixmap(PrinterPicture(side));
    return icon;
}

} // namespace ui
