#pragma once
// FolderWatch: tells whether anything changed below a folder since a given moment (inotify on
// the folder and every folder below it, including those created later). Nothing is read until
// Generation() is called: it takes the pending events and returns a number that grows with every
// change seen. A watch that has lost track (the kernel's event queue overflowed, a watch could
// not be added, the folder itself went) is not Reliable() any more: treat every moment as
// changed then.
//
// One object may be used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>

namespace quillet::platform {

class FolderWatch {
public:
    // Starts watching; a watch that could not be set up at all is unreliable from the start.
    explicit FolderWatch(const std::string& root);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    [[nodiscard]] std::uint64_t Generation();
    [[nodiscard]] bool Reliable() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quillet::platform
