// The tasks beside the server's first configuration: the WLAN file, the QR payload, the
// user-management address and the server update against a real storage server.

#include "platform/wifi_networks.h"
#include "setup/qr_picture.h"
#include "setup/server_tasks.h"
#include "setup/setup_texts.h"
#include "setup/wlan_file.h"
#include "tests/storage/server_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillet::setup {
namespace {

using quillet::test::TempFolder;

TEST(WlanFileTest, TheFileIsWrittenByteForByte) {
    TempFolder folder;
    ASSERT_TRUE(WriteWpaConf(folder.Path(), "Home WLAN", "pass word 1"));
    EXPECT_EQ(TempFolder::Read(folder / "wpa.conf"),
              "\r\nctrl_interface=DIR=/var/run/wpa_supplicant GROUP=netdev\r\nupdate_config=1\r\ncountry=GB\r\n\r\n"
              "network={\r\n\tssid=\"Home WLAN\"\r\n\tpsk=\"pass word 1\"\r\n\tkey_mgmt=WPA-PSK\r\n}\r\n\r\n");
    // An old file is replaced.
    ASSERT_TRUE(WriteWpaConf(folder.Path(), "Other", "12345678"));
    EXPECT_NE(TempFolder::Read(folder / "wpa.conf").find("\tssid=\"Other\"\r\n"), std::string::npos);
    // It holds the passphrase.
    struct stat st {};
    ASSERT_EQ(::stat((folder / "wpa.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(WriteWpaConf(folder / "missing", "Other", "12345678"));
}

TEST(WlanFileTest, SsidsAndPassphrasesAreWrittenOnlyInFormsWpaSupplicantReads) {
    struct Ssid {
        std::string ssid;
        std::optional<std::string> value;
    };
    for (const Ssid& s : std::vector<Ssid>{{"Cafe", "\"Cafe\""},
                                           {"say \"hi\"", "7361792022686922"},
                                           {"back\\slash", "6261636b5c736c617368"},
                                           {"Caf\xc3\xa9", "436166c3a9"},
                                           {"tab\there", "746162096865726"
                                                         "5"},
                                           {"", std::nullopt},
                                           {std::string(33, 'x'), std::nullopt}}) {
        SCOPED_TRACE(s.ssid);
        EXPECT_EQ(SsidValue(s.ssid), s.value);
    }
    struct Passphrase {
        std::string text;
        bool valid;
    };
    for (const Passphrase& p : std::vector<Passphrase>{{"1234567", false},
                                                       {"12345678", true},
                                                       {std::string(63, 'p'), true},
                                                       {std::string(64, 'p'), false},
                                                       {"with \"quote\"", false},
                                                       {"Schl\xc3\xbcssel-1", false},
                                                       {"line\nbreak", false}}) {
        SCOPED_TRACE(p.text);
        EXPECT_EQ(IsValidPassphrase(p.text), p.valid);
    }
}

TEST(WlanFileTest, TheNetworkListKeepsDuplicatesUnescapesAndStopsAtAHundred) {
    std::string many;
    for (int i = 0; i < 120; ++i) many += "net" + std::to_string(i) + "\n";
    const auto list = ParseNmcliSsids(many);
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(list.back(), "net99");
    EXPECT_EQ(ParseNmcliSsids("Home\nHome\n\nCafe\\:Bar\nsay \"hi\"\nback\\\\slash\n"),
              (std::vector<std::string>{"Home", "Home", "Cafe:Bar", "say \"hi\"", "back\\slash"}));
}

TEST(WlanFileTest, TheNetworksComeFromNmcliOnThePath) {
    TempFolder bin;
    const std::string script = bin.Write("nmcli", "#!/bin/sh\n[ \"$*\" = \"-t -f SSID dev wifi list\" ] || exit 3\n"
                                                  "printf 'Home\\nCafe\\\\:Bar\\n'\n");
    ::chmod(script.c_str(), 0700);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.Path() + ":" + path).c_str(), 1);
    const auto text = platform::WifiNetworkListText(10000);
    ASSERT_TRUE(text);
    EXPECT_EQ(ParseNmcliSsids(*text), (std::vector<std::string>{"Home", "Cafe:Bar"}));
    // Without nmcli there is no list at all.
    ::setenv("PATH", bin.Path().c_str(), 1);
    std::filesystem::remove(script);
    EXPECT_EQ(platform::WifiNetworkListText(10000), std::nullopt);
    ::setenv("PATH", path.c_str(), 1);
}

ClientPreConfiguration File(const SiteSettings& site) {
    ClientPreConfiguration f;
    f.server = "192.168.1.20";
    f.listenPort = "50000";
    f.globalKey = EncryptText("0123456789ABCDEF", site);
    f.wwwPort = "80";
    f.relayServiceIdentifier = std::string(32, 'I');
    f.projectName = "Team Files";
    f.userName = "bob";
    f.userPassword = EncryptText("pw&", site);
    return f;
}

TEST(QrPayloadTest, FiveValuesEachFollowedByASemicolon) {
    const SiteSettings site = SiteSettings::BuiltIn();
    ClientPreConfiguration f = File(site);
    f.projectName = "Team";
    f.userPassword = EncryptText("pwd", site);
    const QrPayloadResult r = QrPayload(f, site);
    ASSERT_EQ(r.error, QrPayloadError::None);
    EXPECT_EQ(r.payload, "0123456789ABCDEF;" + std::string(32, 'I') + ";Team;bob;pwd;");
    EXPECT_EQ(r.payload.size(), 63u);
    f.userName = "b;ob";
    EXPECT_EQ(QrPayload(f, site).error, QrPayloadError::Semicolon);
    f.userName = "";
    EXPECT_EQ(QrPayload(f, site).error, QrPayloadError::MissingValue);
    EXPECT_EQ(QrSvg(std::string(4000, 'x')), std::nullopt);  // beyond a version-40 code
}

TEST(QrPayloadTest, ThePictureIsWrittenPrivatelyWithAFourModuleBorder) {
    const auto svg = QrSvg("hello");
    ASSERT_TRUE(svg);
    // Version 1 at level Medium: 21 modules, 29 with the border; the corner module starts the path.
    EXPECT_EQ(svg->rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"", 0), 0u);
    EXPECT_NE(svg->find("viewBox=\"0 0 29 29\" stroke=\"none\">\n\t<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>\n"
                        "\t<path d=\"M4,4h1v1h-1z M5,4h1v1h-1z"),
              std::string::npos);
    TempFolder folder;
    folder.Write("AndroidClient.svg", "old");
    const std::string path = WriteQrPicture(folder.Path(), *svg);
    ASSERT_EQ(path, folder / "AndroidClient.svg");
    EXPECT_EQ(TempFolder::Read(path), *svg + "\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(UserManagementTest, EveryValueIsPercentEncodedAndTheHostChecked) {
    const SiteSettings site = SiteSettings::BuiltIn();
    ClientPreConfiguration f = File(site);
    const auto address = UserManagementAddress(f, site);
    ASSERT_TRUE(address);
    EXPECT_EQ(*address, "http://192.168.1.20:80/qlt/user/index.php?id=" + std::string(32, 'I') +
                            "&project=Team%20Files&user=bob&pw=" + HashPassword("pw&", site) +
                            "&vm=false&webport=80&server=192.168.1.20&port=50000");
    f.userName = "a&b=c";
    EXPECT_NE(UserManagementAddress(f, site)->find("&user=a%26b%3Dc&"), std::string::npos);
    struct Case {
        const char* name;
        void (*change)(ClientPreConfiguration&);
    };
    for (const Case& c : {Case{"host with a slash", [](ClientPreConfiguration& v) { v.server = "evil.org/x?"; }},
                          Case{"host with a blank", [](ClientPreConfiguration& v) { v.server = "a b"; }},
                          Case{"web port 0", [](ClientPreConfiguration& v) { v.wwwPort = "0"; }},
                          Case{"no listen port", [](ClientPreConfiguration& v) { v.listenPort = ""; }},
                          Case{"no identifier", [](ClientPreConfiguration& v) { v.relayServiceIdentifier = ""; }}}) {
        SCOPED_TRACE(c.name);
        ClientPreConfiguration v = File(site);
        c.change(v);
        EXPECT_EQ(UserManagementAddress(v, site), std::nullopt);
    }
}

class ServerUpdateTest : public storage::test::ServerFixture {
protected:
    UpdateOutcome Update(const std::string& published) {
        SetupConnection connection({shared, timing, messages, site});
        ClientPreConfiguration f;
        f.server = "127.0.0.1";
        f.listenPort = std::to_string(server->Port());
        f.globalKey = EncryptText(storage::test::kGlobalKey, site);
        return RunServerUpdate(connection, f, [published](const std::string&) { return std::optional(published); },
                               messages, site);
    }
};

TEST_F(ServerUpdateTest, AnOlderServerIsUpdatedAndACurrentOneSaysSo) {
    storage::ServerConfig config = BaseConfig();
    config.updateCommand = {"true"};
    StartServer(config);
    struct Case {
        const char* published;
        bool succeeded;
        std::string message;
    };
    for (const Case& c : {Case{"6.22", true, messages[389]},
                          Case{"6.21", true, messages[380] + ".\n" + messages[57] + ": 6.21"},
                          Case{"6.2049", true, messages[380] + ".\n" + messages[57] + ": 6.21"},
                          Case{"Error", false, TextOf(messages, SetupText::VersionNotReadable)}}) {
        SCOPED_TRACE(c.published);
        const UpdateOutcome r = Update(c.published);
        EXPECT_EQ(r.succeeded, c.succeeded);
        EXPECT_EQ(r.message, c.message);
    }
    StopServer();
    config.updateCommand.clear();
    StartServer(config);
    EXPECT_EQ(Update("7.0").message, messages[157]);
}

}  // namespace
}  // namespace quillet::setup
