#include "shared/config_values.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

TEST(ConfigValuesTest, BoundedNumbersTakeOnlyWholeDecimalsInsideTheBounds) {
    struct Case {
        const char* text;
        long long low, high;
        bool ok;
        long long value;
    } cases[] = {
        {"0", 0, 65535, true, 0},
        {"65535", 0, 65535, true, 65535},
        {"65536", 0, 65535, false, 0},
        {"-1", 0, 65535, false, 0},
        {"-0", 0, 10, false, 0},
        {"-5", -10, 10, true, -5},
        {"+5", 0, 10, false, 0},
        {" 5", 0, 10, false, 0},
        {"5 ", 0, 10, false, 0},
        {"5x", 0, 10, false, 0},
        {"", 0, 10, false, 0},
        {"99999999999999999999999", 0, 1LL << 40, false, 0},
        {"1073741824", 1, 1LL << 30, true, 1LL << 30},
    };
    for (const Case& c : cases) {
        long long out = 0;
        EXPECT_EQ(ParseBoundedNumber(c.text, c.low, c.high, out), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }
}

TEST(ConfigValuesTest, HexTakesExactlyTheDigitsAskedInLowerCase) {
    EXPECT_TRUE(IsLowerHex("00112233445566778899aabbccddeeff", 32));
    EXPECT_FALSE(IsLowerHex("00112233445566778899AABBCCDDEEFF", 32));
    EXPECT_FALSE(IsLowerHex("00112233445566778899aabbccddeef", 32));
    EXPECT_FALSE(IsLowerHex("00112233445566778899aabbccddeeffa", 32));
    EXPECT_FALSE(IsLowerHex("0011223344556677889-aabbccddeeff", 32));
}

class ConfigElementsTest : public ::testing::Test {
protected:
    void Load(const std::string& body) {
        ASSERT_TRUE(xml.LoadFromText("<Root>" + body + "</Root>"));
    }
    CXmlFile xml;
};

TEST_F(ConfigElementsTest, AbsentElementsKeepTheDefaultAndTheFirstBadOneIsNamed) {
    Load("<Port>70000</Port><Spares>3</Spares>");
    ConfigValues values(xml, {"Root"});
    int absent = 42;
    EXPECT_TRUE(values.Number("Missing", 1, 100, absent));
    EXPECT_EQ(absent, 42);
    long long port = 50000;
    EXPECT_FALSE(values.Number("Port", 0, 65535, port));
    EXPECT_EQ(port, 50000);
    EXPECT_EQ(values.Error(), "Port must be a number from 0 to 65535");
    // Once refused, the reader stays refused and keeps the first reason.
    int spares = 8;
    EXPECT_FALSE(values.Number("Spares", 1, 10, spares));
    EXPECT_EQ(values.Error(), "Port must be a number from 0 to 65535");
}

TEST_F(ConfigElementsTest, HexElementsAreRefusedWithTheirName) {
    Load("<Key>ABC</Key><Good>0123456789abcdef0123456789abcdef</Good>");
    ConfigValues values(xml, {"Root"});
    std::string good, absent = "kept";
    EXPECT_TRUE(values.Hex("Good", 32, good));
    EXPECT_EQ(good, "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(values.Hex("Absent", 32, absent));
    EXPECT_EQ(absent, "kept");
    std::string key;
    EXPECT_FALSE(values.Hex("Key", 32, key));
    EXPECT_EQ(values.Error(), "Key must be 32 lower-case hexadecimal digits");
}

}  // namespace
}  // namespace quillet
