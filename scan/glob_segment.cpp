#include "scan/glob_segment.h"

#include <algorithm>

namespace quillet::scan {
namespace {

// A byte that starts no valid sequence is a character of its own, beyond every code point.
constexpr char32_t kLoneByte = 0x110000;

bool IsContinuation(unsigned char b) { return (b & 0xC0u) == 0x80u; }

}  // namespace

char32_t NextCharacter(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    char32_t c = lead;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, c = lead & 0x1Fu, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, c = lead & 0x0Fu, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, c = lead & 0x07u, least = 0x10000;
    else if (lead >= 0x80) length = 0;
    if (length > 1) {
        bool valid = at + length <= text.size();
        for (std::size_t i = 1; valid && i < length; ++i) {
            const auto b = static_cast<unsigned char>(text[at + i]);
            valid = IsContinuation(b);
            c = (c << 6) | (b & 0x3Fu);
        }
        if (valid && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
            at += length;
            return c;
        }
        length = 0;
    }
    ++at;
    return length == 0 ? kLoneByte + lead : c;
}

bool GlobSegment::CharClass::Contains(char32_t c) const {
    const bool in = std::any_of(ranges.begin(), ranges.end(),
                                [c](const auto& r) { return c >= r.first && c <= r.second; });
    return in != negated;
}

std::optional<GlobSegment> GlobSegment::Compile(std::string_view glob) {
    if (glob.size() > kMaxLength) return std::nullopt;
    GlobSegment segment;
    segment.anyDepth_ = glob == "**";
    bool lastWasStar = false;
    // The bytes of the literal run so far (the suffix once the glob ends), and whether the
    // glob has had anything but literals yet (the prefix is then complete).
    bool inPrefix = true;
    const auto endLiterals = [&segment, &inPrefix] {
        inPrefix = false;
        segment.literalOnly_ = false;
        segment.suffix_.clear();
    };
    const auto addLiteral = [&segment, &inPrefix, glob](char32_t c, std::size_t from, std::size_t to) {
        // A character is the bytes it was written with, its escape left out.
        const std::string_view bytes = glob.substr(from, to - from);
        if (inPrefix) segment.prefix_ += bytes;
        segment.suffix_ += bytes;
        auto it = std::lower_bound(segment.literals_.begin(), segment.literals_.end(), c,
                                   [](const auto& entry, char32_t value) { return entry.first < value; });
        if (it == segment.literals_.end() || it->first != c) it = segment.literals_.insert(it, {c, Positions{}});
        it->second.Set(segment.tokens_++);
    };
    for (std::size_t at = 0; at < glob.size();) {
        const char byte = glob[at];
        if (byte == '*') {
            ++at;
            if (!lastWasStar) segment.stars_.Set(segment.tokens_++);
            lastWasStar = true;
            endLiterals();
            continue;
        }
        lastWasStar = false;
        if (byte == '?') {
            ++at;
            segment.any_.Set(segment.tokens_++);
            endLiterals();
        } else if (byte == '\\') {
            if (++at == glob.size()) return std::nullopt;
            const std::size_t from = at;
            const char32_t c = NextCharacter(glob, at);
            addLiteral(c, from, at);
        } else if (byte == '[') {
            // The class runs to the first "]" that is not its first member.
            CharClass cls;
            std::size_t i = at + 1;
            if (i < glob.size() && (glob[i] == '!' || glob[i] == '^')) cls.negated = true, ++i;
            bool closed = false;
            for (bool first = true; i < glob.size(); first = false) {
                if (glob[i] == ']' && !first) {
                    closed = true;
                    ++i;
                    break;
                }
                if (glob[i] == '\\' && ++i == glob.size()) break;
                const char32_t low = NextCharacter(glob, i);
                char32_t high = low;
                if (i + 1 < glob.size() && glob[i] == '-' && glob[i + 1] != ']') {
                    ++i;
                    if (glob[i] == '\\' && ++i == glob.size()) break;
                    high = NextCharacter(glob, i);
                }
                if (low <= high) cls.ranges.emplace_back(low, high);
            }
            if (closed) {
                cls.position = segment.tokens_++;
                segment.classes_.push_back(std::move(cls));
                at = i;
                endLiterals();
            } else {
                addLiteral(U'[', at, at + 1);
                ++at;
            }
        } else {
            const std::size_t from = at;
            const char32_t c = NextCharacter(glob, at);
            addLiteral(c, from, at);
        }
    }
    return segment;
}

GlobSegment::Positions GlobSegment::Accepting(char32_t c) const {
    Positions p = any_;
    const auto it = std::lower_bound(literals_.begin(), literals_.end(), c,
                                     [](const auto& entry, char32_t value) { return entry.first < value; });
    if (it != literals_.end() && it->first == c)
        for (std::size_t w = 0; w < p.words.size(); ++w) p.words[w] |= it->second.words[w];
    for (const CharClass& cls : classes_)
        if (cls.Contains(c)) p.Set(cls.position);
    return p;
}

namespace {

template <typename Words>
Words ShiftedByOne(const Words& in) {
    Words out{};
    for (std::size_t w = 0; w < in.size(); ++w) out[w] = (in[w] << 1) | (w > 0 ? in[w - 1] >> 63 : 0);
    return out;
}

}  // namespace

// A star may match nothing: the position after it is reached with it. Consecutive stars are one
// token, so one step reaches past every star.
void GlobSegment::Close(Positions& p) const {
    decltype(p.words) onStar{};
    for (std::size_t w = 0; w < p.words.size(); ++w) onStar[w] = p.words[w] & stars_.words[w];
    const auto past = ShiftedByOne(onStar);
    for (std::size_t w = 0; w < p.words.size(); ++w) p.words[w] |= past[w];
}

bool GlobSegment::Matches(std::string_view name) const {
    if (literalOnly_) return name == prefix_;
    if (name.size() < prefix_.size() || !name.starts_with(prefix_) || !name.ends_with(suffix_)) return false;
    Positions at;
    at.Set(0);
    Close(at);
    for (std::size_t i = 0; i < name.size();) {
        const Positions accepting = Accepting(NextCharacter(name, i));
        decltype(at.words) advanced{};
        Positions next;
        bool any = false;
        for (std::size_t w = 0; w < at.words.size(); ++w) advanced[w] = at.words[w] & accepting.words[w] & ~stars_.words[w];
        const auto moved = ShiftedByOne(advanced);
        for (std::size_t w = 0; w < at.words.size(); ++w) {
            // A star takes the character and stays where it is.
            next.words[w] = (at.words[w] & stars_.words[w]) | moved[w];
            any = any || next.words[w] != 0;
        }
        if (!any) return false;
        Close(next);
        at = next;
    }
    return at.Test(tokens_);
}

}  // namespace quillet::scan
