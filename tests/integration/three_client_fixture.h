#pragma once
// The sync fixture with a third client, and what the scenario tests need beside it: runs that are
// killed part way, a server that crashes, the trash folders of both ends and the trees of all.

#include "tests/integration/sync_fixture.h"

#include <csignal>
#include <optional>
#include <set>

namespace quillet::integration {

// The marker that every conflict copy's name holds.
inline const std::string kConflictMark = " (conflict ";

inline bool IsConflictCopy(const std::string& path) { return path.find(kConflictMark) != std::string::npos; }

// The file name a conflict copy keeps of, "NAME.EXT" for "NAME (conflict …).EXT"; the path as it
// is for any other file.
inline std::string ConflictOriginal(const std::string& path) {
    const std::size_t mark = path.find(kConflictMark);
    if (mark == std::string::npos) return path;
    const std::size_t close = path.find(')', mark);
    if (close == std::string::npos) return path;
    return path.substr(0, mark) + path.substr(close + 1);
}

class ThreeClientFixture : public SyncFixture {
protected:
    ThreeClientFixture() {
        c = {"PC-C", work / "c-base", work / "c-root", "carl", "secret-c", {}, {}};
        fs::create_directories(c.root);
    }

    storage::ServerConfig ServerSettings() override {
        storage::ServerConfig config = SyncFixture::ServerSettings();
        config.projects.front().users.push_back({c.user, HashPassword(c.password, site), {}});
        return config;
    }

    std::vector<ClientSide*> Clients() { return {&a, &b, &c}; }

    // A --once run left running; its output goes to NAME.out as with RunOnce.
    std::unique_ptr<platform::ChildProcess> StartOnce(const ClientSide& side, const std::vector<std::string>& extra = {}) {
        WriteClientConfig(side, side.password);
        std::vector<std::string> arguments = {std::string(QUILLET_BIN_DIR) + "/QuilletClient", "--once",
                                              "--short-timing", "--base", side.base};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return platform::ChildProcess::Start(arguments, work / (side.name + ".out"), environment);
    }
    // The end of a run started with StartOnce: its exit code (-1 when it did not end in time).
    RunResult Finish(const ClientSide& side, std::unique_ptr<platform::ChildProcess>& child) {
        RunResult result;
        if (!child) return result;
        result.exitCode = child->Wait(120000).value_or(-1);
        child.reset();
        result.output = quillet::test::TempFolder::Read(work / (side.name + ".out"));
        return result;
    }
    // A --once run killed with SIGKILL after delayMs, or its exit code when it ended before.
    RunResult RunKilledAfter(const ClientSide& side, int delayMs) {
        auto child = StartOnce(side);
        if (child && !child->Wait(delayMs)) child->Send(platform::ChildSignal::Kill);
        return Finish(side, child);
    }

    // The server ends as a power cut would end it, and comes back on its port.
    void CrashServer() {
        if (!server) return;
        server->Send(platform::ChildSignal::Kill);
        (void)server->Wait(20000);
        server.reset();
    }
    void RestartServer() {
        CrashServer();
        StartServer();
    }

    std::string ServerTrash() const { return work / ("server/trash/" + kProject); }
    static std::string ClientTrash(const ClientSide& side) { return side.base + "/Trash/" + kProject; }

    // The trees of every client and the server, by name ("PC-A", …, "server").
    std::map<std::string, Tree> AllTrees() {
        std::map<std::string, Tree> trees;
        for (ClientSide* side : Clients()) trees[side->name] = ReadTree(side->root);
        trees["server"] = ReadTree(ServerRoot());
        return trees;
    }
    // Every file's bytes in the trash folders of both ends.
    std::multiset<std::string> TrashContents() {
        std::multiset<std::string> contents;
        std::vector<std::string> trashes = {ServerTrash()};
        for (ClientSide* side : Clients()) trashes.push_back(ClientTrash(*side));
        for (const std::string& trash : trashes)
            for (const auto& [path, file] : ReadTree(trash)) contents.insert(file.bytes);
        return contents;
    }

