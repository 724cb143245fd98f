#pragma once
// CFileNeu: a file object whose operations never throw; each returns a plain failure value
// (false, 0 or -1) and the caller decides what to show.

#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

class CFileNeu {
public:
    enum class OpenFlags {
        ReadShared,   // read, others may still read and write (sources)
        CreateWrite,  // create or truncate, write only (targets)
        ReadWrite,
        Append,       // create when missing, write at the end (log files)
    };

    CFileNeu() = default;
    ~CFileNeu() = default;  // closes through the platform file
    CFileNeu(const CFileNeu&) = delete;
    CFileNeu& operator=(const CFileNeu&) = delete;

    bool Open(const std::string& path, OpenFlags flags);
    void Close();
    [[nodiscard]] bool IsOpen() const { return open_; }

    // Bytes read; 0 when not open, at the end or on an error.
    std::size_t Read(void* buffer, std::size_t count);
    bool Write(const void* bytes, std::size_t count);
    // The UTF-8 bytes of text, without terminator.
    bool WriteText(std::string_view text);
    // WriteText(text) followed by the line end (carriage return, line feed).
    bool WriteLine(std::string_view text);
    // -1 when not open or on an error.
    [[nodiscard]] std::int64_t GetLength() const;
    void SeekToEnd();
    // Flushes written data to the disk; false when not open or on an error.
    bool Flush();
    // The last failed Open, Write or Flush met a full file system (kept past Close).
    [[nodiscard]] bool FoundNoSpace() const { return file_.FoundNoSpace(); }

    static bool FileExists(const std::string& path);
    static bool PathExists(const std::string& path);
    // Creates every missing folder along the path. Always true: callers test the folder afterwards.
    static bool CreateFolderPath(const std::string& path);
    // The text before the last separator when that separator stands at index 1 or later (the
    // root "/" is index 0, as "C:\" took the first two on Windows); otherwise "".
    static std::string ParentFolder(const std::string& path);
    // true when the file exists and cannot be opened for exclusive writing.
    static bool IsFileLocked(const std::string& path);
    // -1 on failure.
    static std::int64_t GetFileLength(const std::string& path);
    // DeleteFirst: DeleteFileAt(target), then copy failing when the target exists; Overwrite: copy
    // replacing the target.
    enum class CopyTarget { DeleteFirst, Overwrite };
    static bool CopyFileTo(const std::string& source, const std::string& target, CopyTarget how);
    // Renames the source when it exists; fails when the target exists.
    static bool MoveFileTo(const std::string& source, const std::string& target);
    // Deletes the file when it exists; true when it is gone afterwards.
    static bool DeleteFileAt(const std::string& path);

private:
    platform::File file_;
    std::string lineEnd_ = "\r\n";
    bool open_ = false;
};

}  // namespace quillet
