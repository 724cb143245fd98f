#pragma once
// Seeded random operations on three clients' project folders and syncs of one client at a time,
// among them sessions killed part way and a server that crashes; then every client syncs until
// nothing changes, and the model's rules are checked. Real processes, short timing, ordinary
// clocks: changes land within one second of a sync as they do on a user's PC.

#include "tests/integration/scenario_model.h"

#include <random>

namespace quillet::integration {

class ScenarioWorld final : public ThreeClientFixture {
public:
    ScenarioWorld() = default;
    void TestBody() override {}

    // Runs steps operations from seed, settles and checks; the trace stays in Model().
    ScenarioOutcome Run(std::uint32_t seed, int steps) {
        random_.seed(seed);
        editor_.seed(seed ^ 0x5eed5eedu);
        StartServer();
        for (int step = 0; step < steps; ++step) Operate();
        if (!server) StartServer();
        const Settled settled = Settle(Clients());
        EndState end;
        end.trees = Trees(Clients());
        end.trash = TrashContents();
        end.settleFailures = settled.failures;
        end.settled = settled.quiet;
        return model_.Check(end);
    }
    [[nodiscard]] const ScenarioModel& Model() const { return model_; }

private:
    static constexpr std::int64_t kNanos = 1000000000;
    static constexpr std::int64_t kTenDays = 10 * 86400 * kNanos;

    std::uint32_t Below(std::uint32_t n) { return n == 0 ? 0 : static_cast<std::uint32_t>(random_() % n); }
    template <typename T>
    const T& Pick(const std::vector<T>& from) {
        return from[Below(static_cast<std::uint32_t>(from.size()))];
    }

    // Unique bytes of about size: the writer, the tick and a counter, then filler.
    std::string Version(const ClientSide& side, std::size_t size) {
        std::string bytes = "<" + side.name + " t" + std::to_string(tick_) + " #" + std::to_string(++counter_) + ">";
        while (bytes.size() < size) bytes += static_cast<char>('a' + Below(26));
        return bytes;
    }
    void Note(const ClientSide& side, const std::string& what) {
        model_.Trace("t" + std::to_string(tick_) + " " + side.name + " " + what);
    }

    // The side's files that the user works on (conflict copies are left alone).
    static std::vector<std::string> UserFiles(const ClientSide& side) {
        std::vector<std::string> files;
        for (const auto& [path, file] : ReadTree(side.root))
            if (!IsConflictCopy(path) && !IsEditorFile(path)) files.push_back(path);
        return files;
    }
    // A free path for a new file in one of a few folders; "" when the folder is a file there.
    std::string NewPath(const ClientSide& side, const std::string& prefix) {
        static const std::vector<std::string> folders = {"", "d1/", "d2/", "d1/e/"};
        const std::string path = Pick(folders) + prefix + std::to_string(++counter_) + ".txt";
        return Writable(side, path) ? path : std::string();
    }
    // Whether path can be written as a file: nothing of another type stands there or above it.
    static bool Writable(const ClientSide& side, const std::string& path) {
        std::error_code ignored;
        fs::path p = fs::path(side.root) / path;
        if (fs::is_directory(p, ignored)) return false;
        for (fs::path up = p.parent_path(); up != fs::path(side.root) && !up.empty(); up = up.parent_path())
            if (fs::exists(up, ignored) && !fs::is_directory(up, ignored)) return false;
        return true;
    }
    // Writes bytes at path (replacing what is there) and records it.
    bool WriteVersion(const ClientSide& side, const std::string& path, const std::string& bytes, const std::string& what) {
        if (path.empty() || !Writable(side, path)) return false;
        std::error_code failed;
        fs::create_directories((fs::path(side.root) / path).parent_path(), failed);
        if (failed) return false;
        Write(side.root, path, bytes);
        ++tick_;
        model_.Wrote(side.name, path, bytes, tick_);
        Note(side, what + " " + path + " (" + std::to_string(bytes.size()) + " bytes)");
        return true;
    }
    void Remove(const ClientSide& side, const std::string& path, const std::string& what) {
        std::error_code ignored;
        fs::remove(fs::path(side.root) / path, ignored);
        ++tick_;
        model_.Removed(side.name, path, tick_);
        Note(side, what + " " + path);
    }
    static std::string Read(const ClientSide& side, const std::string& path) {
        return quillet::test::TempFolder::Read(side.root + "/" + path);
    }

