#pragma once
// The ScanSink that prints the document (layout in scan_document.h) into a file as the scan goes.

#include "scan/scan_document.h"
#include "scan/scan_sink.h"
#include "shared/file_neu.h"

#include <memory>
#include <string>
#include <string_view>

namespace tinyxml2 {
class XMLPrinter;
}

namespace quillet::scan {

class ScanDocumentWriter final : public ScanSink {
public:
    // Opens the temporary file beside path and prints the declaration, the root and General.
    // nullptr when the previous document cannot be removed or the file cannot be created.
    // request must outlive the writer.
    [[nodiscard]] static std::unique_ptr<ScanDocumentWriter> Create(const std::string& path,
                                                                    const ScanRequest& request);
    // Removes the temporary file unless Commit succeeded.
    ~ScanDocumentWriter() override;
    ScanDocumentWriter(const ScanDocumentWriter&) = delete;
    ScanDocumentWriter& operator=(const ScanDocumentWriter&) = delete;

    void BeginFolder(int number, std::string_view foldername) override;
    void AddFile(int number, const ScannedFile& file) override;
    void EndFolder(std::string_view folderHash) override;
    // Between BeginFolder and EndFolder, instead of the files: the folder's files are those the
    // reader's earlier list holds for it.
    void FilesAsBefore();
    void Finish(std::string_view totalHash) override;

    // After Finish: writes what is left, syncs the file to the disk and renames it into place.
    // false when any write failed.
    [[nodiscard]] bool Commit();
    // After a failed Commit: a write failed because the file system is full.
    [[nodiscard]] bool FoundNoSpace() const { return file_.FoundNoSpace(); }

private:
    ScanDocumentWriter(std::string path, const ScanRequest& request);
    void Element(std::string_view name, std::string_view text);
    // Writes the printed text once it reaches kFlushBytes, or whatever there is.
    enum class FlushWhen { Full, Always };
    void Flush(FlushWhen when);

    std::string path_;
    std::string partPath_;
    const ScanRequest& request_;
    CFileNeu file_;
    std::unique_ptr<tinyxml2::XMLPrinter> printer_;
    std::string nameBuffer_;     // names of elements that are closed at once
    std::string folderElement_;  // the name of the open "Folder%d" element
    bool ok_ = true;
    bool finished_ = false;
    bool committed_ = false;
};

}  // namespace quillet::scan
