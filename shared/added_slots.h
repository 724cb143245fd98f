#pragma once
// Texts of our own beyond the original table's 447 slots: causes and hints that make a failure
// something a user can act on. They live from kAddedSlotBase on, so the original numbering keeps
// its gaps and its end; MessageTable[] serves both ranges. No added text holds a placeholder:
// callers put the details (paths, addresses) beside them.

namespace quillet::added_slot {

inline constexpr int kAddedSlotBase = 1000;

inline constexpr int kConnectionRefused = 1000;
inline constexpr int kNoRouteToHost = 1001;
inline constexpr int kNameNotFound = 1002;
inline constexpr int kTimedOut = 1003;
inline constexpr int kSystemError = 1004;
inline constexpr int kPort = 1005;
inline constexpr int kLoginHint = 1006;
inline constexpr int kSessionSettingsMissing = 1007;
inline constexpr int kPermissionDenied = 1008;
inline constexpr int kFolderDoesNotExist = 1009;
inline constexpr int kUnstorableNameSkipped = 1010;
inline constexpr int kOverlongPathSkipped = 1011;
inline constexpr int kListenPortOutOfRange = 1012;
inline constexpr int kChangedDuringUpload = 1013;
inline constexpr int kNoDisplay = 1014;
inline constexpr int kLogsSavedAs = 1015;
inline constexpr int kNetworkUnreachable = 1016;
inline constexpr int kNoDisplayForWindow = 1017;
inline constexpr int kUnsafeNameSkipped = 1018;
inline constexpr int kRootFolderNameSkipped = 1019;
inline constexpr int kCreateRootQuestion = 1020;
inline constexpr int kCreateRootHint = 1021;
inline constexpr int kCannotCreateRoot = 1022;
inline constexpr int kSymbolicLinkSkipped = 1023;
inline constexpr int kChangedDuringDownload = 1024;
inline constexpr int kServerDiscFull = 1025;
inline constexpr int kLocalDiscFull = 1026;
inline constexpr int kFeatureAnswerRefused = 1027;
// What in a skipped name is at fault, beside kUnsafeNameSkipped or kUnstorableNameSkipped.
inline constexpr int kTheCharacter = 1028;
inline constexpr int kOnlyBlanks = 1029;
inline constexpr int kNotUtf8 = 1030;
inline constexpr int kEndsInDotOrBlank = 1031;
inline constexpr int kDeviceName = 1032;
// The description of the VM file picker's filter.
inline constexpr int kVmFiles = 1033;
// The client's SourceAddress: a value that is no dotted IPv4 address, and one that cannot be bound.
inline constexpr int kSourceAddressInvalid = 1034;
inline constexpr int kSourceAddressNotHere = 1035;

// Why a connect through the relay service did not reach the server: the relay's address and
// port, and the system's reason or the seconds waited, stand beside them.
inline constexpr int kRelayNotReachableAt = 1036;
inline constexpr int kRelayServiceAt = 1037;
inline constexpr int kRelayClosedIntroduction = 1038;
inline constexpr int kRelayNoAnswerWithin = 1039;
inline constexpr int kRelayAnswerNotAcceptance = 1040;

inline constexpr int kAddedSlotEnd = 1041;

}  // namespace quillet::added_slot
