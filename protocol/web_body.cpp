#include "protocol/web_body.h"

#include <array>

namespace quillet::protocol {
namespace {

constexpr std::string_view kBodyOpen = "<body>";
constexpr std::string_view kBodyClose = "</body>";
constexpr std::array<std::string_view, 3> kPadding = {"\r\n", "</br>", "\t"};

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

std::string CutBody(std::string_view raw) {
    const auto open = raw.find(kBodyOpen);
    if (open == std::string_view::npos) return {};
    std::string_view rest = raw.substr(open + kBodyOpen.size());
    const auto close = rest.find(kBodyClose);
    if (close != std::string_view::npos) rest = rest.substr(0, close);
    return std::string(rest);
}

std::string TrimBody(std::string text) {
    for (bool removed = true; removed;) {
        removed = false;
        for (std::string_view pad : kPadding) {
            if (text.starts_with(pad)) {
                text.erase(0, pad.size());
                removed = true;
            }
        }
        for (std::string_view pad : kPadding) {
            if (text.ends_with(pad)) {
                text.erase(text.size() - pad.size());
                removed = true;
            }
        }
    }
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsWhite(text[begin])) ++begin;
    while (end > begin && IsWhite(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string BodyText(std::string_view raw) { return TrimBody(CutBody(raw)); }

}  // namespace quillet::protocol
