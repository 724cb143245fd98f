#pragma once
// MoveSources: the files that went from one side in a session, found again by what a move keeps
// (size and time), so that a file that appeared elsewhere with the same size and time can be
// taken for a move of one of them. A match only names a candidate: the bytes decide (the server
// compares the digests before it moves or confirms anything).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace quillet::sync {

class MoveSources {
public:
    using Key = std::pair<std::int64_t, std::uint64_t>;  // size, time (as the side in question keeps it)

    void Add(const Key& key, std::size_t source) { sources_.emplace(key, source); }
    // A source with this key, taken: no two new files are matched to the same one.
    [[nodiscard]] std::optional<std::size_t> Take(const Key& key) {
        const auto found = sources_.find(key);
        if (found == sources_.end()) return std::nullopt;
        const std::size_t source = found->second;
        sources_.erase(found);
        return source;
    }

private:
    std::multimap<Key, std::size_t> sources_;
};

// The lower-case hex MD5 of the file's bytes, as the batch frames name a version; empty when it
// cannot be read.
[[nodiscard]] std::string DigestOfFile(const std::string& path);

}  // namespace quillet::sync
