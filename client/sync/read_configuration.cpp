#include "client/sync/read_configuration.h"

#include "client/sync/bandwidth_settings.h"
#include "platform/file_system.h"
#include "shared/added_slots.h"
#include "shared/dotted_address.h"
#include "shared/identifier_case.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"
#include "shared/xml_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quillet {
namespace {

constexpr int kSlotUnableToReadConfiguration = 294;

const char* const kRootElement = "QuilletClient_Config";
const char* const kGeneralElement = "General";
const char* const kDefaultClientName = "Client without name";

constexpr int kDefaultScanIntervalMinutes = 5;
constexpr int kDefaultListenPort = 50000;
constexpr int kDefaultDiscSpaceLevel = 1;
constexpr int kDefaultDeletionGuardPercent = 50;
constexpr int kDefaultDeletionGuardCount = 500;
constexpr int kDefaultTrashDays = 30;
constexpr int kDefaultTransferStreams = 4;
// More streams than this only crowd the server's client places.
constexpr int kMostTransferStreams = 16;

// Minutes to seconds. A huge or hugely negative number of minutes would overflow the 32-bit
// interval; it saturates instead, which no interval counter reaches either.
std::int32_t MinutesToSeconds(int minutes) {
    std::int64_t seconds = static_cast<std::int64_t>(minutes) * 60;
    if (seconds > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (seconds < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(seconds);
}

void ReadGeneral(const CXmlFile& xml, const SiteSettings& site, ClientSettings& settings) {
    const CXmlFile::Path general{kRootElement, kGeneralElement};
    settings.clientName = xml.GetValue(general, "ClientName");
    if (settings.clientName.empty()) settings.clientName = kDefaultClientName;
    settings.clientIdentifier = xml.GetValue(general, "ClientIdentifier");
    // A loaded file replaces the preset key even when it lacks one.
    settings.installationKey = DecryptText(xml.GetValue(general, "GlobalKey"), site);
    settings.logLevel = static_cast<LogLevel>(xml.GetLogLevel(general, "LogLevel"));
    settings.scanIntervalSeconds =
        MinutesToSeconds(xml.GetInt(general, "ScanIntervallProjects", kDefaultScanIntervalMinutes));
    settings.serverListenPort = xml.GetInt(general, "ServerListenPort", kDefaultListenPort);
    settings.serverAddress = xml.GetValue(general, "ServerAddress");
    settings.sourceAddress = xml.GetValue(general, "SourceAddress");
    settings.activateRelayService = xml.GetBool(general, "ActivateRelayService", false);
    settings.relayServiceIdentifier = UpperIdentifier(xml.GetValue(general, "RelayServiceIdentifier"));
    settings.showBalloonMessages = xml.GetBool(general, "ShowBallonMessages", false);
    settings.setClientFolderIcon = xml.GetBool(general, "SetClientFolderIcon", true);
    settings.discSpaceWarningLevel = xml.GetInt(general, "DiscSpaceWarningLevel", kDefaultDiscSpaceLevel);
    settings.discSpaceErrorLevel = xml.GetInt(general, "DiscSpaceErrorLevel", kDefaultDiscSpaceLevel);
    settings.peerFeatures = xml.GetBool(general, "PeerFeatures", true);
    settings.ignoreEditorTempFiles = xml.GetBool(general, "IgnoreEditorTempFiles", true);
    settings.transferStreams =
        std::clamp(xml.GetInt(general, "TransferStreams", kDefaultTransferStreams), 1, kMostTransferStreams);
    settings.deletionGuardPercent = xml.GetInt(general, "DeletionGuardPercent", kDefaultDeletionGuardPercent);
    settings.deletionGuardCount = xml.GetInt(general, "DeletionGuardCount", kDefaultDeletionGuardCount);
    settings.trashDays = xml.GetInt(general, "TrashDays", kDefaultTrashDays);
}

// prefix1, prefix2, … up to the first empty or missing one, at most kMaxProjectFilters.
std::vector<std::string> ReadFilters(const CXmlFile& xml, const CXmlFile::Path& project, const std::string& prefix) {
    std::vector<std::string> filters;
    while (filters.size() < kMaxProjectFilters) {
        std::string value = xml.GetValue(project, prefix + std::to_string(filters.size() + 1));
        if (value.empty()) break;
        filters.push_back(std::move(value));
    }
    return filters;
}

// The project of element "Project<number>", or nullptr when a required value is missing or empty.
std::unique_ptr<ProjectRecord> ReadProject(const CXmlFile& xml, const SiteSettings& site, std::int32_t number) {
    const std::string elementName = "Project" + std::to_string(number);
    const CXmlFile::Path path{kRootElement, elementName};
    std::string projectName = xml.GetValue(path, "Projectname");
    std::string rootFolder = xml.GetValue(path, "Rootpath");
    std::string userName = xml.GetValue(path, "Username");
    std::string storedPassword = xml.GetValue(path, "Userpassword");
    if (projectName.empty() || rootFolder.empty() || userName.empty() || storedPassword.empty()) return nullptr;

    auto record = std::make_unique<ProjectRecord>();
    record->projectName = std::move(projectName);
    record->projectNumber = number;
    record->rootFolder = std::move(rootFolder);
    record->userName = std::move(userName);
    record->SetUserPassword(DecryptText(storedPassword, site));
    record->elementName = elementName;
    record->folderFilters = ReadFilters(xml, path, "FilterFolder");
    record->fileFilters = ReadFilters(xml, path, "FilterFile");
    return record;
}

}  // namespace

std::string ConfigurationFilePath(const std::string& baseFolder) {
    return baseFolder + platform::kPathSeparator + "Config" + platform::kPathSeparator + "QuilletClient.xml";
}

ClientSettings ConfigurationPresets(const SiteSettings& site) {
    ClientSettings presets;
    presets.installationKey = site.presetGlobalKey;
    presets.logLevel = LogLevel::Warning;
    presets.scanIntervalSeconds = MinutesToSeconds(kDefaultScanIntervalMinutes);
    presets.serverListenPort = kDefaultListenPort;
    presets.serverAddress = "localhost";
    presets.activateRelayService = false;
    presets.relayServiceIdentifier.clear();
    presets.showBalloonMessages = false;
    presets.setClientFolderIcon = true;
    presets.discSpaceWarningLevel = kDefaultDiscSpaceLevel;
    presets.discSpaceErrorLevel = kDefaultDiscSpaceLevel;
    presets.peerFeatures = true;
    presets.ignoreEditorTempFiles = true;
    presets.transferStreams = kDefaultTransferStreams;
    presets.deletionGuardPercent = kDefaultDeletionGuardPercent;
    presets.deletionGuardCount = kDefaultDeletionGuardCount;
    presets.trashDays = kDefaultTrashDays;
    return presets;
}

ClientConfiguration ReadConfiguration(const std::string& baseFolder, const SiteSettings& site,
                                      const MessageTable& messages, ServerAddressResolver& resolver,
                                      ConfigReport& report) {
    ClientConfiguration configuration;
    configuration.settings = ConfigurationPresets(site);

    CXmlFile xml;
    if (!xml.Load(ConfigurationFilePath(baseFolder))) {
        report.ShowBalloon(messages[kSlotUnableToReadConfiguration], kBalloonSeconds, BalloonIcon::Error);
        return configuration;
    }
    configuration.loaded = true;

    ReadGeneral(xml, site, configuration.settings);
    const sync::BandwidthLimitsKiB limits = sync::ReadBandwidthLimits(xml, {}, configuration.warnings);
    configuration.settings.maxUploadKiBps = limits.uploadKiBps;
    configuration.settings.maxDownloadKiBps = limits.downloadKiBps;
    const std::int32_t port = configuration.settings.serverListenPort;
    // Through the relay the port is not used (a client installed for the relay may hold 0).
    if (!configuration.settings.activateRelayService && (port < 1 || port > 65535)) {
        // A wrapped port would send every session to some other service.
        configuration.refusal = "ServerListenPort " + std::to_string(port) + " " + messages[added_slot::kListenPortOutOfRange];
        report.ShowBalloon(configuration.refusal, kBalloonSeconds, BalloonIcon::Error);
        return configuration;
    }
    const std::string& source = configuration.settings.sourceAddress;
    if (!source.empty() && !IsDottedIPv4(source)) {
        // A name or a typo would fail every connection later, with no word of this setting.
        configuration.refusal = "SourceAddress " + source + " " + messages[added_slot::kSourceAddressInvalid];
        report.ShowBalloon(configuration.refusal, kBalloonSeconds, BalloonIcon::Error);
        return configuration;
    }
    resolver.ResolveServerAddress(configuration.settings);

    // The numbering has no gaps: the first project that is incomplete or missing ends the list.
    for (std::int32_t number = 1; number < std::numeric_limits<std::int32_t>::max(); ++number) {
        std::unique_ptr<ProjectRecord> record = ReadProject(xml, site, number);
        if (!record) break;
        configuration.projects.push_back(std::move(record));
    }
    return configuration;
}

}  // namespace quillet
