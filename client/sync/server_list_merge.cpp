#include "client/sync/server_list_merge.h"

#include "scan/list_xml_reader.h"
#include "scan/scan_document_writer.h"
#include "scan/scan_hashes.h"
#include "scan/scan_layout.h"
#include "scan/scan_list.h"

#include <span>
#include <string_view>

namespace quillet::sync {
namespace {

bool HasTimesAndSizes(std::span<const scan::ListFile> files) {
    for (const scan::ListFile& f : files) {
        if (!f.Time() || !f.size) return false;
    }
    return true;
}

bool IsKeyText(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

std::string ListKeyOf(const std::string& path) {
    scan::XmlFileSource source;
    if (!source.Open(path)) return {};
    scan::ListXmlReader xml(source);
    // Scanresult > General > ListKey, General being the root's first child in every list we write.
    bool inKey = false;
    for (;;) {
        switch (xml.Next()) {
            case scan::XmlEvent::StartElement:
                if ((xml.Depth() == 1 && xml.Name() != scan::layout::kRoot) || (xml.Depth() == 2 && xml.Name() != scan::layout::kGeneral))
                    return {};
                inKey = xml.Depth() == 3 && xml.Name() == scan::layout::kListKey;
                break;
            case scan::XmlEvent::Text:
                if (inKey) return IsKeyText(xml.Text()) ? xml.Text() : std::string();
                break;
            case scan::XmlEvent::EndElement:
                if (xml.Depth() < 2) return {};  // General ended without a key
                inKey = false;
                break;
            case scan::XmlEvent::Other:
            case scan::XmlEvent::Comment: break;
            case scan::XmlEvent::End:
            case scan::XmlEvent::Error: return {};
        }
    }
}

MergeOutcome MergeServerList(const std::string& deltaPath, const std::string& basePath, const std::string& outPath) {
    MergeOutcome outcome;
    const auto failed = [&outcome](MergeResult why) {
        outcome.result = why;
        return outcome;
    };
    scan::ListReadResult deltaRead = scan::ScanList::Load(deltaPath);
    if (!deltaRead.list) return failed(MergeResult::DeltaUnreadable);
    const scan::ScanList& delta = *deltaRead.list;
    if (!delta.IsDelta()) return failed(MergeResult::Whole);
    if (basePath.empty()) return failed(MergeResult::BaseMissing);
    scan::ListReadResult baseRead = scan::ScanList::Load(basePath);
    if (!baseRead.list || baseRead.list->IsDelta()) return failed(MergeResult::BaseMissing);
    const scan::ScanList& base = *baseRead.list;
    // Everything is checked before the writer replaces what stands at outPath. Every folder the
    // server has is in the delta: their hashes must make its total.
    const auto filesOf = [&](const scan::ListFolder& folder) {
        return folder.filesAsBefore ? base.FilesOf(*base.FindFolder(folder.name)) : delta.FilesOf(folder);
    };
    scan::TotalHashBuilder total;
    for (const scan::ListFolder& folder : delta.Folders()) {
        total.AddFolderHash(folder.hash);
        outcome.sentFolders += folder.filesAsBefore ? 0 : 1;
        if (folder.filesAsBefore) {
            const scan::ListFolder* before = base.FindFolder(folder.name);
            if (folder.fileCount != 0 || before == nullptr || before->hash != folder.hash) return failed(MergeResult::Inconsistent);
        }
        if (!HasTimesAndSizes(filesOf(folder))) return failed(MergeResult::Inconsistent);
    }
    if (total.Finish() != delta.TotalHash() || !delta.Warnings().empty()) return failed(MergeResult::Inconsistent);

    scan::ScanRequest request;
    request.projectName = delta.ProjectName();
    request.userName = delta.UserName();
    request.kind = scan::ListKind::ServerList;
    request.listKey = delta.ListKey();
    request.folderWritable = [&delta](std::string_view name) { return delta.IsFolderWritable(name); };
    auto writer = scan::ScanDocumentWriter::Create(outPath, request);
    if (!writer) return failed(MergeResult::CannotWrite);
    int number = 1;
    for (const scan::ListFolder& folder : delta.Folders()) {
        writer->BeginFolder(number++, folder.name);
        int file = 1;
        for (const scan::ListFile& f : filesOf(folder)) writer->AddFile(file++, {f.name, *f.Time(), *f.size});
        writer->EndFolder(folder.hash);
    }
    writer->Finish(delta.TotalHash());
    if (!writer->Commit()) return failed(MergeResult::CannotWrite);
    outcome.folders = delta.Folders().size();
    outcome.result = MergeResult::Merged;
    return outcome;
}

}  // namespace quillet::sync
