#pragma once
// Which file a transfer moves and, for a large one, how far it has come, as the user side is told:
// TransferProgress is the payload of PostTransferProgress, and ProgressReport the transfer's own
// reporter.
// It posts once when the transfer starts, for a large file again at each whole step (not for every
// block), and once more, marked finished, when the transfer ends either way.

#include <cstdint>
#include <string>

namespace quillet::protocol {

class ServerConnection;

// Files from this size on report their progress; smaller ones are over before anyone could read it
// and report only their start and end.
inline constexpr std::int64_t kProgressFromSize = 4 * 1024 * 1024;
// A transfer reports at most this many steps of its way.
inline constexpr int kProgressSteps = 100;

enum class TransferWay { Download, Upload };

struct TransferProgress {
    std::string name;  // the file's name (without its folder)
    TransferWay way = TransferWay::Download;
    int slot = 0;  // 0: the project's own connection, 1 and 2: the parallel slots
    std::int64_t done = 0;    // bytes moved so far
    std::int64_t total = -1;  // bytes the transfer moves in all; -1 when not known (a packed download)
    bool finished = false;    // the last report of this transfer, whatever its outcome

    // The whole per cent done, 0 to 100; -1 when the total is not known.
    [[nodiscard]] int Percent() const;
};

class ProgressReport {
public:
    // size: the file's size, which decides whether the transfer reports its progress (-1: a list
    // that no entry describes, which reports nothing); total: the bytes it moves, or -1 when only
    // the end will tell. Posts the start. The connection must outlive the report.
    ProgressReport(ServerConnection& connection, std::string name, TransferWay way, int slot,
                   std::int64_t size, std::int64_t total);
    // Posts the finished report when any step was posted.
    ~ProgressReport();
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    // done bytes have been moved; posts when that reaches the next step.
    void Moved(std::int64_t done);
    // The bytes the transfer moves, once known (an upload's, when its file has been packed).
    void SetTotal(std::int64_t total);

private:
    enum class Stage { Moving, Finished };
    void Post(Stage stage);

    ServerConnection& connection_;
    TransferProgress progress_;
    bool reports_ = false;  // start and end
    bool steps_ = false;    // and the steps between
    bool posted_ = false;
    std::int64_t step_ = 0;      // bytes from one report to the next
    std::int64_t nextPost_ = 0;  // done at which the next report goes
};

}  // namespace quillet::protocol
