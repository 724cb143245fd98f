#include "passwordtool/command_line.h"

#include "shared/site_settings.h"
#include "shared/text_forms.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quillet::hashwright {
namespace {

struct ParseCase {
    std::vector<std::string> arguments;
    RunMode mode;
};

TEST(CommandLineTest, OptionsChooseTheModeAndAnythingElseIsAUsageError) {
    const std::vector<ParseCase> cases{
        {{}, RunMode::Dialog},
        {{"--stdin"}, RunMode::Stdin},
        {{"--help"}, RunMode::Help},
        {{"-h"}, RunMode::Help},
        {{"--stdin", "--help"}, RunMode::UsageError},
        {{"--stdin", "--stdin"}, RunMode::UsageError},
        {{"--password=x"}, RunMode::UsageError},
        {{"-stdin"}, RunMode::UsageError},
        {{"secret"}, RunMode::UsageError},
        {{"--stdin", "secret"}, RunMode::UsageError},
        {{""}, RunMode::UsageError},
    };
    for (const ParseCase& c : cases) {
        const CommandLine parsed = ParseCommandLine(c.arguments);
        EXPECT_EQ(parsed.mode, c.mode) << testing::PrintToString(c.arguments);
        EXPECT_EQ(parsed.error.empty(), c.mode != RunMode::UsageError);
    }
}

TEST(CommandLineTest, PasswordGivenAsArgumentIsRefusedWithoutRepeatingIt) {
    const CommandLine parsed = ParseCommandLine({"hunter2"});
    EXPECT_EQ(parsed.mode, RunMode::UsageError);
    EXPECT_EQ(parsed.error.find("hunter2"), std::string::npos);
    EXPECT_NE(parsed.error.find("--stdin"), std::string::npos);
}

class RunStdinTest : public testing::Test {
protected:
    int Run(const std::string& input) {
        std::istringstream in(input);
        return RunStdin(in, out_, err_, site_);
    }

    SiteSettingsResult site_{SiteSettings::BuiltIn(), "", ""};
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(RunStdinTest, PrintsHashAndEncryptedFormOfTheTrimmedLine) {
    struct LineCase {
        const char* input;
        const char* password;
    };
    const LineCase cases[] = {
        {"secret\n", "secret"},
        {"  secret \t\n", "secret"},
        {"secret\r\n", "secret"},
        {"secret", "secret"},  // no line end at all
        {"Grüße aus Köln\nsecond line is not read\n", "Grüße aus Köln"},
        {"\n", ""},
        {"   \n", ""},
        {"thirty-characters-long-passwd!\n", "thirty-characters-long-passwd!"},
        {"    ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöü   \n", "ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöü"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.input);
        out_.str("");
        err_.str("");
        EXPECT_EQ(Run(c.input), kExitOk);
        const SiteSettings& site = site_.settings;
        EXPECT_EQ(out_.str(), HashPassword(c.password, site) + "\n" +
                                  EncryptText(c.password, site) + "\n");
        EXPECT_EQ(err_.str(), "");
    }
}

TEST_F(RunStdinTest, RefusesInputItCannotTurnIntoTrueForms) {
    const std::string cases[] = {
        "",                                          // no line at all
        "thirty-one-characters-long-pass\n",         // over the field's 30 characters
        std::string("pass\0word\n", 10),             // NUL inside
        "caf\xC3\n",                                 // cut UTF-8 sequence
        "\xC0\xAF\n",                                // overlong encoding
        "\xED\xA0\x80\n",                            // a surrogate
        "\xFF\n",
    };
    for (const std::string& input : cases) {
        SCOPED_TRACE(testing::PrintToString(input));
        out_.str("");
        err_.str("");
        EXPECT_EQ(Run(input), kExitFailure);
        EXPECT_EQ(out_.str(), "");
        EXPECT_NE(err_.str().find("Hashwright: "), std::string::npos);
    }
}

TEST_F(RunStdinTest, RefusedSiteSettingsAreReportedAndNothingIsPrinted) {
    site_.error = "StoredTextKey must be 16 letters or digits";
    EXPECT_EQ(Run("secret\n"), kExitFailure);
    EXPECT_EQ(out_.str(), "");
    EXPECT_NE(err_.str().find("StoredTextKey must be 16 letters or digits"), std::string::npos);
}

}  // namespace
}  // namespace quillet::hashwright
