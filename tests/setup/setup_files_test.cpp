// The setup's outside input and the files it writes: the discovery list, the VM file, the
// client pre-configuration, the first project's checks.

#include "setup/discovery_list.h"
#include "setup/first_configuration.h"
#include "setup/setup_configuration.h"
#include "setup/setup_texts.h"
#include "setup/vendor_lookups.h"
#include "shared/client_pre_configuration.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"
#include "shared/version_number.h"
#include "shared/vm_pre_configuration.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillet::setup {
namespace {

using quillet::test::TempFolder;

constexpr char kMask[] = "ffffffffffffffffffffffffffffffff";

TEST(DiscoveryListTest, EntriesAreReadUpToThreeAndUpToTheFirstMalformedOne) {
    const std::string key = "00112233445566778899aabbccddeeff";
    struct Case {
        const char* name;
        std::string body;
        bool parsed;
        std::vector<std::string> addresses;
    };
    const std::vector<Case> cases = {
        {"two entries", "2</br>" + key + "</br>10.0.0.1</br>50000</br>10.0.0.2</br>50001", true, {"10.0.0.1", "10.0.0.2"}},
        {"count 0", "0</br>" + key, true, {}},
        {"more announced than read", "5</br>" + key + "</br>a</br>1</br>b</br>2</br>c</br>3</br>d</br>4", true, {"a", "b", "c"}},
        {"fewer there than announced", "3</br>" + key + "</br>a</br>1", true, {"a"}},
        {"port 0 stops", "2</br>" + key + "</br>a</br>0</br>b</br>2", true, {}},
        {"port 65536 stops", "2</br>" + key + "</br>a</br>1</br>b</br>65536", true, {"a"}},
        {"port not a number stops", "2</br>" + key + "</br>a</br>5x</br>b</br>2", true, {}},
        {"address with a blank stops", "1</br>" + key + "</br>a b</br>1", true, {}},
        {"count not a number", "x</br>" + key, false, {}},
        {"key of 31 digits", "1</br>" + key.substr(1) + "</br>a</br>1", false, {}},
        {"key not hexadecimal", "1</br>" + std::string(32, 'g') + "</br>a</br>1", false, {}},
        {"empty", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = ParseDiscoveryList(c.body, kMask);
        ASSERT_EQ(list.has_value(), c.parsed);
        if (!list) continue;
        std::vector<std::string> addresses;
        for (const auto& s : list->servers) addresses.push_back(s.address);
        EXPECT_EQ(addresses, c.addresses);
    }
    const auto list = ParseDiscoveryList("1</br>" + key + "</br>h</br>7", kMask);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->key[0], 0xFF);  // 0x00 unmasked with 0xff
    EXPECT_EQ(list->key[15], 0x00);
    EXPECT_EQ(list->servers[0].port, 7);
}

std::string VmText(const std::string& ip, const std::string& port, const std::string& www, const std::string& id,
                   const std::string& key) {
    return "<?xml version=\"1.0\"?><QuilletServer_VM_PreConfig><PreConfig><ServerIP>" + ip + "</ServerIP><ServerPort>" +
           port + "</ServerPort><WWWPort>" + www + "</WWWPort><Identifier>" + id + "</Identifier><Key>" + key +
           "</Key></PreConfig></QuilletServer_VM_PreConfig>";
}

TEST(VmPreConfigurationTest, EveryValueIsCheckedBeforeUse) {
    const std::string id(32, 'A'), key = "00112233445566778899aabbccddeeff";
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"valid", VmText("vm.example.org", "50000", "8080", id, key), true},
        {"identifier of 31 characters", VmText("h", "50000", "80", id.substr(1), key), false},
        {"identifier with a blank", VmText("h", "50000", "80", std::string(31, 'A') + " ", key), false},
        {"empty address", VmText("", "50000", "80", id, key), false},
        {"port 0", VmText("h", "0", "80", id, key), false},
        {"port 65536", VmText("h", "65536", "80", id, key), false},
        {"port of ten digits", VmText("h", "0000050000", "80", id, key), false},
        {"port with a sign", VmText("h", "+50000", "80", id, key), false},
        {"web port missing", VmText("h", "50000", "", id, key), false},
        {"key not hexadecimal", VmText("h", "50000", "80", id, std::string(32, 'z')), false},
        {"key of 30 digits", VmText("h", "50000", "80", id, key.substr(2)), false},
        {"another root", "<Other><PreConfig/></Other>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseVmPreConfiguration(c.text).has_value(), c.valid);
    }
}

