#include "platform/random.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>
#include <cstdlib>

namespace quillet::platform {

void FillRandom(void* buffer, std::size_t count) {
    auto* p = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        const ULONG chunk = count > 0x10000000u ? 0x10000000u : static_cast<ULONG>(count);
        if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, p, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
            std::fputs("quillet: the system random source failed\n", stderr);
            std::abort();
        }
        p += chunk;
        count -= chunk;
    }
}

std::uint8_t RandomByte() {
    std::uint8_t b;
    FillRandom(&b, 1);
    return b;
}

}  // namespace quillet::platform
