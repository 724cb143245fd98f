#include "client/sync/project_record.h"

#include <utility>

namespace quillet {

std::string ProjectRecord::UserPassword() const {
    std::lock_guard lock(passwordMutex_);
    return userPassword_;
}

void ProjectRecord::SetUserPassword(std::string password) {
    std::lock_guard lock(passwordMutex_);
    userPassword_ = std::move(password);
}

void ProjectRecord::SetPasswordChange(std::string oldPassword, std::string newPassword) {
    std::lock_guard lock(passwordMutex_);
    oldPassword_ = std::move(oldPassword);
    newPassword_ = std::move(newPassword);
    passwordChangePending_ = true;
}

bool ProjectRecord::IsPasswordChangePending() const {
    std::lock_guard lock(passwordMutex_);
    return passwordChangePending_;
}

void ProjectRecord::ClearPasswordChangePending() {
    std::lock_guard lock(passwordMutex_);
    passwordChangePending_ = false;
}

std::string ProjectRecord::OldPassword() const {
    std::lock_guard lock(passwordMutex_);
    return oldPassword_;
}

std::string ProjectRecord::NewPassword() const {
    std::lock_guard lock(passwordMutex_);
    return newPassword_;
}

}  // namespace quillet
