#pragma once
// SyncFolders against a real QuilletServer on 127.0.0.1: a logged-in project connection, the two
// transfer slots, the four lists in the client's Config folder (the local scan written by the
// scan library, the server list by the server's own list writer), and a main window that records
// what is posted and rebuilds slot connections as the client core does.

#include "scan/list_time.h"
#include "client/sync/project_record.h"
#include "scan/scan_document.h"
#include "scan/scan_list_builder.h"
#include "client/sync/recorded_changes.h"
#include "client/sync/sync_folders.h"
#include "platform/file_system.h"
#include "platform/mutex.h"
#include "protocol/session.h"
#include "services/storage/server_list.h"
#include "tests/storage/server_fixture.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <map>

namespace quillet::sync::test {

using storage::test::kProject;

constexpr std::int64_t kBaseUnixSeconds = 1700000000;

class EngineSink final : public ClientMessageSink {
public:
    void PostLogLine(protocol::LogRecord r) override { Add(Lines::Log, r.text); }
    void PostRecreateSocket(protocol::ProjectHandle*) override {}
    void PostStorePassword(protocol::ProjectHandle*) override {}
    void PostInfoNotice(std::string) override {}
    void PostErrorNotice(std::string t) override { Add(Lines::Balloon, t); }
    void PostPasswordChanged() override {}
    void PostUserLogLine(protocol::LogRecord r) override { Add(Lines::UserLog, r.text); }
    void PostTransferProgress(protocol::TransferProgress p) override {
        platform::MutexLock lock(mutex_);
        progress_.push_back(std::move(p));
    }
    void PostMissingRoot(ProjectRecord* project) override {
        platform::MutexLock lock(mutex_);
        missingRoots_.push_back(project);
    }
    void PostRebuildSlot(int slot) override {
        if (slots != nullptr) RebuildTransferSlot(*slots, slot, *settings);
    }

    bool Logged(const std::string& piece) const { return Count(Lines::Log, piece) > 0; }
    bool UserLogged(const std::string& piece) const { return Count(Lines::UserLog, piece) > 0; }
    int CountLogged(const std::string& piece) const { return Count(Lines::Log, piece); }
    int CountBalloons(const std::string& piece) const { return Count(Lines::Balloon, piece); }
    std::vector<protocol::TransferProgress> Progress() const {
        platform::MutexLock lock(mutex_);
        return progress_;
    }
    std::vector<ProjectRecord*> MissingRoots() const {
        platform::MutexLock lock(mutex_);
        return missingRoots_;
    }

    TransferSlots* slots = nullptr;
    const SlotConnectionSettings* settings = nullptr;

private:
    enum class Lines : std::size_t { Log, UserLog, Balloon, Count };
    void Add(Lines to, const std::string& text) {
        platform::MutexLock lock(mutex_);
        lines_[static_cast<std::size_t>(to)].push_back(text);
    }
    int Count(Lines in, const std::string& piece) const {
        platform::MutexLock lock(mutex_);
        int n = 0;
        for (const auto& l : lines_[static_cast<std::size_t>(in)]) n += l.find(piece) != std::string::npos;
        return n;
    }
    mutable platform::Mutex mutex_;
    std::array<std::vector<std::string>, static_cast<std::size_t>(Lines::Count)> lines_ GUARDED_BY(mutex_);
    std::vector<protocol::TransferProgress> progress_ GUARDED_BY(mutex_);
    std::vector<ProjectRecord*> missingRoots_ GUARDED_BY(mutex_);
};

class SyncFoldersFixture : public storage::test::ServerFixture {
protected:
    SyncFoldersFixture() {
        project.projectName = kProject;
        project.projectNumber = 1;
        project.rootFolder = clientRoot.Path();
        project.userName = "anna";
        project.SetUserPassword("secret");
        project.elementName = "Project1";
        project.clientName = "PC-1";
        const std::string config = base / "Config";
        std::filesystem::create_directories(config);
        paths.localScan = config + "/Scanresult_1_Office.xml";
        paths.serverList = config + "/Server_1_Office.xml";
        paths.previousLocalScan = paths.localScan + ".old";
        paths.previousServerList = paths.serverList + ".old";
        paths.syncRecord = config + "/SyncRecord_1_Office.txt";
        paths.pendingTransfers = paths.syncRecord + ".pending";
        syncTiming.slotPollMs = 5;
        syncTiming.slotKeepAlivePolls = 20;
        syncTiming.parallelLoginPauseMs = 20;
        window.slots = &slots;
        window.settings = &slotSettings;
    }
    ~SyncFoldersFixture() override {
        slots.ResetIdle();  // joins the transfer threads before the server goes
        for (int i = 0; i < kTransferSlotCount; ++i) slots[i].connection.reset();
        connection.reset();
    }

    void SetUp() override {
        StartServer();
        connection = std::make_unique<protocol::ServerConnection>(
            protocol::ProtocolContext{shared, timing, messages, site}, &window);
        connection->session.globalKey = storage::test::kGlobalKey;
        connection->identity.projectRoot = clientRoot.Path();
        ASSERT_TRUE(connection->ReplaceSocket());
        std::string hash;
        ASSERT_TRUE(protocol::OpenSession(*connection,
                                          {kProject, "Project1", project.userName, "secret", "PC-1"},
                                          protocol::ProjectLink{}, protocol::SessionRole::Main, hash));
    }

