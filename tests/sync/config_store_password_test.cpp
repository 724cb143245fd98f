#include "client/sync/store_password.h"

#include "client/sync/read_configuration.h"
#include "shared/text_forms.h"
#include "tests/sync/config_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quillet {
namespace {

using test::ConfigBuilder;

class ConfigStorePasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        base.Write(ConfigBuilder()
                       .General({{"ClientName", "Desk"},
                                 {"GlobalKey", EncryptText("House key", site)},
                                 {"LogLevel", "Info"},
                                 {"ServerAddress", "storage.lan"},
                                 {"ScanIntervallProjects", "2"}})
                       .Element("Project1", {{"Projectname", "Alpha"},
                                             {"Rootpath", "/data/alpha"},
                                             {"Username", "anna"},
                                             {"Userpassword", EncryptText("alpha-old", site)},
                                             {"FilterFolder1", "Temp"}})
                       .Element("Project2", {{"Projectname", "Beta"},
                                             {"Rootpath", "/data/beta"},
                                             {"Username", "ben"},
                                             {"Userpassword", EncryptText("beta-old", site)},
                                             {"FilterFile1", ".bak"}})
                       .Text());
        config = Read();
        ASSERT_EQ(config.projects.size(), 2u);
    }

    ClientConfiguration Read() { return ReadConfiguration(base.Path(), site, messages, resolver, report); }

    const SiteSettings site = test::ConfigTestSite();
    const MessageTable messages = test::EnglishMessages();
    test::ConfigBase base;
    test::RecordingResolver resolver;
    test::RecordingReport report;
    ClientConfiguration config;
};

TEST_F(ConfigStorePasswordTest, NewPasswordIsWrittenAndReadBackWhileEverythingElseStays) {
    ProjectRecord& beta = *config.projects[1];
    beta.SetPasswordChange("beta-old", "beta-new \xc3\xa9");
    beta.ClearPasswordChangePending();

    EXPECT_TRUE(StorePassword(base.Path(), beta, site));
    EXPECT_EQ(beta.UserPassword(), "beta-new \xc3\xa9");
    EXPECT_FALSE(std::filesystem::exists(base.FilePath() + ".new"));
    EXPECT_EQ(base.Read().find("beta-old"), std::string::npos);

    ClientConfiguration again = Read();
    ASSERT_EQ(again.projects.size(), 2u);
    EXPECT_EQ(again.projects[1]->UserPassword(), "beta-new \xc3\xa9");
    EXPECT_EQ(again.projects[0]->UserPassword(), "alpha-old");
    EXPECT_EQ(again.projects[0]->folderFilters, config.projects[0]->folderFilters);
    EXPECT_EQ(again.projects[1]->fileFilters, config.projects[1]->fileFilters);
    EXPECT_EQ(again.settings.clientName, "Desk");
    EXPECT_EQ(again.settings.installationKey, "House key");
    EXPECT_EQ(again.settings.logLevel, LogLevel::Info);
    EXPECT_EQ(again.settings.serverAddress, "storage.lan");
    EXPECT_EQ(again.settings.scanIntervalSeconds, 120);
}

TEST_F(ConfigStorePasswordTest, SecondRewriteReplacesTheFirst) {
    ProjectRecord& alpha = *config.projects[0];
    for (const char* password : {"first", "second"}) {
        alpha.SetPasswordChange(alpha.UserPassword(), password);
        EXPECT_TRUE(StorePassword(base.Path(), alpha, site));
    }
    EXPECT_EQ(Read().projects[0]->UserPassword(), "second");
}

TEST_F(ConfigStorePasswordTest, PasswordWhoseStoredFormWouldNotReadBackIsUsedButNotWritten) {
    const std::string cases[] = {
        "",                      // an empty stored form would end the project list
        std::string(128, 'p'),   // stored, but its length byte reads back as negative
        std::string(300, 'p'),   // does not fit the one-byte length at all
    };
    const std::string before = base.Read();
    for (const std::string& password : cases) {
        SCOPED_TRACE(password.size());
        ProjectRecord& alpha = *config.projects[0];
        alpha.SetPasswordChange("alpha-old", password);
        EXPECT_FALSE(StorePassword(base.Path(), alpha, site));
        EXPECT_EQ(alpha.UserPassword(), password);
        EXPECT_EQ(base.Read(), before);
    }
    EXPECT_EQ(Read().projects[0]->UserPassword(), "alpha-old");
}

