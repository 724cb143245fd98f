#pragma once
// Connections counted per source address, so that one address cannot take every place a service
// has. Each admitted connection holds a ticket that gives its place back when released or
// destroyed. Thread-safe; tickets must not outlive the object.

#include "platform/mutex.h"

#include <map>
#include <string>

namespace quillet::service {

class AddressCount {
public:
    class Ticket {
    public:
        Ticket() = default;
        ~Ticket() { Release(); }
        Ticket(Ticket&& other) noexcept;
        Ticket& operator=(Ticket&& other) noexcept;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        void Release();
        [[nodiscard]] bool Holds() const { return owner_ != nullptr; }

    private:
        friend class AddressCount;
        Ticket(AddressCount* owner, std::string address) : owner_(owner), address_(std::move(address)) {}
        AddressCount* owner_ = nullptr;
        std::string address_;
    };

    AddressCount() = default;
    AddressCount(const AddressCount&) = delete;
    AddressCount& operator=(const AddressCount&) = delete;

    // A ticket when address holds fewer than limit; an empty one (Holds() false) otherwise.
    [[nodiscard]] Ticket Admit(const std::string& address, int limit);

private:
    platform::Mutex mutex_;
    std::map<std::string, int> held_ GUARDED_BY(mutex_);  // only addresses that hold at least one place
};

}  // namespace quillet::service
