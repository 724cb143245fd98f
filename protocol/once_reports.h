#pragma once
// OnceReports: what a connection has already reported, so that a failure that repeats every cycle
// is posted once until the next success, the refusals of the last session key and login, and why
// the relay did not bring the server.
// Owned by a ServerConnection; used by the thread that uses the connection.

#include <array>
#include <cstddef>
#include <string>

namespace quillet::protocol {

// The kinds of failure that are reported once until the next success of their kind.
enum class ReportKind : std::size_t {
    Login,
    Logout,
    ServerXml,
    FilePreparation,
    ServerFileDeletion,
    PasswordChange,
    Upload,
    FeatureAnswer,  // a log line only, no notice
};

// Why the last login was refused, when the server said.
enum class LoginRefusal { None, Busy, NoMoreClients };

class OnceReports {
public:
    // A failure of kind: true when it is the first since the last success (report it now).
    [[nodiscard]] bool Failed(ReportKind kind) {
        bool& reported = reported_[Index(kind)];
        const bool first = !reported;
        reported = true;
        return first;
    }
    // A success of kind: the next failure is reported again.
    void Succeeded(ReportKind kind) { reported_[Index(kind)] = false; }

    // The server's answer to the last login: set when it refused, None before each login.
    void SetLoginRefusal(LoginRefusal refusal) { loginRefusal_ = refusal; }
    [[nodiscard]] bool LoginRefusedBusy() const { return loginRefusal_ == LoginRefusal::Busy; }
    [[nodiscard]] bool LoginRefusedNoMoreClients() const { return loginRefusal_ == LoginRefusal::NoMoreClients; }
    [[nodiscard]] bool LoginRefused() const { return loginRefusal_ != LoginRefusal::None; }

    // The server answered the last session-key request with zeros: an administrator's backup runs.
    void SetBackupRefused(bool refused) { backupRefused_ = refused; }
    [[nodiscard]] bool BackupRefused() const { return backupRefused_; }

    // Why the last connect through the relay did not reach the server, in the message table's
    // words ("relay service not reachable at ..."); empty before each connect and after a success.
    void SetRelayFailure(std::string cause) { relayFailure_ = std::move(cause); }
    [[nodiscard]] const std::string& RelayFailure() const { return relayFailure_; }

private:
    static constexpr std::size_t Index(ReportKind kind) { return static_cast<std::size_t>(kind); }

    std::array<bool, static_cast<std::size_t>(ReportKind::FeatureAnswer) + 1> reported_{};
    LoginRefusal loginRefusal_ = LoginRefusal::None;
    bool backupRefused_ = false;
    std::string relayFailure_;
};

}  // namespace quillet::protocol
