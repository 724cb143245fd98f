// A data disc that fills up while an upload is stored: the file is answered as refused for disc
// space, not as a plain failure, so that the client can say whose disc is full. The disc is a
// small tmpfs of the test's own, in a mount namespace of this process (root only; skipped
// otherwise), whose names (inodes) run out.

#include "protocol/batch_transfer.h"
#include "protocol/peer_features.h"
#include "server_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#if defined(__linux__)
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace quillet::storage::test {
namespace {

constexpr std::int64_t kWindowsTime = (1700000000LL + 11644473600LL) * 10000000LL;

// A tmpfs of a few names over folder, seen by this process only; gone with the object.
class PrivateTmpfs {
public:
    PrivateTmpfs(const std::string& folder, int names) : folder_(folder) {
#if defined(__linux__)
        const std::string options = "size=16m,nr_inodes=" + std::to_string(names);
        mounted_ = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("none", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
#else
        (void)names;
#endif
    }
    ~PrivateTmpfs() {
#if defined(__linux__)
        if (mounted_) (void)::umount2(folder_.c_str(), MNT_DETACH);
#endif
    }
    PrivateTmpfs(const PrivateTmpfs&) = delete;
    PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;
    [[nodiscard]] bool Mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

class DiscFillsUpTest : public ServerFixture {};

TEST_F(DiscFillsUpTest, AStoreThatRunsOutOfNamesIsRefusedForDiscSpace) {
    PrivateTmpfs disc(data.Path(), 400);
    if (!disc.Mounted()) GTEST_SKIP() << "needs Linux, root and a mount namespace of its own";
    StartServer(BaseConfig());
    // Every name but two is taken: one for the connection's temporary folder, one for the
    // upload's temporary file; the folders the file goes into find none.
    const std::string filler = data / "filler";
    ASSERT_TRUE(std::filesystem::create_directory(filler));
    int made = 0;
    for (; made < 1000; ++made) {
        std::ofstream f(filler + "/" + std::to_string(made));
        if (!f) break;
    }
    ASSERT_LT(made, 1000);
    for (int i = 1; i <= 2; ++i) std::filesystem::remove(filler + "/" + std::to_string(made - i));

    auto c = Client();
    c->session.announceFeatures = protocol::feature::kAllKnown;
    ASSERT_TRUE(Open(*c, "anna", "secret"));
    const std::string bytes = "arrives when the disc is full";
    std::filesystem::create_directories(clientRoot / "Deep/Er/Still");
    std::ofstream(clientRoot / "Deep/Er/Still/late.txt", std::ios::binary) << bytes;
    const protocol::BatchPutItem item{"Deep\\Er\\Still", "late.txt", kWindowsTime,
                                      static_cast<std::int64_t>(bytes.size()), [] { return true; }};
    const auto results = protocol::PutBatch(*c, std::span(&item, 1));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], protocol::batch::FileResult::NoDiscSpace);
    EXPECT_FALSE(std::filesystem::exists(ServerRoot() + "/Deep/Er/Still/late.txt"));
    c.reset();
    StopServer();
}

}  // namespace
}  // namespace quillet::storage::test
