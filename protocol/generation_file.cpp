#include "protocol/generation_file.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/random.h"

namespace quillet::protocol {
namespace {

// Far more than the text form needs; a larger file is not one of ours.
constexpr std::size_t kLargestText = 128;

}  // namespace

GenerationFile ReadGenerationFile(const std::string& path) {
    GenerationFile result;
    if (!platform::Exists(path)) return result;
    result.read = GenerationRead::Unreadable;
    platform::File file;
    if (!file.Open(path, platform::FileMode::ReadShared)) return result;
    char text[kLargestText + 1];
    std::size_t total = 0;
    for (;;) {
        const std::int64_t n = file.Read(text + total, sizeof text - total);
        if (n < 0) return result;
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
        if (total > kLargestText) return result;
    }
    if (auto g = ParseGenerationText(std::string_view(text, total))) {
        result.read = GenerationRead::Read;
        result.generation = *g;
    }
    return result;
}

bool WriteGenerationFile(const std::string& path, const ServerGeneration& generation) {
    const std::string part = path + ".part";
    const std::string text = GenerationText(generation);
    {
        platform::File file;
        if (!file.Open(part, platform::FileMode::CreateWrite) || !file.Write(text.data(), text.size())) {
            file.Close();
            (void)platform::RemoveFile(part);
            return false;
        }
    }
    if (platform::RenameReplace(part, path)) return true;
    (void)platform::RemoveFile(part);
    return false;
}

ServerGeneration NewGeneration() {
    ServerGeneration g;
    platform::FillRandom(g.identity.data(), g.identity.size());
    return g;
}

}  // namespace quillet::protocol
