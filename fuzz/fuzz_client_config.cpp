// ReadConfiguration over arbitrary bytes as the configuration file, then the password rewrite of
// the first project: whatever the file holds, the reader's results keep their rules, and a
// rewrite never costs a project or leaves a password that does not read back.

#include "client/sync/read_configuration.h"
#include "client/sync/store_password.h"
#include "platform/file_system.h"
#include "shared/file_neu.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace quillet;

class CopyResolver final : public ServerAddressResolver {
public:
    void ResolveServerAddress(ClientSettings& settings) override { settings.resolvedServerAddress = settings.serverAddress; }
};

class CountingReport final : public ConfigReport {
public:
    void ShowBalloon(const std::string&, int, BalloonIcon) override { ++balloons; }
    int balloons = 0;
};

// The base folder of every run, removed when the fuzzer ends.
struct BaseFolder {
    BaseFolder() : path(platform::MakeTempFolder("quillet-fuzz-config-")) {}
    ~BaseFolder() {
        if (!path.empty()) (void)platform::RemoveTree(path);
    }
    std::string path;
};

bool IsTrimmed(const std::string& text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    return text.empty() || (!space(text.front()) && !space(text.back()));
}

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckConfiguration(const ClientConfiguration& config, int balloons) {
    // One balloon for a file that cannot be read or a value that is refused, none otherwise.
    Check(balloons == ((!config.loaded || !config.refusal.empty()) ? 1 : 0));
    Check(config.refusal.empty() || config.projects.empty());
    const std::int32_t port = config.settings.serverListenPort;
    Check(!config.loaded || config.refusal.empty() ==
                                (config.settings.activateRelayService || (port >= 1 && port <= 65535)));
    const int level = static_cast<int>(config.settings.logLevel);
    Check(level >= 0 && level <= 2);
    Check(!config.settings.clientName.empty() || !config.loaded);
    for (char c : config.settings.relayServiceIdentifier) Check(c < 'a' || c > 'z');
    for (std::size_t i = 0; i < config.projects.size(); ++i) {
        const ProjectRecord& record = *config.projects[i];
        Check(record.projectNumber == static_cast<std::int32_t>(i + 1));
        Check(record.elementName == "Project" + std::to_string(i + 1));
        Check(!record.projectName.empty() && !record.rootFolder.empty() && !record.userName.empty());
        Check(IsTrimmed(record.projectName) && IsTrimmed(record.rootFolder) && IsTrimmed(record.userName));
        for (const auto* filters : {&record.folderFilters, &record.fileFilters}) {
            Check(filters->size() <= kMaxProjectFilters);
            for (const std::string& filter : *filters) Check(!filter.empty() && IsTrimmed(filter));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const BaseFolder folder;
    const std::string& base = folder.path;
    static const SiteSettings site = SiteSettings::BuiltIn();
    static const MessageTable messages = [] {
        MessageTable table;
        LoadMessageTable(table, 0x0409);
        return table;
    }();
    if (base.empty()) std::abort();
    const std::string configFolder = base + "/Config";
    (void)platform::MakeFolder(configFolder);
    {
        CFileNeu file;
        if (!file.Open(ConfigurationFilePath(base), CFileNeu::OpenFlags::CreateWrite)) std::abort();
        if (size > 0 && !file.Write(data, size)) std::abort();
    }

    CopyResolver resolver;
    CountingReport report;
    ClientConfiguration config = ReadConfiguration(base, site, messages, resolver, report);
    CheckConfiguration(config, report.balloons);
    if (config.projects.empty()) return 0;

    ProjectRecord& first = *config.projects[0];
    first.SetPasswordChange(first.UserPassword(), "fuzz new password");
    const bool written = StorePassword(base, first, site);
    Check(first.UserPassword() == "fuzz new password");

    CountingReport againReport;
    ClientConfiguration again = ReadConfiguration(base, site, messages, resolver, againReport);
    CheckConfiguration(again, againReport.balloons);
    Check(again.projects.size() == config.projects.size());
    if (written) Check(again.projects[0]->UserPassword() == "fuzz new password");
    return 0;
}
