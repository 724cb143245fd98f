#include "shared/option_reader.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using Kind = OptionSpec::Kind;
using Problem = ReadOptionsResult::Problem;

const std::vector<OptionSpec> kSpecs = {
    {"--config", Kind::Value}, {"--no-write", Kind::Values}, {"--no-start", Kind::Flag}, {"--help", Kind::Flag, "-h"}};

TEST(OptionReaderTest, DeclaredOptionsAreReadAndEverythingElseIsRefusedByName) {
    const struct {
        std::vector<std::string> args;
        Problem problem;
        const char* argument;  // named in the problem
    } cases[] = {
        {{}, Problem::None, ""},
        {{"--config", "a.xml", "--no-write", "A", "--no-write", "B", "--no-start"}, Problem::None, ""},
        {{"-h"}, Problem::None, ""},
        {{"--no-wirte", "Archive"}, Problem::Unknown, "--no-wirte"},
        {{"-x"}, Problem::Unknown, "-x"},
        {{"--config=a.xml"}, Problem::Unknown, "--config=a.xml"},
        {{"--config"}, Problem::MissingValue, "--config"},
        {{"--config", ""}, Problem::MissingValue, "--config"},
        {{"--config", "--no-start"}, Problem::MissingValue, "--config"},
        {{"--config", "a", "--config", "b"}, Problem::Repeated, "--config"},
        {{"--no-start", "--no-start"}, Problem::Repeated, "--no-start"},
        {{"--help", "-h"}, Problem::Repeated, "--help"},
        {{"secret"}, Problem::Stray, "secret"},
        {{""}, Problem::Stray, ""},
        {{"--no-start", "-"}, Problem::Stray, "-"},
    };
    for (const auto& c : cases) {
        const ReadOptionsResult r = ReadOptions(c.args, kSpecs);
        EXPECT_EQ(r.problem, c.problem) << testing::PrintToString(c.args);
        EXPECT_EQ(r.argument, c.argument) << testing::PrintToString(c.args);
        EXPECT_EQ(r.Error().empty(), c.problem == Problem::None);
        if (c.problem != Problem::None) {
            EXPECT_NE(r.Error().find(c.argument), std::string::npos) << r.Error();
        }
    }
    const ReadOptionsResult r = ReadOptions({"--config", "a.xml", "--no-write", "A", "--no-write", "B", "--no-start"}, kSpecs);
    EXPECT_EQ(r.options.Value("--config"), "a.xml");
    EXPECT_EQ(r.options.Values("--no-write"), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(r.options.Has("--no-start"));
    EXPECT_FALSE(r.options.Has("--help"));
    EXPECT_EQ(r.options.Value("--help"), "");
    EXPECT_EQ(r.options.CountOf({"--no-start", "--help", "--config"}), 2);
    EXPECT_TRUE(ReadOptions({"-h"}, kSpecs).options.Has("--help"));
}

TEST(OptionReaderTest, ReadingStartsWhereTheCommandWordEnds) {
    const ReadOptionsResult r = ReadOptions({"add-user", "--config", "c.xml"}, kSpecs, 1);
    ASSERT_TRUE(r.ok()) << r.Error();
    EXPECT_EQ(r.options.Value("--config"), "c.xml");
    EXPECT_EQ(ReadOptions({"add-user"}, kSpecs).problem, Problem::Stray);
}

}  // namespace
}  // namespace quillet
