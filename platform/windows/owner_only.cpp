#include "platform/windows/owner_only.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace quillet::platform::windows {
namespace {

// The string form of the current user's identity (S-1-5-21-…), "" when it cannot be had.
std::wstring CurrentUserSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    (void)::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    std::wstring text;
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        LPWSTR sid = nullptr;
        if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            text = sid;
            ::LocalFree(sid);
        }
    }
    ::CloseHandle(token);
    return text;
}

}  // namespace

std::unique_ptr<OwnerOnlySecurity> OwnerOnlySecurity::Create() {
    const std::wstring sid = CurrentUserSid();
    if (sid.empty()) return nullptr;
    // P: protected (nothing inherited); one entry: full access for the user, passed on to what a
    // private folder will hold.
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    return std::unique_ptr<OwnerOnlySecurity>(new OwnerOnlySecurity(descriptor));
}

OwnerOnlySecurity::OwnerOnlySecurity(PSECURITY_DESCRIPTOR descriptor) : descriptor_(descriptor) {
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
}

OwnerOnlySecurity::~OwnerOnlySecurity() { ::LocalFree(descriptor_); }

PACL OwnerOnlySecurity::AccessList() const {
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor_, &present, &list, &defaulted) || !present) return nullptr;
    return list;
}

bool SetAccess(const std::wstring& path, Access access) {
    std::wstring name = path;
    if (access == Access::OwnerOnly) {
        auto security = OwnerOnlySecurity::Create();
        if (!security || security->AccessList() == nullptr) return false;
        return ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                       DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                       nullptr, security->AccessList(), nullptr) == ERROR_SUCCESS;
    }
    // An empty list of its own, open to inheritance: the folder's entries apply.
    ACL empty{};
    if (!::InitializeAcl(&empty, sizeof empty, ACL_REVISION)) return false;
    return ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                   DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                   nullptr, &empty, nullptr) == ERROR_SUCCESS;
}

Access AccessOf(const std::wstring& path, bool& ok) {
    ok = false;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL list = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return Access::Inherited;
    ok = true;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    Access result = Access::Inherited;
    if (::GetSecurityDescriptorControl(descriptor, &control, &revision) && (control & SE_DACL_PROTECTED) != 0 &&
        list != nullptr && list->AceCount == 1) {
        result = Access::OwnerOnly;
    }
    ::LocalFree(descriptor);
    return result;
}

}  // namespace quillet::platform::windows
