#pragma once
// StorePassword: the rewrite of a project's password after the server accepted a change. Runs on
// the user-interface thread.

#include <string>

namespace quillet {

class ProjectRecord;
struct SiteSettings;

// Writes the stored encrypted form of the record's new password into the record's element of the
// configuration file under the base folder, leaving every other value as it is. Then, whether or
// not the file was written, the new password becomes the record's user password. A password whose
// stored form would not read back is not written, so the file keeps the old one; so does a file
// that is read-only or held by another program. The file is replaced as a whole, with its rights,
// never left half written. true when the file now holds the new password.
bool StorePassword(const std::string& baseFolder, ProjectRecord& record, const SiteSettings& site);

}  // namespace quillet
