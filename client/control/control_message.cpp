#include "client/control/control_message.h"

#include <algorithm>
#include <cstring>

namespace quillet::control {
namespace {

constexpr std::uint8_t kMagic[kControlMagicSize] = {'Q', 'L', 'C', '1'};

bool MagicAt(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kControlMagicSize && std::equal(kMagic, kMagic + kControlMagicSize, bytes.begin());
}

std::optional<ControlCommand> CommandOf(std::uint8_t byte) {
    if (byte < static_cast<std::uint8_t>(ControlCommand::Status) ||
        byte > static_cast<std::uint8_t>(ControlCommand::ConfirmEmpty))
        return std::nullopt;
    return static_cast<ControlCommand>(byte);
}

std::optional<ControlResult> ResultOf(std::uint8_t byte) {
    if (byte > static_cast<std::uint8_t>(ControlResult::Busy)) return std::nullopt;
    return static_cast<ControlResult>(byte);
}

// Well-formed UTF-8 without overlong forms, surrogates or code points past U+10FFFF.
bool ValidUtf8(std::span<const std::uint8_t> text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint8_t b = text[i];
        std::size_t more = 0;
        std::uint32_t code = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0) more = 1, code = b & 0x1F;
        else if ((b & 0xF0) == 0xE0) more = 2, code = b & 0x0F;
        else if ((b & 0xF8) == 0xF0) more = 3, code = b & 0x07;
        else return false;
        if (i + more >= text.size()) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            if ((text[i + k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (text[i + k] & 0x3F);
        }
        const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

bool HasControlCharacter(std::span<const std::uint8_t> text) {
    return std::any_of(text.begin(), text.end(), [](std::uint8_t b) { return b < 0x20 || b == 0x7F; });
}

// Which commands take which argument.
enum class Argument { None, Optional, Required };
Argument ArgumentOf(ControlCommand command) {
    switch (command) {
        case ControlCommand::Pause:
        case ControlCommand::Resume: return Argument::Optional;
        case ControlCommand::ConfirmDeletions:
        case ControlCommand::ConfirmEmpty: return Argument::Required;
        default: return Argument::None;
    }
}

bool ArgumentFits(ControlCommand command, std::span<const std::uint8_t> argument) {
    switch (ArgumentOf(command)) {
        case Argument::None: return argument.empty();
        case Argument::Required:
            if (argument.empty()) return false;
            break;
        case Argument::Optional: break;
    }
    return argument.size() <= kMaxControlArgument && ValidUtf8(argument) && !HasControlCharacter(argument);
}

std::uint32_t BigEndian(std::span<const std::uint8_t> bytes) {
    std::uint32_t value = 0;
    for (std::uint8_t b : bytes) value = (value << 8) | b;
    return value;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::span<const std::uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

bool ValidProjectArgument(const std::string& name) {
    return !name.empty() && ArgumentFits(ControlCommand::ConfirmDeletions, BytesOf(name));
}

std::optional<std::size_t> RequestArgumentLength(std::span<const std::uint8_t> header) {
    if (header.size() != kRequestHeaderSize || !MagicAt(header)) return std::nullopt;
    const auto command = CommandOf(header[kControlMagicSize]);
    const std::size_t length = BigEndian(header.subspan(kControlMagicSize + 1, 2));
    if (!command || length > kMaxControlArgument) return std::nullopt;
    if (ArgumentOf(*command) == Argument::None && length != 0) return std::nullopt;
    return length;
}

std::optional<ControlRequest> ParseRequest(std::span<const std::uint8_t> frame) {
    if (frame.size() < kRequestHeaderSize) return std::nullopt;
    const auto length = RequestArgumentLength(frame.first(kRequestHeaderSize));
    if (!length || frame.size() != kRequestHeaderSize + *length) return std::nullopt;
    const ControlCommand command = *CommandOf(frame[kControlMagicSize]);
    const auto argument = frame.subspan(kRequestHeaderSize);
    if (!ArgumentFits(command, argument)) return std::nullopt;
    return ControlRequest{command, std::string(argument.begin(), argument.end())};
}

std::vector<std::uint8_t> EncodeRequest(const ControlRequest& request) {
    if (!CommandOf(static_cast<std::uint8_t>(request.command)) || !ArgumentFits(request.command, BytesOf(request.project)))
        return {};
    std::vector<std::uint8_t> out(kMagic, kMagic + kControlMagicSize);
    out.push_back(static_cast<std::uint8_t>(request.command));
    PutBigEndian(out, static_cast<std::uint32_t>(request.project.size()), 2);
    out.insert(out.end(), request.project.begin(), request.project.end());
    return out;
}

std::optional<std::size_t> ReplyTextLength(std::span<const std::uint8_t> header) {
    if (header.size() != kReplyHeaderSize || !MagicAt(header) || !ResultOf(header[kControlMagicSize]))
        return std::nullopt;
    const std::size_t length = BigEndian(header.subspan(kControlMagicSize + 1, 4));
    if (length > kMaxReplyText) return std::nullopt;
    return length;
}

std::optional<ControlReply> ParseReply(std::span<const std::uint8_t> frame) {
    if (frame.size() < kReplyHeaderSize) return std::nullopt;
    const auto length = ReplyTextLength(frame.first(kReplyHeaderSize));
    if (!length || frame.size() != kReplyHeaderSize + *length) return std::nullopt;
    const auto text = frame.subspan(kReplyHeaderSize);
    // Line breaks belong to the text; other control characters could steer the terminal.
    const bool clean = std::none_of(text.begin(), text.end(),
                                    [](std::uint8_t b) { return (b < 0x20 && b != '\n') || b == 0x7F; });
    if (!clean || !ValidUtf8(text)) return std::nullopt;
    return ControlReply{*ResultOf(frame[kControlMagicSize]), std::string(text.begin(), text.end())};
}

std::vector<std::uint8_t> EncodeReply(const ControlReply& reply) {
    std::string text = reply.text;
    for (char& c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) c = ' ';
    if (text.size() > kMaxReplyText) {
        std::size_t cut = kMaxReplyText;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    if (!ValidUtf8(BytesOf(text))) text = "(the answer was not valid text)";
    std::vector<std::uint8_t> out(kMagic, kMagic + kControlMagicSize);
    out.push_back(static_cast<std::uint8_t>(reply.result));
    PutBigEndian(out, static_cast<std::uint32_t>(text.size()), 4);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

}  // namespace quillet::control
