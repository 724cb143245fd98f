#include "protocol/web_client.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "protocol/web_body.h"
#include "shared/site_settings.h"

#include <curl/curl.h>

#include <memory>

namespace quillet::protocol {
namespace {

constexpr const char* kUserAgent = "QuilletServer";
constexpr std::size_t kReadPiece = 4095;  // the most one read appends to the reply
// A lookup answers in seconds; a transfer may take long but must keep moving.
constexpr long kConnectTimeoutS = 30;
constexpr long kLookupTimeoutS = 60;
constexpr long kLowSpeedBytes = 1;
constexpr long kLowSpeedSeconds = 120;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct HeaderDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// A handle with what every request shares: verification on, our CA file, redirects only to
// HTTPS, no caches.
CurlHandle NewHandle(const SiteSettings& site, const std::string& url,
                     std::unique_ptr<curl_slist, HeaderDeleter>& headers) {
    CurlHandle h(curl_easy_init());
    if (!h) return h;
    curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(h.get(), CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    if (!site.caBundle.empty()) curl_easy_setopt(h.get(), CURLOPT_CAINFO, site.caBundle.c_str());
    curl_easy_setopt(h.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h.get(), CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
    curl_slist* list = curl_slist_append(nullptr, "Cache-Control: no-cache");
    if (list != nullptr) list = curl_slist_append(list, "Pragma: no-cache");
    headers.reset(list);
    if (list != nullptr) curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, list);
    return h;
}

bool SucceededWithSuccessStatus(CURL* h, CURLcode code) {
    if (code != CURLE_OK) return false;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status < 300;
}

// Why a transfer did not succeed: libcurl's own detail (errorBuffer, set with
// CURLOPT_ERRORBUFFER), its text of the code, or the status the service answered with.
std::string FailureText(CURL* h, CURLcode code, const char* errorBuffer) {
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if ((code == CURLE_OK || code == CURLE_HTTP_RETURNED_ERROR) && status != 0 && (status < 200 || status >= 300))
        return "the web service answered with status " + std::to_string(status);
    if (errorBuffer != nullptr && errorBuffer[0] != '\0') return errorBuffer;
    return curl_easy_strerror(code);
}

size_t AppendToText(char* data, size_t size, size_t count, void* user) {
    auto* text = static_cast<std::string*>(user);
    const size_t n = size * count;
    // Taken as exactly the bytes that came, in pieces as the reply is read.
    for (size_t at = 0; at < n; at += kReadPiece) text->append(data + at, std::min(kReadPiece, n - at));
    return n;
}

struct BoundedFile {
    platform::File& file;
    std::int64_t left;  // bytes the body may still bring
};

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
    auto* target = static_cast<BoundedFile*>(user);
    const size_t n = size * count;
    if (static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(target->left)) return 0;
    target->left -= static_cast<std::int64_t>(n);
    return target->file.Write(data, n) ? n : 0;  // a short count makes libcurl stop with an error
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

std::string QueryValue(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

bool WebClient::WebGetBody(const std::string& url, std::string& raw, std::string& body) const {
    raw.clear();
    body.clear();
    std::unique_ptr<curl_slist, HeaderDeleter> headers;
    CurlHandle h = NewHandle(site_, url, headers);
    if (!h) return false;
    curl_easy_setopt(h.get(), CURLOPT_TIMEOUT, kLookupTimeoutS);
    curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, AppendToText);
    curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &raw);
    const CURLcode code = curl_easy_perform(h.get());
    if (!SucceededWithSuccessStatus(h.get(), code) || raw.empty()) {
        raw.clear();
        return false;
    }
    body = BodyText(raw);
    return true;
}

std::string WebClient::WebPostFile(const std::string& path, const std::string& fieldName,
                                   const std::string& url, std::string* failure) const {
    auto fail = [failure](const std::string& why) {
        if (failure != nullptr) *failure = why;
        return std::string();
    };
    std::unique_ptr<curl_slist, HeaderDeleter> headers;
    CurlHandle h = NewHandle(site_, url, headers);
    if (!h) return fail("libcurl cannot start a transfer");
    std::unique_ptr<curl_mime, MimeDeleter> form(curl_mime_init(h.get()));
    if (!form) return fail("libcurl cannot start a transfer");
    curl_mimepart* part = curl_mime_addpart(form.get());
    if (part == nullptr || curl_mime_name(part, fieldName.c_str()) != CURLE_OK ||
        curl_mime_filedata(part, path.c_str()) != CURLE_OK)
        return fail("cannot read '" + path + "'");
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h.get(), CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h.get(), CURLOPT_MIMEPOST, form.get());
    curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(h.get(), CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(h.get(), CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    const CURLcode code = curl_easy_perform(h.get());
    if (SucceededWithSuccessStatus(h.get(), code)) return "success";
    return fail(FailureText(h.get(), code, errorBuffer));
}

void WebClient::WebFetchFile(const std::string& path, const std::string& url, std::int64_t maxBytes,
                             std::string* failure) const {
    platform::File file;
    if (!file.Open(path, platform::FileMode::CreateWrite)) {
        if (failure != nullptr) *failure = "cannot write '" + path + "'";
        return;
    }
    BoundedFile target{file, maxBytes < 0 ? 0 : maxBytes};
    bool ok = false;
    std::string why = "libcurl cannot start a transfer";
    {
        std::unique_ptr<curl_slist, HeaderDeleter> headers;
        CurlHandle h = NewHandle(site_, url, headers);
        if (h) {
            char errorBuffer[CURL_ERROR_SIZE] = {};
            curl_easy_setopt(h.get(), CURLOPT_ERRORBUFFER, errorBuffer);
            curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, WriteToFile);
            curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &target);
            curl_easy_setopt(h.get(), CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
            curl_easy_setopt(h.get(), CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
            // An error status would otherwise leave its error page as the package.
            curl_easy_setopt(h.get(), CURLOPT_FAILONERROR, 1L);
            const CURLcode code = curl_easy_perform(h.get());
            ok = SucceededWithSuccessStatus(h.get(), code);
            if (!ok) why = FailureText(h.get(), code, errorBuffer);
        }
    }
    file.Close();
    if (!ok) {
        (void)platform::RemoveFile(path);
        if (failure != nullptr) *failure = why;
    }
}

}  // namespace quillet::protocol
