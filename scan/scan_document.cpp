#include "scan/scan_document.h"

#include "scan/folder_scanner.h"
#include "scan/scan_document_writer.h"
#include "scan/scan_sink_tee.h"
#include "platform/file_system.h"

namespace quillet::scan {

ScanOutcome WriteScanDocument(const ScanRequest& request, const std::string& documentPath, ScanSink* also) {
    FolderScanner scanner(request.rootFolder, request.filter, request.stop);
    ScanOutcome outcome;
    // A missing root is told before anything is created, so the previous document stays.
    if (!platform::IsFolder(request.rootFolder)) {
        outcome.status = ScanStatus::RootMissing;
        outcome.failedPath = request.rootFolder;
        return outcome;
    }
    auto writer = ScanDocumentWriter::Create(documentPath, request);
    if (!writer) {
        outcome.status = ScanStatus::CannotCreateDocument;
        outcome.failedPath = documentPath;
        return outcome;
    }
    ScanSinkTee both(*writer, also);
    outcome = scanner.Scan(both);
    if (outcome.Written() && !writer->Commit()) {
        outcome.status = ScanStatus::CannotWriteDocument;
        outcome.failedPath = documentPath;
        outcome.noSpace = writer->FoundNoSpace();
    }
    return outcome;
}

}  // namespace quillet::scan
