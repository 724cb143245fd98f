#pragma once
// The features beyond the plain protocol that this server offers a client that announces them,
// and whether one is in force for a session.

#include "protocol/peer_features.h"
#include "scan/scan_rule.h"
#include "services/storage/session.h"

#include <cstdint>

namespace quillet::storage {

inline constexpr std::uint32_t kServerFeatures = protocol::feature::kServerGeneration |
                                                 protocol::feature::kBatchTransfer |
                                                 protocol::feature::kFolderDeltaList |
                                                 protocol::feature::kEmptyAndDotFiles |
                                                 protocol::feature::kAuthenticatedAnswer |
                                                 protocol::feature::kChangePush |
                                                 protocol::feature::kBatchChanges |
                                                 protocol::feature::kTrashHistory |
                                                 protocol::feature::kPipelinedStart |
                                                 protocol::feature::kWideGetWindow |
                                                 protocol::feature::kDeltaTransfer;

// The client announced the feature (with the server's answering switched on) and this server
// offers it.
[[nodiscard]] inline bool FeatureInForce(const Session& session, std::uint32_t feature) {
    return session.clientFeatures && (*session.clientFeatures & kServerFeatures & feature) != 0;
}

// The rule by which the session's total hash and lists are made.
[[nodiscard]] inline scan::ScanRule ScanRuleOf(const Session& session) {
    return FeatureInForce(session, protocol::feature::kEmptyAndDotFiles) ? scan::ScanRule::EmptyAndDotFiles
                                                                        : scan::ScanRule::Plain;
}

}  // namespace quillet::storage
