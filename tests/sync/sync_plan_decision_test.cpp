#include "client/sync/sync_plan.h"
#include "client/sync/transfer_route.h"

#include <gtest/gtest.h>

namespace quillet::sync {
namespace {

constexpr std::uint64_t kOld = 100;
constexpr std::uint64_t kNew = 200;
constexpr std::optional<std::uint64_t> kNone = std::nullopt;

struct ServerCase {
    const char* what;
    ServerFileFacts facts;
    SyncAction expected;
};

// facts: serverVersion, writable, locked, localVersion, previousLocalVersion, previousServerVersion
const ServerCase kServerCases[] = {
    {"same second on both sides: nothing", {kNew, true, false, kNew, kOld, kOld}, SyncAction::Nothing},
    {"server newer: download", {kNew, true, false, kOld, kOld, kOld}, SyncAction::Download},
    {"local newer, writable: upload", {kOld, true, false, kNew, kOld, kOld}, SyncAction::Upload},
    {"local newer, folder not writable: warning", {kOld, false, false, kNew, kOld, kOld}, SyncAction::NoWriteAccess},
    {"locked local file wins over every other rule", {kNew, true, true, kOld, kOld, kOld}, SyncAction::SkipLocked},
    {"new on the server: download into a new path", {kNew, true, false, kNone, kNone, kNone}, SyncAction::DownloadNew},
    {"no previous lists: nothing is deleted", {kNew, true, false, kNone, kNone, kNone}, SyncAction::DownloadNew},
    {"deleted locally, unchanged on the server: delete there", {kOld, true, false, kNone, kOld, kOld},
     SyncAction::DeleteOnServer},
    {"deleted locally, folder not writable: nothing", {kOld, false, false, kNone, kOld, kOld}, SyncAction::Nothing},
    {"deleted locally but changed on the server: the change wins", {kNew, true, false, kNone, kOld, kOld},
     SyncAction::DownloadNew},
    {"deleted locally, no previous server list: download again", {kOld, true, false, kNone, kOld, kNone},
     SyncAction::DownloadNew},
};

TEST(SyncPlanTest, ServerFileDecisionsFollowTheTable) {
    for (const auto& c : kServerCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecideServerFile(c.facts), c.expected);
    }
}

struct LocalCase {
    const char* what;
    LocalFileFacts facts;
    SyncAction expected;
};

// facts: localVersion, writable, locked, onServer, previousServerLoaded, inPreviousServer,
// previousLocalVersion
const LocalCase kLocalCases[] = {
    {"on the server too: pass 1 dealt with it", {kNew, true, false, true, true, true, kOld}, SyncAction::Nothing},
    {"locked: warning", {kNew, true, true, false, true, true, kNew}, SyncAction::SkipLocked},
    {"no previous server list: upload", {kNew, true, false, false, false, false, kNone}, SyncAction::Upload},
    {"no previous server list, not writable: warning", {kNew, false, false, false, false, false, kNone},
     SyncAction::NoWriteAccess},
    {"deleted on the server, unchanged locally: delete locally", {kOld, true, false, false, true, true, kOld},
     SyncAction::DeleteLocal},
    {"deleted on the server but changed locally: the change wins", {kNew, true, false, false, true, true, kOld},
     SyncAction::Upload},
    {"deleted on the server, changed locally, not writable: warning", {kNew, false, false, false, true, true, kOld},
     SyncAction::NoWriteAccess},
    {"deleted on the server, no previous local scan: upload again", {kOld, true, false, false, true, true, kNone},
     SyncAction::Upload},
    {"new locally since the last session: upload", {kNew, true, false, false, true, false, kNone},
     SyncAction::Upload},
    {"deletion on a folder that is not writable still deletes locally", {kOld, false, false, false, true, true, kOld},
     SyncAction::DeleteLocal},
};

TEST(SyncPlanTest, LocalFileDecisionsFollowTheTable) {
    for (const auto& c : kLocalCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecideLocalFile(c.facts), c.expected);
    }
}

struct ConflictCase {
    const char* what;
    ServerFileFacts facts;
    bool conflict;
};

constexpr std::uint64_t kNewer = 300;

