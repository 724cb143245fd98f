#include "remote/pre_configuration.h"

#include "shared/text_forms.h"
#include "shared/xml_file.h"

namespace quillet::remote {
namespace {

const CXmlFile::Path kRoot{kPreConfigurationRoot};

// A document of another kind would otherwise read as a file of empty values and wipe the fields.
bool LoadPreConfigurationFile(CXmlFile& file, const std::string& path) {
    return file.Load(path) && file.FindElement(kRoot) != nullptr;
}

std::optional<std::string> DecryptedValue(const CXmlFile& file, const std::string& name,
                                          const SiteSettings& site) {
    const std::string stored = file.GetValue(kRoot, name);
    if (stored.empty()) return std::nullopt;
    return DecryptText(stored, site);
}

}  // namespace

std::optional<PreConfiguration> ReadPreConfiguration(const std::string& path,
                                                     const SiteSettings& site) {
    CXmlFile file;
    if (!LoadPreConfigurationFile(file, path)) return std::nullopt;
    PreConfiguration values;
    values.address = file.GetValue(kRoot, "Local_IP");
    values.port = file.GetValue(kRoot, "ListenPort");
    values.globalKey = DecryptedValue(file, "GlobalKey", site);
    values.password = DecryptedValue(file, "PasswordRemote", site);
    return values;
}

StoreResult StoreRemotePassword(const std::string& path, const std::string& password,
                                const SiteSettings& site) {
    CXmlFile file;
    if (!LoadPreConfigurationFile(file, path)) return StoreResult::NotLoaded;
    if (!file.SetValue(kRoot, "PasswordRemote", EncryptText(password, site)) || !file.Save()) {
        return StoreResult::NotSaved;
    }
    return StoreResult::Saved;
}

}  // namespace quillet::remote