TEST(VmPreConfigurationTest, TheKeyWrittenForAServerGivesItsDiscoveryKeyBack) {
    const SiteSettings site = SiteSettings::BuiltIn();
    VmPreConfiguration vm{"127.0.0.1", 50000, 8080, "0123456789abcdef0123456789abcdef", ""};
    vm.keyHex = VmKeyText("00112233445566778899aabbccddeeff", vm.identifier, site);
    ASSERT_EQ(vm.keyHex.size(), 32u);
    EXPECT_NE(vm.keyHex, "00112233445566778899aabbccddeeff");
    const auto read = ParseVmPreConfiguration(VmPreConfigurationText(vm));
    ASSERT_TRUE(read);
    const std::array<std::uint8_t, 15> expected{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                                0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    EXPECT_EQ(VmDiscoveryKey(*read, site), expected);
    EXPECT_EQ(read->wwwPort, 8080);
    EXPECT_EQ(VmKeyText("not hex", vm.identifier, site), "");
}

class FirstProjectTest : public ::testing::Test {
protected:
    FirstProjectTest() { LoadMessageTable(messages, 0x0409); }
    MessageTable messages;
    SiteSettings site = SiteSettings::BuiltIn();
};

TEST_F(FirstProjectTest, TextsAreCheckedBeforeAnythingIsWritten) {
    const std::string key(15, 'K');
    struct Case {
        const char* name;
        FirstProject first;
        std::string message;
    };
    const std::string names = TextOf(messages, SetupText::NameNotAllowed);
    const std::string tooLong = TextOf(messages, SetupText::TextsTooLong);
    const std::vector<Case> cases = {
        {"all fine", {"My Project", "Anna Lee", "pw", "a@b.c"}, ""},
        {"empty password", {"P", "u", "", ""}, messages[131]},
        {"empty project", {"", "u", "pw", ""}, messages[131]},
        {"project with a slash", {"a/b", "u", "pw", ""}, names},
        {"user beginning with a dot", {"P", ".u", "pw", ""}, names},
        {"project of 31 characters", {std::string(31, 'p'), "u", "pw", ""}, names},
        {"the reserved name", {"RootFolder", "u", "pw", ""}, names},
        {"password of 31 characters", {"P", "u", std::string(31, 'x'), ""}, tooLong},
        {"e-mail too long for the frame", {std::string(30, 'p'), std::string(30, 'u'), std::string(30, 'x'),
                                           std::string(127, 'e')}, tooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckFirstProject(c.first, key, messages), c.message);
    }
}

TEST_F(FirstProjectTest, ThePreConfigurationFileHoldsTheTenValuesInOrderForThisUserOnly) {
    TempFolder folder;
    FoundServer pi{"192.168.1.5", 50000, {}, false, "ignored"};
    ServerSecrets secrets{"GlobalKey123456", "remote-1", {6, 21}, std::string(32, 'M')};
    const FirstProject first{"My Project", "Anna Lee", "secret", "a@b.c"};
    const std::string name = DefaultPreConfigurationName(first.project, first.user);
    EXPECT_EQ(name, "QLT_My_Project_Anna_Lee.xml");
    const std::string path = folder / name;
    ASSERT_TRUE(WriteClientPreConfiguration(path, PreConfigurationFor(pi, secrets, first, site)));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = TempFolder::Read(path);
    std::size_t at = 0;
    for (const char* element : {"Server", "ListenPort", "GlobalKey", "PasswordRemote", "IsVM", "WWWPort",
                                "RelayServiceIdentifier", "Projectname", "Username", "Userpassword"}) {
        const std::size_t found = text.find(std::string("<") + element + ">", at);
        ASSERT_NE(found, std::string::npos) << element << " missing or out of order in\n" << text;
        at = found;
    }
    auto read = ReadClientPreConfiguration(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->server, "192.168.1.5");
    EXPECT_EQ(read->listenPort, "50000");
    EXPECT_EQ(DecryptText(read->globalKey, site), "GlobalKey123456");
    EXPECT_EQ(DecryptText(read->passwordRemote, site), "remote-1");
    EXPECT_FALSE(read->isVm);
    EXPECT_EQ(read->wwwPort, "80");
    EXPECT_EQ(read->projectName, "My Project");
    EXPECT_EQ(read->userName, "Anna Lee");
    EXPECT_EQ(DecryptText(read->userPassword, site), "secret");
    EXPECT_EQ(text.find("secret"), std::string::npos);

    // A VM's file says so and keeps the VM file's web port.
    FoundServer vm{"vm.example.org", 50001, {}, true, "8080"};
    ASSERT_TRUE(WriteClientPreConfiguration(path, PreConfigurationFor(vm, secrets, first, site)));
    read = ReadClientPreConfiguration(path);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isVm);
    EXPECT_EQ(read->wwwPort, "8080");
}

