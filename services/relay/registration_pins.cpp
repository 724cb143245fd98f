#include "services/relay/registration_pins.h"

#include "platform/file.h"
#include "platform/file_mode.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "shared/md5.h"

#include <sstream>

namespace quillet::relay {
namespace {

constexpr std::size_t kLargestPinsFile = 16 * 1024 * 1024;

std::string Digest(const std::string& secret) {
    CMD5 md5;
    return md5.HashBytes(reinterpret_cast<const std::uint8_t*>(secret.data()), secret.size());
}

}  // namespace

bool RegistrationPins::Load(std::string& error) {
    if (path_.empty() || !platform::Exists(path_)) return true;
    platform::File f;
    if (!f.Open(path_, platform::FileMode::ReadShared)) {
        error = "cannot read the registration pins '" + path_ + "'";
        return false;
    }
    const std::int64_t length = f.Length();
    if (length < 0 || static_cast<std::uint64_t>(length) > kLargestPinsFile) {
        error = "the registration pins '" + path_ + "' are too large";
        return false;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const std::int64_t n = f.Read(text.data() + got, text.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    std::map<std::string, std::string> pins;
    std::istringstream lines(text);
    std::string identifier, digest;
    while (lines >> identifier >> digest) {
        if (digest.size() != 32) {
            error = "the registration pins '" + path_ + "' are damaged";
            return false;
        }
        pins[identifier] = digest;
    }
    platform::MutexLock lock(mutex_);
    pins_ = std::move(pins);
    return true;
}

std::string RegistrationPins::Save(const std::map<std::string, std::string>& pins) const {
    if (path_.empty()) return {};
    std::string text;
    for (const auto& [identifier, digest] : pins) text += identifier + " " + digest + "\n";
    if (platform::WritePrivateFile(path_, text)) return {};
    return "cannot write the registration pins '" + path_ + "': " +
           platform::SystemErrorText(platform::LastSystemError());
}

std::string RegistrationPins::CheckWritable() {
    platform::MutexLock lock(mutex_);
    return Save(pins_);
}

RegistrationPins::Decision RegistrationPins::Check(const std::string& identifier, const std::string& secret) {
    if (secret.empty()) return {};
    const std::string digest = Digest(secret);
    platform::MutexLock lock(mutex_);
    const auto it = pins_.find(identifier);
    if (it != pins_.end()) return {it->second == digest ? Verdict::Matches : Verdict::Refused, {}};
    auto pins = pins_;
    pins[identifier] = digest;
    if (std::string error = Save(pins); !error.empty()) return {Verdict::NotWritten, std::move(error)};
    pins_ = std::move(pins);
    return {Verdict::Pinned, {}};
}

}  // namespace quillet::relay
