#pragma once
// The four connection fields of the main dialog and the check every connecting action makes of
// them before anything is sent.

#include <cstdint>
#include <string>

namespace quillet {
class MessageTable;
}

namespace quillet::remote {

// As read from the dialog, already trimmed.
struct ConnectionFields {
    std::string address;
    std::string port;
    std::string globalKey;
    std::string password;
};

enum class FieldsVerdict {
    Ready,
    MissingField,  // one of the four is empty
    BadPort,       // not a number from 1 to 65535
};

struct FieldsCheck {
    FieldsVerdict verdict = FieldsVerdict::MissingField;
    std::uint16_t port = 0;  // for Ready
};

[[nodiscard]] FieldsCheck CheckConnectionFields(const ConnectionFields& fields);
// The status text for a refused port: "Server listen port '70000': 1 - 65535".
[[nodiscard]] std::string BadPortText(const MessageTable& messages, const std::string& port);

}  // namespace quillet::remote
