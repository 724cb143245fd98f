#include "ui/dialog_units.h"

#include "tests/ui/qt_test_application.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace quillet::ui {
namespace {

struct ConversionCase {
    int units;
    DialogBaseUnits base;
    int horizontal;
    int vertical;
};

// The base units of the classic 8-point dialog font are 6 × 13; halves round away from zero.
constexpr ConversionCase kConversions[] = {
    {0, {6, 13}, 0, 0},
    {4, {6, 13}, 6, 7},       // 6.5 rounds up
    {8, {6, 13}, 12, 13},
    {413, {6, 13}, 620, 671},  // 619.5 and 671.125
    {149, {6, 13}, 224, 242},  // 223.5 and 242.125
    {1, {6, 13}, 2, 2},        // 1.5 and 1.625
    {1, {7, 12}, 2, 2},        // 1.75 and 1.5
    {3, {7, 16}, 5, 6},        // 5.25 and 6
    {-4, {6, 13}, -6, -7},     // halves away from zero on the negative side too
    {32767, {9, 18}, 73726, 73726},
};

TEST(DialogUnitsTest, UnitsConvertWithTheBaseUnitsAndRoundHalvesAway) {
    for (const ConversionCase& c : kConversions) {
        SCOPED_TRACE(testing::Message() << c.units << " units at " << c.base.x << "x" << c.base.y);
        EXPECT_EQ(HorizontalUnitsToPixels(c.units, c.base), c.horizontal);
        EXPECT_EQ(VerticalUnitsToPixels(c.units, c.base), c.vertical);
    }
}

TEST(DialogUnitsTest, RectangleConvertsEachValueOnItsOwn) {
    const QRect rect = DialogRectToPixels(183, 42, 50, 14, DialogBaseUnits{6, 13});
    EXPECT_EQ(rect, QRect(275, 68, 75, 23));  // 274.5, 68.25, 75, 22.75
}

TEST(DialogUnitsTest, BaseUnitsAreTheAverageLetterWidthAndTheFontHeight) {
    test::TestApplication();
    QFont font = QApplication::font();
    for (const int points : {8, 10, 14, 24}) {
        font.setPointSize(points);
        const QFontMetrics metrics(font);
        int letters = 0;
        for (char c = 'A'; c <= 'Z'; ++c) {
            letters += metrics.horizontalAdvance(QLatin1Char(c));
            letters += metrics.horizontalAdvance(QLatin1Char(static_cast<char>(c - 'A' + 'a')));
        }
        const DialogBaseUnits base = BaseUnitsForFont(font);
        SCOPED_TRACE(points);
        // Letter by letter the widths may differ by kerning; no more than a pixel on average.
        EXPECT_NEAR(base.x, letters / 52.0, 1.0);
        EXPECT_EQ(base.y, metrics.height());
        EXPECT_GT(base.x, 0);
    }
}

TEST(DialogUnitsTest, LargerFontGivesLargerBaseUnits) {
    test::TestApplication();
    QFont small = QApplication::font();
    small.setPointSize(8);
    QFont large = small;
    large.setPointSize(20);
    const DialogBaseUnits a = BaseUnitsForFont(small);
    const DialogBaseUnits b = BaseUnitsForFont(large);
    EXPECT_GT(b.x, a.x);
    EXPECT_GT(b.y, a.y);
}

}  // namespace
}  // namespace quillet::ui
