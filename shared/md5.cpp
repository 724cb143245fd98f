#include "shared/md5.h"

#include "shared/file_neu.h"
#include "shared/utf.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace quillet {
namespace {

inline std::uint32_t LoadLittle(const std::uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    } else {
        return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
               (std::uint32_t{p[3]} << 24);
    }
}

inline void StoreLittle(std::uint32_t w, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(w);
    p[1] = static_cast<std::uint8_t>(w >> 8);
    p[2] = static_cast<std::uint8_t>(w >> 16);
    p[3] = static_cast<std::uint8_t>(w >> 24);
}

// The four rounds' steps. Each boolean function is written so that as much as possible of it
// depends on c and d only, which are ready before b: the critical path through b gets shorter.
template <int S>
inline void F(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x,
              std::uint32_t t) {
    a += x + t + (d ^ (b & (c ^ d)));
    a = std::rotl(a, S) + b;
}

template <int S>
inline void G(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x,
              std::uint32_t t) {
    // (b & d) | (c & ~d): the two terms never share a bit, so + may stand for |.
    a += x + t + (c & ~d);
    a += b & d;
    a = std::rotl(a, S) + b;
}

template <int S>
inline void H(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x,
              std::uint32_t t) {
    a += x + t + (b ^ (c ^ d));
    a = std::rotl(a, S) + b;
}

template <int S>
inline void I(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x,
              std::uint32_t t) {
    a += x + t + (c ^ (b | ~d));
    a = std::rotl(a, S) + b;
}

constexpr char kHexDigits[] = "0123456789abcdef";

constexpr std::size_t kTextPiece = 128;   // UTF-16 code units converted at a time
constexpr std::int64_t kFileChunk = 512;  // the read unit the stop rule is stated in
constexpr std::size_t kReadBuffer = 64 * 1024;

}  // namespace

void Md5::Reset() {
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
    byteCount_ = 0;
}

void Md5::Update(const void* data, std::size_t length) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t used = static_cast<std::size_t>(byteCount_ & 63);
    byteCount_ += length;
    if (used > 0) {
        std::size_t fill = 64 - used;
        if (length < fill) {
            std::memcpy(buffer_ + used, p, length);
            return;
        }
        std::memcpy(buffer_ + used, p, fill);
        Transform(buffer_, 1);
        p += fill;
        length -= fill;
    }
    if (length >= 64) {
        Transform(p, length / 64);
        p += length / 64 * 64;
        length %= 64;
    }
    if (length > 0) std::memcpy(buffer_, p, length);
}

