#pragma once

namespace quillet::protocol {

// Which connection of a project a session runs on. An extra connection of parallel transfers
// logs in marked as one (0xA5), posts no messages or notices, asks for no new socket and
// leaves the project's active flag alone.
enum class SessionRole { Main, Extra };

}  // namespace quillet::protocol
