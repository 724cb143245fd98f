#include "scan/scan_document_writer.h"

#include "scan/scan_layout.h"
#include "platform/file_system.h"

#include <tinyxml2.h>

namespace quillet::scan {
namespace {

// Printed text is handed to the file in pieces of about this size.
constexpr int kFlushBytes = 256 * 1024;

std::string Numbered(std::string_view prefix, int number) {
    return std::string(prefix) + std::to_string(number);
}

}  // namespace

std::unique_ptr<ScanDocumentWriter> ScanDocumentWriter::Create(const std::string& path,
                                                              const ScanRequest& request) {
    // As a document created anew: whatever stood there before is gone, even if this scan fails.
    if (path.empty() || (platform::Exists(path) && !platform::RemoveFile(path))) return nullptr;
    std::unique_ptr<ScanDocumentWriter> writer(new ScanDocumentWriter(path, request));
    if (!writer->file_.Open(writer->partPath_, CFileNeu::OpenFlags::CreateWrite)) return nullptr;
    auto& p = *writer->printer_;
    p.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    p.OpenElement(layout::kRoot.data());
    p.OpenElement(layout::kGeneral.data());
    writer->Element(layout::kProjectname, request.projectName);
    writer->Element(layout::kUsername, request.userName);
    if (!request.listKey.empty()) writer->Element(layout::kListKey, request.listKey);
    p.CloseElement();
    return writer;
}

ScanDocumentWriter::ScanDocumentWriter(std::string path, const ScanRequest& request)
    : path_(std::move(path)),
      partPath_(path_ + ".part"),
      request_(request),
      printer_(std::make_unique<tinyxml2::XMLPrinter>(nullptr, false, 0)) {}

ScanDocumentWriter::~ScanDocumentWriter() {
    if (committed_) return;
    file_.Close();
    (void)platform::RemoveFile(partPath_);
}

void ScanDocumentWriter::Element(std::string_view name, std::string_view text) {
    nameBuffer_.assign(name);
    printer_->OpenElement(nameBuffer_.c_str());
    printer_->PushText(std::string(text).c_str());
    printer_->CloseElement();  // the printer has copied the name into the output by now
}

void ScanDocumentWriter::BeginFolder(int number, std::string_view foldername) {
    // The printer keeps the pointer of an open element's name until the element is closed:
    // folder elements therefore get their own lasting buffer.
    folderElement_ = Numbered(layout::kFolderPrefix, number);
    printer_->OpenElement(folderElement_.c_str());
    Element(layout::kFoldername, foldername);
    if (request_.kind == ListKind::ServerList && request_.folderWritable &&
        !request_.folderWritable(foldername)) {
        Element(layout::kFolderWrite, layout::kNotWritable);
    }
}

void ScanDocumentWriter::AddFile(int number, const ScannedFile& file) {
    const std::string element = Numbered(layout::kFilePrefix, number);
    printer_->OpenElement(element.c_str());
    Element(layout::kFilename, file.name);
    Element(layout::kTimeLow, std::to_string(file.time.low));
    Element(layout::kTimeHigh, std::to_string(file.time.high));
    if (request_.kind == ListKind::ServerList) Element(layout::kSize, std::to_string(file.size));
    printer_->CloseElement();
    Flush(FlushWhen::Full);
}

void ScanDocumentWriter::FilesAsBefore() { Element(layout::kFilesAsBefore, layout::kTrue); }

void ScanDocumentWriter::EndFolder(std::string_view folderHash) {
    Element(layout::kFolderHash, folderHash);
    printer_->CloseElement();
    Flush(FlushWhen::Full);
}

void ScanDocumentWriter::Finish(std::string_view totalHash) {
    Element(layout::kTotalHash, totalHash);
    printer_->CloseElement();
    finished_ = true;
}

void ScanDocumentWriter::Flush(FlushWhen when) {
    const int size = printer_->CStrSize() - 1;  // CStrSize counts the terminating zero
    if (size <= 0 || (when == FlushWhen::Full && size < kFlushBytes)) return;
    ok_ = file_.Write(printer_->CStr(), static_cast<std::size_t>(size)) && ok_;
    printer_->ClearBuffer(false);  // keep the printer's place in the document
}

bool ScanDocumentWriter::Commit() {
    if (!finished_ || committed_) return false;
    Flush(FlushWhen::Always);
    ok_ = file_.Flush() && ok_;
    file_.Close();
    if (!ok_ || !platform::RenameReplace(partPath_, path_)) return false;
    committed_ = true;
    return true;
}

}  // namespace quillet::scan
