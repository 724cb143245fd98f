// "TrashHistory" (feature::kTrashHistory): a read-only look into the trash of the session's
// project. Only the project the session logged in to is reachable: every path is taken relative
// to its project folder or its trash and must stay inside, with no link on the way.

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/file_time.h"
#include "protocol/batch_codec.h"
#include "protocol/batch_file_source.h"
#include "protocol/trash_frames.h"
#include "services/storage/batch_link.h"
#include "services/storage/project_paths.h"
#include "services/storage/server_features.h"
#include "shared/md5.h"
#include "shared/trash_index.h"

#include <algorithm>

namespace quillet::storage {
namespace {

namespace batch = protocol::batch;
namespace trash = protocol::trash;
using batch::Type;

// Every component a name from a request may be, as for a download.
bool SafePath(const std::string& path) {
    if (!IsPlainRelativePath(path)) return false;
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find('/', start);
        if (!IsSafeComponent(path.substr(start, end == std::string::npos ? std::string::npos : end - start)))
            return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// root/relative when no entry on the way is a link and the last is a plain file.
std::optional<std::string> PlainFileBelow(const std::string& root, const std::string& relative) {
    std::string path = root;
    for (std::size_t start = 0;;) {
        const std::size_t end = relative.find('/', start);
        path += "/" + relative.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto status = platform::StatusOf(path);
        if (!status || status->isSymlink) return std::nullopt;
        if (end == std::string::npos) return status->isRegular ? std::optional(path) : std::nullopt;
        if (!status->isFolder) return std::nullopt;
        start = end + 1;
    }
}

class TrashLook {
public:
    TrashLook(CommandContext& c, const batch::Nonce& nonce)
        : c_(c), link_(c.link), channel_(link_, c.session.cipher, nonce, batch::Direction::ServerToClient),
          trashRoot_(c.server.paths.Trash(c.session.project)),
          projectRoot_(c.server.paths.ProjectRoot(c.session.project)),
          idleMs_(c.server.config.Snapshot().idleTimeoutSeconds * 1000) {}

    // false when the look broke off (the connection is then out of step).
    bool Run() {
        for (;;) {
            batch::Frame frame;
            if (channel_.Next(frame, idleMs_) != batch::Arrival::Frame) return false;
            switch (frame.type) {
                case Type::TrashAsk: {
                    const auto ask = trash::ReadAsk(frame.body);
                    if (!ask || (!ask->path.empty() && !SafePath(ask->path))) return Refused("a path outside the project");
                    if (!List(*ask)) return false;
                    break;
                }
                case Type::TrashFetch: {
                    const auto fetch = trash::ReadFetch(frame.body);
                    if (!fetch || !SafePath(fetch->stored)) return Refused("a path outside the trash");
                    if (!Send(*fetch)) return false;
                    break;
                }
                case Type::BatchEnd: return channel_.Send(Type::BatchEnd, {});
                default: return Refused("a frame that does not belong to it");
            }
        }
    }

private:
    bool Refused(const char* why) {
        c_.Log(LogLevel::Warning, std::string("look into the trash refused: ") + why);
        return false;
    }

    bool List(const trash::Ask& ask) {
        const TrashIndex index(ReadTrashFiles(trashRoot_, trash::kMostTrashFiles));
        std::vector<std::pair<TrashVersion, std::size_t>> found;
        if (ask.kind == trash::AskKind::Versions) {
            for (TrashVersion& v : index.VersionsOf(ask.path)) found.emplace_back(std::move(v), 1);
        } else {
            const bool deletedOnly = ask.kind == trash::AskKind::Deleted;
            const auto exists = [this, deletedOnly](const std::string& path) {
                return deletedOnly && PlainFileBelow(projectRoot_, path).has_value();
            };
            for (DeletedFile& d : index.DeletedBelow(ask.path, exists)) found.emplace_back(std::move(d.newest), d.versions);
        }
        trash::ListEnd end;
        for (const auto& [v, versions] : found) {
            if (end.count == trash::kMostEntries) {
                end.truncated = true;
                break;
            }
            const auto file = PlainFileBelow(trashRoot_, v.stored);
            if (!file) continue;
            const std::string digest = CMD5().HashFile(*file);
            const std::vector<std::uint8_t> body = trash::WriteEntry(
                {v.path, v.stored, v.size, std::max<std::int64_t>(0, v.modifiedUnixNanos), v.trashedSecond,
                 static_cast<std::uint32_t>(std::min<std::size_t>(versions, UINT32_MAX)), digest});
            if (body.empty()) continue;  // a name too long for the frame, or a file gone meanwhile
            if (!channel_.Send(Type::TrashEntry, body)) return false;
            ++end.count;
        }
        return channel_.Send(Type::TrashListEnd, trash::WriteListEnd(end));
    }

    bool Answer(batch::FileResult result) {
        return channel_.Send(Type::Result, batch::WriteResult({0, result}));
    }

    bool Send(const trash::Fetch& fetch) {
        const auto path = PlainFileBelow(trashRoot_, fetch.stored);
        const auto before = path ? platform::StatusOf(*path) : std::nullopt;
        platform::File file;
        if (!before || !file.Open(*path, platform::FileMode::ReadShared)) return Answer(batch::FileResult::NotFound);
        const std::int64_t size = file.Length();
        if (size < 0) return Answer(batch::FileResult::Failed);
        if (size > fetch.bound) return Answer(batch::FileResult::TooLarge);
        if (!source_.Start(file, size)) return Answer(batch::FileResult::Failed);
        // The head names the stored file: the client knows which project path it asked for.
        const std::size_t slash = fetch.stored.rfind('/');
        const std::int64_t time = before->modifiedUnixNanos / 100 +
                                  platform::kWindowsEpochOffsetSeconds * platform::kFileTimeUnitsPerSecond;
        const batch::FileHead head{0, fetch.stored.substr(0, slash), fetch.stored.substr(slash + 1),
                                   std::max<std::int64_t>(0, time), size, batch::ChooseCodec(source_.First())};
        const std::vector<std::uint8_t> body = batch::WriteFileHead(head);
        if (body.empty()) return Answer(batch::FileResult::Failed);
        if (!channel_.Send(Type::FileHead, body) || !encoder_.Begin(head.codec, head.size)) return false;
        // No window: the client reads the version to its end and asks nothing meanwhile, so the
        // connection's own flow control is enough.
        const batch::FileSource::Streamed streamed =
            source_.Stream(encoder_, [this](std::span<const std::uint8_t> p) { return channel_.Send(Type::Data, p); });
        if (!streamed.sent) return false;
        if (streamed.readError || streamed.total != size) return channel_.Send(Type::FileDrop, {});
        return channel_.SendFileEnd(streamed.digest);
    }

    CommandContext& c_;
    ConnectionLink link_;
    batch::BatchChannel channel_;
    std::string trashRoot_, projectRoot_;
    int idleMs_;
    batch::ChunkEncoder encoder_;
    batch::FileSource source_;
};

}  // namespace

void HandleTrashHistory(CommandContext& c, const protocol::RequestFrame& f) {
    const batch::Nonce nonce = NonceOf(f);
    const bool allowed = FeatureInForce(c.session, protocol::feature::kTrashHistory) &&
                         c.server.config.Snapshot().peerFeatures && f.kind == protocol::RequestKind::Short &&
                         f.payload.size() == batch::kNonceSize;
    if (!allowed || !NonceIsNew(c, nonce)) {
        (void)c.Status(command::kTrashHistory, status::kFailed);
        return;
    }
    (void)c.link.SendAtOnce();
    if (!c.Status(command::kTrashHistory, status::kOk)) return;
    TrashLook look(c, nonce);
    if (!look.Run()) c.link.Close();
}

}  // namespace quillet::storage
