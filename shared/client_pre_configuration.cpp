#include "shared/client_pre_configuration.h"

#include "platform/file_mode.h"
#include "shared/xml_file.h"

#include <algorithm>

namespace quillet {
namespace {

const CXmlFile::Path kRoot{kClientPreConfigurationRoot};

}  // namespace

std::optional<ClientPreConfiguration> ReadClientPreConfiguration(const std::string& path) {
    CXmlFile file;
    if (!file.Load(path) || file.FindElement(kRoot) == nullptr) return std::nullopt;
    auto value = [&file](const char* name) { return file.GetValue(kRoot, name); };
    ClientPreConfiguration v;
    v.server = value("Server");
    v.listenPort = value("ListenPort");
    v.globalKey = value("GlobalKey");
    v.passwordRemote = value("PasswordRemote");
    v.isVm = file.GetBool(kRoot, "IsVM", false);
    v.wwwPort = value("WWWPort");
    v.relayServiceIdentifier = value("RelayServiceIdentifier");
    v.projectName = value("Projectname");
    v.userName = value("Username");
    v.userPassword = value("Userpassword");
    v.localIp = value("Local_IP");
    return v;
}

std::string ClientPreConfigurationText(const ClientPreConfiguration& v) {
    CXmlFile file;
    const std::string empty = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") +
                              kClientPreConfigurationRoot + "/>\n";
    if (!file.LoadFromText(empty)) return {};
    const std::pair<const char*, const std::string*> elements[] = {
        {"Server", &v.server},
        {"ListenPort", &v.listenPort},
        {"GlobalKey", &v.globalKey},
        {"PasswordRemote", &v.passwordRemote},
        {"IsVM", nullptr},
        {"WWWPort", &v.wwwPort},
        {"RelayServiceIdentifier", &v.relayServiceIdentifier},
        {"Projectname", &v.projectName},
        {"Username", &v.userName},
        {"Userpassword", &v.userPassword},
    };
    for (const auto& [name, text] : elements)
        if (!file.SetValue(kRoot, name, text ? *text : (v.isVm ? "true" : "false"))) return {};
    return file.ToText();
}

bool WriteClientPreConfiguration(const std::string& path, const ClientPreConfiguration& values) {
    const std::string text = ClientPreConfigurationText(values);
    return !text.empty() && platform::WritePrivateFile(path, text);
}

std::string DefaultPreConfigurationName(const std::string& project, const std::string& user) {
    std::string name = "QLT_" + project + "_" + user + ".xml";
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

}  // namespace quillet
