#include "shared/site_settings.h"

#include "platform/environment.h"
#include "platform/file_system.h"
#include "shared/version.h"
#include "shared/xml_file.h"

#include <cctype>
#include <functional>
#include <vector>

namespace quillet {
namespace {

enum class Form { LettersDigits, Hex, Byte, Url, Domain, Path };

struct Field {
    const char* element;
    std::size_t length;  // exact length for LettersDigits and Hex; 0 for free forms
    Form form;
    std::function<std::string&(SiteSettings&)> text;  // unused for Form::Byte
};

bool IsLetterOrDigit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::vector<Field> Fields() {
    return {
        {"StoredTextKey", 16, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.storedTextKey; }},
        {"PasswordSaltPrefix", 7, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.passwordSaltPrefix; }},
        {"PasswordSaltSuffix", 5, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.passwordSaltSuffix; }},
        {"SessionKeyPrefix", 16, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.sessionKeyPrefix; }},
        {"RelayKeyPrefix", 6, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.relayKeyPrefix; }},
        {"RelayKeyMiddle", 12, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.relayKeyMiddle; }},
        {"RelayKeySuffix", 5, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.relayKeySuffix; }},
        {"PreConfigKeyPrefix", 8, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.preConfigKeyPrefix; }},
        {"PreConfigKeySuffix", 6, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.preConfigKeySuffix; }},
        {"DiscoveryMask", 32, Form::Hex, [](SiteSettings& s) -> std::string& { return s.discoveryMask; }},
        {"SetupKey54Prefix", 4, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.setupKey54.prefix; }},
        {"SetupKey54Suffix", 5, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.setupKey54.suffix; }},
        {"SetupKey52Prefix", 5, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.setupKey52.prefix; }},
        {"SetupKey52Suffix", 6, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.setupKey52.suffix; }},
        {"SetupKey51Prefix", 5, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.setupKey51.prefix; }},
        {"SetupKey51Suffix", 5, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.setupKey51.suffix; }},
        {"SetupKey45Prefix", 5, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.setupKey45.prefix; }},
        {"SetupKey45Suffix", 5, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.setupKey45.suffix; }},
        {"SetupKey46Prefix", 4, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.setupKey46.prefix; }},
        {"SetupKey46Suffix", 5, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.setupKey46.suffix; }},
        {"SetupKey44Prefix", 5, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.setupKey44.prefix; }},
        {"SetupKey44Suffix", 6, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.setupKey44.suffix; }},
        {"PresetGlobalKey", 15, Form::LettersDigits, [](SiteSettings& s) -> std::string& { return s.presetGlobalKey; }},
        {"WebServiceUrl", 0, Form::Url, [](SiteSettings& s) -> std::string& { return s.webServiceUrl; }},
        {"RelayDirectoryUrl", 0, Form::Url, [](SiteSettings& s) -> std::string& { return s.relayDirectoryUrl; }},
        {"VendorWebsite", 0, Form::Url, [](SiteSettings& s) -> std::string& { return s.vendorWebsite; }},
        {"VendorDomain", 0, Form::Domain, [](SiteSettings& s) -> std::string& { return s.vendorDomain; }},
        {"CaBundle", 0, Form::Path, [](SiteSettings& s) -> std::string& { return s.caBundle; }},
    };
}

// "" when the value has the element's form; otherwise what is wrong with it.
std::string CheckForm(const Field& field, const std::string& value) {
    switch (field.form) {
        case Form::LettersDigits:
            if (value.size() != field.length)
                return "must have exactly " + std::to_string(field.length) + " characters";
            for (char c : value)
                if (!IsLetterOrDigit(c)) return "may hold only letters and digits";
            return {};
        case Form::Hex:
            if (value.size() != field.length)
                return "must have exactly " + std::to_string(field.length) + " hexadecimal digits";
            for (char c : value)
                if (!IsLowerHex(c)) return "may hold only the digits 0-9 and a-f";
            return {};
        case Form::Url:
            if (value.rfind("https://", 0) != 0 && value.rfind("http://", 0) != 0)
                return "must be an address starting with https://";
            for (char c : value)
                if (static_cast<unsigned char>(c) <= ' ') return "may not hold blanks or control characters";
            return {};
        case Form::Domain:
            if (value.empty()) return "may not be empty";
            for (char c : value)
                if (!IsLetterOrDigit(c) && c != '.' && c != '-') return "may hold only letters, digits, '.' and '-'";
            return {};
        case Form::Path:
        case Form::Byte:
            return {};
    }
    return {};
}

}  // namespace

SiteSettingsResult LoadSiteSettingsFile(const std::string& path) {
    SiteSettingsResult result;
    result.settings = SiteSettings::BuiltIn();
    result.source = path;
    CXmlFile xml;
    if (!xml.Load(path) || !xml.FindElement({"QuilletSite"})) {
        result.error = "site settings " + path + ": not a readable QuilletSite XML file";
        return result;
    }
    SiteSettings loaded = SiteSettings::BuiltIn();
    for (const auto& field : Fields()) {
        // An element that is missing keeps the built-in value; one that is present must be valid
        // (CaBundle may be empty: no CA file of our own).
        if (!xml.FindElement({"QuilletSite", field.element})) continue;
        std::string value = xml.GetValue({"QuilletSite"}, field.element);
        if (field.form == Form::Path && value.empty()) continue;
        if (std::string problem = CheckForm(field, value); !problem.empty()) {
            result.error = "site settings " + path + ": " + field.element + " " + problem;
            return result;
        }
        field.text(loaded) = value;
    }
    if (xml.FindElement({"QuilletSite", "StoredTextMask"})) {
        std::string value = xml.GetValue({"QuilletSite"}, "StoredTextMask");
        bool digits = !value.empty() && value.size() <= 3;
        for (char c : value) digits = digits && c >= '0' && c <= '9';
        if (!digits || std::stoi(value) > 255) {
            result.error = "site settings " + path + ": StoredTextMask must be a number from 0 to 255";
            return result;
        }
        loaded.storedTextMask = static_cast<std::uint8_t>(std::stoi(value));
    }
    result.settings = loaded;
    return result;
}

SiteSettingsResult LoadSiteSettings() {
    return FindSiteSettings(platform::GetEnv("QUILLET_SITE"), platform::ExecutableFolder());
}

SiteSettingsResult FindSiteSettings(const std::optional<std::string>& named, const std::string& programFolder) {
    if (named && !named->empty()) return LoadSiteSettingsFile(*named);
    for (const std::string& candidate : {programFolder + "/config/QuilletSite.xml",
                                         programFolder + "/" + kSettingsFolderFromPrograms + "/QuilletSite.xml",
                                         programFolder + "/" + kShareFolderFromPrograms + "/QuilletSite.xml"})
        if (platform::Exists(candidate)) return LoadSiteSettingsFile(candidate);
    SiteSettingsResult result;
    result.settings = SiteSettings::BuiltIn();
    return result;
}

}  // namespace quillet