    // Writes a file below root with its last-write time at kBaseUnixSeconds + second.
    static void Put(const std::string& root, const std::string& relative, const std::string& content, int second) {
        const std::string path = root + "/" + relative;
        WriteFile(path, content);
        ASSERT_TRUE(platform::SetModifiedTime(path, (kBaseUnixSeconds + second) * 1000000000LL));
    }
    void PutLocal(const std::string& relative, const std::string& content, int second) {
        Put(clientRoot.Path(), relative, content, second);
    }
    void PutServer(const std::string& relative, const std::string& content, int second) {
        Put(ServerRoot(), relative, content, second);
    }

    // The local scan and the server list as the session would have them now.
    // The local scan of the last WriteLists, as the client holds it for its comparison.
    std::optional<scan::ScanList> scanned;
    std::int64_t scannedAt = 0;
    void WriteLists(const std::string& user = "anna") {
        scannedAt = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch()).count();
        scan::ScanRequest request;
        request.rootFolder = clientRoot.Path();
        request.filter = scan::ScanFilter(project.folderFilters, project.fileFilters);
        request.projectName = kProject;
        request.userName = user;
        // As the client scans: the file, and the list with what the file system said, in memory.
        scan::ScanListBuilder builder(request);
        ASSERT_EQ(scan::WriteScanDocument(request, paths.localScan, &builder).status, scan::ScanStatus::Complete);
        scanned = builder.Take();
        const storage::UserRecord* record = store_user(user);
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(storage::WriteServerList(ServerRoot(), kProject, *record, paths.serverList,
                                             scan::ScanRule::Plain, nullptr));
    }
    // The rotation after a successful session.
    void RotateLists() {
        using platform::IfTargetExists;
        ASSERT_TRUE(platform::CopyFile(paths.localScan, paths.previousLocalScan, IfTargetExists::Replace));
        ASSERT_TRUE(platform::CopyFile(paths.serverList, paths.previousServerList, IfTargetExists::Replace));
    }
    // The comparison on the lists of the last WriteLists. finish: then the session's end, as the
    // client has it after a comparison that succeeded: a fresh server list confirms the uploads.
    SyncFoldersResult Run(bool finish = false) {
        SyncContext context{project, *connection, window, timing, syncTiming, shared.shutdown, slots,
                            paths, settings, site, messages, clock, nullptr, {}};
        context.localScanList = std::move(scanned);
        context.scannedAt = scannedAt;
        scanned.reset();
        LoadSyncRecord(context);
        if (context.localScanList)
            context.foldersToCompare =
                FoldersNotInStep(*context.localScanList, &*context.record, context.recordInForce);
        SyncFoldersResult r = SyncFolders(context);
        if (finish && r.succeeded) {
            const storage::UserRecord* user = store_user("anna");
            if (user != nullptr && storage::WriteServerList(ServerRoot(), kProject, *user, paths.serverList,
                                                             scan::ScanRule::Plain, nullptr)) {
                auto fresh = scan::ScanList::Load(paths.serverList).list;
                if (fresh) ResolvePendingTransfers(*context.record, *fresh, nullptr, scannedAt);
                SaveSyncRecord(context);
            }
        }
        return r;
    }
    // One session as the client runs it: scan and server list, the comparison, then the rotation
    // when it succeeded without reaching the limit.
    SyncFoldersResult Session() {
        WriteLists();
        SyncFoldersResult r = Run(true);
        if (r.succeeded && !r.moreToDo) RotateLists();
        return r;
    }

    // Every file below root: relative path -> (bytes, last-write Unix nanoseconds).
    static std::map<std::string, std::pair<std::string, std::int64_t>> Tree(const std::string& root) {
        std::map<std::string, std::pair<std::string, std::int64_t>> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            if (!e.is_regular_file()) continue;
            const std::string path = e.path().string();
            out[std::filesystem::relative(e.path(), root).string()] = {ReadFile(path),
                                                                       platform::StatusOf(path)->modifiedUnixNanos};
        }
        return out;
    }
    void ExpectTreesEqual() { EXPECT_EQ(Tree(clientRoot.Path()), Tree(ServerRoot())); }
    bool LocalExists(const std::string& relative) const { return std::filesystem::exists(clientRoot / relative); }
    bool ServerExists(const std::string& relative) const {
        return std::filesystem::exists(ServerRoot() + "/" + relative);
    }

    const storage::UserRecord* store_user(const std::string& name) {
        users_ = BaseConfig().projects[0];
        return users_.FindUser(name);
    }

    ProjectRecord project;
    SyncListPaths paths;
    SyncTiming syncTiming;
    ClientSettings settings;
    SystemLocalClock clock;
    TransferSlots slots;
    EngineSink window;
    SlotConnectionSettings slotSettings{protocol::ProtocolContext{shared, timing, messages, site}, &window,
                                        storage::test::kGlobalKey};
    std::unique_ptr<protocol::ServerConnection> connection;

private:
    storage::ProjectConfig users_;
};

}  // namespace quillet::sync::test
