#include "platform/process.h"

#include "platform/windows/command_line.h"
#include "platform/windows/win_text.h"

#include <chrono>
#include <thread>

namespace quillet::platform {
namespace {

struct Started {
    PROCESS_INFORMATION info{};
    bool ok = false;
    ~Started() {
        if (ok) {
            ::CloseHandle(info.hThread);
            ::CloseHandle(info.hProcess);
        }
    }
};

// The program is searched in PATH by CreateProcessW when the first argument names no folder.
void StartProcess(const std::vector<std::string>& arguments, STARTUPINFOW& startup, DWORD flags, BOOL inherit,
                  Started& started) {
    std::wstring line = windows::QuotedCommandLine(arguments);
    started.ok = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit, flags, nullptr, nullptr, &startup,
                                  &started.info) != 0;
}

}  // namespace

bool StartDetached(const std::vector<std::string>& arguments, ChildOutput output) {
    if (arguments.empty() || arguments[0].empty()) return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    Started started;
    // Without a console of its own a child writes nowhere; with this one's it writes here.
    StartProcess(arguments, startup, output == ChildOutput::Discarded ? DETACHED_PROCESS : 0, FALSE, started);
    return started.ok;  // nothing to reap on Windows: closing the handles lets it go
}

bool StartInBackground(const std::vector<std::string>& arguments, const std::string& outputPath) {
    if (arguments.empty() || arguments[0].empty()) return false;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Made anew and shared with nobody else: its lines may name the user's files.
    const HANDLE out = ::CreateFileW(windows::WidePath(outputPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    const HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = out;
    Started started;
    // No console and a process group of its own: a Ctrl-C at the console that started this one
    // never reaches it.
    StartProcess(arguments, startup, DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, TRUE, started);
    windows::CloseIfValid(in);
    ::CloseHandle(out);
    return started.ok;
}

int RunAndWait(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty()) return -1;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    Started started;
    StartProcess(arguments, startup, 0, FALSE, started);
    if (!started.ok) return -1;
    DWORD code = 0;
    if (::WaitForSingleObject(started.info.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(started.info.hProcess, &code))
        return -1;
    return static_cast<int>(code);
}

std::optional<std::string> RunAndReadOutput(const std::vector<std::string>& arguments, std::size_t maxBytes,
                                            int timeoutMs) {
    if (arguments.empty() || arguments[0].empty()) return std::nullopt;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return std::nullopt;
    (void)::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                               OPEN_EXISTING, 0, nullptr);
    // A job that ends with its handle takes the program and whatever it started along when the
    // time is up.
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job != nullptr)
        (void)::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = writeEnd;
    startup.hStdError = nul;
    Started started;
    StartProcess(arguments, startup, CREATE_SUSPENDED | CREATE_NO_WINDOW, TRUE, started);
    ::CloseHandle(writeEnd);
    windows::CloseIfValid(nul);
    if (!started.ok || job == nullptr || !::AssignProcessToJobObject(job, started.info.hProcess)) {
        if (started.ok) ::TerminateProcess(started.info.hProcess, 1);
        ::CloseHandle(readEnd);
        if (job != nullptr) ::CloseHandle(job);
        return std::nullopt;
    }
    ::ResumeThread(started.info.hThread);
    std::string output;
    bool ok = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        DWORD waiting = 0;
        if (!::PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr)) break;  // the writer has gone
        if (waiting == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ok = false;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        char buffer[4096];
        DWORD n = 0;
        if (!::ReadFile(readEnd, buffer, waiting < sizeof buffer ? waiting : sizeof buffer, &n, nullptr) || n == 0) break;
        output.append(buffer, n);
        if (output.size() > maxBytes) {
            ok = false;
            break;
        }
    }
    ::CloseHandle(readEnd);
    if (!ok) ::TerminateJobObject(job, 1);
    DWORD code = 1;
    const bool ended = ::WaitForSingleObject(started.info.hProcess, ok ? INFINITE : 10000) == WAIT_OBJECT_0 &&
                       ::GetExitCodeProcess(started.info.hProcess, &code);
    ::CloseHandle(job);
    if (!ok || !ended || code != 0) return std::nullopt;
    return output;
}

void EndProcessNow(int code) {
    // No exit handlers, no DLL notifications: the threads that will not end are stopped where they are.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
    for (;;) ::Sleep(INFINITE);
}

}  // namespace quillet::platform
