#include "remote/pre_configuration.h"

#include "platform/file_mode.h"
#include "platform/file_system.h"
#include "shared/client_pre_configuration.h"
#include "shared/text_forms.h"
#include "shared/xml_file.h"

namespace quillet::remote {
namespace {

const CXmlFile::Path kRoot{kPreConfigurationRoot};

// A document of another kind would otherwise read as a file of empty values and wipe the fields.
bool LoadPreConfigurationFile(CXmlFile& file, const std::string& path) {
    return file.Load(path) && file.FindElement(kRoot) != nullptr;
}

std::optional<std::string> Decrypted(const std::string& stored, const SiteSettings& site) {
    if (stored.empty()) return std::nullopt;
    return DecryptText(stored, site);
}

}  // namespace

std::optional<PreConfiguration> ReadPreConfiguration(const std::string& path,
                                                     const SiteSettings& site) {
    const std::optional<ClientPreConfiguration> file = ReadClientPreConfiguration(path);
    if (!file) return std::nullopt;
    PreConfiguration values;
    // The setup writes the address as "Server" and never "Local_IP", which only a file made by
    // hand may hold: without this the field would stay empty for every file the setup wrote.
    values.address = file->localIp.empty() ? file->server : file->localIp;
    values.port = file->listenPort;
    values.globalKey = Decrypted(file->globalKey, site);
    values.password = Decrypted(file->passwordRemote, site);
    return values;
}

StoreResult StoreRemotePassword(const std::string& path, const std::string& password,
                                const SiteSettings& site) {
    CXmlFile file;
    if (!LoadPreConfigurationFile(file, path)) return StoreResult::NotLoaded;
    // A read-only file is not replaced behind its owner's back; the new one holds a password and
    // is readable by this user only.
    if (platform::IsLockedForWriting(path) || !file.SetValue(kRoot, "PasswordRemote", EncryptText(password, site)) ||
        !platform::WritePrivateFile(path, file.ToText())) {
        return StoreResult::NotSaved;
    }
    return StoreResult::Saved;
}

}  // namespace quillet::remote
