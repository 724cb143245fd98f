#pragma once
// Shared pieces of the configuration tests: a site of our own, a base folder with a Config folder,
// a builder for configuration files, and receivers that record what the reader hands on.

#include "client/sync/config_report.h"
#include "client/sync/read_configuration.h"
#include "client/sync/server_address_resolver.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quillet::test {

// Its own key and mask, so that no expectation hangs on the built-in values.
inline SiteSettings ConfigTestSite() {
    SiteSettings site = SiteSettings::BuiltIn();
    site.storedTextKey = "Cfg7estKeyTexts1";
    site.storedTextMask = 0x3c;
    site.presetGlobalKey = "PresetKey15char";
    return site;
}

inline MessageTable EnglishMessages() {
    MessageTable table;
    LoadMessageTable(table, 0x0409);
    return table;
}

struct Balloon {
    std::string text;
    int seconds = 0;
    BalloonIcon icon = BalloonIcon::Information;
};

class RecordingReport final : public ConfigReport {
public:
    void ShowBalloon(const std::string& text, int seconds, BalloonIcon icon) override {
        balloons.push_back({text, seconds, icon});
    }
    std::vector<Balloon> balloons;
};

// Stands in for the dynamic-address lookup, which is not part of these tests: it records what it
// was given and derives a visibly different address, so a test can tell that the result is used.
class RecordingResolver final : public ServerAddressResolver {
public:
    void ResolveServerAddress(ClientSettings& settings) override {
        seen.push_back(settings);
        settings.resolvedServerAddress = "resolved:" + settings.serverAddress;
    }
    std::vector<ClientSettings> seen;
};

// One project element's children, in the order written.
using Elements = std::vector<std::pair<std::string, std::string>>;

// Builds "<QuilletClient_Config>" with a General element and project elements of any names.
class ConfigBuilder {
public:
    ConfigBuilder& General(Elements elements) {
        general_ = std::move(elements);
        hasGeneral_ = true;
        return *this;
    }
    ConfigBuilder& Element(std::string name, Elements children) {
        elements_.emplace_back(std::move(name), std::move(children));
        return *this;
    }
    ConfigBuilder& Root(std::string name) {
        root_ = std::move(name);
        return *this;
    }
    [[nodiscard]] std::string Text() const {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root_ + ">\n";
        if (hasGeneral_) text += Block("General", general_);
        for (const auto& [name, children] : elements_) text += Block(name, children);
        return text + "</" + root_ + ">\n";
    }

private:
    static std::string Block(const std::string& name, const Elements& children) {
        std::string text = "  <" + name + ">\n";
        for (const auto& [child, value] : children) text += "    <" + child + ">" + value + "</" + child + ">\n";
        return text + "  </" + name + ">\n";
    }

    std::string root_ = "QuilletClient_Config";
    Elements general_;
    bool hasGeneral_ = false;
    std::vector<std::pair<std::string, Elements>> elements_;
};

// A base folder with its Config folder.
class ConfigBase {
public:
    ConfigBase() { std::filesystem::create_directories(folder_ / "Config"); }
    [[nodiscard]] const std::string& Path() const { return folder_.Path(); }
    [[nodiscard]] std::string FilePath() const { return folder_ / "Config/QuilletClient.xml"; }
    void Write(const std::string& text) const { (void)folder_.Write("Config/QuilletClient.xml", text); }
    [[nodiscard]] std::string Read() const { return TempFolder::Read(FilePath()); }

private:
    TempFolder folder_;
};

}  // namespace quillet::test
