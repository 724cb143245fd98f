#include "remote/connection_fields.h"

#include "protocol/text_format.h"
#include "remote/remote_templates.h"
#include "shared/message_table.h"
#include "shared/port_text.h"

namespace quillet::remote {

FieldsCheck CheckConnectionFields(const ConnectionFields& fields) {
    if (fields.address.empty() || fields.port.empty() || fields.globalKey.empty() ||
        fields.password.empty()) {
        return {FieldsVerdict::MissingField, 0};
    }
    // The field takes ten digits: leading zeros beyond the files' nine are still a port.
    const std::optional<std::uint16_t> port = ParsePortDigits(fields.port);
    if (!port) return {FieldsVerdict::BadPort, 0};
    return {FieldsVerdict::Ready, *port};
}

std::string BadPortText(const MessageTable& messages, const std::string& port) {
    return protocol::FormatText("%s '%s': 1 - 65535", {messages[slot::kServerListenPort], port});
}

}  // namespace quillet::remote
