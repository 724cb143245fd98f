// The folder scan and list reading on a project of 100 000 files in 5 000 folders: the scan into
// a scan-result document, reading a list into its index, and a comparison walk that looks every
// file of one list up in the other (what the sync plan does when every folder hash differs).
// Each reports the peak resident memory of the process while it ran ("peak_MiB"). And the server's
// list cache brought up to date after a file changed in each of N folders (what the end of an
// upload session asks for): "walks" tells whether it was read folder by folder (0) or walked.

#include "scan/ignore_rules.h"
#include "scan/scan_document.h"
#include "scan/scan_list.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "services/storage/project_list_cache.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quillet;

constexpr int kTopFolders = 100;
constexpr int kSubfolders = 49;  // 100 top + 100 x 49 below = 5 000 folders
constexpr int kFilesPerFolder = 20;

// A line of /proc/self/status, in KiB.
long StatusKiB(const char* key) {
    platform::File f;
    if (!f.Open("/proc/self/status", platform::FileMode::ReadShared)) return -1;
    std::string text(8192, '\0');
    const auto n = f.Read(text.data(), text.size());
    if (n <= 0) return -1;
    text.resize(static_cast<std::size_t>(n));
    const auto at = text.find(key);
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + std::string(key).size(), nullptr, 10);
}

// Makes the kernel start counting the peak anew from the present size.
void ResetPeak() {
    platform::File f;
    if (f.Open("/proc/self/clear_refs", platform::FileMode::ReadWrite)) (void)f.Write("5", 1);
}

class Project {
public:
    Project() {
        std::uint32_t tag = 0;
        platform::FillRandom(&tag, sizeof tag);
        const std::string base = platform::TempFolder() + "/quillet-bench-scan-" + std::to_string(tag);
        root_ = base;
        (void)platform::RemoveTree(root_);
        (void)platform::MakeFolder(root_);
        const std::string content = "some bytes of a file";
        std::int64_t when = 1700000000LL * 1000000000LL;
        auto fill = [&](const std::string& folder) {
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const std::string path = folder + "/document " + std::to_string(i) + ".odt";
                platform::File f;
                if (!f.Open(path, platform::FileMode::CreateWrite) || !f.Write(content.data(), content.size())) std::abort();
                f.Close();
                (void)platform::SetModifiedTime(path, when += 1000000000LL);
            }
        };
        for (int t = 0; t < kTopFolders; ++t) {
            const std::string top = root_ + "/Team " + std::to_string(t);
            (void)platform::MakeFolder(top);
            fill(top);
            for (int s = 0; s < kSubfolders; ++s) {
                const std::string sub = top + "/Case " + std::to_string(s);
                (void)platform::MakeFolder(sub);
                fill(sub);
            }
        }
        document_ = base + ".xml";
    }
    ~Project() {
        (void)platform::RemoveTree(root_);
        (void)platform::RemoveFile(document_);
    }
    [[nodiscard]] const std::string& Root() const { return root_; }
    [[nodiscard]] const std::string& Document() const { return document_; }

private:
    std::string root_;
    std::string document_;
};

Project& TheProject() {
    static Project project;
    return project;
}

scan::ScanRequest Request() {
    scan::ScanRequest request;
    request.rootFolder = TheProject().Root();
    request.filter = scan::ScanFilter({"Archive"}, {".tmp", ".bak"});
    request.projectName = "Bench";
    request.userName = "anna";
    return request;
}

