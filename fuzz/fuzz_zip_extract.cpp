// CZipUtil::ExtractFile over arbitrary bytes as an archive: a damaged or hostile archive must give
// false without a crash, and a failed extraction must leave no file behind.

#include "platform/file_system.h"
#include "shared/file_neu.h"
#include "shared/zip_util.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using quillet::CFileNeu;
using quillet::CZipUtil;

namespace {

// A fresh folder per input, removed with what is in it.
class ScratchFolder {
public:
    ScratchFolder() : path_(quillet::platform::MakeTempFolder("quillet-fuzz-zip-")) {}
    ~ScratchFolder() {
        if (!path_.empty()) (void)quillet::platform::RemoveTree(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScratchFolder folder;
    if (folder.Path().empty()) std::abort();
    const std::string archive = folder.Path() + "/input.zip";
    const std::string target = folder.Path() + "/transfer.out";
    {
        CFileNeu file;
        if (!file.Open(archive, CFileNeu::OpenFlags::CreateWrite) || !file.Write(data, size)) std::abort();
    }
    CZipUtil zip;
    bool extracted = zip.ExtractFile(archive, "transfer.dat", target);
    if (extracted != quillet::platform::Exists(target)) std::abort();
    return 0;
}