    // The last-write time in Unix nanoseconds, 0 when the file is missing.
    static std::int64_t ModifiedNanos(const std::string& path) {
        const auto status = platform::StatusOf(path);
        return status ? status->modifiedUnixNanos : 0;
    }
    static std::int64_t NowNanos() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // Writes bytes to a file (its folders made) without touching its time.
    static void Write(const std::string& root, const std::string& path, const std::string& bytes) {
        const fs::path p = fs::path(root) / path;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    static void Append(const std::string& root, const std::string& path, const std::string& bytes) {
        std::ofstream(fs::path(root) / path, std::ios::binary | std::ios::app) << bytes;
    }

    // One --once run; when a guard holds deletions or an emptied root, the run is repeated with the
    // confirmation, as the user told of it would.
    RunResult RunConfirming(const ClientSide& side) {
        RunResult r = RunOnce(side);
        if (r.output.find("--confirm-deletions") != std::string::npos)
            r = RunOnce(side, false, {"--confirm-deletions", kProject});
        else if (r.output.find("--confirm-empty") != std::string::npos)
            r = RunOnce(side, false, {"--confirm-empty", kProject});
        return r;
    }

    struct Settled {
        bool quiet = false;                 // the last round changed nothing and every run succeeded
        std::vector<std::string> failures;  // "PC-A exit 1: <line>" for each run that failed
        std::vector<RunResult> runs;        // every run, in order
    };
    // Each side's --once in turn, round after round, until a round changes nothing (at most rounds).
    Settled Settle(const std::vector<ClientSide*>& sides, int rounds = 5) {
        Settled settled;
        for (int round = 0; round < rounds && !settled.quiet; ++round) {
            const auto before = Trees(sides);
            bool allOk = true;
            for (ClientSide* side : sides) {
                const RunResult r = RunConfirming(*side);
                if (r.exitCode != 0) {
                    allOk = false;
                    settled.failures.push_back(side->name + " exit " + std::to_string(r.exitCode) + ": " +
                                               FirstProblem(r.output));
                }
                settled.runs.push_back(r);
            }
            settled.quiet = allOk && Trees(sides) == before;
        }
        return settled;
    }
    // The first error or warning line of a run's output, for a one-line report.
    static std::string FirstProblem(const std::string& output) {
        std::size_t start = 0;
        while (start < output.size()) {
            const std::size_t end = std::min(output.find('\n', start), output.size());
            const std::string line = output.substr(start, end - start);
            if (line.find("rror") != std::string::npos || line.find("arning") != std::string::npos) return line;
            start = end + 1;
        }
        return output.size() > 200 ? output.substr(output.size() - 200) : output;
    }

    // The trees of the sides and the server ("server"), paths and bytes only.
    std::map<std::string, std::map<std::string, std::string>> Trees(const std::vector<ClientSide*>& sides) {
        std::map<std::string, std::map<std::string, std::string>> trees;
        const auto bytesOf = [](const Tree& tree) {
            std::map<std::string, std::string> bytes;
            for (const auto& [path, file] : tree) bytes[path] = file.bytes;
            return bytes;
        };
        for (ClientSide* side : sides) trees[side->name] = bytesOf(ReadTree(side->root));
        trees["server"] = bytesOf(ReadTree(ServerRoot()));
        return trees;
    }
    // The paths where a side differs from the server, one line each; empty when all agree.
    std::vector<std::string> Disagreements(const std::vector<ClientSide*>& sides) {
        const auto trees = Trees(sides);
        const auto& serverTree = trees.at("server");
        std::vector<std::string> lines;
        for (const auto& [name, tree] : trees) {
            if (name == "server") continue;
            for (const auto& [path, bytes] : tree) {
                const auto there = serverTree.find(path);
                if (there == serverTree.end())
                    lines.push_back(path + ": on " + name + ", not on the server");
                else if (there->second != bytes)
                    lines.push_back(path + ": " + name + " holds " + std::to_string(bytes.size()) + " bytes, the server " +
                                    std::to_string(there->second.size()));
            }
            for (const auto& [path, bytes] : serverTree)
                if (!tree.contains(path)) lines.push_back(path + ": on the server, not on " + name);
        }
        return lines;
    }
    // Every conflict copy in the trees of the sides and the server.
    std::set<std::string> ConflictCopies(const std::vector<ClientSide*>& sides) {
        std::set<std::string> copies;
        for (const auto& [name, tree] : Trees(sides))
            for (const auto& [path, bytes] : tree)
                if (IsConflictCopy(path)) copies.insert(path);
        return copies;
    }

    ClientSide c;
};

}  // namespace quillet::integration
