#pragma once
// Hands every call of a scan to a first sink and, when there is one, to a second.

#include "scan/scan_sink.h"

namespace quillet::scan {

class ScanSinkTee final : public ScanSink {
public:
    ScanSinkTee(ScanSink& first, ScanSink* second) : first_(first), second_(second) {}

    void BeginFolder(int number, std::string_view foldername) override {
        first_.BeginFolder(number, foldername);
        if (second_) second_->BeginFolder(number, foldername);
    }
    void AddFile(int number, const ScannedFile& file) override {
        first_.AddFile(number, file);
        if (second_) second_->AddFile(number, file);
    }
    void EndFolder(std::string_view folderHash) override {
        first_.EndFolder(folderHash);
        if (second_) second_->EndFolder(folderHash);
    }
    void Finish(std::string_view totalHash) override {
        first_.Finish(totalHash);
        if (second_) second_->Finish(totalHash);
    }

private:
    ScanSink& first_;
    ScanSink* second_;
};

}  // namespace quillet::scan
