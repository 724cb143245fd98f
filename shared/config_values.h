#pragma once
// Bounded readers for the values of a service's configuration file. All of them refuse a bad value
// the same way: false, with an error text that names the element.

#include "shared/xml_file.h"

#include <cstddef>
#include <string>
#include <utility>

namespace quillet {

// A whole decimal number from low to high: digits only (a minus sign where low is negative), no
// spaces, nothing that overflows.
[[nodiscard]] bool ParseBoundedNumber(const std::string& text, long long low, long long high, long long& out);
// Exactly `digits` lower-case hexadecimal digits.
[[nodiscard]] bool IsLowerHex(const std::string& text, std::size_t digits);

// The elements below one path of a loaded file. An absent or empty element leaves the value as it
// was (its default); the first bad one is kept in Error() and makes every read return false.
class ConfigValues {
public:
    ConfigValues(const CXmlFile& xml, CXmlFile::Path path) : xml_(xml), path_(std::move(path)) {}

    // "NAME must be a number from LOW to HIGH" when the text is not one.
    [[nodiscard]] bool Number(const std::string& name, long long low, long long high, long long& value);
    // The same for the int-sized values.
    [[nodiscard]] bool Number(const std::string& name, int low, int high, int& value);
    // "NAME must be DIGITS lower-case hexadecimal digits" when the text is not that.
    [[nodiscard]] bool Hex(const std::string& name, std::size_t digits, std::string& value);

    [[nodiscard]] const std::string& Error() const { return error_; }

private:
    bool Refuse(std::string text);

    const CXmlFile& xml_;
    const CXmlFile::Path path_;
    std::string error_;
};

}  // namespace quillet
