#include "setup/desktop_entry.h"

#include "platform/file_mode.h"
#include "shared/file_neu.h"

#include <algorithm>
#include <sstream>

namespace quillet::setup {
namespace {

bool HasControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// A value of type string: backslashes doubled (the entry's own escape).
std::string Value(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

std::string QuotedArgument(const std::string& argument) {
    static const std::string kReserved = " \t\"'\\><~|&;$*?#()`";
    std::string field;
    for (char c : argument) field += c == '%' ? std::string("%%") : std::string(1, c);
    if (!field.empty() && field.find_first_of(kReserved) == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

DesktopEntry LinkEntry(const std::string& name, const std::string& url) {
    if (HasControl(name) || HasControl(url)) return {};
    return {"[Desktop Entry]\nType=Link\nName=" + Value(name) + "\nIcon=folder\nURL=" + Value(url) + "\n"};
}

std::string ExecLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& a : arguments) {
        if (HasControl(a)) return {};
        if (!line.empty()) line += ' ';
        line += QuotedArgument(a);
    }
    return line;
}

DesktopEntry ApplicationEntry(const std::string& name, const std::string& comment,
                              const std::vector<std::string>& arguments, const std::string& workingFolder) {
    const std::string exec = ExecLine(arguments);
    if (exec.empty() || HasControl(name) || HasControl(comment) || HasControl(workingFolder)) return {};
    return {"[Desktop Entry]\nType=Application\nName=" + Value(name) + "\nComment=" + Value(comment) +
            "\nExec=" + Value(exec) + "\nPath=" + Value(workingFolder) + "\nTerminal=false\n"};
}

bool WriteDesktopEntry(const std::string& path, const DesktopEntry& entry) {
    if (entry.text.empty()) return false;
    const std::string folder = CFileNeu::ParentFolder(path);
    if (!folder.empty()) CFileNeu::CreateFolderPath(folder);
    return platform::WritePrivateFile(path, entry.text);
}

std::string DesktopFolder(const std::string& userDirsText, const std::string& home) {
    std::istringstream lines(userDirsText);
    std::string line;
    const std::string key = "XDG_DESKTOP_DIR=\"";
    while (std::getline(lines, line)) {
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // Only absolute paths count; "$HOME/" alone means no desktop folder of its own.
        if (!value.empty() && value[0] == '/' && value != home + "/" && value.find("..") == std::string::npos)
            return value;
    }
    return home + "/Desktop";
}

}  // namespace quillet::setup
