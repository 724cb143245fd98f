#include "remote/pre_configuration.h"

#include "shared/site_settings.h"
#include "shared/text_forms.h"
#include "shared/xml_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillet::remote {
namespace {

class PreConfigurationTest : public testing::Test {
protected:
    std::string Write(const std::string& text) { return folder_.Write("QLT_Office_anna.xml", text); }

    SiteSettings site_ = SiteSettings::BuiltIn();
    quillet::test::TempFolder folder_;
};

TEST_F(PreConfigurationTest, ReadsAddressPortAndTheDecryptedSecrets) {
    const std::string path = Write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Client_PreConfiguration>\n"
        "<Server>192.168.1.2</Server><ListenPort> 50001 </ListenPort>\n"
        "<GlobalKey>" + EncryptText("Globaler-Schlüssel", site_) + "</GlobalKey>\n"
        "<PasswordRemote>" + EncryptText("fern", site_) + "</PasswordRemote>\n"
        "<Local_IP>10.1.2.3</Local_IP></Client_PreConfiguration>\n");
    const auto values = ReadPreConfiguration(path, site_);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->address, "10.1.2.3");
    EXPECT_EQ(values->port, "50001");
    EXPECT_EQ(values->globalKey, "Globaler-Schlüssel");
    EXPECT_EQ(values->password, "fern");
}

// The setup writes "Server" and never "Local_IP": its files must fill the address too.
TEST_F(PreConfigurationTest, TheAddressIsLocalIpElseServer) {
    struct Case {
        const char* elements;
        const char* address;
    };
    const Case cases[] = {
        {"<Server>192.168.1.2</Server>", "192.168.1.2"},
        {"<Server>192.168.1.2</Server><Local_IP> </Local_IP>", "192.168.1.2"},
        {"<Server>192.168.1.2</Server><Local_IP>10.1.2.3</Local_IP>", "10.1.2.3"},
        {"<Local_IP>10.1.2.3</Local_IP>", "10.1.2.3"},
        {"<Server></Server><Local_IP></Local_IP>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        const auto values =
            ReadPreConfiguration(Write(std::string("<Client_PreConfiguration>") + c.elements + "</Client_PreConfiguration>"), site_);
        ASSERT_TRUE(values);
        EXPECT_EQ(values->address, c.address);
    }
}

TEST_F(PreConfigurationTest, MissingOrEmptySecretsReadAsNothing) {
    const std::string path =
        Write("<Client_PreConfiguration><GlobalKey>  </GlobalKey></Client_PreConfiguration>");
    const auto values = ReadPreConfiguration(path, site_);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->address, "");
    EXPECT_EQ(values->port, "");
    EXPECT_FALSE(values->globalKey);
    EXPECT_FALSE(values->password);
}

TEST_F(PreConfigurationTest, FilesOfAnotherKindAreNotRead) {
    for (const char* text : {"<QuilletClient><Local_IP>1.2.3.4</Local_IP></QuilletClient>",
                             "<Client_PreConfiguration><Local_IP>", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadPreConfiguration(Write(text), site_));
        EXPECT_EQ(StoreRemotePassword(folder_ / "QLT_Office_anna.xml", "x", site_),
                  StoreResult::NotLoaded);
        EXPECT_EQ(quillet::test::TempFolder::Read(folder_ / "QLT_Office_anna.xml"), text);
    }
    EXPECT_FALSE(ReadPreConfiguration(folder_ / "absent.xml", site_));
}

TEST_F(PreConfigurationTest, StoringThePasswordReplacesOrAddsOnlyThatElement) {
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present);
        const std::string path = Write(
            std::string("<Client_PreConfiguration><ListenPort>50000</ListenPort>") +
            (present ? "<PasswordRemote>" + EncryptText("old", site_) + "</PasswordRemote>" : "") +
            "<Projectname>Office</Projectname></Client_PreConfiguration>");
        ASSERT_EQ(StoreRemotePassword(path, "neues Passwort", site_), StoreResult::Saved);
        CXmlFile file;
        ASSERT_TRUE(file.Load(path));
        EXPECT_EQ(DecryptText(file.GetValue({kPreConfigurationRoot}, "PasswordRemote"), site_),
                  "neues Passwort");
        EXPECT_EQ(file.GetValue({kPreConfigurationRoot}, "ListenPort"), "50000");
        EXPECT_EQ(file.GetValue({kPreConfigurationRoot}, "Projectname"), "Office");
        EXPECT_EQ(ReadPreConfiguration(path, site_)->password, "neues Passwort");
    }
}

TEST_F(PreConfigurationTest, AFileWithTheStoredPasswordIsReadableByItsUserOnly) {
    const std::string path = Write("<Client_PreConfiguration><ListenPort>50000</ListenPort></Client_PreConfiguration>");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    ASSERT_EQ(StoreRemotePassword(path, "geheim", site_), StoreResult::Saved);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PreConfigurationTest, ReadOnlyFileIsReportedAsNotSaved) {
    const std::string path = Write("<Client_PreConfiguration></Client_PreConfiguration>");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    if (std::ofstream(path, std::ios::app)) GTEST_SKIP() << "running with rights over every file";
    EXPECT_EQ(StoreRemotePassword(path, "x", site_), StoreResult::NotSaved);
}

}  // namespace
}  // namespace quillet::remote
