#include "platform/windows/command_line.h"

#include "platform/windows/win_text.h"

#include <cwctype>

namespace quillet::platform::windows {
namespace {

void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped; elsewhere they are
        // taken as they are.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');  // the closing quote must stay a quote
    line += L'"';
}

std::wstring NameOf(const std::wstring& entry) {
    // A leading '=' belongs to the name (the per-drive folders "=C:=C:\…").
    const std::size_t at = entry.find(L'=', 1);
    std::wstring name = entry.substr(0, at);
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    return name;
}

}  // namespace

std::wstring QuotedCommandLine(const std::vector<std::string>& arguments) {
    std::wstring line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) line += L' ';
        std::wstring argument = Wide(arguments[i]);
        // The program's own name in the native form: some programs (cmd.exe) read a slash in
        // it as the start of an option.
        if (i == 0)
            for (wchar_t& c : argument)
                if (c == L'/') c = L'\\';
        AppendQuoted(line, argument);
    }
    return line;
}

std::wstring EnvironmentBlock(const std::vector<std::string>& extra) {
    std::vector<std::wstring> added;
    for (const std::string& x : extra) added.push_back(Wide(x));
    std::wstring block;
    if (wchar_t* strings = ::GetEnvironmentStringsW()) {
        for (const wchar_t* p = strings; *p != L'\0'; p += std::wcslen(p) + 1) {
            const std::wstring entry = p;
            bool replaced = false;
            for (const std::wstring& x : added) replaced = replaced || NameOf(x) == NameOf(entry);
            if (!replaced) block.append(entry).push_back(L'\0');
        }
        ::FreeEnvironmentStringsW(strings);
    }
    for (const std::wstring& x : added) block.append(x).push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

}  // namespace quillet::platform::windows
