#pragma once
// One path component of an ignore pattern: a glob of literal characters, "?" (one character),
// "*" (any run of characters) and bracket classes ("[abc]", "[a-z]", "[!a]" or "[^a]"), with "\"
// escaping the character after it. Characters are UTF-8 code points (a byte that is no part of a
// valid sequence counts as one character of its own); comparison is case-sensitive, and a "."
// at the start of a name is not special. A "[" without its "]" stands for itself.
//
// Matching simulates the glob as a set of positions in it, advanced for every character of the
// name with a few word operations: time linear in the name, whatever the pattern, so no pattern
// read from an ignore file can make a scan slow by backtracking.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet::scan {

class GlobSegment {
public:
    // The longest glob one segment may be, in bytes (every byte at most one token).
    static constexpr std::size_t kMaxLength = 255;

    // nullopt for a glob longer than kMaxLength or one that ends in a lone "\".
    [[nodiscard]] static std::optional<GlobSegment> Compile(std::string_view glob);

    [[nodiscard]] bool Matches(std::string_view name) const;
    // The glob is "**" alone: in a path pattern it stands for any number of folders.
    [[nodiscard]] bool IsAnyDepth() const { return anyDepth_; }

private:
    // Positions 0..tokens in the glob: five words hold kMaxLength + 1 of them.
    struct Positions {
        std::array<std::uint64_t, 5> words{};
        void Set(std::size_t i) { words[i / 64] |= std::uint64_t{1} << (i % 64); }
        [[nodiscard]] bool Test(std::size_t i) const { return (words[i / 64] >> (i % 64)) & 1u; }
    };
    struct CharClass {
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;  // inclusive
        std::size_t position = 0;
        [[nodiscard]] bool Contains(char32_t c) const;
    };

    GlobSegment() = default;
    [[nodiscard]] Positions Accepting(char32_t c) const;
    void Close(Positions& p) const;

    std::size_t tokens_ = 0;
    Positions stars_;  // positions holding "*" (consecutive stars are one)
    Positions any_;    // positions holding "?"
    std::vector<std::pair<char32_t, Positions>> literals_;  // sorted by character
    std::vector<CharClass> classes_;
    bool anyDepth_ = false;
    // The literal characters the glob begins and ends with, as UTF-8: most names fail on them
    // before the simulation runs (a "*.o" against "report.odt"). literalOnly: nothing else.
    std::string prefix_;
    std::string suffix_;
    bool literalOnly_ = true;
};

// Reads one character at text[at], advancing at; used by the matcher and the parser alike.
[[nodiscard]] char32_t NextCharacter(std::string_view text, std::size_t& at);

}  // namespace quillet::scan
