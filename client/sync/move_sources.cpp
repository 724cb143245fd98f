#include "client/sync/move_sources.h"

#include "shared/md5.h"

namespace quillet::sync {

std::string DigestOfFile(const std::string& path) {
    CMD5 md5;
    return md5.HashFile(path);
}

}  // namespace quillet::sync
