#pragma once
// The message-table slots the client core shows, by name. Slots the protocol names too are taken
// from there, so that one number has one name.

#include "protocol/message_slots.h"

namespace quillet::sync::core_slot {

using protocol::slot::kProject;
using protocol::slot::kUserPasswordChanged;

inline constexpr int kError = 23;
inline constexpr int kWarning = 24;
inline constexpr int kInfo = 25;
inline constexpr int kScanSuccessful = 34;
inline constexpr int kScanFailed = 35;
inline constexpr int kStarting = 38;
inline constexpr int kServerTemperature = 40;  // "Current server temperature = %d °C"
inline constexpr int kIpAddressServer = 59;
inline constexpr int kIpAddressChanged = 60;
inline constexpr int kProjectRootFolder = 73;
inline constexpr int kDiscSpaceLow = 208;
inline constexpr int kDiscSpaceCritical = 209;
inline constexpr int kNoValidProjects = 293;
inline constexpr int kCannotOpenRootFolder = 303;
inline constexpr int kCannotCreateResultFile = 305;
inline constexpr int kProjectThreadStarting = 309;
inline constexpr int kProjectThreadStartingNoPriority = 310;
inline constexpr int kTemperatureWatchStarting = 311;
inline constexpr int kTemperatureWatchStartingNoPriority = 312;
inline constexpr int kStartScanning = 313;
inline constexpr int kProjectDataMissing = 317;
inline constexpr int kClientStarting = 349;
inline constexpr int kSocketReinitFailed = 350;
inline constexpr int kShutdownQuestion = 351;
inline constexpr int kClientTerminated = 352;
inline constexpr int kSocketInitFailed = 353;

}  // namespace quillet::sync::core_slot
