#include "services/storage/project_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quillet::storage {
namespace {

using namespace std::chrono_literals;

// Far longer than any test here takes; a wait that only ends with it has not ended as it should.
constexpr auto kLongWait = 30s;
constexpr auto kDeadline = 10s;

// Clients rescanning one after the other must not hold a login until its wait runs out.
TEST(ProjectRegistryTest, WaitForRescanEndsWithTheRescanSeenOnArrivalThoughAnotherBegins) {
    ProjectRegistry registry;
    const std::atomic<bool> stop{false};
    ASSERT_TRUE(registry.BeginRescan("Team"));
    std::atomic<bool> ended{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread waiter([&] { ended = registry.WaitForRescan("Team", kLongWait, stop); });
    for (int i = 0; i < 500 && registry.LoginsWaiting() == 0; ++i) std::this_thread::sleep_for(2ms);
    registry.EndRescan("Team");
    ASSERT_TRUE(registry.BeginRescan("Team"));
    waiter.join();
    EXPECT_TRUE(ended.load());
    EXPECT_LT(std::chrono::steady_clock::now() - start, kDeadline);
    EXPECT_FALSE(registry.WaitForRescan("Team", 0ms, stop));
    EXPECT_TRUE(registry.WaitForRescan("Other", 0ms, stop));
}

TEST(ProjectRegistryTest, WaitForRescanGivesUpWhenTheServerStops) {
    ProjectRegistry registry;
    std::atomic<bool> stop{false};
    ASSERT_TRUE(registry.BeginRescan("Team"));
    std::thread stopper([&] {
        for (int i = 0; i < 500 && registry.LoginsWaiting() == 0; ++i) std::this_thread::sleep_for(2ms);
        stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(registry.WaitForRescan("Team", kLongWait, stop));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kDeadline);
    stopper.join();
}

TEST(ProjectRegistryTest, APcPlaceIsFreeOnlyWithItsLastSession) {
    ProjectRegistry registry;
    ASSERT_TRUE(registry.AdmitClient("anna", "PC-A", 1));
    ASSERT_TRUE(registry.AdmitClient("anna", "PC-A", 1));
    EXPECT_FALSE(registry.AdmitClient("anna", "PC-B", 1));
    EXPECT_FALSE(registry.AdmitClient("bob", "PC-A", 1));
    registry.ReleaseClient("anna", "PC-A");
    EXPECT_FALSE(registry.AdmitClient("anna", "PC-B", 1));
    registry.ReleaseClient("anna", "PC-A");
    EXPECT_TRUE(registry.AdmitClient("anna", "PC-B", 1));
}

}  // namespace
}  // namespace quillet::storage
