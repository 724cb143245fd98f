#include "client/shell/balloon_position.h"

#include <algorithm>

namespace quillet::shell {
namespace {

constexpr int kFromRightEnd = 50;
// How far the balloon's right edge stands right of its tip.
constexpr int kTipInset = 24;

int RightEdge(const QRect& r) { return r.x() + r.width(); }
int BottomEdge(const QRect& r) { return r.y() + r.height(); }

}  // namespace

std::optional<QRect> TaskbarStrip(const QRect& screen, const QRect& available) {
    if (BottomEdge(available) < BottomEdge(screen))
        return QRect(screen.x(), BottomEdge(available), screen.width(), BottomEdge(screen) - BottomEdge(available));
    if (available.y() > screen.y()) return QRect(screen.x(), screen.y(), screen.width(), available.y() - screen.y());
    if (available.x() > screen.x()) return QRect(screen.x(), screen.y(), available.x() - screen.x(), screen.height());
    if (RightEdge(available) < RightEdge(screen))
        return QRect(RightEdge(available), screen.y(), RightEdge(screen) - RightEdge(available), screen.height());
    return std::nullopt;
}

QPoint BalloonPoint(const QRect& screen, const QRect& available, const QRect& mainDialog) {
    if (const std::optional<QRect> bar = TaskbarStrip(screen, available))
        return {RightEdge(*bar) - kFromRightEnd, 2 * bar->y() - BottomEdge(*bar)};
    return {2 * RightEdge(mainDialog) - kFromRightEnd, 2 * mainDialog.y()};
}

QRect BalloonRect(const QPoint& point, const QSize& size, const QRect& available) {
    QRect rect(point.x() + kTipInset - size.width(), point.y() - size.height(), size.width(), size.height());
    // A taskbar at the top or an odd dialog rectangle gives a point off the screen: keep the whole
    // balloon readable.
    const int x = std::clamp(rect.x(), available.x(), std::max(available.x(), RightEdge(available) - size.width()));
    const int y = std::clamp(rect.y(), available.y(), std::max(available.y(), BottomEdge(available) - size.height()));
    rect.moveTo(x, y);
    return rect;
}

}  // namespace quillet::shell
