#pragma once
// The features beyond the plain protocol that this server offers a client that announces them,
// and whether one is in force for a session.

#include "protocol/peer_features.h"
#include "services/storage/session.h"

#include <cstdint>

namespace quillet::storage {

inline constexpr std::uint32_t kServerFeatures =
    protocol::feature::kServerGeneration | protocol::feature::kBatchTransfer | protocol::feature::kFolderDeltaList;

// The client announced the feature (with the server's answering switched on) and this server
// offers it.
[[nodiscard]] inline bool FeatureInForce(const Session& session, std::uint32_t feature) {
    return session.clientFeatures && (*session.clientFeatures & kServerFeatures & feature) != 0;
}

}  // namespace quillet::storage
