#pragma once
// The client's main window as the sync engine sees it: the protocol layer's notices plus the ones
// that only the client's own threads post. Implemented by the client core (window or headless
// runner); every call may come from any worker thread and hands its payload over. Each post
// becomes one window message of the numbers below.

#include "protocol/notice_sink.h"

namespace quillet {
class ProjectRecord;
}

namespace quillet::sync {

inline constexpr int kWmLogLine = 42770;
inline constexpr int kWmUserLogLine = 42771;
inline constexpr int kWmRecreateSocket = 42772;
inline constexpr int kWmStorePassword = 42773;
inline constexpr int kWmBalloonInfo = 42774;   // an information notice, shown as a balloon
inline constexpr int kWmBalloonError = 42775;  // an error notice, shown as a balloon
inline constexpr int kWmPasswordChanged = 42776;
inline constexpr int kWmRebuildSlot = 42777;
inline constexpr int kWmTransferProgress = 42778;
inline constexpr int kWmMissingRoot = 42779;
inline constexpr int kWmControlCall = 42780;  // a request of the control socket, to answer

class ClientMessageSink : public protocol::NoticeSink {
public:
    // 42771: the text goes to the user log file (only the text is used).
    virtual void PostUserLogLine(protocol::LogRecord record) = 0;
    // 42777: rebuild the connection of transfer slot `slot` on the thread that creates sockets;
    // the handler calls RebuildTransferSlot (transfer_slot.h).
    virtual void PostRebuildSlot(int slot) = 0;
    // 42779: the project's root folder is missing and no scan ever found a file in it (a new
    // installation rather than a disc that is not there): the user side may offer to create it.
    virtual void PostMissingRoot(ProjectRecord* project) = 0;
};

}  // namespace quillet::sync
