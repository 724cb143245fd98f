#pragma once
// The vendor web service over HTTP(S) with libcurl: small lookups whose reply text sits between
// "<body>" and "</body>", a multipart file upload and a file download. Peer and host
// verification are always on; the CA file comes from the site settings when one is named.
// Every call is independent: one object may be used from several threads at once.

#include <string>

namespace quillet {
struct SiteSettings;
}

namespace quillet::protocol {

class WebClient {
public:
    // site must outlive the client.
    explicit WebClient(const SiteSettings& site) : site_(site) {}

    // GET url with the user agent "QuilletServer", bypassing every cache. Succeeds when the
    // transfer completed with a success status (2xx) and brought a reply that is not empty; raw
    // is the whole reply, body its trimmed body text. A reply with an error status counts as a
    // failed request, so that an error page never stands in for an answer.
    [[nodiscard]] bool WebGetBody(const std::string& url, std::string& raw, std::string& body) const;
    // POSTs the file at path as the one part fieldName (its file name is the path's last
    // component). "success" when the transfer completed and the service answered with a success
    // status, else "" and, when failure is given, why (libcurl's words, or the status).
    [[nodiscard]] std::string WebPostFile(const std::string& path, const std::string& fieldName,
                                          const std::string& url, std::string* failure = nullptr) const;
    // Writes the body of url to path. When the transfer fails, the status is not a success or the
    // body grows past maxBytes, the partial file is removed: the caller finds no file and decrypts
    // nothing; failure, when given, says why.
    void WebFetchFile(const std::string& path, const std::string& url, std::int64_t maxBytes = INT64_MAX,
                      std::string* failure = nullptr) const;

private:
    const SiteSettings& site_;
};

// text percent-encoded for a query value (letters, digits and "-._~" stay as they are).
[[nodiscard]] std::string QueryValue(const std::string& text);

}  // namespace quillet::protocol
