#pragma once
// Where a balloon points: one taskbar height above the taskbar, 50 pixels left of its right end.
// The taskbar is the strip of the screen outside its available geometry; a screen without one
// takes the main dialog's rectangle instead.

#include <QPoint>
#include <QRect>

#include <optional>

namespace quillet::shell {

// The strip between the screen's edge and its available geometry (bottom, top, left or right, in
// that order of preference); nothing when the available geometry is the whole screen.
[[nodiscard]] std::optional<QRect> TaskbarStrip(const QRect& screen, const QRect& available);

// With R the taskbar strip (right and bottom edges exclusive): (R.right − 50, 2 × R.top − R.bottom);
// without one, from the main dialog's rectangle D: (2 × D.right − 50, 2 × D.top).
[[nodiscard]] QPoint BalloonPoint(const QRect& screen, const QRect& available, const QRect& mainDialog);

// The balloon window's rectangle of `size` with its tip near `point`, kept inside `available`.
[[nodiscard]] QRect BalloonRect(const QPoint& point, const QSize& size, const QRect& available);

}  // namespace quillet::shell
