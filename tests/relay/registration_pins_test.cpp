// The pins file of the relay: a pin that cannot be written is said so, with the file and the
// system's reason, and never taken for another secret's.

#include "services/relay/registration_pins.h"

#include "platform/file_mode.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet::relay {
namespace {

using Verdict = RegistrationPins::Verdict;

TEST(RegistrationPinsTest, APinThatCannotBeWrittenIsRefusedWithTheFileAndTheReason) {
#ifdef _WIN32
    GTEST_SKIP() << "the system's reason is worded by Windows";
#endif
    quillet::test::TempFolder folder;
    const std::string missing = folder.Path() + "/not-made-yet";
    const std::string path = missing + "/QuilletRelay.pins";
    RegistrationPins pins(path);
    std::string error;
    ASSERT_TRUE(pins.Load(error)) << error;

    const std::string unwritable = pins.CheckWritable();
    EXPECT_NE(unwritable.find("'" + path + "'"), std::string::npos) << unwritable;
    EXPECT_NE(unwritable.find("No such file or directory"), std::string::npos) << unwritable;

    const RegistrationPins::Decision first = pins.Check("ABC", "secret-one");
    EXPECT_EQ(first.verdict, Verdict::NotWritten);
    EXPECT_EQ(first.writeError, unwritable);
    // Not pinned in memory either: once the folder is there, the identifier is still free.
    std::filesystem::create_directory(missing);
    EXPECT_EQ(pins.CheckWritable(), "");
    EXPECT_EQ(pins.Check("ABC", "secret-two").verdict, Verdict::Pinned);
    EXPECT_EQ(pins.Check("ABC", "secret-one").verdict, Verdict::Refused);
    EXPECT_EQ(pins.Check("ABC", "secret-two").verdict, Verdict::Matches);
    EXPECT_EQ(platform::PermissionsOf(path), 0600u);

    RegistrationPins again(path);
    ASSERT_TRUE(again.Load(error)) << error;
    EXPECT_EQ(again.Check("ABC", "secret-one").verdict, Verdict::Refused);
    EXPECT_EQ(again.Check("ABC", "secret-two").verdict, Verdict::Matches);
}

}  // namespace
}  // namespace quillet::relay
