#include "shared/config_values.h"

#include <charconv>

namespace quillet {

bool ParseBoundedNumber(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty() || (text[0] == '-' && low >= 0)) return false;
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    out = v;
    return true;
}

bool IsLowerHex(const std::string& text, std::size_t digits) {
    if (text.size() != digits) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool ConfigValues::Number(const std::string& name, long long low, long long high, long long& value) {
    if (!error_.empty()) return false;
    const std::string text = xml_.GetValue(path_, name);
    if (text.empty()) return true;
    if (ParseBoundedNumber(text, low, high, value)) return true;
    return Refuse(name + " must be a number from " + std::to_string(low) + " to " + std::to_string(high));
}

bool ConfigValues::Number(const std::string& name, int low, int high, int& value) {
    long long wide = value;
    if (!Number(name, static_cast<long long>(low), static_cast<long long>(high), wide)) return false;
    value = static_cast<int>(wide);
    return true;
}

bool ConfigValues::Hex(const std::string& name, std::size_t digits, std::string& value) {
    if (!error_.empty()) return false;
    const std::string text = xml_.GetValue(path_, name);
    if (text.empty()) return true;
    if (!IsLowerHex(text, digits))
        return Refuse(name + " must be " + std::to_string(digits) + " lower-case hexadecimal digits");
    value = text;
    return true;
}

bool ConfigValues::Refuse(std::string text) {
    error_ = std::move(text);
    return false;
}

}  // namespace quillet
