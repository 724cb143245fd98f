#include "client/control/control_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::control {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> RequestFrame(std::uint8_t command, const std::string& argument) {
    std::string frame = "QLC1";
    frame += static_cast<char>(command);
    frame += static_cast<char>(argument.size() >> 8);
    frame += static_cast<char>(argument.size() & 0xFF);
    return Bytes(frame + argument);
}

TEST(ControlMessageTest, EveryRequestTravelsAndReadsBackAsSent) {
    const ControlRequest requests[] = {
        {ControlCommand::Status, ""},          {ControlCommand::SyncNow, ""},
        {ControlCommand::Pause, ""},           {ControlCommand::Pause, "Demo"},
        {ControlCommand::Resume, "B\xC3\xBCro"}, {ControlCommand::ConfirmDeletions, "Demo"},
        {ControlCommand::ConfirmEmpty, std::string(kMaxControlArgument, 'x')},
    };
    for (const ControlRequest& r : requests) {
        const std::vector<std::uint8_t> frame = EncodeRequest(r);
        ASSERT_FALSE(frame.empty()) << r.project;
        EXPECT_EQ(ParseRequest(frame), r) << r.project;
        EXPECT_EQ(RequestArgumentLength(std::span(frame).first(kRequestHeaderSize)), r.project.size());
    }
}

TEST(ControlMessageTest, ARequestThatIsNotAsDescribedIsRefused) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> frame;
    } cases[] = {
        {"nothing", {}},
        {"a header cut short", Bytes("QLC1\x01")},
        {"another magic", Bytes(std::string("QLC2\x01\x00\x00", 7))},
        {"command 0", RequestFrame(0, "")},
        {"an unknown command", RequestFrame(7, "")},
        {"status with an argument", RequestFrame(1, "Demo")},
        {"sync-now with an argument", RequestFrame(2, "Demo")},
        {"a confirmation without its project", RequestFrame(5, "")},
        {"an argument past the limit", RequestFrame(3, std::string(kMaxControlArgument + 1, 'x'))},
        {"a line break in the project", RequestFrame(3, "De\nmo")},
        {"a NUL in the project", RequestFrame(3, std::string("De\0mo", 5))},
        {"DEL in the project", RequestFrame(3, "De\x7Fmo")},
        {"a lone continuation byte", RequestFrame(3, "De\x80mo")},
        {"an overlong slash", RequestFrame(3, "\xC0\xAF")},
        {"a surrogate", RequestFrame(3, "\xED\xA0\x80")},
        {"a character cut at the end", RequestFrame(3, "Demo\xC3")},
    };
    for (const auto& c : cases) EXPECT_FALSE(ParseRequest(c.frame).has_value()) << c.what;

    // A length that promises more than there is, or less.
    std::vector<std::uint8_t> frame = RequestFrame(3, "Demo");
    frame.pop_back();
    EXPECT_FALSE(ParseRequest(frame).has_value());
    frame = RequestFrame(3, "Demo");
    frame.push_back('x');
    EXPECT_FALSE(ParseRequest(frame).has_value());
    const std::vector<std::uint8_t> tooLong = RequestFrame(3, std::string(300, 'x'));
    EXPECT_FALSE(RequestArgumentLength(std::span(tooLong).first(kRequestHeaderSize)));
    EXPECT_TRUE(EncodeRequest({ControlCommand::ConfirmDeletions, ""}).empty());
}

TEST(ControlMessageTest, RepliesReadBackAndAreRefusedWhenDamaged) {
    const ControlReply reply{ControlResult::NotAll, "Project 'Demo': error: refused\n  last cycle\n"};
    std::vector<std::uint8_t> frame = EncodeReply(reply);
    EXPECT_EQ(ParseReply(frame), reply);

    std::vector<std::uint8_t> unknownResult = frame;
    unknownResult[kControlMagicSize] = 6;
    EXPECT_FALSE(ParseReply(unknownResult).has_value());
    std::vector<std::uint8_t> longer = frame;
    longer.push_back('x');
    EXPECT_FALSE(ParseReply(longer).has_value());
    std::vector<std::uint8_t> escape = frame;
    escape.back() = 0x1B;  // a terminal's escape
    EXPECT_FALSE(ParseReply(escape).has_value());
    std::vector<std::uint8_t> huge = Bytes("QLC1");
    huge.insert(huge.end(), {0, 0x01, 0x00, 0x00, 0x01});  // one byte past the limit
    EXPECT_FALSE(ReplyTextLength(huge).has_value());

    // A text with what cannot travel goes as blanks.
    const auto cleaned = ParseReply(EncodeReply({ControlResult::Done, "a\tb\x1B"}));
    ASSERT_TRUE(cleaned.has_value());
    EXPECT_EQ(cleaned->text, "a b ");
}

}  // namespace
}  // namespace quillet::control