TEST_F(ConfigStorePasswordTest, FileThatCannotBeLoadedIsLeftAloneAndTheNewPasswordStillUsed) {
    const struct {
        const char* name;
        bool remove;
        std::string text;
    } cases[] = {
        {"missing", true, ""},
        {"not xml", false, "<QuilletClient_Config><Project2>"},
        {"element gone", false, ConfigBuilder().General({}).Element("Project1", {{"Projectname", "Alpha"}}).Text()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.remove) std::filesystem::remove(base.FilePath());
        else base.Write(c.text);
        ProjectRecord& beta = *config.projects[1];
        beta.SetPasswordChange("beta-old", std::string("new for ") + c.name);
        EXPECT_FALSE(StorePassword(base.Path(), beta, site));
        EXPECT_EQ(beta.UserPassword(), std::string("new for ") + c.name);
        EXPECT_EQ(std::filesystem::exists(base.FilePath()), !c.remove);
        if (!c.remove) {
            EXPECT_EQ(base.Read(), c.text);
        }
        EXPECT_FALSE(std::filesystem::exists(base.FilePath() + ".new"));
    }
}

TEST_F(ConfigStorePasswordTest, OnlyTheFirstUserpasswordOfTheElementChanges) {
    base.Write(
        "<QuilletClient_Config><Project1><Projectname>Alpha</Projectname><Rootpath>/a</Rootpath>"
        "<Username>anna</Username><Userpassword>" +
        EncryptText("one", site) + "</Userpassword><Userpassword>" + EncryptText("two", site) +
        "</Userpassword></Project1></QuilletClient_Config>");
    ProjectRecord& alpha = *config.projects[0];
    alpha.SetPasswordChange("one", "three");
    EXPECT_TRUE(StorePassword(base.Path(), alpha, site));
    const std::string text = base.Read();
    EXPECT_NE(text.find(EncryptText("two", site)), std::string::npos);
    EXPECT_EQ(Read().projects[0]->UserPassword(), "three");
}

// The stored forms are only as safe as the file: whatever the old one allowed, the new one is
// readable by its user only.
TEST_F(ConfigStorePasswordTest, RewrittenFileIsReadableByItsUserOnly) {
#ifdef _WIN32
    GTEST_SKIP() << "it reads POSIX mode bits; Windows keeps access lists";
#endif
    using std::filesystem::perms;
    const perms before[] = {perms::owner_read | perms::owner_write,
                            perms::owner_read | perms::owner_write | perms::group_read | perms::others_read,
                            perms::owner_read | perms::owner_write | perms::group_read | perms::group_write};
    for (const perms p : before) {
        SCOPED_TRACE(static_cast<unsigned>(p));
        std::filesystem::permissions(base.FilePath(), p);
        ProjectRecord& alpha = *config.projects[0];
        alpha.SetPasswordChange(alpha.UserPassword(), alpha.UserPassword() + "-new");
        EXPECT_TRUE(StorePassword(base.Path(), alpha, site));
        EXPECT_EQ(std::filesystem::status(base.FilePath()).permissions() & perms::all,
                  perms::owner_read | perms::owner_write);
    }
}

TEST_F(ConfigStorePasswordTest, ReadOnlyFileIsNotReplaced) {
#ifdef _WIN32
    GTEST_SKIP() << "it reads POSIX mode bits; Windows keeps access lists";
#endif
    using std::filesystem::perms;
    const std::string before = base.Read();
    std::filesystem::permissions(base.FilePath(), perms::owner_read | perms::group_read);
    ProjectRecord& alpha = *config.projects[0];
    alpha.SetPasswordChange("alpha-old", "alpha-new");
    EXPECT_FALSE(StorePassword(base.Path(), alpha, site));
    EXPECT_EQ(alpha.UserPassword(), "alpha-new");
    EXPECT_EQ(base.Read(), before);
    EXPECT_EQ(std::filesystem::status(base.FilePath()).permissions() & perms::all, perms::owner_read | perms::group_read);
}

}  // namespace
}  // namespace quillet
