#pragma once
// TransferAtHand: the state of the one file a ServerConnection is moving — the open file, the
// digest of a download the server has prepared, the file key of the request, how far an upload
// has got. Owned by a ServerConnection; used by the thread that uses the connection. fileKey is a
// secret of the transfer: no log line names it.

#include "protocol/block_transfer.h"
#include "shared/file_neu.h"
#include "shared/md5.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace quillet::protocol {

struct TransferAtHand {
    // A fresh random key for the next download request.
    void NewFileKey();
    // What "FileReadyForTX" said of the prepared file.
    void Ready(std::string digest, std::string exchangeName) {
        fileReadyDigest = std::move(digest);
        fileReadyExchangeName = std::move(exchangeName);
    }
    // The open upload file and its progress, for SendBlock.
    [[nodiscard]] UploadFileState Upload() { return UploadFileState{file, uploadFileOpen, uploadFilePosition}; }
    // Closes the upload file: the next upload opens its own.
    void CloseUpload() {
        file.Close();
        uploadFileOpen = false;
    }

    CFileNeu file;
    CMD5 md5;
    std::string fileReadyDigest;
    std::string fileReadyExchangeName;
    std::array<std::uint8_t, 16> fileKey{};
    bool uploadFileOpen = false;
    std::int64_t uploadFilePosition = 0;  // bytes of the open upload file sent so far
    std::uint64_t shortReceivesAtLastDrain = 0;  // the socket's ShortReceives() after the last drain
};

}  // namespace quillet::protocol
