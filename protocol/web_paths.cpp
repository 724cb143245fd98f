#include "protocol/web_paths.h"

#include "protocol/web_client.h"

namespace quillet::protocol {
namespace {

std::string Base(const std::string& base) {
    std::string b = base;
    while (!b.empty() && b.back() == '/') b.pop_back();
    return b;
}

}  // namespace

std::string DynamicLookupUrl(const std::string& web, const std::string& label) {
    return Base(web) + "/dns/getdns.php?id=" + QueryValue(label);
}
std::string RelayAddressUrl(const std::string& dir, const std::string& id) {
    return Base(dir) + "/dns/clientgetrelayserver.php?id=" + QueryValue(id);
}
std::string RelayPortUrl(const std::string& dir, const std::string& id) {
    return Base(dir) + "/dns/clientgetrelayport.php?id=" + QueryValue(id);
}
std::string ExchangeUploadUrl(const std::string& web, const std::string& id) {
    return Base(web) + "/filetransfer/upload_client.php?id=" + QueryValue(id);
}
std::string ExchangeFileUrl(const std::string& web, const std::string& id, const std::string& e) {
    return Base(web) + "/filetransfer/exchange/" + QueryValue(id) + "_" + QueryValue(e) + ".zip.enc";
}
std::string ExchangeDeleteUrl(const std::string& web, const std::string& id, const std::string& e) {
    return Base(web) + "/filetransfer/delete_server.php?id=" + QueryValue(id) + "&file=" +
           QueryValue(e + ".zip.enc");
}

}  // namespace quillet::protocol
