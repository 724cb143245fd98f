#include "protocol/transfer_paths.h"

#include "platform/file_system.h"
#include "platform/random.h"

#include <string_view>

namespace quillet::protocol {
namespace {

bool SafeComponent(std::string_view part) {
    if (part.empty() || part == "." || part == "..") return false;
    for (char ch : part) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7F || ch == '/' || ch == ':') return false;
    }
    return true;
}

}  // namespace

std::string MakeUniqueName(int slot) {
    std::string name = std::to_string(slot) + "_";
    // The five numbers from one draw: a system call per number was a tenth of a small
    // transfer's calls.
    std::uint16_t r[5] = {};
    platform::FillRandom(r, sizeof r);
    for (std::uint16_t n : r) name += std::to_string(n);
    return name;
}

std::string TempPath(const std::string& baseFolder, const std::string& fileName) {
    return baseFolder + platform::kPathSeparator + "Temp" + platform::kPathSeparator + fileName;
}

std::string TransferFilePath(const std::string& baseFolder, const std::string& projectName,
                             const std::string& name, int slot) {
    std::string file = "transfer_" + projectName + "_" + name;
    if (slot != 0) file += "_" + std::to_string(slot);
    return TempPath(baseFolder, file + ".dat");
}

std::optional<std::string> LocalFilePath(const std::string& root, const std::string& folder,
                                         const std::string& name) {
    if (!SafeComponent(name) || name.find('\\') != std::string::npos) return std::nullopt;
    std::string path = root;
    if (folder != kRootFolderMarker) {
        std::string_view rest(folder);
        if (rest.empty()) return std::nullopt;
        while (true) {
            const std::size_t cut = rest.find('\\');
            const std::string_view part = rest.substr(0, cut);
            if (!SafeComponent(part)) return std::nullopt;
            path += platform::kPathSeparator;
            path += part;
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + 1);
        }
    }
    path += platform::kPathSeparator;
    path += name;
    return path;
}

}  // namespace quillet::protocol
