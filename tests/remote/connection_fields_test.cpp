#include "remote/connection_fields.h"

#include "shared/message_table.h"

#include <gtest/gtest.h>

namespace quillet::remote {
namespace {

TEST(ConnectionFieldsTest, EveryFieldMustBeFilledAndThePortMustBeATcpPort) {
    struct FieldsCase {
        ConnectionFields fields;
        FieldsVerdict verdict;
        std::uint16_t port;
    };
    const FieldsCase cases[] = {
        {{"127.0.0.1", "50000", "key", "pw"}, FieldsVerdict::Ready, 50000},
        {{"host", "1", "key", "pw"}, FieldsVerdict::Ready, 1},
        {{"host", "65535", "key", "pw"}, FieldsVerdict::Ready, 65535},
        {{"host", "0000000080", "key", "pw"}, FieldsVerdict::Ready, 80},
        {{"host", "0", "key", "pw"}, FieldsVerdict::BadPort, 0},
        {{"host", "65536", "key", "pw"}, FieldsVerdict::BadPort, 0},
        {{"host", "9999999999", "key", "pw"}, FieldsVerdict::BadPort, 0},
        {{"host", "4294967377", "key", "pw"}, FieldsVerdict::BadPort, 0},  // 2^32 + 81
        {{"host", "50 000", "key", "pw"}, FieldsVerdict::BadPort, 0},
        {{"host", "-80", "key", "pw"}, FieldsVerdict::BadPort, 0},
        {{"host", "8o", "key", "pw"}, FieldsVerdict::BadPort, 0},
        {{"", "50000", "key", "pw"}, FieldsVerdict::MissingField, 0},
        {{"host", "", "key", "pw"}, FieldsVerdict::MissingField, 0},
        {{"host", "50000", "", "pw"}, FieldsVerdict::MissingField, 0},
        {{"host", "50000", "key", ""}, FieldsVerdict::MissingField, 0},
        {{"host", "0", "", "pw"}, FieldsVerdict::MissingField, 0},  // missing input comes first
    };
    for (const FieldsCase& c : cases) {
        SCOPED_TRACE(c.fields.address + " " + c.fields.port);
        const FieldsCheck check = CheckConnectionFields(c.fields);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.port, c.port);
    }
}

TEST(ConnectionFieldsTest, BadPortTextNamesThePortAndTheRangeInBothLanguages) {
    MessageTable english;
    LoadMessageTable(english, 0x0409);
    MessageTable german;
    LoadMessageTable(german, 0x0407);
    EXPECT_EQ(BadPortText(english, "70000"), "Server listen port '70000': 1 - 65535");
    EXPECT_EQ(BadPortText(german, "0"), "Server-Listen-Port '0': 1 - 65535");
}

}  // namespace
}  // namespace quillet::remote
