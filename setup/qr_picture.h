#pragma once
// The Android client's settings as a QR code: the payload "KEY;ID;PROJECT;USER;PASSWORD;" of a
// client pre-configuration, encoded at error-correction level Medium and drawn as an SVG picture
// with a border of four modules.

#include "shared/client_pre_configuration.h"

#include <optional>
#include <string>

namespace quillet {
struct SiteSettings;
}

namespace quillet::setup {

enum class QrPayloadError { None, MissingValue, Semicolon };

struct QrPayloadResult {
    std::string payload;  // the secrets in clear: the caller wipes it after use
    QrPayloadError error = QrPayloadError::None;
};

// The five values (key and password decrypted); a missing one, or a ";" in any of them (the app
// splits at every ";"), is refused.
[[nodiscard]] QrPayloadResult QrPayload(const ClientPreConfiguration& file, const SiteSettings& site);
// The SVG text (lines ending with a line feed); nothing when the payload does not fit a code.
[[nodiscard]] std::optional<std::string> QrSvg(const std::string& payload);
// Writes folder/AndroidClient.svg as a new file only this user can read (an old one is removed
// first), the text followed by CR LF; its path, or "" when the file could not be written whole.
[[nodiscard]] std::string WriteQrPicture(const std::string& folder, const std::string& svg);

}  // namespace quillet::setup
