#pragma once
// The registration secrets the relay has pinned: the first storage server that registers an
// identifier (with its secret) owns it, and every later registration of that identifier must
// bring the same secret. Only a digest of each secret is kept, in memory and in a file of lines
// "IDENTIFIER DIGEST" that survives restarts. Thread-safe.

#include "platform/mutex.h"

#include <map>
#include <string>

namespace quillet::relay {

class RegistrationPins {
public:
    // path "" keeps the pins in memory only.
    explicit RegistrationPins(std::string path) : path_(std::move(path)) {}

    // Reads the file, when there is one; false with error set when it cannot be read or is damaged.
    [[nodiscard]] bool Load(std::string& error);

    enum class Verdict { Pinned, Matches, Refused };
    // Pinned: the identifier was new and now belongs to secret (written to the file first; a pin
    // that cannot be written is Refused). Matches: secret is the pinned one. Refused otherwise,
    // and always for an empty secret.
    [[nodiscard]] Verdict Check(const std::string& identifier, const std::string& secret);

private:
    [[nodiscard]] bool Save(const std::map<std::string, std::string>& pins) const REQUIRES(mutex_);

    const std::string path_;
    platform::Mutex mutex_;  // also keeps the writes of the file apart
    std::map<std::string, std::string> pins_ GUARDED_BY(mutex_);  // identifier -> digest of the secret
};

}  // namespace quillet::relay
