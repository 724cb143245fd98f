#pragma once
// Names and paths that every server can store. A Windows file system refuses the characters
// < > : " | ? *, names that end in a dot or a blank and the device names (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, with or without an extension); and a transfer request carries folder,
// name and digest in at most 255 bytes. The scan skips what fails here with one warning instead
// of failing the same upload in every cycle.

#include <string_view>

namespace quillet::scan {

// One component (a file or folder name) that a Windows file system can hold.
[[nodiscard]] bool IsStorableName(std::string_view name);
// The Foldername (backslashes, "RootFolder" for the root) and file name fit one transfer request.
[[nodiscard]] bool FitsTransferRequest(std::string_view foldername, std::string_view name);

}  // namespace quillet::scan
