#pragma once
// What a scenario's operations wrote, deleted and synced, and the rules a correct sync must meet
// after them, checked against the trees and trash folders where the scenario ended.
//
// Every version written is unique (it holds its client, tick and a counter), so a file's bytes
// name the version wherever it stands: under its path, renamed, as a conflict copy or in a trash.

#include "tests/integration/three_client_fixture.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace quillet::integration {

// The kinds of violation, in the order they are reported.
inline const std::vector<std::string> kViolationKinds = {
    "disagree",              // a PC and the server differ in a path or its bytes
    "lost",                  // a version that was on a PC at a successful sync is nowhere
    "unasked-deletion",      // a path whose last operation was a write is missing somewhere
    "resurrected",           // a path deleted by a PC that had seen every write to it is back
    "conflict-of-conflict",  // a conflict copy of a conflict copy
    "mixed",                 // bytes that are no version written
    "unexpected-conflict",   // a conflict copy where no two clients wrote the path between syncs
    "failed-session",        // a session that failed while settling
    "unsettled",             // the rounds of settling did not come to rest
    "ignored-touched",       // an editor's swap file (ignored) moved, changed, went or travelled
};

// An editor's swap file, which the clients ignore by default: it must stay on its PC as written.
inline bool IsEditorFile(const std::string& path) { return path.ends_with(".swp"); }

struct ScenarioOutcome {
    std::map<std::string, int> counts;  // kind -> violations
    std::vector<std::string> details;   // "kind: what", one per violation
    int conflictCopies = 0;
    [[nodiscard]] int Total() const {
        int n = 0;
        for (const auto& [kind, count] : counts) n += count;
        return n;
    }
    void Add(const std::string& kind, const std::string& what) {
        ++counts[kind];
        details.push_back(kind + ": " + what);
    }
};

// Where every end stood when the scenario was checked.
struct EndState {
    std::map<std::string, std::map<std::string, std::string>> trees;  // "PC-A" … "server" -> path -> bytes
    std::multiset<std::string> trash;                                 // bytes of every file in a trash
    std::vector<std::string> settleFailures;
    bool settled = false;
};

class ScenarioModel {
public:
    // A write of bytes at path by client, at tick (ticks order every event of the scenario).
    void Wrote(const std::string& client, const std::string& path, const std::string& bytes, int tick) {
        versions_.insert(bytes);
        if (bytes.empty()) emptyWritten_ = true;
        writes_.push_back({client, path, tick});
        lastOp_[path] = {true, tick};
        latest_[{client, path}] = bytes;
    }
    // The user of client removed path (deleted it, renamed it away, or replaced it by a folder).
    void Removed(const std::string& client, const std::string& path, int tick) {
        lastOp_[path] = {false, tick};
        lastRemoval_[path] = {client, tick};
    }
    // A session of client that succeeded; present: the bytes of every file its tree held at its start.
    void Synced(const std::string& client, int tick, const std::set<std::string>& present) {
        syncs_[client].push_back(tick);
        offered_.insert(present.begin(), present.end());
    }
    // An editor wrote or removed its swap file on client.
    void EditorWrote(const std::string& client, const std::string& path, const std::string& bytes) {
        editorFiles_[client][path] = bytes;
    }
    void EditorRemoved(const std::string& client, const std::string& path) { editorFiles_[client].erase(path); }
    void Trace(std::string line) { trace_.push_back(std::move(line)); }
    [[nodiscard]] const std::vector<std::string>& TraceLines() const { return trace_; }

    [[nodiscard]] ScenarioOutcome Check(const EndState& all) const {
        ScenarioOutcome out;
        for (const std::string& kind : kViolationKinds) out.counts[kind] = 0;
        CheckEditorFiles(all, out);
        // The rest holds for what the clients sync.
        EndState end = all;
        for (auto& [name, tree] : end.trees) std::erase_if(tree, [](const auto& entry) { return IsEditorFile(entry.first); });
        CheckAgreement(end, out);
        CheckLost(end, out);
        CheckUnasked(end, out);
        if (end.settled) CheckResurrected(end, out);
        CheckConflictsAndBytes(end, out);
        for (const std::string& failure : end.settleFailures) out.Add("failed-session", failure);
        if (!end.settled) out.Add("unsettled", "still changing after the last round");
        return out;
    }

