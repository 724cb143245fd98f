#pragma once
// A folder of this run that only this user can read, removed with what it holds when the object
// ends: for the files a program makes on its way (a QR picture, an archive before it is moved).

#include <string>

namespace quillet::platform {

class PrivateFolder {
public:
    // Under TempFolder(), named from prefix. Path() is "" when it could not be made.
    explicit PrivateFolder(const std::string& prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace quillet::platform
