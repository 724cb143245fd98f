#pragma once
// Links of the freedesktop kind: ".desktop" files for the desktop folder (a link to the root
// folder), the application menu and the autostart folder, in place of shell links.

#include <string>
#include <vector>

namespace quillet::setup {

struct DesktopEntry {
    std::string text;  // the whole file; empty when a value cannot be written in an entry
};

// A "Link" entry to url.
[[nodiscard]] DesktopEntry LinkEntry(const std::string& name, const std::string& url);
// An "Application" entry that starts arguments (absolute program path first) in workingFolder.
[[nodiscard]] DesktopEntry ApplicationEntry(const std::string& name, const std::string& comment,
                                            const std::vector<std::string>& arguments,
                                            const std::string& workingFolder);
// The Exec value of an argument vector: each argument quoted where the entry rules ask for it.
// "" when an argument holds a line break or other control character, which no entry can carry.
[[nodiscard]] std::string ExecLine(const std::vector<std::string>& arguments);

// Writes the entry, creating its folder when missing; false for an empty entry or a failed write.
[[nodiscard]] bool WriteDesktopEntry(const std::string& path, const DesktopEntry& entry);

// The desktop folder from the text of user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/..."), else
// home + "/Desktop".
[[nodiscard]] std::string DesktopFolder(const std::string& userDirsText, const std::string& home);

}  // namespace quillet::setup