    // The bytes of every file of the side's tree, for the model's "present at a sync".
    static std::set<std::string> Present(const ClientSide& side) {
        std::set<std::string> present;
        for (const auto& [path, file] : ReadTree(side.root)) present.insert(file.bytes);
        return present;
    }
    // A session that took the server for one restored from a backup trusts none of its lists.
    static std::string Restored(const RunResult& r) {
        return r.output.find("the server is not in the state of the last sync") == std::string::npos
                   ? std::string()
                   : " [server taken for a restored one]";
    }
    void Sync(const ClientSide& side) {
        const std::set<std::string> present = Present(side);
        const RunResult r = RunOnce(side);
        ++tick_;
        if (r.exitCode == 0) model_.Synced(side.name, tick_, present);
        Note(side, "sync exit " + std::to_string(r.exitCode) + (r.exitCode == 0 ? "" : " (" + FirstProblem(r.output) + ")") +
                       Restored(r));
    }
    void KilledSync(const ClientSide& side) {
        const std::set<std::string> present = Present(side);
        const int delay = static_cast<int>(Below(300));
        const RunResult r = RunKilledAfter(side, delay);
        ++tick_;
        if (r.exitCode == 0) model_.Synced(side.name, tick_, present);
        Note(side, "sync killed after " + std::to_string(delay) + " ms, exit " + std::to_string(r.exitCode) + Restored(r));
    }
    void ServerCrash(const ClientSide& side) {
        if (Below(2) == 0) {
            RestartServer();
            ++tick_;
            model_.Trace("t" + std::to_string(tick_) + " server killed and restarted");
            return;
        }
        const std::set<std::string> present = Present(side);
        const int delay = static_cast<int>(Below(300));
        auto child = StartOnce(side);
        if (child) (void)child->Wait(delay);
        CrashServer();
        const RunResult r = Finish(side, child);
        StartServer();
        ++tick_;
        if (r.exitCode == 0) model_.Synced(side.name, tick_, present);
        Note(side, "sync with the server killed after " + std::to_string(delay) + " ms, exit " +
                       std::to_string(r.exitCode));
    }

    // Now and then an editor leaves, rewrites or removes its swap file in the side's top folder.
    // Its own random stream keeps the other operations of a seed as they were without it.
    void EditorStep(const ClientSide& side) {
        if (editor_() % 6 != 0) return;
        std::vector<std::string> open;
        for (const auto& [path, file] : ReadTree(side.root))
            if (IsEditorFile(path)) open.push_back(path);
        const std::string where = "editor";
        if (!open.empty() && editor_() % 3 == 0) {
            const std::string& path = open[editor_() % open.size()];
            std::error_code ignored;
            fs::remove(fs::path(side.root) / path, ignored);
            model_.EditorRemoved(side.name, path);
            Note(side, where + " removed " + path);
            return;
        }
        const std::string path = !open.empty() && editor_() % 2 == 0
                                     ? open[editor_() % open.size()]
                                     : "." + side.name + "-" + std::to_string(++editorFiles_) + ".txt.swp";
        const std::string bytes = "<" + side.name + " swap #" + std::to_string(++editorWrites_) + ">";
        Write(side.root, path, bytes);
        model_.EditorWrote(side.name, path, bytes);
        Note(side, where + " wrote " + path);
    }

    void Operate() {
        const ClientSide& side = *Pick(Clients());
        EditorStep(side);
        const std::vector<std::string> files = UserFiles(side);
        const std::uint32_t roll = Below(100);
        if (roll < 30) return Sync(side);
        if (roll < 34) return KilledSync(side);
        if (roll < 36) return ServerCrash(side);
        if (files.empty() || roll < 44) {
            (void)WriteVersion(side, NewPath(side, "n"), Version(side, 20 + Below(3000)), "create");
            return;
        }
        const std::string& path = Pick(files);
        const std::string old = Read(side, path);
        if (roll < 53) {
            (void)WriteVersion(side, path, old + Version(side, 10 + Below(200)), "append");
        } else if (roll < 60) {
            // The marker at the front fits in 24 bytes; a smaller file grows to that.
            const std::size_t size = std::max<std::size_t>(old.size(), 24);
            (void)WriteVersion(side, path, Version(side, size).substr(0, size), "rewrite same size");
        } else if (roll < 65) {
            (void)WriteVersion(side, path, Version(side, old.size() + 1 + Below(500)), "rewrite other size");
        } else if (roll < 70) {
            RenameTo(side, path, path.substr(0, path.rfind('/') + 1) + "r" + std::to_string(++counter_) + ".txt", "rename");
        } else if (roll < 74) {
            const std::string name = path.substr(path.rfind('/') + 1);
            const std::string folder = path.starts_with("d2/") ? "d1/" : "d2/";
            RenameTo(side, path, folder + name, "move");
        } else if (roll < 76) {
            MoveFolder(side, path);
        } else if (roll < 80) {
            Remove(side, path, "delete");
        } else if (roll < 83) {
            SwapType(side, path);
        } else if (roll < 87) {
            // As cp -p leaves it: other bytes with a time ten days back.
            if (WriteVersion(side, path, Version(side, 20 + Below(2000)), "old-time rewrite"))
                (void)platform::SetModifiedTime(side.root + "/" + path, NowNanos() - kTenDays);
        } else if (roll < 91) {
            if (Below(2) == 0)
                (void)WriteVersion(side, NewPath(side, "e"), "", "create empty");
            else
                (void)WriteVersion(side, path, "", "truncate");
        } else {
            SameSecondWrites(side, Below(2) == 0 ? path : NewPath(side, "s"));
        }
    }

