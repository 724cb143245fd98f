#include "client/sync/sync_transfers.h"
#include "sync_folders_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace quillet::sync::test {
namespace {

class TransferSlotRebuildTest : public SyncFoldersFixture {
protected:
    std::string ServerLogText() {
        std::string text;
        for (const auto& f : log->Files()) text += ReadFile(f);
        return text;
    }
    static int Count(const std::string& text, const std::string& piece) {
        int n = 0;
        for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
        return n;
    }
};

TEST_F(TransferSlotRebuildTest, ASlotWithoutProjectOrAnUnknownIndexIsMarkedFailed) {
    RebuildTransferSlot(slots, 0, slotSettings);
    EXPECT_TRUE(slots[0].ready.load());
    EXPECT_TRUE(slots[0].failed.load());
    EXPECT_EQ(slots[0].connection, nullptr);
    RebuildTransferSlot(slots, 2, slotSettings);  // no such slot: nothing is touched
    RebuildTransferSlot(slots, -1, slotSettings);
    EXPECT_FALSE(slots[1].ready.load());
}

TEST_F(TransferSlotRebuildTest, ARebuildGivesTheSlotAFreshConnectionForItsProject) {
    slots[1].project.store(&project);
    RebuildTransferSlot(slots, 1, slotSettings);
    ASSERT_TRUE(slots[1].ready.load());
    EXPECT_FALSE(slots[1].failed.load());
    ASSERT_NE(slots[1].connection, nullptr);
    EXPECT_EQ(slots[1].connection->identity.projectRoot, project.rootFolder);
    std::string hash;
    EXPECT_TRUE(protocol::OpenSession(*slots[1].connection, {kProject, "Project1", "anna", "secret", "PC-1"},
                                      protocol::ProjectLink{}, protocol::SessionRole::Extra, hash));
    ASSERT_TRUE(slots[1].connection->session.loggedIn.load());
    RebuildTransferSlot(slots, 1, slotSettings);
    ASSERT_TRUE(slots[1].ready.load());
    ASSERT_NE(slots[1].connection, nullptr);
    // A fresh connection has no session yet and logs in on a socket of its own: the server sees a
    // second login of the slot besides the fixture's own.
    EXPECT_FALSE(slots[1].connection->session.loggedIn.load());
    EXPECT_TRUE(protocol::OpenSession(*slots[1].connection, {kProject, "Project1", "anna", "secret", "PC-1"},
                                      protocol::ProjectLink{}, protocol::SessionRole::Extra, hash));
    EXPECT_EQ(Count(ServerLogText(), "user 'anna' (PC-1) logged in"), 3);
}

TEST_F(TransferSlotRebuildTest, ResetIdleClearsEveryFlag) {
    slots[0].busy.store(true);
    slots[1].failed.store(true);
    slots[1].ready.store(true);
    slots[0].project.store(&project);
    slots.transferAbort.store(true);
    slots.ResetIdle();
    EXPECT_FALSE(slots.AnyBusy());
    EXPECT_FALSE(slots[1].failed.load());
    EXPECT_FALSE(slots[1].ready.load());
    EXPECT_EQ(slots[0].project.load(), nullptr);
    EXPECT_FALSE(slots.transferAbort.load());
}

// The poll period is far longer than the test may take: only the slot's own change may end the
// wait, as the rebuild (ready) and the end of a transfer thread (busy cleared) do.
TEST_F(TransferSlotRebuildTest, AWaitForTheSlotsEndsAtTheChangeItWaitsFor) {
    constexpr int kLongPollMs = 60000;
    slots[0].project.store(&project);
    std::thread rebuild([&] { RebuildTransferSlot(slots, 0, slotSettings); });
    EXPECT_TRUE(AwaitSlots(slots, shared.shutdown, kLongPollMs, kLongPollMs, [&] { return slots[0].ready.load(); }));
    rebuild.join();

    slots[1].busy.store(true);
    std::thread end([&] {
        slots[1].busy.store(false);
        slots.NotifyChanged();
    });
    EXPECT_TRUE(AwaitSlots(slots, shared.shutdown, kLongPollMs, kLongPollMs, [&] { return !slots.AnyBusy(); }));
    end.join();
}

TEST_F(TransferSlotRebuildTest, AWaitForTheSlotsTicksEveryFewPollsAndEndsAtShutdown) {
    slots[0].busy.store(true);
    int ticks = 0;
    EXPECT_FALSE(AwaitSlots(slots, shared.shutdown, 1, 60000, [&] { return !slots.AnyBusy(); }, 3, [&] {
        if (++ticks == 2) shared.shutdown.Set();
    }));
    EXPECT_EQ(ticks, 2);
}

// A slot that never answers (a rebuild the user-interface thread never makes, a transfer that
// never ends) holds the sync thread for a bounded time only.
TEST_F(TransferSlotRebuildTest, AWaitForTheSlotsEndsAtItsLimit) {
    slots[0].busy.store(true);
    EXPECT_FALSE(AwaitSlots(slots, shared.shutdown, 5, 50, [&] { return !slots.AnyBusy(); }));
    EXPECT_FALSE(shared.shutdown.IsSet());
    // What holds at the limit still counts.
    EXPECT_TRUE(AwaitSlots(slots, shared.shutdown, 5, 0, [&] { return slots.AnyBusy(); }));
}

struct IdleWait {
    const char* what;
    bool slotEnds;  // the busy slot's transfer ends before the limit
    bool aborted;   // the passes stop
};

// The wait for idle slots after a pass ends at the slot wait limit, too; a comparison whose
// transfers may still be running then stops and deletes nothing.
TEST_F(TransferSlotRebuildTest, AWaitForIdleSlotsPastItsLimitStopsThePasses) {
    syncTiming.slotWaitLimitMs = 1000;
    const IdleWait cases[] = {{"the slot ends", true, false}, {"the slot stays busy", false, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        slots.transferAbort.store(false);
        slots[1].busy.store(true);
        std::thread end;
        if (k.slotEnds) {
            end = std::thread([&] {
                slots[1].busy.store(false);
                slots.NotifyChanged();
            });
        }
        SyncContext context{project, *connection, window, timing, syncTiming, shared.shutdown, slots,
                            paths, settings, site, messages, clock, nullptr, {}};
        WaitForIdleSlots(context);
        if (end.joinable()) end.join();
        EXPECT_EQ(slots.transferAbort.load(), k.aborted);
        EXPECT_EQ(window.Logged("did not end in time"), k.aborted);
        slots[1].busy.store(false);
    }
}

}  // namespace
}  // namespace quillet::sync::test
