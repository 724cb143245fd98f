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
        {{"--history", "f.txt"}, RunMode::History, ""},
        {{"--history"}, RunMode::UsageError, "--history needs a value"},
        {{"--deleted"}, RunMode::Deleted, ""},
        {{"--deleted", "docs", "--base", "b"}, RunMode::Deleted, ""},
        {{"--restore", "f.txt", "--version", "2", "--as", "g.txt"}, RunMode::Restore, ""},
        {{"--restore", "f.txt", "--version", "0"}, RunMode::UsageError, "--version needs a number"},
        {{"--restore", "f.txt", "--version", "two"}, RunMode::UsageError, "--version needs a number"},
        {{"--history", "f.txt", "--version", "2"}, RunMode::UsageError, "go with --restore"},
        {{"--as", "g.txt"}, RunMode::UsageError, "go with --restore"},
        {{"--history", "f.txt", "--deleted"}, RunMode::UsageError, "go alone"},
        {{"--once", "--restore", "f.txt"}, RunMode::UsageError, "go alone"},
        {{"--restore", "f.txt", "--confirm-empty", "P"}, RunMode::UsageError, "go alone, or with --once or --headless"},
        {{"--deleted", "a", "b"}, RunMode::UsageError, "unexpected argument 'b'"},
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
    EXPECT_EQ(ParseClientOptions({"--deleted", "docs"}).path, "docs");
    EXPECT_EQ(ParseClientOptions({"--deleted", "--base", "b"}).path, "");
    const ClientOptions restore = ParseClientOptions({"--restore", "f.txt", "--version", "2", "--as", "g.txt"});
    EXPECT_EQ(restore.path, "f.txt");
    EXPECT_EQ(restore.version, std::optional<int>(2));
    EXPECT_EQ(restore.restoreAs, std::optional<std::string>("g.txt"));
}

}  // namespace
}  // namespace quillet::app
