#pragma once
// Builds project trees for the scan tests: folders and files with chosen contents and last-write
// times, under a fresh temporary folder.

#include "platform/file.h"
#include "platform/file_system.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::scan::test {

// A last-write time that tests refer to: 2023-11-14 22:13:20 UTC (Unix 1700000000). As a list
// time: (1700000000 + 11644473600) x 10^7 = 133444736000000000, TimeLow 3329032192, TimeHigh
// 31070023.
inline constexpr std::int64_t kSomeUnixSeconds = 1700000000;
inline constexpr std::string_view kSomeTimeLow = "3329032192";
inline constexpr std::string_view kSomeTimeHigh = "31070023";

class ScanTree {
public:
    [[nodiscard]] const std::string& Root() const { return root_; }
    [[nodiscard]] std::string Path(std::string_view relative) const {
        return root_ + "/" + std::string(relative);
    }
    // A folder path relative to the root, every missing parent made ("a/b/c").
    void Folder(std::string_view relative) const {
        std::string path = root_;
        std::size_t start = 0;
        while (start <= relative.size()) {
            const std::size_t end = std::min(relative.find('/', start), relative.size());
            path += "/" + std::string(relative.substr(start, end - start));
            ASSERT_TRUE(platform::MakeFolder(path)) << path;
            start = end + 1;
        }
    }
    // A file with these bytes and the last-write time kSomeUnixSeconds plus extraNanos.
    void File(std::string_view relative, std::string_view bytes = "content",
              std::int64_t extraNanos = 0) const {
        const std::string path = Path(relative);
        ASSERT_TRUE(WriteBytes(path, bytes)) << path;
        ASSERT_TRUE(platform::SetModifiedTime(path, kSomeUnixSeconds * 1000000000LL + extraNanos));
    }

private:
    static bool WriteBytes(const std::string& path, std::string_view bytes) {
        platform::File f;
        return f.Open(path, platform::FileMode::CreateWrite) && f.Write(bytes.data(), bytes.size());
    }

    quillet::test::TempFolder temp_;
    std::string root_ = temp_ / "project";
    bool made_ = platform::MakeFolder(root_);
};

}  // namespace quillet::scan::test
