#include "shared/zip_util.h"

#include "platform/file_system.h"
#include "shared/file_neu.h"
#include "shared/single_entry_zip.h"

#include <zip.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace quillet {
namespace {


// Entries are streamed through a buffer of this size; no file is ever held whole in memory.
constexpr std::size_t kCopyBufferBytes = 64 * 1024;

struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using OpenArchive = std::unique_ptr<zip_t, ArchiveDiscarder>;

struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using OpenEntry = std::unique_ptr<zip_file_t, EntryCloser>;

struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using HeldSource = std::unique_ptr<zip_source_t, SourceFreer>;

// Sets the entry to Deflate at our level.
bool UseDeflate(zip_t* archive, zip_int64_t index) {
    return zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                    static_cast<zip_uint32_t>(kDeflateLevel)) == 0;
}

// Everything a buffer source holds, after libzip has written an archive into it.
bool ReadSource(zip_source_t* source, std::vector<std::uint8_t>& out) {
    if (zip_source_open(source) != 0) return false;
    bool ok = zip_source_seek(source, 0, SEEK_END) == 0;
    const zip_int64_t size = ok ? zip_source_tell(source) : -1;
    ok = size >= 0 && zip_source_seek(source, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(size));
        ok = zip_source_read(source, out.data(), out.size()) == size;
    }
    zip_source_close(source);
    return ok;
}

bool IsRegularFile(const std::string& path) {
    return CFileNeu::FileExists(path) && !platform::IsFolder(path);
}

// Copies the entry's decompressed bytes into target. The entry's recorded size, and maxSize above
// it, bound what is written, so a damaged or hostile archive cannot make us write more than it
// declares or the caller expects.
bool CopyEntry(zip_t* archive, zip_int64_t index, CFileNeu& target, std::uint64_t maxSize) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > maxSize) {
        return false;
    }
    OpenEntry entry(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!entry) return false;
    auto buffer = std::make_unique<std::array<char, kCopyBufferBytes>>();
    zip_uint64_t total = 0;
    for (;;) {
        zip_int64_t n = zip_fread(entry.get(), buffer->data(), buffer->size());
        if (n < 0) return false;  // includes a checksum mismatch, which libzip reports at the end
        if (n == 0) break;
        total += static_cast<zip_uint64_t>(n);
        if (total > stat.size || !target.Write(buffer->data(), static_cast<std::size_t>(n))) return false;
    }
    return total == stat.size;
}

}  // namespace

bool CZipUtil::SetArchive(const std::string& path) {
    // A failed call leaves no archive set, so a later AddFile cannot go to the previous one.
    archive_ = path;
    return !path.empty();
}

bool CZipUtil::AddFile(const std::string& entryName, const std::string& filePath) {
    if (archive_.empty() || entryName.empty() || !IsRegularFile(filePath)) return false;
    // A new archive of one entry, as every transfer packs, is written straight from the file.
    if (!platform::Exists(archive_)) return WriteSingleEntryZip(archive_, entryName, filePath);
    int error = 0;
    OpenArchive archive(zip_open(archive_.c_str(), ZIP_CREATE, &error));
    if (!archive) return false;
    // An entry of that name is deleted and added anew: libzip's in-place replacement keeps the
    // old entry's record and then ignores the level we set below.
    zip_int64_t existing = zip_name_locate(archive.get(), entryName.c_str(), 0);
    if (existing >= 0 && zip_delete(archive.get(), static_cast<zip_uint64_t>(existing)) != 0) return false;
    // The source reads the file only when zip_close writes the archive.
    zip_source_t* source = zip_source_file(archive.get(), filePath.c_str(), 0, 0);
    if (source == nullptr) return false;
    zip_int64_t index = zip_file_add(archive.get(), entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    if (!UseDeflate(archive.get(), index)) return false;
    // On failure zip_close leaves the archive open (and the file on disk untouched): the
    // discarder frees it.
    if (zip_close(archive.get()) != 0) return false;
    (void)archive.release();
    return true;
}

bool CZipUtil::ExtractFile(const std::string& archivePath, const std::string& entryName,
                           const std::string& targetPath, std::uint64_t maxSize) {
    if (archivePath.empty() || targetPath.empty() || !CFileNeu::FileExists(archivePath)) return false;
    if (!CFileNeu::DeleteFileAt(targetPath)) return false;
    if (entryName.empty()) return false;
    int error = 0;
    OpenArchive archive(zip_open(archivePath.c_str(), ZIP_RDONLY, &error));
    if (!archive) return false;
    zip_int64_t index = zip_name_locate(archive.get(), entryName.c_str(), 0);
    if (index < 0) return false;
    bool copied;
    {
        CFileNeu target;
        copied = target.Open(targetPath, CFileNeu::OpenFlags::CreateWrite) && CopyEntry(archive.get(), index, target, maxSize);
    }
    if (!copied) {
        (void)CFileNeu::DeleteFileAt(targetPath);
        return false;
    }
    return true;
}

bool CZipUtil::PackBytes(const std::string& entryName, std::span<const std::uint8_t> data,
                         std::vector<std::uint8_t>& archiveBytes) {
    archiveBytes.clear();
    if (entryName.empty()) return false;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    OpenArchive archive(target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(target);
        return false;
    }
    // The archive frees the target when it closes; this second reference keeps the written bytes.
    zip_source_keep(target);
    const HeldSource written(target);
    zip_source_t* source = zip_source_buffer(archive.get(), data.data(), data.size(), 0);
    if (source == nullptr) return false;
    const zip_int64_t index = zip_file_add(archive.get(), entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    if (!UseDeflate(archive.get(), index) || zip_close(archive.get()) != 0) return false;
    (void)archive.release();
    if (!ReadSource(target, archiveBytes)) {
        archiveBytes.clear();
        return false;
    }
    return true;
}

bool CZipUtil::ExtractBytes(std::span<const std::uint8_t> archiveBytes, const std::string& entryName,
                            std::size_t maxSize, std::vector<std::uint8_t>& content) {
    content.clear();
    if (archiveBytes.empty() || entryName.empty()) return false;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archiveBytes.data(), archiveBytes.size(), 0, &error);
    OpenArchive archive(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return false;
    }
    const zip_int64_t index = zip_name_locate(archive.get(), entryName.c_str(), 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > maxSize) {
        return false;
    }
    OpenEntry entry(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (!entry) return false;
    content.resize(static_cast<std::size_t>(stat.size));
    std::size_t total = 0;
    while (total < content.size()) {
        const zip_int64_t n = zip_fread(entry.get(), content.data() + total, content.size() - total);
        if (n <= 0) break;
        total += static_cast<std::size_t>(n);
    }
    // Reading on to the end lets libzip compare the checksum; more data than recorded is damage.
    char beyond = 0;
    if (total != content.size() || zip_fread(entry.get(), &beyond, 1) != 0) {
        content.clear();
        return false;
    }
    return true;
}

}  // namespace quillet
