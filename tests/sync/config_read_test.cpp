#include "client/sync/read_configuration.h"

#include "shared/text_forms.h"
#include "tests/sync/config_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace quillet {
namespace {

using test::ConfigBase;
using test::ConfigBuilder;
using test::Elements;

class ConfigReadTest : public ::testing::Test {
protected:
    ClientConfiguration Read() { return ReadConfiguration(base.Path(), site, messages, resolver, report); }
    ClientConfiguration ReadText(const std::string& text) {
        base.Write(text);
        return Read();
    }
    ClientConfiguration ReadGeneral(Elements general) { return ReadText(ConfigBuilder().General(std::move(general)).Text()); }

    // A complete project element with the given name and password.
    Elements Project(const std::string& name, const std::string& password = "secret") const {
        return {{"Projectname", name},
                {"Rootpath", "/home/anna/" + name},
                {"Username", "anna"},
                {"Userpassword", EncryptText(password, site)}};
    }

    const SiteSettings site = test::ConfigTestSite();
    const MessageTable messages = test::EnglishMessages();
    ConfigBase base;
    test::RecordingResolver resolver;
    test::RecordingReport report;
};

// Every field but the resolved address, which only the resolver sets.
void ExpectSettings(const ClientSettings& actual, const ClientSettings& expected) {
    EXPECT_EQ(actual.clientName, expected.clientName);
    EXPECT_EQ(actual.clientIdentifier, expected.clientIdentifier);
    EXPECT_EQ(actual.installationKey, expected.installationKey);
    EXPECT_EQ(actual.logLevel, expected.logLevel);
    EXPECT_EQ(actual.scanIntervalSeconds, expected.scanIntervalSeconds);
    EXPECT_EQ(actual.serverListenPort, expected.serverListenPort);
    EXPECT_EQ(actual.serverAddress, expected.serverAddress);
    EXPECT_EQ(actual.sourceAddress, expected.sourceAddress);
    EXPECT_EQ(actual.activateRelayService, expected.activateRelayService);
    EXPECT_EQ(actual.relayServiceIdentifier, expected.relayServiceIdentifier);
    EXPECT_EQ(actual.showBalloonMessages, expected.showBalloonMessages);
    EXPECT_EQ(actual.setClientFolderIcon, expected.setClientFolderIcon);
    EXPECT_EQ(actual.discSpaceWarningLevel, expected.discSpaceWarningLevel);
    EXPECT_EQ(actual.discSpaceErrorLevel, expected.discSpaceErrorLevel);
    EXPECT_EQ(actual.peerFeatures, expected.peerFeatures);
    EXPECT_EQ(actual.transferStreams, expected.transferStreams);
    EXPECT_EQ(actual.deletionGuardPercent, expected.deletionGuardPercent);
    EXPECT_EQ(actual.deletionGuardCount, expected.deletionGuardCount);
    EXPECT_EQ(actual.ignoreEditorTempFiles, expected.ignoreEditorTempFiles);
    EXPECT_EQ(actual.trashDays, expected.trashDays);
    EXPECT_EQ(actual.maxUploadKiBps, expected.maxUploadKiBps);
    EXPECT_EQ(actual.maxDownloadKiBps, expected.maxDownloadKiBps);
}

// What a loaded file without values gives.
ClientSettings FileDefaults() {
    return {.clientName = "Client without name",
            .clientIdentifier = "",
            .installationKey = "",
            .logLevel = LogLevel::Warning,
            .scanIntervalSeconds = 300,
            .serverListenPort = 50000,
            .serverAddress = "",
            .resolvedServerAddress = "",
            .sourceAddress = "",
            .activateRelayService = false,
            .relayServiceIdentifier = "",
            .showBalloonMessages = false,
            .setClientFolderIcon = true,
            .discSpaceWarningLevel = 1,
            .discSpaceErrorLevel = 1};
}

// The presets differ from a loaded file's defaults only in the three texts.
void ExpectPresets(const ClientSettings& s, const SiteSettings& site) {
    EXPECT_EQ(s.installationKey.size(), 15u);
    ClientSettings expected = FileDefaults();
    expected.clientName = "";
    expected.installationKey = site.presetGlobalKey;
    expected.serverAddress = "localhost";
    ExpectSettings(s, expected);
}

TEST_F(ConfigReadTest, MissingFileLeavesThePresetsAndShowsTheErrorBalloon) {
    ClientConfiguration config = Read();
    EXPECT_FALSE(config.loaded);
    ExpectPresets(config.settings, site);
    EXPECT_TRUE(config.projects.empty());
    ASSERT_EQ(report.balloons.size(), 1u);
    EXPECT_EQ(report.balloons[0].text, "Unable to read configuration!");
    EXPECT_EQ(report.balloons[0].seconds, 10);
    EXPECT_EQ(report.balloons[0].icon, BalloonIcon::Error);
    EXPECT_TRUE(resolver.seen.empty());
}

TEST_F(ConfigReadTest, MalformedFilesLeaveThePresetsAndNoProjects) {
    const std::string complete = ConfigBuilder()
                                     .General({{"ClientName", "Desk"}, {"ServerAddress", "10.0.0.1"}})
                                     .Element("Project1", Project("Alpha"))
                                     .Text();
    const std::string cases[] = {
        "",
        "not xml at all",
        complete.substr(0, complete.size() / 2),  // cut off in the middle
        "<QuilletClient_Config><General><ClientName>Desk</General></QuilletClient_Config>",
        "stray text " + complete,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        report.balloons.clear();
        ClientConfiguration config = ReadText(text);
        EXPECT_FALSE(config.loaded);
        ExpectPresets(config.settings, site);
        EXPECT_TRUE(config.projects.empty());
        EXPECT_EQ(report.balloons.size(), 1u);
    }
    EXPECT_TRUE(resolver.seen.empty());
}

TEST_F(ConfigReadTest, LoadedFileWithoutValuesGivesDefaultsAndEmptyTextsNotPresets) {
    const std::string cases[] = {
        ConfigBuilder().General({}).Text(),
        ConfigBuilder().Text(),                                                     // no General
        ConfigBuilder().Root("QuilletClientConfig").General({{"ClientName", "Desk"}}).Text(),  // wrong root
        ConfigBuilder().General({{"Clientname", "Desk"}, {"Serveraddress", "10.0.0.1"}}).Text(),  // misspelt
        ConfigBuilder().General({{"ServerAddress", "  \t\n "}, {"GlobalKey", ""}, {"LogLevel", ""}}).Text(),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        report.balloons.clear();
        ClientConfiguration config = ReadText(text);
        EXPECT_TRUE(config.loaded);
        ExpectSettings(config.settings, FileDefaults());
        EXPECT_TRUE(config.projects.empty());
        EXPECT_TRUE(report.balloons.empty());
    }
}

TEST_F(ConfigReadTest, EveryElementIsReadIntoItsSetting) {
    ClientConfiguration config = ReadGeneral({{"ClientName", "Front desk"},
                                              {"ClientIdentifier", std::string(64, 'A')},
                                              {"GlobalKey", EncryptText("House key 2024", site)},
                                              {"LogLevel", "Info"},
                                              {"ScanIntervallProjects", "12"},
                                              {"ServerListenPort", "50123"},
                                              {"ServerAddress", "storage.lan"},
                                              {"SourceAddress", "192.168.1.20"},
                                              {"ActivateRelayService", "yes"},
                                              {"RelayServiceIdentifier", "ab12cd"},
                                              {"ShowBallonMessages", "TRUE"},
                                              {"SetClientFolderIcon", "false"},
                                              {"DiscSpaceWarningLevel", "15"},
                                              {"DiscSpaceErrorLevel", "5"},
                                              {"PeerFeatures", "false"},
                                              {"TransferStreams", "6"},
                                              {"DeletionGuardPercent", "25"},
                                              {"DeletionGuardCount", "40"},
                                              {"IgnoreEditorTempFiles", "false"},
                                              {"TrashDays", "7"},
                                              {"MaxUploadKiBps", "512"},
                                              {"MaxDownloadKiBps", "2048"}});
    ExpectSettings(config.settings, {.clientName = "Front desk",
                                     .clientIdentifier = std::string(64, 'A'),
                                     .installationKey = "House key 2024",
                                     .logLevel = LogLevel::Info,
                                     .scanIntervalSeconds = 720,
                                     .serverListenPort = 50123,
                                     .serverAddress = "storage.lan",
                                     .resolvedServerAddress = "",
                                     .sourceAddress = "192.168.1.20",
                                     .activateRelayService = true,
                                     .relayServiceIdentifier = "AB12CD",
                                     .showBalloonMessages = true,
                                     .setClientFolderIcon = false,
                                     .discSpaceWarningLevel = 15,
                                     .discSpaceErrorLevel = 5,
                                     .peerFeatures = false,
                                     .transferStreams = 6,
                                     .deletionGuardPercent = 25,
                                     .deletionGuardCount = 40,
                                     .ignoreEditorTempFiles = false,
                                     .trashDays = 7,
                                     .maxUploadKiBps = 512,
                                     .maxDownloadKiBps = 2048});
    EXPECT_TRUE(config.warnings.empty());
}

TEST_F(ConfigReadTest, ABandwidthLimitOutOfRangeIsRefusedByNameAndTheRestStands) {
    ClientConfiguration config =
        ReadText(ConfigBuilder()
                     .General({{"ClientName", "Front desk"}, {"MaxUploadKiBps", "-5"}, {"MaxDownloadKiBps", "20000000"}})
                     .Element("Project1", Project("Docs"))
                     .Text());
    EXPECT_EQ(config.settings.maxUploadKiBps, 0);
    EXPECT_EQ(config.settings.maxDownloadKiBps, 0);
    EXPECT_EQ(config.settings.clientName, "Front desk");
    EXPECT_EQ(config.projects.size(), 1u);
    ASSERT_EQ(config.warnings.size(), 2u);
    EXPECT_NE(config.warnings[0].find("MaxUploadKiBps '-5' refused"), std::string::npos) << config.warnings[0];
    EXPECT_NE(config.warnings[1].find("MaxDownloadKiBps '20000000' refused"), std::string::npos) << config.warnings[1];
}

TEST_F(ConfigReadTest, ListenPortOutsideOneTo65535IsRefusedByNameAndNoProjectRuns) {
    const struct {
        const char* port;
        bool refused;
    } cases[] = {{"70000", true}, {"65536", true}, {"0", true}, {"-1", true}, {"port", true},
                 {"1", false}, {"65535", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        report.balloons.clear();
        const ClientConfiguration config = ReadText(
            ConfigBuilder().General({{"ServerListenPort", c.port}}).Element("Project1", Project("Alpha")).Text());
        EXPECT_EQ(config.projects.empty(), c.refused);
        EXPECT_EQ(config.refusal.empty(), !c.refused);
        if (!c.refused) continue;
        EXPECT_EQ(config.refusal.rfind("ServerListenPort ", 0), 0u) << config.refusal;
        EXPECT_NE(config.refusal.find("from 1 to 65535"), std::string::npos) << config.refusal;
        ASSERT_EQ(report.balloons.size(), 1u);
        EXPECT_EQ(report.balloons[0].text, config.refusal);
        EXPECT_EQ(report.balloons[0].icon, BalloonIcon::Error);
    }
    // Through the relay the port is not used: a client installed for the relay may hold 0.
    const ClientConfiguration relayed = ReadText(ConfigBuilder()
                                                     .General({{"ServerListenPort", "0"}, {"ActivateRelayService", "true"}})
                                                     .Element("Project1", Project("Alpha"))
                                                     .Text());
    EXPECT_TRUE(relayed.refusal.empty());
    EXPECT_EQ(relayed.projects.size(), 1u);
}

TEST_F(ConfigReadTest, SourceAddressIsADottedIPv4AddressOrEmptyElseRefusedByName) {
    const struct {
        const char* text;
        bool refused;
    } cases[] = {{"127.0.0.12", false}, {"0.0.0.0", false}, {"255.255.255.255", false}, {"", false},
                 {"localhost", true}, {"127.0.0", true},  {"127.0.0.256", true}, {"127.0.0.01", true},
                 {"127.0.0.1.", true}, {"127..0.1", true}, {"::1", true},        {"1234.0.0.1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        report.balloons.clear();
        const ClientConfiguration config = ReadText(
            ConfigBuilder().General({{"SourceAddress", c.text}}).Element("Project1", Project("Alpha")).Text());
        EXPECT_EQ(config.projects.empty(), c.refused);
        if (!c.refused) {
            EXPECT_TRUE(config.refusal.empty()) << config.refusal;
            EXPECT_EQ(config.settings.sourceAddress, c.text);
            continue;
        }
        EXPECT_EQ(config.refusal.rfind(std::string("SourceAddress ") + c.text + " ", 0), 0u) << config.refusal;
        EXPECT_NE(config.refusal.find("dotted IPv4"), std::string::npos) << config.refusal;
        ASSERT_EQ(report.balloons.size(), 1u);
        EXPECT_EQ(report.balloons[0].icon, BalloonIcon::Error);
    }
}

TEST_F(ConfigReadTest, IntegersReadLeadingDigitsAndGiveZeroWithoutAny) {
    const struct {
        const char* element;
        const char* text;
        std::function<std::int32_t(const ClientSettings&)> field;
        std::int32_t expected;
    } cases[] = {
        {"ServerListenPort", " 42x", &ClientSettings::serverListenPort, 42},
        {"ServerListenPort", "+8080", &ClientSettings::serverListenPort, 8080},
        {"ServerListenPort", "port", &ClientSettings::serverListenPort, 0},
        {"ServerListenPort", "", &ClientSettings::serverListenPort, 50000},
        {"DiscSpaceWarningLevel", "15%", &ClientSettings::discSpaceWarningLevel, 15},
        {"DiscSpaceErrorLevel", "-2", &ClientSettings::discSpaceErrorLevel, -2},
        {"DiscSpaceErrorLevel", "- 2", &ClientSettings::discSpaceErrorLevel, 0},
        {"ScanIntervallProjects", " 42x", &ClientSettings::scanIntervalSeconds, 2520},
        {"ScanIntervallProjects", "1", &ClientSettings::scanIntervalSeconds, 60},
        {"ScanIntervallProjects", "0", &ClientSettings::scanIntervalSeconds, 0},
        {"ScanIntervallProjects", "-3", &ClientSettings::scanIntervalSeconds, -180},
        {"ScanIntervallProjects", "soon", &ClientSettings::scanIntervalSeconds, 0},
        {"ScanIntervallProjects", "2.5", &ClientSettings::scanIntervalSeconds, 120},
        // Minutes beyond what 32-bit seconds hold saturate rather than wrap around.
        {"ScanIntervallProjects", "35791394", &ClientSettings::scanIntervalSeconds, 35791394 * 60},
        {"ScanIntervallProjects", "35791395", &ClientSettings::scanIntervalSeconds, INT_MAX},
        {"ScanIntervallProjects", "99999999999", &ClientSettings::scanIntervalSeconds, INT_MAX},
        {"ScanIntervallProjects", "-99999999999", &ClientSettings::scanIntervalSeconds, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " '" + c.text + "'");
        EXPECT_EQ(c.field(ReadGeneral({{c.element, c.text}}).settings), c.expected);
    }
}

TEST_F(ConfigReadTest, BooleansAreTrueOnlyForTrueYesOrOneInAnyCapitals) {
    const struct {
        const char* element;
        const char* text;
        bool expected;
    } cases[] = {
        {"ShowBallonMessages", "true", true},   {"ShowBallonMessages", "tRuE", true},
        {"ShowBallonMessages", "YES", true},    {"ShowBallonMessages", "yEs", true},
        {"ShowBallonMessages", "1", true},      {"ShowBallonMessages", " yes\n", true},
        {"ShowBallonMessages", "on", false},    {"ShowBallonMessages", "01", false},
        {"ShowBallonMessages", "y", false},     {"ShowBallonMessages", "true!", false},
        {"ShowBallonMessages", "", false},      {"ActivateRelayService", "Yes", true},
        {"ActivateRelayService", "0", false},   {"SetClientFolderIcon", "", true},
        {"SetClientFolderIcon", "no", false},   {"SetClientFolderIcon", "on", false},
        {"SetClientFolderIcon", "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " '" + c.text + "'");
        const ClientSettings s = ReadGeneral({{c.element, c.text}}).settings;
        const bool value = std::string(c.element) == "ShowBallonMessages"     ? s.showBalloonMessages
                           : std::string(c.element) == "ActivateRelayService" ? s.activateRelayService
                                                                               : s.setClientFolderIcon;
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(ConfigReadTest, LogLevelTakesOnlyTheExactEnglishWords) {
    const struct {
        const char* text;
        LogLevel expected;
    } cases[] = {
        {"Error", LogLevel::Error},     {"Warning", LogLevel::Warning}, {"Info", LogLevel::Info},
        {" Info\t", LogLevel::Info},    {"info", LogLevel::Warning},    {"ERROR", LogLevel::Warning},
        {"Information", LogLevel::Warning}, {"Fehler", LogLevel::Warning}, {"2", LogLevel::Warning},
        {"", LogLevel::Warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadGeneral({{"LogLevel", c.text}}).settings.logLevel, c.expected);
    }
}

TEST_F(ConfigReadTest, TextsAreTrimmedAndTheRelayIdentifierUpperCased) {
    ClientConfiguration config = ReadGeneral({{"ClientName", " \t Office PC\r\n "},
                                              {"ServerAddress", "\n  192.168.1.5 \t"},
                                              {"RelayServiceIdentifier", "  qlt-ab12cd\xc3\xa4 "}});
    EXPECT_EQ(config.settings.clientName, "Office PC");
    EXPECT_EQ(config.settings.serverAddress, "192.168.1.5");
    // Only ASCII letters change; the bytes of "ä" stay as they are.
    EXPECT_EQ(config.settings.relayServiceIdentifier, "QLT-AB12CD\xc3\xa4");
}

TEST_F(ConfigReadTest, EncryptedKeyThatDoesNotDecryptGivesAnEmptyKey) {
    const std::string cases[] = {"zz", "0123456789abcdef", EncryptText("House key", site).substr(2)};
    for (const std::string& stored : cases) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(ReadGeneral({{"GlobalKey", stored}}).settings.installationKey, "");
    }
    // A key stored with another site's key is not this site's key either.
    SiteSettings other = site;
    other.storedTextKey = "AnotherSiteKey16";
    EXPECT_NE(ReadGeneral({{"GlobalKey", EncryptText("House key", other)}}).settings.installationKey, "House key");
}

TEST_F(ConfigReadTest, ServerAddressIsResolvedOnceAfterTheGeneralValuesAreRead) {
    ClientConfiguration config =
        ReadText(ConfigBuilder()
                     .General({{"ClientName", "Desk"}, {"ServerAddress", " myhost.example "}, {"ServerListenPort", "7"}})
                     .Element("Project1", Project("Alpha"))
                     .Text());
    ASSERT_EQ(resolver.seen.size(), 1u);
    EXPECT_EQ(resolver.seen[0].serverAddress, "myhost.example");
    EXPECT_EQ(resolver.seen[0].clientName, "Desk");
    EXPECT_EQ(resolver.seen[0].serverListenPort, 7);
    EXPECT_EQ(config.settings.resolvedServerAddress, "resolved:myhost.example");
    EXPECT_EQ(config.settings.serverAddress, "myhost.example");
}

TEST_F(ConfigReadTest, ProjectIsReadWithItsNumberElementNameAndPlainPassword) {
    ClientConfiguration config = ReadText(ConfigBuilder()
                                              .General({})
                                              .Element("Project1", {{"Projectname", " Photos "},
                                                                    {"Rootpath", "/data/photos\t"},
                                                                    {"Username", "\nben"},
                                                                    {"Userpassword", EncryptText("pa ss\xc3\xbc", site)}})
                                              .Element("Project2", Project("Letters", "second"))
                                              .Text());
    ASSERT_EQ(config.projects.size(), 2u);
    const ProjectRecord& first = *config.projects[0];
    EXPECT_EQ(first.projectName, "Photos");
    EXPECT_EQ(first.projectNumber, 1);
    EXPECT_EQ(first.elementName, "Project1");
    EXPECT_EQ(first.rootFolder, "/data/photos");
    EXPECT_EQ(first.userName, "ben");
    EXPECT_EQ(first.UserPassword(), "pa ss\xc3\xbc");
    EXPECT_EQ(first.clientName, "");
    EXPECT_FALSE(first.active);
    EXPECT_FALSE(first.IsPasswordChangePending());
    EXPECT_TRUE(first.folderFilters.empty());
    EXPECT_TRUE(first.fileFilters.empty());
    const ProjectRecord& second = *config.projects[1];
    EXPECT_EQ(second.projectName, "Letters");
    EXPECT_EQ(second.projectNumber, 2);
    EXPECT_EQ(second.elementName, "Project2");
    EXPECT_EQ(second.UserPassword(), "second");
}

TEST_F(ConfigReadTest, ProjectListEndsAtTheFirstGapInTheNumbering) {
    const struct {
        std::vector<int> present;
        std::vector<std::string> expected;
    } cases[] = {
        {{1, 2, 4}, {"P1", "P2"}},
        {{1, 3}, {"P1"}},
        {{2, 3}, {}},
        {{1, 2, 3}, {"P1", "P2", "P3"}},
        {{3, 1, 2}, {"P1", "P2", "P3"}},  // the number counts, not the place in the file
        {{0, 1}, {"P1"}},
    };
    for (const auto& c : cases) {
        ConfigBuilder builder;
        builder.General({});
        std::string trace;
        for (int n : c.present) {
            builder.Element("Project" + std::to_string(n), Project("P" + std::to_string(n)));
            trace += std::to_string(n) + " ";
        }
        SCOPED_TRACE(trace);
        ClientConfiguration config = ReadText(builder.Text());
        std::vector<std::string> names;
        for (const auto& record : config.projects) names.push_back(record->projectName);
        EXPECT_EQ(names, c.expected);
    }
}

TEST_F(ConfigReadTest, ProjectMissingARequiredValueEndsTheList) {
    const char* const required[] = {"Projectname", "Rootpath", "Username", "Userpassword"};
    for (const char* element : required) {
        for (const char* replacement : {"(missing)", "", " \t\n"}) {
            SCOPED_TRACE(std::string(element) + " '" + replacement + "'");
            Elements second;
            for (const auto& child : Project("P2")) {
                if (child.first != element) second.push_back(child);
                else if (std::string(replacement) != "(missing)") second.emplace_back(element, replacement);
            }
            ClientConfiguration config = ReadText(ConfigBuilder()
                                                      .General({})
                                                      .Element("Project1", Project("P1"))
                                                      .Element("Project2", second)
                                                      .Element("Project3", Project("P3"))
                                                      .Text());
            ASSERT_EQ(config.projects.size(), 1u);
            EXPECT_EQ(config.projects[0]->projectName, "P1");
        }
    }
}

TEST_F(ConfigReadTest, FiltersStopAtTheFirstGapAndAtOneHundred) {
    auto numbered = [](const std::string& prefix, std::vector<int> numbers) {
        Elements elements;
        for (int n : numbers) elements.emplace_back(prefix + std::to_string(n), "f" + std::to_string(n));
        return elements;
    };
    std::vector<int> oneToHundredAndOne;
    for (int n = 1; n <= 101; ++n) oneToHundredAndOne.push_back(n);
    std::vector<std::string> firstHundred;
    for (int n = 1; n <= 100; ++n) firstHundred.push_back("f" + std::to_string(n));

    const struct {
        std::vector<int> numbers;
        std::vector<std::string> expected;
    } cases[] = {
        {{}, {}},
        {{1, 2, 3}, {"f1", "f2", "f3"}},
        {{1, 3}, {"f1"}},
        {{2, 3}, {}},
        {{3, 2, 1}, {"f1", "f2", "f3"}},
        {oneToHundredAndOne, firstHundred},
    };
    for (const char* prefix : {"FilterFolder", "FilterFile"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(prefix) + " " + std::to_string(c.numbers.size()));
            Elements project = Project("P1");
            for (auto& filter : numbered(prefix, c.numbers)) project.push_back(filter);
            ClientConfiguration config = ReadText(ConfigBuilder().General({}).Element("Project1", project).Text());
            ASSERT_EQ(config.projects.size(), 1u);
            const bool folders = std::string(prefix) == "FilterFolder";
            EXPECT_EQ(folders ? config.projects[0]->folderFilters : config.projects[0]->fileFilters, c.expected);
            EXPECT_TRUE((folders ? config.projects[0]->fileFilters : config.projects[0]->folderFilters).empty());
        }
    }
}

TEST_F(ConfigReadTest, FilterTextsAreTrimmedAndAnEmptyOneEndsTheList) {
    Elements project = Project("P1");
    project.insert(project.end(), {{"FilterFolder1", "  Temp \t"},
                                   {"FilterFolder2", "  "},
                                   {"FilterFolder3", "Cache"},
                                   {"FilterFile1", ".tmp"},
                                   {"FilterFile2", "~$ "}});
    ClientConfiguration config = ReadText(ConfigBuilder().General({}).Element("Project1", project).Text());
    ASSERT_EQ(config.projects.size(), 1u);
    EXPECT_EQ(config.projects[0]->folderFilters, (std::vector<std::string>{"Temp"}));
    EXPECT_EQ(config.projects[0]->fileFilters, (std::vector<std::string>{".tmp", "~$"}));
}

TEST_F(ConfigReadTest, FirstElementOfEachNameCounts) {
    ClientConfiguration config = ReadText(
        "<QuilletClient_Config><General><ClientName>First</ClientName><ClientName>Second</ClientName></General>"
        "<General><ServerAddress>ignored</ServerAddress></General></QuilletClient_Config>");
    EXPECT_EQ(config.settings.clientName, "First");
    EXPECT_EQ(config.settings.serverAddress, "");
}

}  // namespace
}  // namespace quillet
