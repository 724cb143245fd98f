// The relay's first frame. Byte 0 chooses the form: odd takes the rest as a frame off the wire;
// even takes it as the plain text that is encrypted and framed first, so the fuzzer reaches the
// reading of the unsealed identifier. Nothing may be read outside the buffers, and an identifier
// that is accepted must be plain.
#include "protocol/frames.h"
#include "protocol/machine_identifier.h"
#include "services/relay/identifier_frame.h"
#include "shared/rijndael.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet;
    if (size < 1) return 0;
    CRijndael cipher;
    cipher.SetKeyText("RelayFuzzKeyText");
    std::vector<std::uint8_t> frame;
    if (data[0] & 1) {
        frame.assign(data + 1, data + size);
    } else {
        std::vector<std::uint8_t> plain(data + 1, data + size);
        if (plain.size() > 240) plain.resize(240);
        plain.resize((plain.size() + 15) / 16 * 16);
        if (plain.empty()) return 0;
        std::vector<std::uint8_t> sealed(plain.size());
        std::size_t n = 0;
        cipher.EncryptBuffer(plain.data(), plain.size(), sealed.data(), n);
        frame = {0xAA, 0x55, protocol::command::kMachineIdentifierToRelay, static_cast<std::uint8_t>(n)};
        frame.insert(frame.end(), sealed.begin(), sealed.begin() + static_cast<std::ptrdiff_t>(n));
        frame.push_back(protocol::FrameChecksum(frame));
    }
    (void)relay::IdentifierFrameLength(frame);
    const auto parsed = relay::ParseIdentifierFrame(frame, cipher);
    if (parsed) {
        if (parsed->identifier.empty() || parsed->identifier.size() > relay::kMaxIdentifierLength) __builtin_trap();
        for (char c : parsed->identifier)
            if (c == '/' || c == '.' || static_cast<unsigned char>(c) < 0x20) __builtin_trap();
    }
    return 0;
}
