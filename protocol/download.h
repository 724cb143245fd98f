#pragma once
// Downloads on a ServerConnection: preparing a file on the server, waiting until it is ready,
// receiving its blocks into Temp, checking its digest and moving it into the project.

#include "protocol/failure_report.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quillet::protocol {

class ServerConnection;

// How a prepared file comes: in blocks over this connection, or as a package by way of the web
// exchange (the route byte of "PrepareReceiveFile").
enum class DownloadWay { Direct, WebExchange };
// Whether a file received into Temp is logged as received.
enum class ReceivedLine { Omit, Log };

[[nodiscard]] bool PrepareReceiveFile(ServerConnection& connection, const std::string& folder,
                                      const std::string& name, DownloadWay way);
// One "FileReadyForTX" poll; when ready the digest and exchange name are kept in the connection.
[[nodiscard]] bool FileReadyForTX(ServerConnection& connection, FailureReport report);
// The reply to "FileReadyForTX" in the receive buffer: when it offers the file, its digest and
// exchange name are kept in the connection and true is returned.
[[nodiscard]] bool TakeFileReady(ServerConnection& connection, std::size_t received);
// One "Receive File" block into the connection's decrypted buffer (from byte 1); count 0 is the
// end of the file.
[[nodiscard]] bool ReceiveBlock(ServerConnection& connection, std::size_t& count);
// Receives the file the server has prepared and leaves it at TransferFilePath(..., name, slot).
// false when any step fails, the unpacking included. size is the file's size as its list entry
// gives it, or kUnlistedSize for a file that no list describes (the server list itself): what
// arrives is bounded by TransferLimit of it, what it unpacks to by the size, so that a broken or
// hostile server cannot fill the disc. A Temp folder that cannot be written is logged by name.
// A file of a known size up to kUnpackedInMemorySize is received and unpacked in memory and
// written once; digest, when given, then gets the HashFile value of what was written (else it is
// left empty and the file must be hashed).
[[nodiscard]] bool ReceiveToTemp(ServerConnection& connection, const std::string& name, std::int64_t size,
                                 const std::string& tempName, ReceivedLine line, int slot = 0,
                                 std::string* digest = nullptr);
// The same once "FileReadyForTX" has said the file is ready.
[[nodiscard]] bool ReceiveReadyToTemp(ServerConnection& connection, const std::string& name, std::int64_t size,
                                      const std::string& tempName, ReceivedLine line, int slot = 0,
                                      std::string* digest = nullptr);

// One file to fetch: where it lies on the server, what its list entry says and where it goes.
struct DownloadRequest {
    std::string folder;
    std::string name;         // the file on the server
    std::string localName{};  // the name it takes in the local folder; empty: name
    std::int64_t size = 0;    // as the list entry gives it (see ReceiveToTemp)
    std::int64_t time = 0;    // a Windows file time (100 ns units since 1601)
    int slot = 0;             // the transfer slot: 0 the session's own, 1… the parallel ones
    DownloadWay way = DownloadWay::Direct;
    // When given, asked right before the received file takes the local file's place (by one
    // rename over it) and may keep the old version aside; false leaves the local file alone,
    // drops the received one and makes the download fail.
    std::function<bool()> mayReplace{};

    [[nodiscard]] const std::string& LocalName() const { return localName.empty() ? name : localName; }
};

// Prepares, receives and checks the file, then puts it in its place. false when any step fails.
[[nodiscard]] bool DownloadFile(ServerConnection& connection, const DownloadRequest& request);

// The tail of every download, single or batched: a received file whose digest has been checked
// takes localName's place in the folder, with the list entry's time, once mayReplace allows it.
// transferPath is gone afterwards in every case.
[[nodiscard]] bool PlaceReceivedFile(ServerConnection& connection, const std::string& folder,
                                     const std::string& localName, const std::string& transferPath,
                                     std::int64_t time, const std::function<bool()>& mayReplace);

// A length that a single-byte field of a request body can carry.
inline constexpr std::size_t kMaxByteLength = 255;
inline constexpr std::int64_t kLargestPackedSize = 2147483647;
// Files up to this size arrive in memory: no packed copy in Temp to write, unpack and delete.
inline constexpr std::int64_t kUnpackedInMemorySize = 256 * 1024;
// The size to give ReceiveToTemp for the server list, which no list entry describes.
inline constexpr std::int64_t kUnlistedSize = -1;
// The largest server list taken: far above what 100 000 files need.
inline constexpr std::int64_t kLargestServerList = 1LL << 30;
// The most bytes a transfer of a file of size (or kUnlistedSize) may bring: a packed file is at
// most slightly larger than the file (a file above kLargestPackedSize travels as it is).
[[nodiscard]] constexpr std::int64_t TransferLimit(std::int64_t size) {
    if (size < 0) size = kLargestServerList;
    constexpr std::int64_t kMost = INT64_MAX / 2;
    if (size > kMost) return kMost;
    return size + size / 64 + (1 << 20);
}

}  // namespace quillet::protocol
