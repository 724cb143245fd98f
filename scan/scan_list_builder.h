#pragma once
// The ScanSink that builds, in memory, the ScanList that reading the document written from the
// same calls would give: a scan or a list merge hands its folders to the document writer and to
// this builder at once, so that the session compares against the list without reading back what
// it has just written. Names are held to the reader's rules (unsafe ones left out and reported),
// and a local scan's files carry no Size, as its document has none.

#include "scan/scan_document.h"
#include "scan/scan_list.h"
#include "scan/scan_sink.h"

#include <optional>
#include <string_view>

namespace quillet::scan {

class ScanListBuilder final : public ScanSink {
public:
    // request must outlive the builder (its folderWritable is asked as each folder begins).
    explicit ScanListBuilder(const ScanRequest& request);

    void BeginFolder(int number, std::string_view foldername) override;
    void AddFile(int number, const ScannedFile& file) override;
    void EndFolder(std::string_view folderHash) override;
    void Finish(std::string_view totalHash) override;

    // The list, once Finish has been called; nullopt before that.
    [[nodiscard]] std::optional<ScanList> Take();

private:
    const ScanRequest& request_;
    ScanList list_;
    ListFolder folder_;
    bool folderSafe_ = false;
    bool finished_ = false;
};

}  // namespace quillet::scan
