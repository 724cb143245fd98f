#include "platform/process.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace quillet::platform {
namespace {

using quillet::test::TempFolder;

// Waits until path exists (the started program's last act), at most five seconds.
bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// What reaches this process's standard output and error while a program started by
// StartDetached runs: the program writes to both, then makes the marker file.
std::string WhatReachesThisTerminal(ChildOutput output, const TempFolder& folder) {
    const std::string captured = folder / ("captured-" + std::to_string(static_cast<int>(output)));
    const std::string marker = captured + ".done";
    const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    ::dup2(file, 1);
    ::dup2(file, 2);
    const bool started = StartDetached({"/bin/sh", "-c", "echo to-out; echo to-err >&2; : > \"$0\"", marker}, output);
    const bool ended = started && WaitForFile(marker);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    ::close(file);
    EXPECT_TRUE(ended);
    return TempFolder::Read(captured);
}

TEST(ProcessTest, ADetachedProgramsOutputIsInheritedOrDiscarded) {
#ifdef _WIN32
    GTEST_SKIP() << "the test's child programs are POSIX shell commands; sessions and output files of a Windows child are its own";
#endif
    const TempFolder folder;
    EXPECT_EQ(WhatReachesThisTerminal(ChildOutput::Inherited, folder), "to-out\nto-err\n");
    EXPECT_EQ(WhatReachesThisTerminal(ChildOutput::Discarded, folder), "");
}

// A program that outlives the one that started it: its own session, no input from the terminal,
// its output in its file.
TEST(ProcessTest, AProgramStartedInTheBackgroundHasItsOwnSessionAndWritesToItsFile) {
#ifdef _WIN32
    GTEST_SKIP() << "the test's child programs are POSIX shell commands; sessions and output files of a Windows child are its own";
#endif
    const TempFolder folder;
    const std::string out = folder / "client.out";
    const std::string marker = folder / "done";
    (void)folder.Write("client.out", "an earlier run\n");
    const char* script =
        "read -r pid comm state ppid pgrp sid rest < /proc/$$/stat; "
        "if [ \"$sid\" = \"$$\" ]; then echo own-session; else echo shared-session; fi; "
        "if read -r line; then echo read:$line; else echo no-input; fi; "
        "echo complaint >&2; : > \"$0\"";
    ASSERT_TRUE(StartInBackground({"/bin/sh", "-c", script, marker}, out));
    ASSERT_TRUE(WaitForFile(marker));
    EXPECT_EQ(TempFolder::Read(out), "own-session\nno-input\ncomplaint\n");
    EXPECT_EQ(std::filesystem::status(out).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_FALSE(StartInBackground({"/bin/true"}, folder / "missing/client.out"));
}

}  // namespace
}  // namespace quillet::platform
