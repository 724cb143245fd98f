#include "client/sync/server_generation.h"

#include "protocol/generation_file.h"
#include "protocol/server_connection.h"

namespace quillet::sync {

std::optional<protocol::ServerGeneration> AnnouncedGeneration(const protocol::ServerConnection& connection) {
    if (!connection.session.peerAnswer) return std::nullopt;
    return connection.session.peerAnswer->generation;
}

bool PreviousServerListIsVoid(const std::string& storedPath, const protocol::ServerGeneration& seen) {
    const protocol::GenerationFile stored = protocol::ReadGenerationFile(storedPath);
    switch (stored.read) {
    case protocol::GenerationRead::Missing:
        return false;
    case protocol::GenerationRead::Unreadable:
        return true;
    case protocol::GenerationRead::Read:
        break;
    }
    return stored.generation.identity != seen.identity || seen.counter < stored.generation.counter;
}

}  // namespace quillet::sync
