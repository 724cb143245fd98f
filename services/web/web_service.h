#pragma once
// QuilletWeb: the vendor web service over HTTPS. Answers the dynamic address lookup, the relay
// directory, the published version, the discovery list and administrator e-mail addresses from
// its configuration, and keeps the web exchange: multipart uploads under names it makes, fetches
// and removals of packages, removal of packages past their age.

#include "services/web/web_config.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quillet::web {

class WebService {
public:
    // discoveryMaskHex: the site's discovery mask (32 hex digits).
    WebService(WebConfig config, std::string discoveryMaskHex);
    ~WebService();  // stops
    WebService(const WebService&) = delete;
    WebService& operator=(const WebService&) = delete;

    // Loads certificate and key, binds (port 0 picks a free one) and serves on threads of its
    // own. false with error set when it cannot.
    [[nodiscard]] bool Start(std::string& error);
    [[nodiscard]] std::uint16_t Port() const;
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quillet::web
