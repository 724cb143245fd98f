#pragma once
// Access lists of the Windows platform layer: the owner-only list that stands for mode 0600/0700,
// and the inherited one that stands for the ordinary modes.

#include <windows.h>

#include <memory>
#include <string>

namespace quillet::platform::windows {

// A security descriptor whose access list grants the current user alone full access and takes
// nothing from the parent folder. Owns its memory.
class OwnerOnlySecurity {
public:
    // null when the user's identity or the descriptor cannot be had.
    [[nodiscard]] static std::unique_ptr<OwnerOnlySecurity> Create();
    ~OwnerOnlySecurity();
    OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
    OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

    // For CreateFileW and CreateDirectoryW; lives as long as this object.
    [[nodiscard]] SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }
    [[nodiscard]] PACL AccessList() const;

private:
    explicit OwnerOnlySecurity(PSECURITY_DESCRIPTOR descriptor);
    PSECURITY_DESCRIPTOR descriptor_;
    SECURITY_ATTRIBUTES attributes_{};
};

// Gives path the owner-only list (private) or drops its own entries so that it inherits its
// folder's (shared). false when the system refuses.
enum class Access { OwnerOnly, Inherited };
[[nodiscard]] bool SetAccess(const std::wstring& path, Access access);
// Whether path's list is the owner-only kind: protected from inheritance and naming no one but
// the owner; ok says whether the list could be read at all.
[[nodiscard]] Access AccessOf(const std::wstring& path, bool& ok);

}  // namespace quillet::platform::windows
