#include "scan/ignore_rules.h"

#include "scan/scan_layout.h"

#include <algorithm>

namespace quillet::scan {
namespace {

// Editors' and office programs' files of the moment: vim's swap files, Microsoft Office's owner
// files and temporary saves, LibreOffice's lock files.
constexpr std::string_view kEditorTempFiles[] = {"*.swp", "~$*", "*.tmp", ".~lock.*#"};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::uint64_t Bit(std::size_t i) { return std::uint64_t{1} << i; }

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

// Blanks at the end say nothing, unless a "\" keeps the last of them.
std::string_view WithoutTrailingBlanks(std::string_view line) {
    while (!line.empty() && line.back() == ' ') {
        std::size_t backslashes = 0;
        for (std::size_t i = line.size() - 1; i > 0 && line[i - 1] == '\\'; --i) ++backslashes;
        if (backslashes % 2 == 1) break;
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

IgnoreRules::Parsed IgnoreRules::Parse(std::string_view text, bool editorTempFiles) {
    Parsed parsed;
    if (text.size() > kMaxFileBytes) return parsed;  // FileTooLarge, line 0
    IgnoreRules rules;
    if (editorTempFiles)
        for (std::string_view p : kEditorTempFiles) (void)rules.Add(p, 0);
    const std::size_t builtIn = rules.patterns_.size();
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (const auto error = rules.Add(line, number)) {
            parsed.error = *error;
            return parsed;
        }
        if (rules.patterns_.size() - builtIn > kMaxPatterns) {
            parsed.error = {IgnoreFileError::Kind::TooManyPatterns, number};
            return parsed;
        }
    }
    parsed.rules = std::move(rules);
    return parsed;
}

IgnoreRules IgnoreRules::AllButTheIgnoreFile() {
    IgnoreRules rules;
    rules.all_ = true;
    return rules;
}

std::optional<IgnoreFileError> IgnoreRules::Add(std::string_view line, int number) {
    using Kind = IgnoreFileError::Kind;
    line = WithoutTrailingBlanks(line);
    if (line.empty() || line.front() == '#') return std::nullopt;
    if (HasControlCharacter(line)) return IgnoreFileError{Kind::ControlCharacter, number};
    if (line.size() > GlobSegment::kMaxLength) return IgnoreFileError{Kind::PatternTooLong, number};
    Pattern p;
    if (line.front() == '!') {
        p.negated = true;
        line.remove_prefix(1);
    }
    while (line.ends_with('/')) {
        p.foldersOnly = true;
        line.remove_suffix(1);
    }
    p.path = line.find('/') != std::string_view::npos;
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t end = std::min(line.find('/', start), line.size());
        const std::string_view part = line.substr(start, end - start);
        // "a//b" is "a/b"; "**/**" is "**".
        if (!part.empty() && !(part == "**" && !parts.empty() && parts.back() == "**")) parts.push_back(part);
        start = end + 1;
    }
    if (parts.empty()) return std::nullopt;  // "/", "!" and the like match nothing
    // "a/**" is what lies inside a, never a itself.
    if (p.path && parts.back() == "**") parts.push_back("*");
    if (parts.size() > kMaxComponents) return IgnoreFileError{Kind::TooManyComponents, number};
    for (std::string_view part : parts) {
        auto segment = GlobSegment::Compile(part);
        if (!segment) return IgnoreFileError{Kind::LoneBackslash, number};
        p.segments.push_back(std::move(*segment));
    }
    if (p.path) p.state = pathPatterns_++;
    negations_ = negations_ || p.negated;
    patterns_.push_back(std::move(p));
    return std::nullopt;
}

// A "**" may stand for no folder at all: the component after it is reached with it.
std::uint64_t IgnoreRules::Closed(const Pattern& p, std::uint64_t reached) const {
    for (std::size_t j = 0; j < p.segments.size(); ++j)
        if ((reached & Bit(j)) && p.segments[j].IsAnyDepth()) reached |= Bit(j + 1);
    return reached;
}

std::uint64_t IgnoreRules::Advance(const Pattern& p, std::uint64_t reached, std::string_view name) const {
    std::uint64_t next = 0;
    for (std::size_t j = 0; j < p.segments.size(); ++j) {
        if (!(reached & Bit(j))) continue;
        if (p.segments[j].IsAnyDepth()) next |= Bit(j);  // takes the name and stays
        else if (p.segments[j].Matches(name)) next |= Bit(j + 1);
    }
    return Closed(p, next);
}

IgnoreRules::FolderState IgnoreRules::Root() const {
    FolderState state;
    state.reached_.assign(pathPatterns_, 0);
    for (const Pattern& p : patterns_)
        if (p.path) state.reached_[p.state] = Closed(p, Bit(0));
    return state;
}

// Whether the entry name inside parent is ignored; for a folder, child (when given) gets the
// state inside it. The last pattern that matches decides.
bool IgnoreRules::Decides(const FolderState& parent, std::string_view name, bool folder, FolderState* child) const {
    if (all_) return !(parent.root_ && !folder && name == kIgnoreFileName);
    if (!folder && parent.root_ && name == kIgnoreFileName) return false;
    if (child != nullptr) {
        child->root_ = false;
        child->reached_.resize(pathPatterns_);
        for (const Pattern& p : patterns_)
            if (p.path) child->reached_[p.state] = Advance(p, parent.reached_[p.state], name);
    }
    for (auto it = patterns_.rbegin(); it != patterns_.rend(); ++it) {
        const Pattern& p = *it;
        if (p.foldersOnly && !folder) continue;
        bool matches = false;
        if (!p.path) matches = p.segments.front().Matches(name);
        else if (child != nullptr) matches = (child->reached_[p.state] & Bit(p.segments.size())) != 0;
        else matches = (Advance(p, parent.reached_[p.state], name) & Bit(p.segments.size())) != 0;
        if (matches) return !p.negated;
    }
    return false;
}

std::optional<IgnoreRules::FolderState> IgnoreRules::EnterFolder(const FolderState& parent, std::string_view name) const {
    FolderState child;
    if (Decides(parent, name, true, &child)) return std::nullopt;
    return child;
}

bool IgnoreRules::IgnoresFile(const FolderState& folder, std::string_view name) const {
    return Decides(folder, name, false, nullptr);
}

std::optional<IgnoreRules::FolderState> IgnoreRules::StateOf(std::string_view foldername) const {
    std::optional<FolderState> state = Root();
    if (foldername == layout::kRootFolderName) return state;
    for (std::size_t start = 0; start <= foldername.size();) {
        const std::size_t end = std::min(foldername.find(layout::kFoldernameSeparator, start), foldername.size());
        state = EnterFolder(*state, foldername.substr(start, end - start));
        if (!state) return state;
        start = end + 1;
    }
    return state;
}

bool IgnoreRules::IgnoresFileIn(std::string_view foldername, std::string_view name) const {
    if (Empty()) return false;
    const auto state = StateOf(foldername);
    return !state || IgnoresFile(*state, name);
}

bool IgnoreRules::IgnoresNameEverywhere(std::string_view name) const {
    if (name == kIgnoreFileName) return false;  // the root's is never ignored
    if (all_) return true;
    if (negations_) return false;
    return std::any_of(patterns_.begin(), patterns_.end(), [name](const Pattern& p) {
        return !p.path && !p.foldersOnly && p.segments.front().Matches(name);
    });
}

}  // namespace quillet::scan
