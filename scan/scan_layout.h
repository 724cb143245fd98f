#pragma once
// Element names and fixed texts of the scan-result and server-list documents. The client and the
// storage server write and read the same layout.

#include <string_view>

namespace quillet::scan::layout {

inline constexpr std::string_view kRoot = "Scanresult";
inline constexpr std::string_view kGeneral = "General";
inline constexpr std::string_view kProjectname = "Projectname";
inline constexpr std::string_view kUsername = "Username";
inline constexpr std::string_view kFolderPrefix = "Folder";  // "Folder%d", from 1
inline constexpr std::string_view kFoldername = "Foldername";
inline constexpr std::string_view kFolderWrite = "FolderWrite";
inline constexpr std::string_view kFolderHash = "FolderHash";
inline constexpr std::string_view kFilePrefix = "File";  // "File%d", from 1 in every folder
inline constexpr std::string_view kFilename = "Filename";
inline constexpr std::string_view kTimeLow = "TimeLow";
inline constexpr std::string_view kTimeHigh = "TimeHigh";
inline constexpr std::string_view kSize = "Size";
inline constexpr std::string_view kTotalHash = "TotalHash";

// Only in a list that a server sent a client which asked for folder deltas:
// General/ListKey names the server's state that the list describes, for the client to ask the
// next list against; a folder with FilesAsBefore "true" holds no file elements, its files being
// those of the same folder in the list the client asked against.
inline constexpr std::string_view kListKey = "ListKey";
inline constexpr std::string_view kFilesAsBefore = "FilesAsBefore";
inline constexpr std::string_view kTrue = "true";

// The Foldername of the project's root folder itself.
inline constexpr std::string_view kRootFolderName = "RootFolder";
// The only FolderWrite text that takes the write right away (exact, case-sensitive).
inline constexpr std::string_view kNotWritable = "false";
// Inside Foldername texts the components are joined by a backslash on every platform.
inline constexpr char kFoldernameSeparator = '\\';

}  // namespace quillet::scan::layout
