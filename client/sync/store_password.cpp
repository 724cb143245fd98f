#include "client/sync/store_password.h"

#include "client/sync/project_record.h"
#include "client/sync/read_configuration.h"
#include "platform/file_mode.h"
#include "platform/file_system.h"
#include "shared/text_forms.h"
#include "shared/xml_file.h"

namespace quillet {
namespace {

bool WriteStoredPassword(const std::string& path, const std::string& elementName, const std::string& stored) {
    // A file that cannot be written in place (read-only, or held by another program) is not
    // replaced behind its owner's back.
    if (platform::IsLockedForWriting(path)) return false;
    CXmlFile xml;
    if (!xml.Load(path)) return false;
    if (!xml.SetExistingValue({"QuilletClient_Config", elementName}, "Userpassword", stored)) return false;
    std::string text = xml.ToText();
    // Replaced whole, so that a crash or a full disk leaves the old file or the new one; and
    // readable by this user only, whatever the old file allowed: the stored forms in it are only
    // as safe as the file.
    return !text.empty() && platform::WritePrivateFile(path, text);
}

}  // namespace

bool StorePassword(const std::string& baseFolder, ProjectRecord& record, const SiteSettings& site) {
    const std::string newPassword = record.NewPassword();
    const std::string stored = EncryptText(newPassword, site);
    // An empty stored form would end the project list at the next start, and one that does not
    // decrypt back would log in with the wrong password; either is worse than the old password.
    const bool readsBack = !stored.empty() && DecryptText(stored, site) == newPassword;
    const bool written = readsBack && WriteStoredPassword(ConfigurationFilePath(baseFolder), record.elementName, stored);
    record.SetUserPassword(newPassword);
    return written;
}

}  // namespace quillet
