#include "services/storage/batch_link.h"

#include "protocol/peer_features.h"
#include "services/storage/server_features.h"

#include <algorithm>
#include <set>

namespace quillet::storage {

bool BatchAllowed(const CommandContext& c, const protocol::RequestFrame& f) {
    return FeatureInForce(c.session, protocol::feature::kBatchTransfer) &&
           c.server.config.Snapshot().peerFeatures && f.kind == protocol::RequestKind::Short &&
           f.payload.size() == protocol::batch::kNonceSize;
}

protocol::batch::Nonce NonceOf(const protocol::RequestFrame& f) {
    protocol::batch::Nonce nonce{};
    std::copy_n(f.payload.begin(), std::min(f.payload.size(), nonce.size()), nonce.begin());
    return nonce;
}

bool NonceIsNew(CommandContext& c, const protocol::batch::Nonce& nonce) {
    std::set<protocol::batch::Nonce>& used = c.session.batchNonces;
    if (used.size() >= kBatchesPerSession) {
        c.Log(LogLevel::Warning, "batch refused: the session has opened as many as it may");
        return false;
    }
    if (!used.insert(nonce).second) {
        c.Log(LogLevel::Warning, "batch refused: its nonce was used before in this session");
        return false;
    }
    return true;
}

std::optional<protocol::batch::Nonce> OpenBatch(CommandContext& c, const protocol::RequestFrame& f, std::uint8_t code,
                                                std::uint32_t feature) {
    if ((feature != 0 && !FeatureInForce(c.session, feature)) || !BatchAllowed(c, f) || !NonceIsNew(c, NonceOf(f))) {
        (void)c.Status(code, status::kFailed);
        return std::nullopt;
    }
    (void)c.link.SendAtOnce();
    if (!c.Status(code, status::kOk)) return std::nullopt;
    return NonceOf(f);
}

std::string BatchQuoted(const std::string& folder, const std::string& name) {
    return "'" + folder + "\\" + name + "'";
}

}  // namespace quillet::storage