TEST_F(FirstProjectTest, AFailedWriteKeepsTheOldFile) {
    TempFolder folder;
    const std::string path = folder.Write("QLT.xml", "old");
    ClientPreConfiguration v;
    v.server = "h";
    // A folder where the new file would be renamed to cannot be replaced by a file.
    ASSERT_TRUE(std::filesystem::create_directory(folder / "taken.xml"));
    EXPECT_FALSE(WriteClientPreConfiguration(folder / "taken.xml", v));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.xml"));
    EXPECT_EQ(TempFolder::Read(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);  // no temporary left
}

TEST(SetupConfigurationTest, InstallerTextsChooseTheMode) {
    TempFolder folder;
    struct Case {
        const char* text;
        InstallMode mode;
    };
    for (const Case& c : {Case{"true", InstallMode::Installed}, Case{"yes", InstallMode::Installed},
                          Case{"YeS", InstallMode::Installed}, Case{"1", InstallMode::Installed},
                          Case{"no", InstallMode::Portable}, Case{"0", InstallMode::Portable},
                          Case{"false", InstallMode::Portable}, Case{"", InstallMode::Installed}}) {
        SCOPED_TRACE(c.text);
        const std::string path = folder.Write("QuilletSetup.xml", std::string("<QuilletSetup_Config><General><Installer>") +
                                                                      c.text + "</Installer></General></QuilletSetup_Config>");
        EXPECT_EQ(ReadSetupMode(path), c.mode);
    }
    EXPECT_EQ(ReadSetupMode(folder / "missing.xml"), InstallMode::Installed);
}

TEST(VendorAnswerTest, EmailAndVersionAnswersAreCheckedBeforeUse) {
    struct Email {
        const char* text;
        bool plausible;
    };
    for (const Email& e : {Email{"admin@example.org", true}, Email{"Error", false}, Email{"", false},
                           Email{"a@", false}, Email{"@b", false}, Email{"a b@c", false}, Email{"a@b@c", false},
                           Email{"<html>@", false}}) {
        SCOPED_TRACE(e.text);
        EXPECT_EQ(IsPlausibleEmail(e.text), e.plausible);
    }
    EXPECT_FALSE(IsPlausibleEmail(std::string(120, 'a') + "@example"));
    struct Version {
        const char* text;
        std::optional<int> number;
    };
    for (const Version& v : {Version{"6.21", 621}, Version{" 6.22\n", 622}, Version{"6.215", 622},
                             Version{"6.2149", 621}, Version{"7", 700}, Version{"", std::nullopt},
                             Version{"Error", std::nullopt}, Version{"6.21beta", std::nullopt},
                             Version{".", std::nullopt}}) {
        SCOPED_TRACE(v.text);
        EXPECT_EQ(PublishedVersionNumber(v.text), v.number);
    }
}

}  // namespace
}  // namespace quillet::setup
