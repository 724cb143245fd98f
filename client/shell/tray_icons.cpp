#include "client/shell/tray_icons.h"

#include "ui/icon_resources.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace quillet::shell {

QIcon TrayStateIcon(TrayState state) {
    const QIcon base = ui::IconResource(ui::kIconClient);
    if (state == TrayState::Idle) return base;
    const QColor badge = state == TrayState::Error    ? QColor(214, 32, 32)
                         : state == TrayState::Paused ? QColor(128, 128, 128)
                                                      : QColor(38, 160, 72);
    QIcon icon;
    for (const int size : std::array{16, 24, 32, 48, 256}) {
        QPixmap pixmap = base.pixmap(size, size);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal diameter = size * 0.5;
        const QRectF dot(size - diameter, size - diameter, diameter, diameter);
        painter.setPen(QPen(Qt::white, size / 16.0));
        painter.setBrush(badge);
        painter.drawEllipse(dot.adjusted(1, 1, -1, -1));
        painter.setPen(QPen(Qt::white, size / 12.0, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = dot.center();
        const qreal r = diameter * 0.22;
        if (state == TrayState::Error) {
            painter.drawLine(QPointF(c.x(), c.y() - r * 1.2), QPointF(c.x(), c.y() + r * 0.3));
            painter.drawPoint(QPointF(c.x(), c.y() + r * 1.1));
        } else if (state == TrayState::Paused) {
            // Two bars, the sign of a pause.
            painter.drawLine(QPointF(c.x() - r * 0.5, c.y() - r), QPointF(c.x() - r * 0.5, c.y() + r));
            painter.drawLine(QPointF(c.x() + r * 0.5, c.y() - r), QPointF(c.x() + r * 0.5, c.y() + r));
        } else {
            painter.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 30 * 16, 270 * 16);
        }
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace quillet::shell
