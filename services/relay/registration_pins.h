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

    // "" when the file can be written now (it is written again as it is), else what failed and
    // why: a start can warn before the first registration is refused.
    [[nodiscard]] std::string CheckWritable();

    enum class Verdict { Pinned, Matches, Refused, NotWritten };
    struct Decision {
        Verdict verdict = Verdict::Refused;
        std::string writeError;  // NotWritten: the file and the system's reason
    };
    // Pinned: the identifier was new and now belongs to secret (written to the file first).
    // NotWritten: it was new but its pin could not be written, so it is not taken (a pin that
    // lived only in memory would let another secret win after a restart). Matches: secret is the
    // pinned one. Refused otherwise, and always for an empty secret.
    [[nodiscard]] Decision Check(const std::string& identifier, const std::string& secret);

private:
    // "" when written, else what failed and why.
    [[nodiscard]] std::string Save(const std::map<std::string, std::string>& pins) const REQUIRES(mutex_);

    const std::string path_;
    platform::Mutex mutex_;  // also keeps the writes of the file apart
    std::map<std::string, std::string> pins_ GUARDED_BY(mutex_);  // identifier -> digest of the secret
};

}  // namespace quillet::relay
