// The port rule of files, arguments and dialog fields: digits only, 1 to 65535.

#include "shared/port_text.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(PortTextTest, DigitsFromOneTo65535AndAtMostNineCharactersInFiles) {
    const struct {
        const char* text;
        std::optional<std::uint16_t> digits;  // ParsePortDigits
        std::optional<std::uint16_t> file;    // ParsePortText
    } cases[] = {
        {"1", 1, 1},
        {"65535", 65535, 65535},
        {"000050000", 50000, 50000},
        {"0000050000", 50000, std::nullopt},  // ten characters: a dialog field's, not a file's
        {"0", std::nullopt, std::nullopt},
        {"65536", std::nullopt, std::nullopt},
        {"4294967377", std::nullopt, std::nullopt},  // 2^32 + 81 must not wrap to 81
        {"", std::nullopt, std::nullopt},
        {"80 ", std::nullopt, std::nullopt},
        {"-80", std::nullopt, std::nullopt},
        {"+80", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParsePortDigits(c.text), c.digits);
        EXPECT_EQ(ParsePortText(c.text), c.file);
    }
}

}  // namespace
}  // namespace quillet
