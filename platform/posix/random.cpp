#include "platform/random.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/random.h>

namespace quillet::platform {

void FillRandom(void* buffer, std::size_t count) {
    auto* p = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        ssize_t n = ::getrandom(p, count, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::fputs("quillet: the system random source failed\n", stderr);
            std::abort();
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
}

std::uint8_t RandomByte() {
    std::uint8_t b;
    FillRandom(&b, 1);
    return b;
}

}  // namespace quillet::platform
