#pragma once
// TransferTally: how far one project's running session has come with the files it decided to
// move, for the progress lines and `--status`. The sync thread adds what it decides on; it and the
// transfer threads add what has been settled (moved, or given up). Files and bytes left are the
// difference. Every member may be called from any thread.

#include "platform/mutex.h"
#include "platform/thread_annotations.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace quillet::sync {

struct TallyView {
    std::int64_t filesLeft = 0;
    std::int64_t bytesLeft = 0;
    std::int64_t bytesMoved = 0;  // since the session began
    std::string current;          // the file at hand ("folder\name"); empty between files
};

// "folder\\name" as the user knows the file: a file of the project folder itself by its name.
[[nodiscard]] std::string FileAtHand(const std::string& folder, const std::string& name);

class TransferTally {
public:
    // A new session: nothing decided, nothing moved.
    void Reset();
    // A transfer of size bytes was decided on (queued or started).
    void Planned(std::int64_t size);
    // A decided transfer ended; moved: its bytes arrived (else it failed or was dropped).
    void Settled(std::int64_t size, bool moved);
    void SetCurrent(std::string file);
    [[nodiscard]] TallyView View() const;

private:
    std::atomic<std::int64_t> filesPlanned_{0}, bytesPlanned_{0};
    std::atomic<std::int64_t> filesSettled_{0}, bytesSettled_{0};
    std::atomic<std::int64_t> bytesMoved_{0};
    mutable platform::Mutex currentMutex_;
    std::string current_ GUARDED_BY(currentMutex_);
};

}  // namespace quillet::sync
