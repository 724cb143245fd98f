#pragma once
// Downloads on a ServerConnection: preparing a file on the server, waiting until it is ready,
// receiving its blocks into Temp, checking its digest and moving it into the project.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quillet::protocol {

class ServerConnection;

[[nodiscard]] bool PrepareReceiveFile(ServerConnection& connection, const std::string& folder,
                                      const std::string& name, bool viaExchange);
// One "FileReadyForTX" poll; when ready the digest and exchange name are kept in the connection.
[[nodiscard]] bool FileReadyForTX(ServerConnection& connection, bool report);
// One "Receive File" block into the connection's decrypted buffer (from byte 1); count 0 is the
// end of the file.
[[nodiscard]] bool ReceiveBlock(ServerConnection& connection, std::size_t& count);
// Receives the file the server has prepared and leaves it at TransferFilePath(..., name, slot).
// false when any step fails, the unpacking included.
[[nodiscard]] bool ReceiveToTemp(ServerConnection& connection, const std::string& name,
                                 std::int64_t size, const std::string& tempName, bool logDone,
                                 int slot = 0);
// time is a Windows file time (100 ns units since 1601). mayReplace, when given, is asked right
// before the received file takes the local file's place; false leaves the local file alone, drops
// the received one and makes the download fail.
[[nodiscard]] bool DownloadFile(ServerConnection& connection, const std::string& folder,
                                const std::string& name, std::int64_t size, std::int64_t time,
                                int slot, bool viaExchange,
                                const std::function<bool()>& mayReplace = {});
// The same, with the received file put under localName in the folder instead of under name.
[[nodiscard]] bool DownloadFileAs(ServerConnection& connection, const std::string& folder,
                                  const std::string& name, const std::string& localName, std::int64_t size,
                                  std::int64_t time, int slot, bool viaExchange,
                                  const std::function<bool()>& mayReplace = {});

// A length that a single-byte field of a request body can carry.
inline constexpr std::size_t kMaxByteLength = 255;
inline constexpr std::int64_t kLargestPackedSize = 2147483647;

}  // namespace quillet::protocol
