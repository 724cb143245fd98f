#include "ui/dialog_units.h"

#include <QFont>
#include <QFontMetrics>

#include <cstdint>

namespace quillet::ui {
namespace {

// value * numerator / denominator, rounded halves away from zero, without overflow.
int MulDiv(int value, int numerator, int denominator) {
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    const std::int64_t rounded = product >= 0 ? (product + half) / denominator
                                              : (product - half) / denominator;
    return static_cast<int>(rounded);
}

}  // namespace

DialogBaseUnits BaseUnitsForFont(const QFont& font) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QString::fromLatin1(kAlphabet));
    return DialogBaseUnits{MulDiv(width, 1, 52), metrics.height()};
}

int HorizontalUnitsToPixels(int units, DialogBaseUnits base) {
    return MulDiv(units, base.x, 4);
}

int VerticalUnitsToPixels(int units, DialogBaseUnits base) {
    return MulDiv(units, base.y, 8);
}

QRect DialogRectToPixels(int x, int y, int width, int height, DialogBaseUnits base) {
    // Each value on its own, as the dialog manager converts a template's x, y, cx and cy.
    return QRect(HorizontalUnitsToPixels(x, base), VerticalUnitsToPixels(y, base),
                 HorizontalUnitsToPixels(width, base), VerticalUnitsToPixels(height, base));
}

}  // namespace quillet::ui
