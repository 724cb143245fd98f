#include "protocol/batch_changes.h"

#include "protocol/batch_start.h"
#include "protocol/batch_transfer.h"
#include "protocol/batch_turns.h"
#include "protocol/change_frames.h"
#include "protocol/connection_log.h"
#include "protocol/message_slots.h"
#include "protocol/server_connection.h"
#include "protocol/text_format.h"
#include "protocol/timing.h"
#include "protocol/wire_codes.h"

#include <optional>

namespace quillet::protocol {
namespace {

using batch::FileResult;
using batch::Type;
using Kind = FileChangeRequest::Kind;

std::vector<std::uint8_t> BodyOf(std::uint32_t index, const FileChangeRequest& r) {
    switch (r.kind) {
        case Kind::Delete: return changes::WriteDeleteFile({index, r.folder, r.name});
        case Kind::Move: return changes::WriteMoveFile({index, r.folder, r.name, r.toFolder, r.toName, r.digest});
        case Kind::Compare: return changes::WriteSameFile({index, r.folder, r.name, r.digest});
    }
    return {};
}

Type TypeOf(Kind kind) {
    return kind == Kind::Delete ? Type::DeleteFile : kind == Kind::Move ? Type::MoveFile : Type::SameFile;
}

class ChangeSession {
public:
    ChangeSession(ServerConnection& c, std::span<const FileChangeRequest> requests, const batch::Nonce& nonce)
        : c_(c), requests_(requests), link_(*c.session.socket),
          channel_(link_, c.session.cipher, nonce, batch::Direction::ClientToServer), results_(requests.size()) {}

    // Every request goes out at once; the results are taken as they come, so that neither side's
    // buffers fill while the other waits.
    bool Run() {
        for (std::size_t i = 0; i < requests_.size(); ++i) {
            const std::vector<std::uint8_t> body = BodyOf(static_cast<std::uint32_t>(i), requests_[i]);
            if (body.empty()) {
                results_[i] = FileResult::Failed;  // a name no batch can carry: never sent
                Report(requests_[i], FileResult::Failed);
                continue;
            }
            if (!channel_.Send(TypeOf(requests_[i].kind), body) || !Read(0)) return false;
        }
        if (!channel_.Send(Type::BatchEnd, {})) return false;
        while (!serverEnded_)
            if (!Read(c_.context.timing.batchReplyTimeoutMs)) return false;
        return true;
    }

    std::vector<FileResult> Results() const {
        std::vector<FileResult> out;
        for (const auto& r : results_) out.push_back(r.value_or(FileResult::Failed));
        return out;
    }

private:
    // false when the batch is broken: the link, a frame out of place, or nothing within the time.
    bool Read(int timeoutMs) {
        return batch::TakeArrived(channel_, timeoutMs, timeoutMs > 0, [this](const batch::Frame& frame) { return Take(frame); });
    }

    bool Take(const batch::Frame& frame) {
        if (frame.type == Type::BatchEnd) {
            serverEnded_ = true;
            return true;
        }
        const auto r = frame.type == Type::Result ? batch::ReadResult(frame.body) : std::nullopt;
        if (!r || r->index >= results_.size() || results_[r->index]) return false;
        results_[r->index] = r->result;
        Report(requests_[r->index], r->result);
        return true;
    }

    // The lines of a single deletion; a move is logged as what it is.
    void Report(const FileChangeRequest& r, FileResult result) {
        if (r.kind == Kind::Compare) return;
        const std::string from = r.folder + "\\" + r.name;
        const std::string what = r.kind == Kind::Move ? from + " -> " + r.toFolder + "\\" + r.toName : from;
        if (result == FileResult::Stored) {
            if (r.kind == Kind::Delete) c_.reports.Succeeded(ReportKind::ServerFileDeletion);
            LogLine(c_, LogLevel::Information,
                    FormatText("%s '%s': %s", {Msg(c_, r.kind == Kind::Delete ? slot::kServerFileDeleted : slot::kProject),
                                               c_.identity.projectName, what}));
        } else if (r.kind == Kind::Move) {
            // A move not made is no fault: the caller deletes and sends instead, or leaves both.
            LogLine(c_, LogLevel::Information,
                    FormatText("%s '%s': %s (%s)", {Msg(c_, slot::kProject), c_.identity.projectName, what,
                                                    result == FileResult::Exists ? "name taken" : "not moved"}));
        } else if (result == FileResult::NoWriteAccess) {
            LogLine(c_, LogLevel::Warning,
                    FormatText("%s: '%s' - %s", {Msg(c_, slot::kDeletingServerFile), what, Msg(c_, slot::kNoWriteAccess)}));
        } else {
            LogLine(c_, LogLevel::Warning, FormatText("%s '%s': '%s' %s", {Msg(c_, slot::kServerFileDeleted),
                                                                         c_.identity.projectName, what, Msg(c_, slot::kFailed)}));
        }
    }

    ServerConnection& c_;
    std::span<const FileChangeRequest> requests_;
    SocketBatchLink link_;
    batch::BatchChannel channel_;
    std::vector<std::optional<FileResult>> results_;
    bool serverEnded_ = false;
};

}  // namespace

bool BatchChangesInForce(const ServerConnection& c) {
    return BatchTransferInForce(c) && (c.session.peerAnswer->features & feature::kBatchChanges) != 0;
}

std::vector<batch::FileResult> ChangeBatch(ServerConnection& c, std::span<const FileChangeRequest> requests) {
    if (requests.empty()) return {};
    batch::Nonce nonce{};
    if (!BatchChangesInForce(c) || !StartBatch(c, command::kBatchChanges, nonce))
        return std::vector<FileResult>(requests.size(), FileResult::Failed);
    ChangeSession session(c, requests, nonce);
    if (!session.Run()) {
        LogLine(c, LogLevel::Warning, FormatText("%s '%s'", {Msg(c, slot::kNoAnswerForCommand), "BatchChanges"}));
        AbandonSession(c);
    }
    return session.Results();
}

}  // namespace quillet::protocol