void Md5::Final(std::uint8_t digest[16]) {
    const std::uint64_t bits = byteCount_ << 3;
    std::uint8_t tail[72] = {0x80};
    const std::size_t used = static_cast<std::size_t>(byteCount_ & 63);
    // Pad to 56 mod 64, then the bit count in 8 little-endian bytes.
    const std::size_t padding = used < 56 ? 56 - used : 120 - used;
    Update(tail, padding);
    for (int i = 0; i < 8; ++i) tail[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Update(tail, 8);
    for (int i = 0; i < 4; ++i) StoreLittle(state_[i], digest + 4 * i);
}

void Md5::Transform(const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t a0 = state_[0], b0 = state_[1], c0 = state_[2], d0 = state_[3];
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t x[16];
        for (int i = 0; i < 16; ++i) x[i] = LoadLittle(blocks + 4 * i);
        std::uint32_t a = a0, b = b0, c = c0, d = d0;

        F<7>(a, b, c, d, x[0], 0xd76aa478);
        F<12>(d, a, b, c, x[1], 0xe8c7b756);
        F<17>(c, d, a, b, x[2], 0x242070db);
        F<22>(b, c, d, a, x[3], 0xc1bdceee);
        F<7>(a, b, c, d, x[4], 0xf57c0faf);
        F<12>(d, a, b, c, x[5], 0x4787c62a);
        F<17>(c, d, a, b, x[6], 0xa8304613);
        F<22>(b, c, d, a, x[7], 0xfd469501);
        F<7>(a, b, c, d, x[8], 0x698098d8);
        F<12>(d, a, b, c, x[9], 0x8b44f7af);
        F<17>(c, d, a, b, x[10], 0xffff5bb1);
        F<22>(b, c, d, a, x[11], 0x895cd7be);
        F<7>(a, b, c, d, x[12], 0x6b901122);
        F<12>(d, a, b, c, x[13], 0xfd987193);
        F<17>(c, d, a, b, x[14], 0xa679438e);
        F<22>(b, c, d, a, x[15], 0x49b40821);

        G<5>(a, b, c, d, x[1], 0xf61e2562);
        G<9>(d, a, b, c, x[6], 0xc040b340);
        G<14>(c, d, a, b, x[11], 0x265e5a51);
        G<20>(b, c, d, a, x[0], 0xe9b6c7aa);
        G<5>(a, b, c, d, x[5], 0xd62f105d);
        G<9>(d, a, b, c, x[10], 0x02441453);
        G<14>(c, d, a, b, x[15], 0xd8a1e681);
        G<20>(b, c, d, a, x[4], 0xe7d3fbc8);
        G<5>(a, b, c, d, x[9], 0x21e1cde6);
        G<9>(d, a, b, c, x[14], 0xc33707d6);
        G<14>(c, d, a, b, x[3], 0xf4d50d87);
        G<20>(b, c, d, a, x[8], 0x455a14ed);
        G<5>(a, b, c, d, x[13], 0xa9e3e905);
        G<9>(d, a, b, c, x[2], 0xfcefa3f8);
        G<14>(c, d, a, b, x[7], 0x676f02d9);
        G<20>(b, c, d, a, x[12], 0x8d2a4c8a);

        H<4>(a, b, c, d, x[5], 0xfffa3942);
        H<11>(d, a, b, c, x[8], 0x8771f681);
        H<16>(c, d, a, b, x[11], 0x6d9d6122);
        H<23>(b, c, d, a, x[14], 0xfde5380c);
        H<4>(a, b, c, d, x[1], 0xa4beea44);
        H<11>(d, a, b, c, x[4], 0x4bdecfa9);
        H<16>(c, d, a, b, x[7], 0xf6bb4b60);
        H<23>(b, c, d, a, x[10], 0xbebfbc70);
        H<4>(a, b, c, d, x[13], 0x289b7ec6);
        H<11>(d, a, b, c, x[0], 0xeaa127fa);
        H<16>(c, d, a, b, x[3], 0xd4ef3085);
        H<23>(b, c, d, a, x[6], 0x04881d05);
        H<4>(a, b, c, d, x[9], 0xd9d4d039);
        H<11>(d, a, b, c, x[12], 0xe6db99e5);
        H<16>(c, d, a, b, x[15], 0x1fa27cf8);
        H<23>(b, c, d, a, x[2], 0xc4ac5665);

        I<6>(a, b, c, d, x[0], 0xf4292244);
        I<10>(d, a, b, c, x[7], 0x432aff97);
        I<15>(c, d, a, b, x[14], 0xab9423a7);
        I<21>(b, c, d, a, x[5], 0xfc93a039);
        I<6>(a, b, c, d, x[12], 0x655b59c3);
        I<10>(d, a, b, c, x[3], 0x8f0ccc92);
        I<15>(c, d, a, b, x[10], 0xffeff47d);
        I<21>(b, c, d, a, x[1], 0x85845dd1);
        I<6>(a, b, c, d, x[8], 0x6fa87e4f);
        I<10>(d, a, b, c, x[15], 0xfe2ce6e0);
        I<15>(c, d, a, b, x[6], 0xa3014314);
        I<21>(b, c, d, a, x[13], 0x4e0811a1);
        I<6>(a, b, c, d, x[4], 0xf7537e82);
        I<10>(d, a, b, c, x[11], 0xbd3af235);
        I<15>(c, d, a, b, x[2], 0x2ad7d2bb);
        I<21>(b, c, d, a, x[9], 0xeb86d391);

        a0 += a;
        b0 += b;
        c0 += c;
        d0 += d;
    }
    state_[0] = a0;
    state_[1] = b0;
    state_[2] = c0;
    state_[3] = d0;
}

std::string HexLower(const std::uint8_t* data, std::size_t length) {
    std::string text(2 * length, '0');
    for (std::size_t i = 0; i < length; ++i) {
        text[2 * i] = kHexDigits[data[i] >> 4];
        text[2 * i + 1] = kHexDigits[data[i] & 0x0f];
    }
    return text;
}

// CMD5: the digest texts of texts, files and bytes.

std::string CMD5::Finish() {
    std::uint8_t digest[16];
    md5_.Final(digest);
    last_ = HexLower(digest, sizeof digest);
    return last_;
}

std::string CMD5::HashText(std::string_view text) {
    md5_.Reset();
    // Each piece converts by itself, so a surrogate pair split by a piece boundary becomes two
    // U+FFFD: this keeps the digests equal to those of the other deliverables and the server.
    const std::u16string units = Utf8ToUtf16(text);
    for (std::size_t pos = 0; pos < units.size(); pos += kTextPiece) {
        const std::string piece =
            Utf16ToUtf8(std::u16string_view(units).substr(pos, kTextPiece));
        md5_.Update(piece.data(), piece.size());
    }
    return Finish();
}

std::string CMD5::HashFile(const std::string& path) {
    md5_.Reset();
    last_.clear();
    std::int64_t length = CFileNeu::GetFileLength(path);
    CFileNeu file;
    if (!file.Open(path, CFileNeu::OpenFlags::ReadShared)) return {};
    if (length < 0) length = 0;

    // With 512-byte reads that stop once the total reaches the length, at most the first 512-byte
    // boundary at or past the length is read (one chunk for an empty length); larger reads are
    // capped there so that a file that grows meanwhile gives the same digest.
    const std::int64_t limit =
        length == 0 ? kFileChunk : (length + kFileChunk - 1) / kFileChunk * kFileChunk;
    std::vector<std::uint8_t> buffer(kReadBuffer);
    std::int64_t total = 0;
    while (total < limit) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(kReadBuffer), limit - total));
        const std::size_t n = file.Read(buffer.data(), want);
        if (n == 0) break;
        md5_.Update(buffer.data(), n);
        total += static_cast<std::int64_t>(n);
        if (total >= length) break;
    }
    return Finish();
}

std::string CMD5::HashBytes(const void* data, std::size_t length) {
    md5_.Reset();
    md5_.Update(data, length);
    return Finish();
}

}  // namespace quillet
