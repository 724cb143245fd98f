#pragma once
// The message-table slots that the tray client's windows show, by name; those that the protocol or
// the client core name already are taken from there.

#include "client/sync/core_slots.h"
#include "protocol/message_slots.h"

namespace quillet::shell::slot {

using protocol::slot::kChangePassword;
using protocol::slot::kFailed;
using protocol::slot::kPing;
using protocol::slot::kServer;
using protocol::slot::kSuccess;
using sync::core_slot::kError;
using sync::core_slot::kInfo;
using sync::core_slot::kShutdownQuestion;
using sync::core_slot::kWarning;

inline constexpr int kProductName = 1;
inline constexpr int kOldPassword = 19;
inline constexpr int kNewPassword = 20;
inline constexpr int kRepeat = 22;
inline constexpr int kOk = 113;
inline constexpr int kCancel = 115;
inline constexpr int kClear = 119;
inline constexpr int kHide = 120;
inline constexpr int kFillInAllFields = 131;
inline constexpr int kNotCorrectlyRepeated = 137;
inline constexpr int kShowLogging = 296;
inline constexpr int kLogOutput = 299;
inline constexpr int kLogLevel = 300;
inline constexpr int kLevelFiltersUpcoming = 301;
inline constexpr int kClient = 318;
inline constexpr int kPasswordWillBeUpdated = 319;
inline constexpr int kStepChooseProject = 354;
inline constexpr int kStepChangePassword = 355;
inline constexpr int kShutdownClient = 356;

}  // namespace quillet::shell::slot
