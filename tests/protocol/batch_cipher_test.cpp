// The key stream of batch frames: AES over counter blocks of nonce, direction, frame sequence and
// block index. Builds of either end must agree on it byte for byte, so it is pinned here against
// counter blocks made one by one.

#include "protocol/batch_frames.h"
#include "shared/rijndael.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quillet::protocol::batch {
namespace {

std::vector<std::uint8_t> KeyStream(const CRijndael& aes, const Nonce& nonce, Direction direction,
                                    std::uint32_t sequence, std::size_t length) {
    std::vector<std::uint8_t> stream;
    for (std::uint32_t index = 0; stream.size() < length; ++index) {
        std::uint8_t block[16];
        for (std::size_t i = 0; i < nonce.size(); ++i) block[i] = nonce[i];
        block[8] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(direction) << 7 | ((sequence >> 24) & 0x7F));
        block[9] = static_cast<std::uint8_t>(sequence >> 16);
        block[10] = static_cast<std::uint8_t>(sequence >> 8);
        block[11] = static_cast<std::uint8_t>(sequence);
        block[12] = static_cast<std::uint8_t>(index >> 24);
        block[13] = static_cast<std::uint8_t>(index >> 16);
        block[14] = static_cast<std::uint8_t>(index >> 8);
        block[15] = static_cast<std::uint8_t>(index);
        aes.EncryptBlock(block, block);
        stream.insert(stream.end(), block, block + 16);
    }
    stream.resize(length);
    return stream;
}

TEST(BatchCipherTest, EachFrameIsCoveredByItsOwnCounterBlocks) {
    CRijndael aes;
    const std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    aes.SetKey(key, 16, 16);
    const Nonce nonce{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    // Empty, within a block, a block exactly, and bodies longer than any piece the cipher works in.
    const std::vector<std::size_t> lengths = {0, 5, 16, 1000, 4096, kBodyMax};
    for (const Direction direction : {Direction::ClientToServer, Direction::ServerToClient}) {
        FrameCipher cipher(aes, nonce, direction);
        for (std::uint32_t sequence = 0; sequence < lengths.size(); ++sequence) {
            const std::size_t length = lengths[sequence];
            SCOPED_TRACE(length);
            std::vector<std::uint8_t> body(length);
            for (std::size_t i = 0; i < length; ++i) body[i] = static_cast<std::uint8_t>(i * 7);
            const std::vector<std::uint8_t> plain = body;
            cipher.Apply(body);
            const std::vector<std::uint8_t> stream = KeyStream(aes, nonce, direction, sequence, length);
            for (std::size_t i = 0; i < length; ++i) ASSERT_EQ(body[i], plain[i] ^ stream[i]) << "byte " << i;
        }
    }
}

}  // namespace
}  // namespace quillet::protocol::batch
