#pragma once
// The message-table slots that the tray client's windows show, by name.

namespace quillet::shell::slot {

inline constexpr int kProductName = 1;
inline constexpr int kPing = 5;
inline constexpr int kSuccess = 7;
inline constexpr int kFailed = 8;
inline constexpr int kChangePassword = 17;
inline constexpr int kOldPassword = 19;
inline constexpr int kNewPassword = 20;
inline constexpr int kRepeat = 22;
inline constexpr int kError = 23;
inline constexpr int kWarning = 24;
inline constexpr int kInfo = 25;
inline constexpr int kOk = 113;
inline constexpr int kCancel = 115;
inline constexpr int kClear = 119;
inline constexpr int kHide = 120;
inline constexpr int kFillInAllFields = 131;
inline constexpr int kNotCorrectlyRepeated = 137;
inline constexpr int kServer = 258;
inline constexpr int kShowLogging = 296;
inline constexpr int kLogOutput = 299;
inline constexpr int kLogLevel = 300;
inline constexpr int kLevelFiltersUpcoming = 301;
inline constexpr int kClient = 318;
inline constexpr int kPasswordWillBeUpdated = 319;
inline constexpr int kShutdownQuestion = 351;
inline constexpr int kStepChooseProject = 354;
inline constexpr int kStepChangePassword = 355;
inline constexpr int kShutdownClient = 356;

}  // namespace quillet::shell::slot
