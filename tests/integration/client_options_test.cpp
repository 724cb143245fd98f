// QuilletClient's command line: the modes and their options, and every other argument refused by
// name, so that a typo never runs the tray client in place of a one-off cycle.

#include "client/app/client_options.h"

#include <gtest/gtest.h>

namespace quillet::app {
namespace {

TEST(ClientOptionsTest, OptionsChooseTheModeAndAnythingElseIsRefusedByName) {
    const struct {
        std::vector<std::string> arguments;
        RunMode mode;
        const char* error;  // part of the error of a UsageError
    } cases[] = {
        {{}, RunMode::Window, ""},
        {{"--once", "--base", "b", "--confirm-deletions", "P", "--confirm-deletions", "Q"}, RunMode::Once, ""},
        {{"--headless", "--confirm-empty", "P", "--short-timing"}, RunMode::Headless, ""},
        {{"--status"}, RunMode::Status, ""},
        {{"-h"}, RunMode::Help, ""},
        {{"--onec"}, RunMode::UsageError, "unknown option '--onec'"},
        {{"--once", "--status"}, RunMode::UsageError, "give one of --headless, --once, --status"},
        {{"--pause", "Office", "--base", "b"}, RunMode::Control, ""},
        {{"--resume"}, RunMode::Control, ""},
        {{"--sync-now", "--pause"}, RunMode::UsageError, "give one of"},
        {{"--sync-now", "Office"}, RunMode::UsageError, "unexpected argument 'Office'"},
        {{"--once", "--once"}, RunMode::UsageError, "--once is given twice"},
        {{"--base"}, RunMode::UsageError, "--base needs a value"},
        {{"--base", "--once"}, RunMode::UsageError, "--base needs a value"},
        {{"--base", "a", "--base", "b"}, RunMode::UsageError, "--base is given twice"},
        {{"--once", "Office"}, RunMode::UsageError, "unexpected argument 'Office'"},
        {{"--confirm-deletions", "P"}, RunMode::Once, ""},
        {{"--status", "--confirm-deletions", "P"}, RunMode::UsageError, "go alone, or with --once or --headless"},
    };
    for (const auto& c : cases) {
        const ClientOptions o = ParseClientOptions(c.arguments);
        EXPECT_EQ(o.mode, c.mode) << testing::PrintToString(c.arguments);
        EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
        EXPECT_EQ(o.error.empty(), c.mode != RunMode::UsageError);
    }
    const ClientOptions once = ParseClientOptions({"--once", "--base", "b", "--confirm-deletions", "P", "--confirm-deletions", "Q"});
    EXPECT_EQ(once.baseFolder, std::optional<std::string>("b"));
    EXPECT_EQ(once.confirmDeletions, (std::vector<std::string>{"P", "Q"}));
    EXPECT_TRUE(ParseClientOptions({"--headless", "--short-timing"}).shortTiming);
}

}  // namespace
}  // namespace quillet::app