    void RenameTo(const ClientSide& side, const std::string& from, const std::string& to, const std::string& what) {
        std::error_code failed;
        if (!Writable(side, to) || fs::exists(fs::path(side.root) / to, failed)) return;
        const std::string bytes = Read(side, from);
        fs::create_directories((fs::path(side.root) / to).parent_path(), failed);
        if (!failed) fs::rename(fs::path(side.root) / from, fs::path(side.root) / to, failed);
        if (failed) return;
        ++tick_;
        model_.Removed(side.name, from, tick_);
        model_.Wrote(side.name, to, bytes, tick_);
        Note(side, what + " " + from + " -> " + to);
    }

    // The folder that holds path, with all it holds, under a new name (at the top or in d2).
    void MoveFolder(const ClientSide& side, const std::string& path) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) return;
        const std::string folder = path.substr(0, slash);
        const std::string to = (Below(2) == 0 ? "d2/m" : "m") + std::to_string(++counter_);
        if (to.starts_with(folder + "/")) return;
        std::vector<std::string> inside;
        for (const auto& [p, file] : ReadTree(side.root + "/" + folder)) {
            // Ignored files stay where they are; a conflict copy is judged by the name it was made at.
            if (IsEditorFile(p) || IsConflictCopy(p)) return;
            inside.push_back(p);
        }
        std::map<std::string, std::string> bytes;
        for (const std::string& p : inside) bytes[p] = Read(side, folder + "/" + p);
        std::error_code failed;
        if (!Writable(side, to + "/x") || fs::exists(fs::path(side.root) / to, failed)) return;
        fs::create_directories((fs::path(side.root) / to).parent_path(), failed);
        if (!failed) fs::rename(fs::path(side.root) / folder, fs::path(side.root) / to, failed);
        if (failed) return;
        for (const std::string& p : inside) {
            ++tick_;
            model_.Removed(side.name, folder + "/" + p, tick_);
            model_.Wrote(side.name, to + "/" + p, bytes[p], tick_);
        }
        Note(side, "move folder " + folder + " -> " + to + " (" + std::to_string(inside.size()) + " files)");
    }

    // A file becomes a folder of its name holding a file; or a small folder becomes a file.
    void SwapType(const ClientSide& side, const std::string& path) {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
        if (Below(2) == 0 || folder.empty()) {
            Remove(side, path, "swap file to folder:");
            (void)WriteVersion(side, path + "/inner.txt", Version(side, 30 + Below(300)), "swap file to folder:");
            return;
        }
        std::vector<std::string> inside;
        for (const auto& [p, file] : ReadTree(side.root + "/" + folder)) inside.push_back(folder + "/" + p);
        for (const std::string& p : inside)
            if (IsConflictCopy(p)) return;
        if (inside.size() > 3) return;  // a larger one would only meet the deletion guard
        std::error_code ignored;
        fs::remove_all(fs::path(side.root) / folder, ignored);
        for (const std::string& p : inside) {
            ++tick_;
            model_.Removed(side.name, p, tick_);
        }
        Note(side, "swap folder to file: removed " + folder + " (" + std::to_string(inside.size()) + " files)");
        (void)WriteVersion(side, folder, Version(side, 30 + Below(300)), "swap folder to file:");
    }

    // Written, synced, and written again within the second of the first write.
    void SameSecondWrites(const ClientSide& side, const std::string& path) {
        if (!WriteVersion(side, path, Version(side, 50 + Below(500)), "same-second first write")) return;
        const std::int64_t first = ModifiedNanos(side.root + "/" + path);
        Sync(side);
        if (!Writable(side, path) || !fs::exists(fs::path(side.root) / path)) return;
        const std::string bytes = Read(side, path) + Version(side, 20 + Below(100));
        if (!WriteVersion(side, path, bytes, "same-second append")) return;
        const std::int64_t now = ModifiedNanos(side.root + "/" + path);
        if (now / kNanos != first / kNanos)
            (void)platform::SetModifiedTime(side.root + "/" + path,
                                            std::min(first + kNanos / 3, (first / kNanos + 1) * kNanos - 1));
    }

    std::mt19937 random_;
    std::mt19937 editor_;
    int editorFiles_ = 0;
    int editorWrites_ = 0;
    int tick_ = 0;
    int counter_ = 0;
    ScenarioModel model_;
};

}  // namespace quillet::integration
