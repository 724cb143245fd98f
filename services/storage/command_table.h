#pragma once
// The catalogue of request codes the server answers, with who may send each.

#include "services/storage/commands.h"

#include <cstdint>

namespace quillet::storage {

enum class Access {
    Anyone,        // ping, availability, session key, the setup commands
    KeyAgreed,     // the two logins: need a session key
    Client,        // a logged-in client
    Remote,        // the logged-in server-remote program
    Transfer,      // either of the two logged-in kinds
};

struct CommandEntry {
    std::uint8_t code;
    const char* name;
    Access access;
    Handler handler;
};

// nullptr for a code the server does not know.
[[nodiscard]] const CommandEntry* FindCommand(std::uint8_t code);
// Whether a session at stage may send a command of this access.
[[nodiscard]] bool Allowed(Access access, Stage stage);

}  // namespace quillet::storage