// facts: serverVersion, writable, locked, localVersion, previousLocalVersion, previousServerVersion,
// previousLocalLoaded, previousServerLoaded
const ConflictCase kConflictCases[] = {
    {"server newer, both changed: the local version is kept", {kNewer, true, false, kNew, kOld, kOld, true, true}, true},
    {"local newer, both changed: the server's version is kept", {kNew, true, false, kNewer, kOld, kOld, true, true}, true},
    {"only the server changed", {kNew, true, false, kOld, kOld, kOld, true, true}, false},
    {"only the local file changed", {kOld, true, false, kNew, kOld, kOld, true, true}, false},
    {"new on both sides since the last session", {kNew, true, false, kNewer, kNone, kNone, true, true}, true},
    {"new locally, changed on the server", {kNewer, true, false, kNew, kNone, kOld, true, true}, true},
    {"no previous local scan: nothing tells a change", {kNewer, true, false, kNew, kNone, kOld, false, true}, false},
    {"no previous server list: nothing tells a change", {kNewer, true, false, kNew, kOld, kNone, true, false}, false},
    {"both changed to the same second: nothing to replace", {kNew, true, false, kNew, kOld, kOld, true, true}, false},
    {"both changed, folder not writable: nothing is replaced", {kNew, false, false, kNewer, kOld, kOld, true, true},
     false},
    {"both changed, locked: nothing is replaced", {kNewer, true, true, kNew, kOld, kOld, true, true}, false},
    {"deleted locally, changed on the server: a plain download", {kNew, true, false, kNone, kOld, kOld, true, true},
     false},
};

TEST(SyncPlanTest, AConflictIsAChangeOnBothSidesThatOneVersionWouldReplace) {
    for (const auto& c : kConflictCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChangedOnBothSides(c.facts, DecideServerFile(c.facts)), c.conflict);
    }
}

// With the sync record, which side changed since the file was in step decides, whatever the
// times: an edit carrying an old time still wins over a side that did not change.
struct RecordCase {
    const char* what;
    std::optional<std::uint64_t> local;  // the local version; none: no local file
    std::uint64_t server;
    RecordedChange change;
    bool sameVersion;
    SyncAction expected;
    bool conflict;
};

