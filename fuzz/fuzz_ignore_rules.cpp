// A project's ignore file as it arrives from another PC by way of the server; what follows a NUL
// byte in the input is a path ("/" between components) that the rules are asked about, as a
// walk and as a list's Foldername would ask.

#include "scan/ignore_rules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(all.find('\0'), all.size());
    const auto parsed = quillet::scan::IgnoreRules::Parse(all.substr(0, split), (size & 1) != 0);
    if (!parsed.rules) return 0;
    const quillet::scan::IgnoreRules& rules = *parsed.rules;
    std::string_view path = all.substr(std::min(split + 1, all.size()));
    std::optional<quillet::scan::IgnoreRules::FolderState> state = rules.Root();
    std::string foldername;
    // Whether the names make a Foldername: none empty or holding a backslash.
    bool comparable = true;
    for (bool first = true; state && !path.empty(); first = false) {
        const std::size_t end = std::min(path.find('/'), path.size());
        const std::string_view name = path.substr(0, end);
        comparable = comparable && !name.empty() && name.find('\\') == std::string_view::npos;
        (void)rules.IgnoresFile(*state, name);
        (void)rules.IgnoresNameEverywhere(name);
        state = rules.EnterFolder(*state, name);
        if (!first) foldername += '\\';
        foldername += name;
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    // A Foldername names the same folders the walk enters ("RootFolder" is the root's own text).
    if (comparable && !foldername.empty() && foldername != "RootFolder" &&
        rules.StateOf(foldername).has_value() != state.has_value())
        __builtin_trap();
    return 0;
}
