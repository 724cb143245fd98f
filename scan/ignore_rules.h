#pragma once
// The ignore patterns of a project: the file ".quilletignore" in its root, in the form users know
// from version control, and the editors' temporary files unless the client setting turns them
// off. An ignored file is left out of the local scan, and the comparison leaves it alone on both
// sides: never uploaded, downloaded or deleted.
//
// One pattern a line; blank lines and lines beginning with "#" say nothing. "!" in front
// re-includes what an earlier pattern ignored; a "/" at the end makes the pattern match folders
// only; a pattern with a "/" at the start or in the middle is matched against the path from the
// root, any other against the name at any depth. "*", "?" and "[...]" stand within one name
// (glob_segment.h); "**" as a whole component stands for any number of folders ("**/x", "a/**/b";
// "a/**" is everything inside a). "\" escapes the next character (a leading "#" or "!", a
// trailing blank). The last pattern that matches decides. An ignored folder is not entered: what
// lies below it is ignored whatever later patterns say. Patterns are case-sensitive.
//
// The root's own ".quilletignore" is never ignored, so that it travels to every PC and all of
// them ignore the same.
//
// The file comes from other PCs by way of the server: its size, pattern count, pattern length and
// components are bounded, and a file that breaks a bound or holds a control character is refused
// as a whole (Parse) instead of being read in part.
//
// Matching is incremental along a walk: a FolderState holds, for the patterns with a "/", how far
// the path from the root to that folder has matched them, so each name is matched once per
// pattern as the walk meets it and a tree costs time linear in its entries.
//
// Immutable once built; any thread may use one.

#include "scan/glob_segment.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::scan {

inline constexpr std::string_view kIgnoreFileName = ".quilletignore";

struct IgnoreFileError {
    enum class Kind {
        FileTooLarge,       // more than IgnoreRules::kMaxFileBytes
        TooManyPatterns,    // more than IgnoreRules::kMaxPatterns
        PatternTooLong,     // more than GlobSegment::kMaxLength bytes
        TooManyComponents,  // more than IgnoreRules::kMaxComponents
        ControlCharacter,   // no name may hold one
        LoneBackslash,      // a "\" that escapes nothing
    };
    Kind kind = Kind::FileTooLarge;
    int line = 0;  // from 1; 0 for the file as a whole
};

class IgnoreRules {
public:
    static constexpr std::size_t kMaxFileBytes = 65536;
    static constexpr std::size_t kMaxPatterns = 1000;
    static constexpr std::size_t kMaxComponents = 63;

    // Where a walk stands in the root's tree, as far as the patterns are concerned.
    class FolderState {
    public:
        [[nodiscard]] bool IsRoot() const { return root_; }

    private:
        friend class IgnoreRules;
        std::vector<std::uint64_t> reached_;  // per path pattern: the components matched so far
        bool root_ = true;
    };

    struct Parsed;

    // Ignores nothing.
    IgnoreRules() = default;
    // The editors' temporary files (*.swp, ~$*, *.tmp, .~lock.*#) when editorTempFiles, then the
    // patterns of text (the content of an ignore file).
    [[nodiscard]] static Parsed Parse(std::string_view text, bool editorTempFiles);
    // Every name but the root's ignore file: what a refused ignore file leaves to sync, so that
    // nothing moves on a guess and a mended file still arrives.
    [[nodiscard]] static IgnoreRules AllButTheIgnoreFile();

    [[nodiscard]] FolderState Root() const;
    // The state inside the folder name of parent; nullopt when that folder is ignored.
    [[nodiscard]] std::optional<FolderState> EnterFolder(const FolderState& parent, std::string_view name) const;
    [[nodiscard]] bool IgnoresFile(const FolderState& folder, std::string_view name) const;

    // The same for a list's Foldername (components joined by backslashes, "RootFolder" for the
    // root); nullopt when the folder or one above it is ignored.
    [[nodiscard]] std::optional<FolderState> StateOf(std::string_view foldername) const;
    [[nodiscard]] bool IgnoresFileIn(std::string_view foldername, std::string_view name) const;

    // Whether a file of this name is ignored in every folder (a pattern without "/" matches it and
    // no pattern re-includes anything): what a watch that sees only names may pass over.
    [[nodiscard]] bool IgnoresNameEverywhere(std::string_view name) const;
    // No pattern at all: nothing is ignored.
    [[nodiscard]] bool Empty() const { return patterns_.empty() && !all_; }

private:
    struct Pattern {
        std::vector<GlobSegment> segments;  // a name pattern has one
        bool path = false;                  // matched from the root, with a state of its own
        bool negated = false;
        bool foldersOnly = false;
        std::size_t state = 0;  // index into FolderState::reached_ for path patterns
    };

    [[nodiscard]] std::optional<IgnoreFileError> Add(std::string_view line, int number);
    [[nodiscard]] std::uint64_t Advance(const Pattern& p, std::uint64_t reached, std::string_view name) const;
    [[nodiscard]] std::uint64_t Closed(const Pattern& p, std::uint64_t reached) const;
    [[nodiscard]] bool Decides(const FolderState& parent, std::string_view name, bool folder,
                               FolderState* child) const;

    std::vector<Pattern> patterns_;
    std::size_t pathPatterns_ = 0;
    bool negations_ = false;
    bool all_ = false;
};

struct IgnoreRules::Parsed {
    std::optional<IgnoreRules> rules;  // set unless the file was refused
    IgnoreFileError error{};
};

}  // namespace quillet::scan
