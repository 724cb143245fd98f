#pragma once
// Unix-domain stream sockets for talking to a program of the same user on this machine: a
// listener at a path in the file system, the connections it accepts and the one a caller makes.
// Every descriptor is non-blocking and owned by its object; every wait is a poll with a time-out.
// The listener's file is readable and writable by its owner only, and each accepted connection
// tells the user id of the process at its other end, as the kernel saw it when it connected.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quillet::platform {

// The effective user id of this process.
[[nodiscard]] std::uint32_t CurrentUserId();
// Makes this process run as uid (group: the same number) for good; false when not allowed. For a
// test's forked child that plays another user.
[[nodiscard]] bool BecomeUser(std::uint32_t uid);

// The longest path a listener or a connection can name (the kernel's address field).
[[nodiscard]] std::size_t LocalSocketPathLimit();

class LocalStream {
public:
    LocalStream(const LocalStream&) = delete;
    LocalStream& operator=(const LocalStream&) = delete;
    ~LocalStream();

    // Connects to the listener at path within timeoutMs; nullptr when nobody listens there (no
    // file, a file nobody serves, a path too long) or the connection is not accepted in time.
    [[nodiscard]] static std::unique_ptr<LocalStream> Connect(const std::string& path, int timeoutMs);
    // Two connected ends, for tests of what one end learns of the other.
    [[nodiscard]] static bool Pair(std::unique_ptr<LocalStream>& first, std::unique_ptr<LocalStream>& second);

    // The user id of the peer process; nullopt when the kernel does not tell.
    [[nodiscard]] std::optional<std::uint32_t> PeerUserId() const;
    // Sends all count bytes within timeoutMs in all; false on time-out, a closed peer or an error.
    [[nodiscard]] bool SendAll(const void* data, std::size_t count, int timeoutMs);
    // Receives exactly count bytes within timeoutMs in all; false when the peer closed first, on
    // time-out or an error.
    [[nodiscard]] bool ReceiveExactly(void* buffer, std::size_t count, int timeoutMs);
    // Shuts both directions down (another thread's wait on the stream then ends).
    void Shutdown();

private:
    friend class LocalListener;
    explicit LocalStream(int fd) : fd_(fd) {}
    int fd_;
};

class LocalListener {
public:
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;
    // Closes the socket and removes its file.
    ~LocalListener();

    // Listens at path, mode 0600. A socket file left there by a process that has ended is
    // replaced; a file of another kind, or a socket that someone still serves, is left alone.
    // nullptr on failure, with the system's reason in error.
    [[nodiscard]] static std::unique_ptr<LocalListener> Listen(const std::string& path, std::string& error);

    // The next connection within timeoutMs; nullptr on time-out, after Interrupt, or on failure.
    [[nodiscard]] std::unique_ptr<LocalStream> Accept(int timeoutMs);
    // Ends an Accept under way, and every later one at once. Any thread.
    void Interrupt();

private:
    LocalListener(int fd, int wakeRead, int wakeWrite, std::string path)
        : fd_(fd), wakeRead_(wakeRead), wakeWrite_(wakeWrite), path_(std::move(path)) {}
    int fd_;
    int wakeRead_;   // readable once Interrupt was called
    int wakeWrite_;
    std::string path_;
};

}  // namespace quillet::platform