    // The trace lines that name the path (a conflict copy: its original) and the syncs beside
    // them, the last limit of them.
    [[nodiscard]] std::vector<std::string> TraceOf(const std::string& path, std::size_t limit = 12) const {
        const std::string name = " " + ConflictOriginal(path);
        std::vector<std::string> lines;
        for (const std::string& line : trace_)
            if (line.find(" sync") != std::string::npos || line.find(name) != std::string::npos) lines.push_back(line);
        // The syncs are many: only those near the path's own lines are kept.
        std::vector<std::string> kept;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const bool own = lines[i].find(name) != std::string::npos;
            const bool nextOwn = i + 1 < lines.size() && lines[i + 1].find(name) != std::string::npos;
            const bool previousOwn = i > 0 && lines[i - 1].find(name) != std::string::npos;
            if (own || nextOwn || previousOwn) kept.push_back(lines[i]);
        }
        if (kept.size() > limit) kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(limit));
        return kept;
    }

private:
    struct WriteEvent {
        std::string client;
        std::string path;
        int tick;
    };

    static bool SameFamily(const std::string& x, const std::string& y) {
        return x == y || x.starts_with(y + "/") || y.starts_with(x + "/");
    }

    // Whether some other client wrote a path of path's family before client's write at tick
    // without client having seen it: its first successful sync after that write, and then one of
    // client's, both before tick.
    [[nodiscard]] bool ConcurrentWrites(const std::string& path) const {
        for (const WriteEvent& later : writes_) {
            if (!SameFamily(later.path, path)) continue;
            for (const WriteEvent& earlier : writes_) {
                if (earlier.client == later.client || earlier.tick >= later.tick || !SameFamily(earlier.path, path))
                    continue;
                const int sent = FirstSyncAfter(earlier.client, earlier.tick);
                const int seen = FirstSyncAfter(later.client, sent);
                if (sent < 0 || seen < 0 || seen >= later.tick) return true;
            }
        }
        return false;
    }
    // The tick of the client's first successful sync after tick, -1 when none.
    [[nodiscard]] int FirstSyncAfter(const std::string& client, int tick) const {
        if (tick < 0) return -1;
        const auto found = syncs_.find(client);
        if (found == syncs_.end()) return -1;
        for (int at : found->second)
            if (at > tick) return at;
        return -1;
    }

    void CheckAgreement(const EndState& end, ScenarioOutcome& out) const {
        const auto& server = end.trees.at("server");
        for (const auto& [name, tree] : end.trees) {
            if (name == "server") continue;
            for (const auto& [path, bytes] : tree) {
                const auto there = server.find(path);
                if (there == server.end())
                    out.Add("disagree", path + " on " + name + ", not on the server");
                else if (there->second != bytes)
                    out.Add("disagree", path + " differs between " + name + " and the server");
            }
            for (const auto& [path, bytes] : server)
                if (!tree.contains(path)) out.Add("disagree", path + " on the server, not on " + name);
        }
    }

    void CheckEditorFiles(const EndState& end, ScenarioOutcome& out) const {
        for (const auto& [name, tree] : end.trees) {
            const auto written = editorFiles_.find(name);
            const std::map<std::string, std::string> none;
            const auto& expected = written == editorFiles_.end() ? none : written->second;
            for (const auto& [path, bytes] : tree) {
                if (!IsEditorFile(path)) continue;
                const auto there = expected.find(path);
                if (there == expected.end()) out.Add("ignored-touched", path + " on " + name + ", which never wrote it");
                else if (there->second != bytes) out.Add("ignored-touched", path + " changed on " + name);
            }
            for (const auto& [path, bytes] : expected)
                if (!tree.contains(path)) out.Add("ignored-touched", path + " gone from " + name);
        }
    }

    void CheckLost(const EndState& end, ScenarioOutcome& out) const {
        std::set<std::string> found(end.trash.begin(), end.trash.end());
        for (const auto& [name, tree] : end.trees)
            for (const auto& [path, bytes] : tree) found.insert(bytes);
        for (const auto& [key, bytes] : latest_) {
            if (bytes.empty() || !offered_.contains(bytes) || found.contains(bytes)) continue;
            out.Add("lost", key.second + ": " + key.first + "'s last version (" + std::to_string(bytes.size()) +
                                " bytes) is in no tree and no trash");
        }
    }

    void CheckUnasked(const EndState& end, ScenarioOutcome& out) const {
        for (const auto& [path, op] : lastOp_) {
            if (!op.first) continue;
            // A file and a folder of one name written on two PCs: either type may win.
            bool typeConflict = false;
            for (const auto& [other, otherOp] : lastOp_)
                typeConflict = typeConflict || (other != path && otherOp.first && SameFamily(other, path));
            if (typeConflict) continue;
            for (const auto& [name, tree] : end.trees) {
                if (tree.contains(path)) continue;
                // A file that met a folder of its name is kept beside it as its conflict copy.
                bool keptAsCopy = false;
                for (const auto& [other, bytes] : tree)
                    keptAsCopy = keptAsCopy || (IsConflictCopy(other) && ConflictOriginal(other) == path);
                if (!keptAsCopy) out.Add("unasked-deletion", path + " missing on " + name);
            }
        }
    }

    // A deletion that no other client's write could outweigh: every write to the path (or a path
    // of its family) by another client reached the deleting client before it deleted, and none
    // came after. Once everyone has synced, the path is gone everywhere.
    void CheckResurrected(const EndState& end, ScenarioOutcome& out) const {
        for (const auto& [path, op] : lastOp_) {
            if (op.first) continue;
            const auto& [remover, tick] = lastRemoval_.at(path);
            bool outweighed = false;
            for (const WriteEvent& w : writes_) {
                if (!SameFamily(w.path, path)) continue;
                if (w.tick > tick) outweighed = true;
                if (w.client == remover || w.tick > tick) continue;
                const int sent = FirstSyncAfter(w.client, w.tick);
                const int seen = FirstSyncAfter(remover, sent);
                if (sent < 0 || seen < 0 || seen >= tick) outweighed = true;
            }
            if (outweighed) continue;
            for (const auto& [name, tree] : end.trees)
                if (tree.contains(path)) out.Add("resurrected", path + " deleted by " + remover + ", back on " + name);
        }
    }

    void CheckConflictsAndBytes(const EndState& end, ScenarioOutcome& out) const {
        std::set<std::string> copies;
        std::set<std::string> mixed;
        for (const auto& [name, tree] : end.trees)
            for (const auto& [path, bytes] : tree) {
                if (IsConflictCopy(path)) copies.insert(path);
                const bool known = versions_.contains(bytes) || (bytes.empty() && emptyWritten_);
                if (!known && mixed.insert(path + " on " + name).second)
                    out.Add("mixed", path + " on " + name + " holds " + std::to_string(bytes.size()) +
                                         " bytes that no operation wrote");
            }
        out.conflictCopies = static_cast<int>(copies.size());
        for (const std::string& copy : copies) {
            if (IsConflictCopy(ConflictOriginal(copy))) {
                out.Add("conflict-of-conflict", copy);
                continue;
            }
            if (!ConcurrentWrites(ConflictOriginal(copy)))
                out.Add("unexpected-conflict", copy + ": no two clients wrote it between their syncs");
        }
    }

    std::set<std::string> versions_;
    bool emptyWritten_ = false;
    std::vector<WriteEvent> writes_;
    std::map<std::string, std::pair<bool, int>> lastOp_;                    // path -> (a write?, tick)
    std::map<std::string, std::pair<std::string, int>> lastRemoval_;        // path -> (client, tick)
    std::map<std::pair<std::string, std::string>, std::string> latest_;     // (client, path) -> bytes
    std::set<std::string> offered_;
    std::map<std::string, std::vector<int>> syncs_;  // client -> ticks of its successful sessions
    std::vector<std::string> trace_;
    std::map<std::string, std::map<std::string, std::string>> editorFiles_;  // client -> path -> bytes
};

}  // namespace quillet::integration