void BM_ScanToDocument(benchmark::State& state) {
    const auto request = Request();
    (void)WriteScanDocument(request, TheProject().Document());  // warm the folder cache
    ResetPeak();
    const long before = StatusKiB("VmRSS:");
    scan::ScanOutcome outcome;
    for (auto _ : state) {
        outcome = WriteScanDocument(request, TheProject().Document());
        if (outcome.status != scan::ScanStatus::Complete) state.SkipWithError("scan failed");
    }
    state.counters["files"] = outcome.fileCount;
    state.counters["folders"] = outcome.folderCount;
    const auto document = platform::StatusOf(TheProject().Document());
    state.counters["document_MiB"] = document ? static_cast<double>(document->size) / (1 << 20) : -1;
    state.counters["files_per_s"] = benchmark::Counter(outcome.fileCount, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MiB"] = static_cast<double>(StatusKiB("VmHWM:")) / 1024.0;
    state.counters["peak_growth_MiB"] = static_cast<double>(StatusKiB("VmHWM:") - before) / 1024.0;
}
BENCHMARK(BM_ScanToDocument)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same scan with the editors' temporary files and an ignore file of a kind a team writes
// (names, folders, anchored paths, "**", a re-inclusion), none of which matches this tree: what
// matching every name against the patterns costs.
constexpr const char* kTeamIgnoreFile =
    "# build output and tools\n*.o\n*.pyc\n__pycache__/\nnode_modules/\n.git/\nbuild/\n/dist/\n*.log\n"
    "!important.log\nTeam */Case 1/*.bak\ndocs/**/draft-*.txt\n**/cache/\n[Tt]humbs.db\n.DS_Store\n*.~*\n";

void BM_ScanToDocumentWithIgnoreFile(benchmark::State& state) {
    auto request = Request();
    auto parsed = scan::IgnoreRules::Parse(kTeamIgnoreFile, true);
    if (!parsed.rules) std::abort();
    request.filter.SetIgnoreRules(std::make_shared<const scan::IgnoreRules>(std::move(*parsed.rules)));
    (void)WriteScanDocument(request, TheProject().Document());
    scan::ScanOutcome outcome;
    for (auto _ : state) {
        outcome = WriteScanDocument(request, TheProject().Document());
        if (outcome.status != scan::ScanStatus::Complete) state.SkipWithError("scan failed");
    }
    state.counters["files"] = outcome.fileCount;
    state.counters["ignored"] = outcome.ignoredCount;
    state.counters["files_per_s"] = benchmark::Counter(outcome.fileCount, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScanToDocumentWithIgnoreFile)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_ReadList(benchmark::State& state) {
    (void)WriteScanDocument(Request(), TheProject().Document());
    ResetPeak();
    const long before = StatusKiB("VmRSS:");
    std::size_t files = 0;
    for (auto _ : state) {
        auto result = scan::ScanList::Load(TheProject().Document());
        if (!result.list) state.SkipWithError("list unreadable");
        files = result.list ? result.list->FileCount() : 0;
    }
    state.counters["files"] = static_cast<double>(files);
    state.counters["peak_MiB"] = static_cast<double>(StatusKiB("VmHWM:")) / 1024.0;
    state.counters["peak_growth_MiB"] = static_cast<double>(StatusKiB("VmHWM:") - before) / 1024.0;
}
BENCHMARK(BM_ReadList)->Unit(benchmark::kMillisecond)->MinTime(3);

// Both lists in memory, every file of one looked up in the other by folder and name.
void BM_CompareEveryFile(benchmark::State& state) {
    (void)WriteScanDocument(Request(), TheProject().Document());
    auto local = scan::ScanList::Load(TheProject().Document());
    auto server = scan::ScanList::Load(TheProject().Document());
    if (!local.list || !server.list) {
        state.SkipWithError("list unreadable");
        return;
    }
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const auto& folder : server.list->Folders()) {
            (void)local.list->FolderHashOf(folder.name);
            for (const auto& file : server.list->FilesOf(folder)) {
                const auto* mine = local.list->FindFile(folder.name, file.name);
                found += mine && mine->Time() == file.Time();
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["files"] = static_cast<double>(found);
    state.counters["lookups_per_s"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MiB"] = static_cast<double>(StatusKiB("VmHWM:")) / 1024.0;
}
BENCHMARK(BM_CompareEveryFile)->Unit(benchmark::kMillisecond);

// One changed file in each of the first N folders, then the total hash the next login asks for.
void BM_ListAfterChangedFolders(benchmark::State& state) {
    const std::string& root = TheProject().Root();
    std::vector<std::string> changed;
    for (int t = 0; t < kTopFolders && changed.size() < static_cast<std::size_t>(state.range(0)); ++t) {
        const std::string top = root + "/Team " + std::to_string(t);
        changed.push_back(top + "/document 0.odt");
        for (int s = 0; s < kSubfolders && changed.size() < static_cast<std::size_t>(state.range(0)); ++s)
            changed.push_back(top + "/Case " + std::to_string(s) + "/document 0.odt");
    }
    storage::ProjectListCache cache;
    if (!cache.TotalHash("Bench", root, nullptr, scan::ScanRule::Plain)) state.SkipWithError("walk failed");
    const std::size_t walksBefore = cache.Walks();
    std::int64_t when = 1800000000LL * 1000000000LL;
    for (auto _ : state) {
        state.PauseTiming();
        when += 1000000000LL;
        for (const std::string& path : changed) (void)platform::SetModifiedTime(path, when);
        state.ResumeTiming();
        if (!cache.TotalHash("Bench", root, nullptr, scan::ScanRule::Plain)) state.SkipWithError("refresh failed");
    }
    state.counters["folders"] = static_cast<double>(changed.size());
    state.counters["walks"] = static_cast<double>(cache.Walks() - walksBefore);
}
BENCHMARK(BM_ListAfterChangedFolders)->Arg(1)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
