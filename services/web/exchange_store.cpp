#include "services/web/exchange_store.h"

#include "platform/file_system.h"
#include "platform/random.h"
#include "shared/identifier_case.h"

#include <chrono>
#include <cstdio>

namespace quillet::web {
namespace {

constexpr std::size_t kMaxPart = 64;
constexpr const char* kPackageSuffix = ".zip.enc";
constexpr const char* kPartSuffix = ".part";

bool IsPlain(const std::string& s) {
    if (s.empty() || s.size() > kMaxPart) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

}  // namespace

std::optional<std::string> StoredName(const std::string& identifier, const std::string& fileName) {
    const std::string suffix = kPackageSuffix;
    if (!fileName.ends_with(suffix)) return std::nullopt;
    const std::string exchange = fileName.substr(0, fileName.size() - suffix.size());
    if (!IsPlain(identifier) || identifier.find('_') != std::string::npos || !IsPlain(exchange) ||
        exchange.size() < kShortestExchangeName)
        return std::nullopt;
    // The server and its clients may write the identifier in different cases.
    return UpperIdentifier(identifier) + "_" + exchange + suffix;
}

std::optional<std::string> CheckedStoredName(const std::string& requested) {
    const auto underscore = requested.find('_');
    if (underscore == std::string::npos) return std::nullopt;
    return StoredName(requested.substr(0, underscore), requested.substr(underscore + 1));
}

bool ExchangeStore::Prepare() const { return platform::MakeFolderPath(folder_); }

std::string ExchangeStore::PartPath() const {
    std::uint8_t r[8];
    platform::FillRandom(r, sizeof r);
    char name[32];
    std::snprintf(name, sizeof name, "%02x%02x%02x%02x%02x%02x%02x%02x", r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
    return folder_ + "/" + name + kPartSuffix;
}

ExchangeStore::Usages ExchangeStore::UsageOf(const std::string& identifier) const {
    Usages u;
    const auto entries = platform::ListFolderEntries(folder_);
    if (!entries) return u;
    // Stored under the upper-case identifier: "abc" and "ABC" are one uploader with one quota.
    const std::string prefix = UpperIdentifier(identifier) + "_";
    for (const auto& e : *entries) {
        if (e.kind != platform::EntryKind::File || !e.name.ends_with(kPackageSuffix)) continue;
        ++u.all.packages;
        u.all.bytes += e.size;
        if (!e.name.starts_with(prefix)) continue;
        ++u.identifier.packages;
        u.identifier.bytes += e.size;
    }
    return u;
}

void ExchangeStore::RemoveOlderThan(int maxAgeMinutes) const {
    const auto entries = platform::ListFolderEntries(folder_);
    if (!entries) return;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count();
    const std::int64_t limit = static_cast<std::int64_t>(maxAgeMinutes) * 60 * 1000000000LL;
    for (const auto& e : *entries) {
        if (e.kind != platform::EntryKind::File) continue;
        if (now - e.modifiedUnixNanos > limit) (void)platform::RemoveFile(folder_ + "/" + e.name);
    }
}

}  // namespace quillet::web
