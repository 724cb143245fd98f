#include "shared/rijndael_aesni.h"

#if defined(__x86_64__) || defined(__i386__)
#include <wmmintrin.h>
#include <smmintrin.h>
#define QUILLET_HAVE_AESNI 1
#endif

namespace quillet::rijndael {

#if QUILLET_HAVE_AESNI

namespace {

// Eight independent blocks keep the AES unit's pipeline full (latency ~4, throughput 1-2/cycle).
constexpr std::size_t kLanes = 8;

struct Encrypt {
    static __m128i Round(__m128i b, __m128i k) { return _mm_aesenc_si128(b, k); }
    static __m128i Last(__m128i b, __m128i k) { return _mm_aesenclast_si128(b, k); }
};

struct Decrypt {
    static __m128i Round(__m128i b, __m128i k) { return _mm_aesdec_si128(b, k); }
    static __m128i Last(__m128i b, __m128i k) { return _mm_aesdeclast_si128(b, k); }
};

template <typename Op>
void RunBlocks(const std::uint8_t* roundKeys, int rounds, const std::uint8_t* in, std::uint8_t* out,
               std::size_t blocks) {
    __m128i k[15];
    for (int r = 0; r <= rounds; ++r) {
        k[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(roundKeys + 16 * r));
    }
    const auto* src = reinterpret_cast<const __m128i*>(in);
    auto* dst = reinterpret_cast<__m128i*>(out);

    std::size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        __m128i b[kLanes];
        for (std::size_t l = 0; l < kLanes; ++l) {
            b[l] = _mm_xor_si128(_mm_loadu_si128(src + i + l), k[0]);
        }
        for (int r = 1; r < rounds; ++r) {
            for (std::size_t l = 0; l < kLanes; ++l) b[l] = Op::Round(b[l], k[r]);
        }
        for (std::size_t l = 0; l < kLanes; ++l) {
            _mm_storeu_si128(dst + i + l, Op::Last(b[l], k[rounds]));
        }
    }
    for (; i < blocks; ++i) {
        __m128i b = _mm_xor_si128(_mm_loadu_si128(src + i), k[0]);
        for (int r = 1; r < rounds; ++r) b = Op::Round(b, k[r]);
        _mm_storeu_si128(dst + i, Op::Last(b, k[rounds]));
    }
}

}  // namespace

void HardwareEncryptBlocks(const std::uint8_t* roundKeys, int rounds, const std::uint8_t* in,
                           std::uint8_t* out, std::size_t blocks) {
    RunBlocks<Encrypt>(roundKeys, rounds, in, out, blocks);
}

void HardwareDecryptBlocks(const std::uint8_t* roundKeys, int rounds, const std::uint8_t* in,
                           std::uint8_t* out, std::size_t blocks) {
    RunBlocks<Decrypt>(roundKeys, rounds, in, out, blocks);
}

#else

// Never reached: CRijndael only takes this path when HardwareAesAvailable() is true.
void HardwareEncryptBlocks(const std::uint8_t*, int, const std::uint8_t*, std::uint8_t*, std::size_t) {}
void HardwareDecryptBlocks(const std::uint8_t*, int, const std::uint8_t*, std::uint8_t*, std::size_t) {}

#endif

}  // namespace quillet::rijndael
