#include "platform/child_process.h"

#include "platform/windows/command_line.h"
#include "platform/windows/win_text.h"

namespace quillet::platform {
namespace {

using windows::Request;

HANDLE Native(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// The status a POSIX parent sees for a child ended by that signal, so that callers compare the
// same numbers on both systems.
constexpr UINT kKilledStatus = 128 + 9;
constexpr UINT kTerminatedStatus = 128 + 15;

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& arguments,
                                                  const std::string& outputPath,
                                                  const std::vector<std::string>& environment) {
    if (arguments.empty()) return nullptr;
    for (const std::string& x : environment)
        if (x.find('=') == std::string::npos || x.front() == '=') return nullptr;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE output = ::CreateFileW(windows::WidePath(outputPath).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                               nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::wstring line = windows::QuotedCommandLine(arguments);
    std::wstring block = windows::EnvironmentBlock(environment);
    PROCESS_INFORMATION info{};
    // A group of its own: a Ctrl-C typed at this console reaches the child only when asked.
    const BOOL started = ::CreateProcessW(windows::WidePath(arguments[0]).c_str(), line.data(), nullptr, nullptr, TRUE,
                                          CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP, block.data(), nullptr,
                                          &startup, &info);
    ::CloseHandle(output);
    windows::CloseIfValid(nul);
    if (!started) return nullptr;
    ::CloseHandle(info.hThread);
    return std::unique_ptr<ChildProcess>(new ChildProcess(reinterpret_cast<std::intptr_t>(info.hProcess)));
}

ChildProcess::~ChildProcess() {
    if (!status_) {
        ::TerminateProcess(Native(pid_), kKilledStatus);
        (void)Wait(10000);
    }
    ::CloseHandle(Native(pid_));
}

std::optional<int> ChildProcess::Wait(int timeoutMs) {
    if (status_) return status_;
    if (::WaitForSingleObject(Native(pid_), timeoutMs < 0 ? 0 : static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    if (::GetExitCodeProcess(Native(pid_), &code)) status_ = static_cast<int>(code);
    return status_;
}

bool ChildProcess::Running() { return !Wait(0).has_value(); }

bool ChildProcess::Send(ChildSignal signal) {
    if (status_) return false;
    if (signal == ChildSignal::Kill) return ::TerminateProcess(Native(pid_), kKilledStatus);
    const Request request = signal == ChildSignal::User1    ? Request::SyncNow
                            : signal == ChildSignal::Hangup ? Request::Reload
                                                            : Request::Stop;
    const DWORD id = ::GetProcessId(Native(pid_));
    HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, windows::RequestEventName(request, id).c_str());
    if (event == nullptr) {
        // A program that does not listen for the request: a stop ends it, as the default action
        // of SIGINT and SIGTERM does; other requests have no one to reach.
        return request == Request::Stop && ::TerminateProcess(Native(pid_), kTerminatedStatus);
    }
    const bool set = ::SetEvent(event);
    ::CloseHandle(event);
    return set;
}

}  // namespace quillet::platform
