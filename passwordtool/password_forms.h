#pragma once
// The two stored forms of a password, as the dialog and the --stdin mode both produce them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {
struct SiteSettings;
}

namespace quillet::hashwright {

struct PasswordForms {
    std::string hash;       // HashPassword: what the server keeps
    std::string encrypted;  // EncryptText: what configuration files hold
};

// Without blanks, tabs and line ends at either end; the password's inner white space stays.
[[nodiscard]] std::string_view TrimPassword(std::string_view password);
// Of the trimmed password.
[[nodiscard]] PasswordForms MakePasswordForms(std::string_view password, const SiteSettings& site);
// The number of UTF-16 code units (the unit in which the entry field counts characters), or
// nothing when `text` is not valid UTF-8.
[[nodiscard]] std::optional<std::size_t> Utf16UnitsOfValidUtf8(std::string_view text);

}  // namespace quillet::hashwright
