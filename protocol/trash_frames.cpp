#include "protocol/trash_frames.h"

#include "protocol/frame_fields.h"
#include "shared/trash_index.h"

#include <algorithm>
#include <cctype>

namespace quillet::protocol::trash {
namespace {

constexpr std::int32_t kSecondsPerDay = 86400;

using fields::PutBig;
using fields::PutText;
using fields::Reader;

bool PathFits(const std::string& path) { return path.size() <= batch::kTextMax && IsPlainRelativePath(path); }

bool IsDigest(const std::string& text) {
    return text.size() == batch::kDigestLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool EntryFits(const Entry& e) {
    return PathFits(e.path) && IsStoredPath(e.stored) && e.stored.size() <= batch::kTextMax && e.size >= 0 &&
           e.modifiedUnixNanos >= 0 && e.trashedSecond >= -1 && e.trashedSecond < kSecondsPerDay &&
           e.versions >= 1 && IsDigest(e.digest);
}

}  // namespace

bool IsStoredPath(const std::string& stored) {
    if (stored.size() < 12 || stored[10] != '/' || !IsPlainRelativePath(stored)) return false;
    for (std::size_t i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? stored[i] != '-' : std::isdigit(static_cast<unsigned char>(stored[i])) == 0) return false;
    }
    return true;
}

std::vector<std::uint8_t> WriteAsk(const Ask& ask) {
    const bool wholeProject = ask.kind != AskKind::Versions && ask.path.empty();
    if (!wholeProject && !PathFits(ask.path)) return {};
    std::vector<std::uint8_t> out;
    out.push_back(static_cast<std::uint8_t>(ask.kind));
    PutText(ask.path, out);
    return out;
}

std::vector<std::uint8_t> WriteEntry(const Entry& e) {
    if (!EntryFits(e)) return {};
    std::vector<std::uint8_t> out;
    PutText(e.path, out);
    PutText(e.stored, out);
    PutBig(static_cast<std::uint64_t>(e.size), 8, out);
    PutBig(static_cast<std::uint64_t>(e.modifiedUnixNanos), 8, out);
    PutBig(static_cast<std::uint32_t>(e.trashedSecond), 4, out);
    PutBig(e.versions, 4, out);
    out.insert(out.end(), e.digest.begin(), e.digest.end());
    return out;
}

std::vector<std::uint8_t> WriteListEnd(const ListEnd& end) {
    std::vector<std::uint8_t> out;
    PutBig(end.count, 4, out);
    out.push_back(end.truncated ? 1 : 0);
    return out;
}

std::vector<std::uint8_t> WriteFetch(const Fetch& fetch) {
    if (!IsStoredPath(fetch.stored) || fetch.stored.size() > batch::kTextMax || fetch.bound < 0) return {};
    std::vector<std::uint8_t> out;
    PutText(fetch.stored, out);
    PutBig(static_cast<std::uint64_t>(fetch.bound), 8, out);
    return out;
}

std::optional<Ask> ReadAsk(std::span<const std::uint8_t> body) {
    Reader r(body);
    const auto kind = r.Big(1);
    Ask ask;
    ask.path = r.Text(0);
    if (!r.Done() || kind > static_cast<std::uint8_t>(AskKind::Below)) return std::nullopt;
    ask.kind = static_cast<AskKind>(kind);
    if (ask.path.empty() ? ask.kind == AskKind::Versions : !IsPlainRelativePath(ask.path)) return std::nullopt;
    return ask;
}

std::optional<Entry> ReadEntry(std::span<const std::uint8_t> body) {
    Reader r(body);
    Entry e;
    e.path = r.Text(0);
    e.stored = r.Text(0);
    e.size = r.NonNegative64();
    e.modifiedUnixNanos = r.NonNegative64();
    e.trashedSecond = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.Big(4)));
    e.versions = static_cast<std::uint32_t>(r.Big(4));
    e.digest = r.Bytes(batch::kDigestLength);
    if (!r.Done() || !EntryFits(e)) return std::nullopt;
    return e;
}

std::optional<ListEnd> ReadListEnd(std::span<const std::uint8_t> body) {
    Reader r(body);
    ListEnd end;
    end.count = static_cast<std::uint32_t>(r.Big(4));
    const auto truncated = r.Big(1);
    if (!r.Done() || truncated > 1 || end.count > kMostEntries) return std::nullopt;
    end.truncated = truncated == 1;
    return end;
}

std::optional<Fetch> ReadFetch(std::span<const std::uint8_t> body) {
    Reader r(body);
    Fetch fetch;
    fetch.stored = r.Text(0);
    fetch.bound = r.NonNegative64();
    if (!r.Done() || !IsStoredPath(fetch.stored)) return std::nullopt;
    return fetch;
}

}  // namespace quillet::protocol::trash
