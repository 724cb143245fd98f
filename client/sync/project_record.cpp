#include "client/sync/project_record.h"

#include <utility>

namespace quillet {

std::string ProjectRecord::UserPassword() const {
    platform::MutexLock lock(passwordMutex_);
    return userPassword_;
}

void ProjectRecord::SetUserPassword(std::string password) {
    platform::MutexLock lock(passwordMutex_);
    userPassword_ = std::move(password);
}

void ProjectRecord::SetPasswordChange(std::string oldPassword, std::string newPassword) {
    platform::MutexLock lock(passwordMutex_);
    oldPassword_ = std::move(oldPassword);
    newPassword_ = std::move(newPassword);
    passwordChangePending_ = true;
}

bool ProjectRecord::IsPasswordChangePending() const {
    platform::MutexLock lock(passwordMutex_);
    return passwordChangePending_;
}

void ProjectRecord::ClearPasswordChangePending() {
    platform::MutexLock lock(passwordMutex_);
    passwordChangePending_ = false;
}

std::string ProjectRecord::OldPassword() const {
    platform::MutexLock lock(passwordMutex_);
    return oldPassword_;
}

std::string ProjectRecord::NewPassword() const {
    platform::MutexLock lock(passwordMutex_);
    return newPassword_;
}

}  // namespace quillet
