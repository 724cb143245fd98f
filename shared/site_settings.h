#pragma once
// The fixed values of one installation (keys, salts, masks, vendor hosts). Built-in defaults,
// overridden by config/QuilletSite.xml so that all programs and servers of a site agree.

#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

struct SetupKeyTemplate {
    std::string prefix;
    std::string suffix;
};

struct SiteSettings {
    std::string storedTextKey;       // 16
    std::uint8_t storedTextMask = 0;
    std::string passwordSaltPrefix;  // 7
    std::string passwordSaltSuffix;  // 5
    std::string sessionKeyPrefix;    // 16
    std::string relayKeyPrefix;      // 6
    std::string relayKeyMiddle;      // 12
    std::string relayKeySuffix;      // 5
    std::string preConfigKeyPrefix;  // 8
    std::string preConfigKeySuffix;  // 6
    std::string discoveryMask;       // 32 hex digits
    SetupKeyTemplate setupKey54;     // 4 + 5
    SetupKeyTemplate setupKey52;     // 5 + 6
    SetupKeyTemplate setupKey51;     // 5 + 5
    SetupKeyTemplate setupKey45;     // 5 + 5
    SetupKeyTemplate setupKey46;     // 4 + 5
    SetupKeyTemplate setupKey44;     // 5 + 6
    std::string presetGlobalKey;     // 15
    std::string webServiceUrl;
    std::string relayDirectoryUrl;
    std::string vendorWebsite;
    std::string vendorDomain;
    std::string caBundle;            // optional CA file for HTTPS verification

    // The values built into every program.
    static SiteSettings BuiltIn();
};

struct SiteSettingsResult {
    SiteSettings settings;
    std::string source;  // the file read, or "" for the built-in values
    std::string error;   // non-empty when a file was found but refused
    [[nodiscard]] bool ok() const { return error.empty(); }
};

// Reads one settings file over the built-in values. Any element of the wrong length or form is
// refused: the result carries an error naming the element and the built-in values.
[[nodiscard]] SiteSettingsResult LoadSiteSettingsFile(const std::string& path);
// Lookup order: the file named by $QUILLET_SITE, else config/QuilletSite.xml beside the program,
// else QuilletSite.xml in the installation's settings folder (/etc/quillet for a package: an
// upgrade keeps it), else the one in its share/quillet, else the built-in values.
[[nodiscard]] SiteSettingsResult LoadSiteSettings();
// The same lookup for a program in programFolder with named as the value of $QUILLET_SITE.
[[nodiscard]] SiteSettingsResult FindSiteSettings(const std::optional<std::string>& named,
                                                  const std::string& programFolder);

}  // namespace quillet