TEST(SyncPlanTest, WithARecordTheSideThatChangedWinsAndTimesDecideOnlyBetweenTwoChanges) {
    const RecordedChange unchanged{true, false, false};
    const RecordedChange localOnly{true, true, false};
    const RecordedChange serverOnly{true, false, true};
    const RecordedChange both{true, true, true};
    const RecordedChange newOnBoth{false, true, true};
    const RecordedChange newOnServer{false, false, true};
    const RecordCase cases[] = {
        {"nothing changed", kNew, kNew, unchanged, true, SyncAction::Nothing, false},
        {"local edit with an older time is sent", kOld, kNew, localOnly, false, SyncAction::Upload, false},
        {"local edit in the server's second is sent", kNew, kNew, localOnly, true, SyncAction::Upload, false},
        {"server change with an older time is fetched", kNew, kOld, serverOnly, false, SyncAction::Download, false},
        {"both changed: the newer server version wins", kOld, kNew, both, false, SyncAction::Download, true},
        {"both changed: the newer local version wins", kNew, kOld, both, false, SyncAction::Upload, true},
        {"both changed in one second: the server's stays", kNew, kNew, both, false, SyncAction::Download, true},
        {"both changed alike: still two versions", kNew, kNew, both, true, SyncAction::Download, true},
        {"new on both sides as one version", kNew, kNew, newOnBoth, true, SyncAction::InStep, false},
        {"new on both sides, two versions", kOld, kNew, newOnBoth, false, SyncAction::Download, true},
        {"new on the server", kNone, kNew, newOnServer, false, SyncAction::DownloadNew, false},
        {"deleted locally, unchanged on the server", kNone, kNew, localOnly, false, SyncAction::DeleteOnServer, false},
        {"deleted locally, changed on the server: the change wins", kNone, kNew, both, false, SyncAction::DownloadNew,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServerFileFacts facts;
        facts.serverVersion = c.server;
        facts.localVersion = c.local;
        facts.change = c.change;
        facts.sameVersion = c.sameVersion;
        const SyncAction action = DecideServerFile(facts);
        EXPECT_EQ(action, c.expected);
        EXPECT_EQ(ChangedOnBothSides(facts, action), c.conflict);
        facts.writable = false;
        if (c.expected == SyncAction::Upload) {
            EXPECT_EQ(DecideServerFile(facts), SyncAction::NoWriteAccess);
        }
    }
    const struct {
        const char* what;
        RecordedChange change;
        SyncAction expected;
    } localCases[] = {
        {"new locally", {false, true, false}, SyncAction::Upload},
        {"deleted on the server, unchanged here", {true, false, true}, SyncAction::DeleteLocal},
        {"deleted on the server, changed here: the change wins", {true, true, true}, SyncAction::Upload},
    };
    for (const auto& c : localCases) {
        SCOPED_TRACE(c.what);
        LocalFileFacts facts;
        facts.localVersion = kOld;
        facts.change = c.change;
        EXPECT_EQ(DecideLocalFile(facts), c.expected);
    }
}

// Without any earlier state, two files of one second with other lengths are still two versions.
TEST(SyncPlanTest, WithoutEarlierStateSameSecondOtherLengthKeepsBoth) {
    ServerFileFacts facts;
    facts.serverVersion = kNew;
    facts.localVersion = kNew;
    facts.sizesDiffer = true;
    EXPECT_EQ(DecideServerFile(facts), SyncAction::Download);
    EXPECT_TRUE(ChangedOnBothSides(facts, SyncAction::Download));
    facts.sizesDiffer = false;
    EXPECT_EQ(DecideServerFile(facts), SyncAction::Nothing);
}

TEST(SyncPlanTest, OnlyDownloadsAndUploadsCountAsTransfers) {
    const std::pair<SyncAction, bool> cases[] = {
        {SyncAction::Nothing, false},     {SyncAction::SkipLocked, false},   {SyncAction::Download, true},
        {SyncAction::DownloadNew, true},  {SyncAction::Upload, true},        {SyncAction::NoWriteAccess, false},
        {SyncAction::DeleteOnServer, false}, {SyncAction::DeleteLocal, false}, {SyncAction::InStep, false},
    };
    for (const auto& [action, counts] : cases) EXPECT_EQ(IsTransfer(action), counts) << static_cast<int>(action);
}

struct RouteCase {
    std::int64_t size;
    RelayUse relay;
    std::uint8_t serverClass;
    TransferRoute expected;
};

TEST(SyncPlanTest, TransfersAreRoutedBySizeRelayAndServerClass) {
    constexpr std::int64_t kMiB = 1024 * 1024;
    const RouteCase cases[] = {
        {0, RelayUse::Off, 0, TransferRoute::Inline},
        {32767, RelayUse::Off, 0, TransferRoute::Inline},
        {32768, RelayUse::Off, 0, TransferRoute::Parallel},
        {600 * kMiB, RelayUse::Off, 0, TransferRoute::Parallel},
        {32767, RelayUse::Active, 1, TransferRoute::Inline},
        {600 * kMiB, RelayUse::Active, 0, TransferRoute::WebExchange},
        {512 * kMiB - 1, RelayUse::Active, 0, TransferRoute::Parallel},
        {512 * kMiB, RelayUse::Active, 0, TransferRoute::WebExchange},
        {100 * kMiB, RelayUse::Active, 1, TransferRoute::WebExchange},
        {100 * kMiB, RelayUse::Active, 5, TransferRoute::WebExchange},
        {100 * kMiB, RelayUse::Active, 2, TransferRoute::Parallel},
        {100 * kMiB, RelayUse::Off, 5, TransferRoute::Parallel},
        {-1, RelayUse::Off, 0, TransferRoute::Inline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " relay " << (c.relay == RelayUse::Active) << " class "
                                        << int(c.serverClass));
        EXPECT_EQ(RouteTransfer(c.size, c.relay, c.serverClass), c.expected);
    }
}

}  // namespace
}  // namespace quillet::sync
