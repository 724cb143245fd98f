#pragma once
// The sync record: per file of a project, the version that both sides held when this client last
// saw them in step — the local file as the file system described it then (size, full-precision
// time, ctime, inode) and the server's list entry (time, size). A change is what differs from it,
// not what has the larger clock: an edit in the same second, or one carrying an old time, still
// differs from the record.
//
// Entries are updated as transfers are confirmed, not only when a session ends well, so a file
// this client sent or installed is never taken for an edit of its own. Every transfer is noted as
// pending before it runs (Config/SyncRecord_N_PROJECT.txt.pending): if the session is cut off,
// the next comparison finds the server holding exactly what was sent, or the local file standing
// as the server listed it, and takes it as in step.
//
// The file is the client's own (Config/SyncRecord_N_PROJECT.txt): a header line, then one line
// per entry, fields separated by tabs; names escape '%', tab, CR and LF as %25, %09, %0D, %0A.
// A file that does not read cleanly is not used at all (every file then counts as unrecorded,
// which never deletes anything).

#include "scan/file_stamp.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillet::sync {

struct SyncedState {
    scan::FileStamp local;         // the local file as it was when recorded
    std::uint64_t serverTime = 0;  // the server's list time (TimeHigh x 2^32 + TimeLow)
    std::int64_t serverSize = -1;  // the server's listed size; -1 when its list carried none
    std::int64_t recordedAt = 0;   // Unix seconds of the look that recorded the local file
    bool operator==(const SyncedState&) const = default;
};

// A file whose last write lies in the same second as the look that recorded it may still change
// within that second without a visible trace: it is looked at again by the next scan.
[[nodiscard]] bool Unsettled(const SyncedState& state);

class SyncRecord {
public:
    // A transfer noted before it runs. An upload: the state the file is in step with once the
    // server lists what was sent. A download: the server's entry (state.local unused), in step
    // once the local file stands with its time and size.
    struct Pending {
        std::string folder;
        std::string name;
        SyncedState state;
        bool download = false;
    };
    // The record kept at path, with the pending transfers of pendingPath; an empty record when
    // there is none. nullopt when a file is there but does not read cleanly.
    [[nodiscard]] static std::optional<SyncRecord> Load(const std::string& path, const std::string& pendingPath);
    [[nodiscard]] static std::optional<SyncRecord> Parse(std::string_view text, std::string_view pending);
    [[nodiscard]] std::string Text() const;
    // Written under a temporary name and renamed over path; the pending file is then removed,
    // its entries being part of the record or settled. false when it could not be written.
    [[nodiscard]] bool Save(const std::string& path, const std::string& pendingPath);

    [[nodiscard]] const SyncedState* Find(std::string_view folder, std::string_view name) const;
    void Set(std::string_view folder, std::string_view name, const SyncedState& state);
    void Erase(std::string_view folder, std::string_view name);
    [[nodiscard]] std::size_t Size() const { return entries_.size(); }
    // Removes every entry for which remove answers true.
    void EraseIf(const std::function<bool(std::string_view folder, std::string_view name)>& remove);

    // Pending transfers. An upload whose version the server lists exactly is this client's own,
    // never an edit of another client's, whatever the local file has become since; a download
    // whose file stands as the server listed it is the server's version, not new locally.
    [[nodiscard]] const std::vector<Pending>& PendingTransfers() const { return pending_; }
    [[nodiscard]] bool HasPendingUploads() const {
        return std::any_of(pending_.begin(), pending_.end(), [](const Pending& p) { return !p.download; });
    }
    void ClearPending() {
        changed_ = changed_ || !pending_.empty();
        pending_.clear();
        unwritten_.clear();
    }
    // Notes a transfer about to run; FlushPending appends the notes not yet written to
    // pendingPath in one write, and must come before their bytes leave. false when they could not
    // be written (the uploads go on: a cut-off session may then show a conflict copy more).
    void AddPending(Pending pending);
    [[nodiscard]] bool FlushPending(const std::string& pendingPath);

    // Whether anything has changed since the record was loaded or saved.
    [[nodiscard]] bool Changed() const { return changed_; }

private:
    static std::string Key(std::string_view folder, std::string_view name);
    // Hands the text to sink in pieces; sink(piece) consumes the piece and answers whether to go on.
    template <typename Sink>
    void WriteLines(Sink& sink) const;
    std::unordered_map<std::string, SyncedState> entries_;
    std::vector<Pending> pending_;
    std::string unwritten_;  // the lines of notes added since the last flush
    bool changed_ = false;
};

}  // namespace quillet::sync
