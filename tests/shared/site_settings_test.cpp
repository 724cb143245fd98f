#include "shared/site_settings.h"
#include "tests/support/environment.h"

#include "shared/version.h"
#include "shared/xml_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace quillet {
namespace {

std::string SiteFile(const std::string& elements) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuilletSite>" + elements + "</QuilletSite>\n";
}

TEST(SiteSettingsTest, ShippedFileHoldsTheBuiltInValues) {
    auto result = LoadSiteSettingsFile(std::string(QUILLET_SOURCE_DIR) + "/config/QuilletSite.xml");
    ASSERT_TRUE(result.ok()) << result.error;
    SiteSettings b = SiteSettings::BuiltIn();
    const SiteSettings& s = result.settings;
    EXPECT_EQ(s.storedTextKey, b.storedTextKey);
    EXPECT_EQ(s.storedTextMask, b.storedTextMask);
    EXPECT_EQ(s.passwordSaltPrefix + s.passwordSaltSuffix, b.passwordSaltPrefix + b.passwordSaltSuffix);
    EXPECT_EQ(s.sessionKeyPrefix, b.sessionKeyPrefix);
    EXPECT_EQ(s.relayKeyPrefix + s.relayKeyMiddle + s.relayKeySuffix,
              b.relayKeyPrefix + b.relayKeyMiddle + b.relayKeySuffix);
    EXPECT_EQ(s.preConfigKeyPrefix + s.preConfigKeySuffix, b.preConfigKeyPrefix + b.preConfigKeySuffix);
    EXPECT_EQ(s.discoveryMask, b.discoveryMask);
    for (auto [x, y] : {std::pair{s.setupKey54, b.setupKey54}, {s.setupKey52, b.setupKey52},
                        {s.setupKey51, b.setupKey51}, {s.setupKey45, b.setupKey45},
                        {s.setupKey46, b.setupKey46}, {s.setupKey44, b.setupKey44}}) {
        EXPECT_EQ(x.prefix, y.prefix);
        EXPECT_EQ(x.suffix, y.suffix);
    }
    EXPECT_EQ(s.presetGlobalKey, b.presetGlobalKey);
    EXPECT_EQ(s.webServiceUrl, b.webServiceUrl);
    EXPECT_EQ(s.relayDirectoryUrl, b.relayDirectoryUrl);
    EXPECT_EQ(s.vendorWebsite, b.vendorWebsite);
    EXPECT_EQ(s.vendorDomain, b.vendorDomain);
    EXPECT_EQ(s.caBundle, "");
}

TEST(SiteSettingsTest, MissingElementsKeepTheBuiltInValues) {
    test::TempFolder dir;
    auto result = LoadSiteSettingsFile(dir.Write("site.xml", SiteFile("<StoredTextKey>ABCDEFGHijklmn12</StoredTextKey>")));
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.settings.storedTextKey, "ABCDEFGHijklmn12");
    EXPECT_EQ(result.settings.sessionKeyPrefix, SiteSettings::BuiltIn().sessionKeyPrefix);
}

TEST(SiteSettingsTest, ValuesOfTheWrongFormAreRefusedWithTheirName) {
    struct Case {
        const char* element;
        const char* value;
    };
    const Case cases[] = {
        {"StoredTextKey", "short"},
        {"StoredTextKey", "ABCDEFGHijklmn1!"},
        {"PasswordSaltPrefix", "abcdefgh"},
        {"RelayKeyMiddle", ""},
        {"DiscoveryMask", "3F9A1C7E5B2D8046A1E9C3F75D2B8E60"},
        {"SetupKey44Suffix", "abc"},
        {"PresetGlobalKey", "0123456789abcdef"},
        {"StoredTextMask", "256"},
        {"StoredTextMask", "-1"},
        {"StoredTextMask", "x"},
        {"WebServiceUrl", "ftp://host"},
        {"VendorDomain", "a b"},
    };
    test::TempFolder dir;
    for (const auto& c : cases) {
        std::string xml = SiteFile(std::string("<") + c.element + ">" + c.value + "</" + c.element + ">");
        auto result = LoadSiteSettingsFile(dir.Write("site.xml", xml));
        EXPECT_FALSE(result.ok()) << c.element << "=" << c.value;
        EXPECT_NE(result.error.find(c.element), std::string::npos) << result.error;
    }
}

TEST(SiteSettingsTest, AnUnreadableFileIsRefused) {
    test::TempFolder dir;
    EXPECT_FALSE(LoadSiteSettingsFile(dir / "missing.xml").ok());
    EXPECT_FALSE(LoadSiteSettingsFile(dir.Write("bad.xml", "<QuilletSite>")).ok());
    EXPECT_FALSE(LoadSiteSettingsFile(dir.Write("other.xml", "<Other/>")).ok());
}

TEST(SiteSettingsTest, EnvironmentVariableNamesTheFile) {
    test::TempFolder dir;
    std::string path = dir.Write("site.xml", SiteFile("<StoredTextMask>7</StoredTextMask>"));
    test::SetEnvironment("QUILLET_SITE", path.c_str());
    auto result = LoadSiteSettings();
    test::UnsetEnvironment("QUILLET_SITE");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.source, path);
    EXPECT_EQ(result.settings.storedTextMask, 7);
}

// An installed layout: PREFIX/bin holds the program, PREFIX/share/quillet the shipped file and the
// settings folder (/etc/quillet for /usr) the administrator's. Each place holds its own
// StoredTextMask, so the result tells which file was read.
TEST(SiteSettingsTest, LookupTakesTheFirstPlaceThatHoldsAFile) {
    struct Case {
        const char* what;
        bool named, beside, settings, share;
        int expectedMask;  // -1: the built-in values
    };
    const Case cases[] = {
        {"the environment wins over every file", true, true, true, true, 1},
        {"the file beside the program wins over the installed ones", false, true, true, true, 2},
        {"the administrator's settings win over the shipped file", false, false, true, true, 4},
        {"the installation's shared file", false, false, false, true, 3},
        {"nothing found: built-in", false, false, false, false, -1},
    };
    for (const Case& c : cases) {
        test::TempFolder dir;
        const std::filesystem::path bin = std::filesystem::path(dir.Path()) / "root/usr/bin";
        const std::filesystem::path share = bin / kShareFolderFromPrograms;
        const std::filesystem::path settings = bin / kSettingsFolderFromPrograms;
        std::filesystem::create_directories(bin / "config");
        std::filesystem::create_directories(share);
        std::filesystem::create_directories(settings);
        std::optional<std::string> named;
        if (c.named) named = dir.Write("named.xml", SiteFile("<StoredTextMask>1</StoredTextMask>"));
        if (c.beside) std::ofstream(bin / "config/QuilletSite.xml") << SiteFile("<StoredTextMask>2</StoredTextMask>");
        if (c.share) std::ofstream(share / "QuilletSite.xml") << SiteFile("<StoredTextMask>3</StoredTextMask>");
        if (c.settings) std::ofstream(settings / "QuilletSite.xml") << SiteFile("<StoredTextMask>4</StoredTextMask>");
        const SiteSettingsResult result = FindSiteSettings(named, bin.string());
        ASSERT_TRUE(result.ok()) << c.what << ": " << result.error;
        if (c.expectedMask < 0) {
            EXPECT_EQ(result.source, "") << c.what;
            EXPECT_EQ(result.settings.storedTextMask, SiteSettings::BuiltIn().storedTextMask) << c.what;
        } else {
            EXPECT_EQ(result.settings.storedTextMask, c.expectedMask) << c.what;
        }
    }
}

}  // namespace
}  // namespace quillet
