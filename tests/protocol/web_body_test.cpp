#include "protocol/web_body.h"

#include <gtest/gtest.h>

namespace quillet::protocol {
namespace {

struct BodyCase {
    const char* raw;
    const char* body;
};

TEST(WebBodyTest, BodyIsCutBetweenTheFirstBodyTagsAndTrimmed) {
    const BodyCase cases[] = {
        {"", ""},
        {"no body element at all", ""},
        {"<html><body>10.0.0.5</body></html>", "10.0.0.5"},
        {"<body>\r\n</br>10.0.0.5\t</body>", "10.0.0.5"},
        {"<body>\r\n</br>\r\n10.0.0.5\t\r\n</br></body>", "10.0.0.5"},
        {"<body>open to the end", "open to the end"},
        {"<body>first</body><body>second</body>", "first"},
        {"x</body><body>after a stray close</body>", "after a stray close"},
        {"<body></body>", ""},
        {"<body>  spaced  </body>", "spaced"},
        {"<BODY>upper case is not the tag</BODY>", ""},
        {"<body>a</br>b</br></body>", "a</br>b"},
    };
    for (const auto& c : cases) EXPECT_EQ(BodyText(c.raw), c.body) << "raw: " << c.raw;
}

TEST(WebBodyTest, TrimRepeatsUntilAPassRemovesNothing) {
    const BodyCase cases[] = {
        {"\r\n</br>\t\r\n</br>\t10.0.0.5\t</br>\r\n\t", "10.0.0.5"},
        {"\t\t\t6.21\t\t", "6.21"},
        {"</br></br></br>", ""},
        // A lone CR or LF is not a pair: the final white-space trim takes it.
        {"\n</br>x", "</br>x"},
        {"\r\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimBody(c.raw), c.body) << "text: " << c.raw;
}

}  // namespace
}  // namespace quillet::protocol
