#pragma once
// Dialog units to pixels, by the rule of the platform's dialog manager: one horizontal unit is a
// quarter of the dialog font's average character width, one vertical unit an eighth of its
// height.

#include <QRect>

class QFont;

namespace quillet::ui {

struct DialogBaseUnits {
    int x = 0;  // average character width in pixels
    int y = 0;  // character height in pixels
};

// Average width = width of "A".."Z" "a".."z" / 52, rounded; height = the font's height.
[[nodiscard]] DialogBaseUnits BaseUnitsForFont(const QFont& font);

// Rounded to the nearest pixel, halves away from zero.
[[nodiscard]] int HorizontalUnitsToPixels(int units, DialogBaseUnits base);
[[nodiscard]] int VerticalUnitsToPixels(int units, DialogBaseUnits base);
[[nodiscard]] QRect DialogRectToPixels(int x, int y, int width, int height, DialogBaseUnits base);

}  // namespace quillet::ui
