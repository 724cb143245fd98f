#include "remote/connection_fields.h"

#include "protocol/text_format.h"
#include "remote/remote_templates.h"
#include "shared/message_table.h"

namespace quillet::remote {

FieldsCheck CheckConnectionFields(const ConnectionFields& fields) {
    if (fields.address.empty() || fields.port.empty() || fields.globalKey.empty() ||
        fields.password.empty()) {
        return {FieldsVerdict::MissingField, 0};
    }
    // Digits only; the value is built digit by digit and stops growing past the top port, so ten
    // digits can never overflow.
    std::uint32_t value = 0;
    for (const char c : fields.port) {
        if (c < '0' || c > '9') return {FieldsVerdict::BadPort, 0};
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535) return {FieldsVerdict::BadPort, 0};
    }
    if (value == 0) return {FieldsVerdict::BadPort, 0};
    return {FieldsVerdict::Ready, static_cast<std::uint16_t>(value)};
}

std::string BadPortText(const MessageTable& messages, const std::string& port) {
    return protocol::FormatText("%s '%s': 1 - 65535", {messages[slot::kServerListenPort], port});
}

}  // namespace quillet::remote
