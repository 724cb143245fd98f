#pragma once
// A client connection wired to a scripted peer, with a recording main window, English texts and
// a shortened Timing; plus the server's half of the session-key agreement and of sealing.

#include "platform/mutex.h"
#include "protocol/data_block.h"
#include "protocol/frames.h"
#include "protocol/notice_sink.h"
#include "protocol/protocol_context.h"
#include "protocol/sealing.h"
#include "protocol/server_connection.h"
#include "protocol/session_key.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "scripted_peer.h"
#include "shared/filler_stream.h"
#include "shared/md5.h"
#include "shared/message_table.h"
#include "shared/rijndael.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"
#include "shared/zip_util.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet::protocol::test {

// What the protocol layer posted, by kind.
enum class Notice { LogLine, RecreateSocket, StorePassword, Info, Error, PasswordChanged, TransferProgress };

struct Posted {
    Notice message;
    std::string text;
    LogLevel level = LogLevel::Information;
};

class RecordingSink : public NoticeSink {
public:
    void PostLogLine(LogRecord r) override { Add({Notice::LogLine, std::move(r.text), r.level}); }
    void PostRecreateSocket(ProjectHandle*) override { Add({Notice::RecreateSocket, ""}); }
    void PostStorePassword(ProjectHandle*) override { Add({Notice::StorePassword, ""}); }
    void PostInfoNotice(std::string t) override { Add({Notice::Info, std::move(t)}); }
    void PostErrorNotice(std::string t) override { Add({Notice::Error, std::move(t)}); }
    void PostPasswordChanged() override { Add({Notice::PasswordChanged, ""}); }
    void PostTransferProgress(TransferProgress p) override {
        Add({Notice::TransferProgress, std::move(p.name)});
    }

    std::vector<Posted> All() {
        platform::MutexLock lock(mutex_);
        return posted_;
    }
    std::vector<std::string> Logs() {
        std::vector<std::string> out;
        for (const auto& p : All())
            if (p.message == Notice::LogLine) out.push_back(p.text);
        return out;
    }
    bool Logged(const std::string& piece) {
        for (const auto& l : Logs())
            if (l.find(piece) != std::string::npos) return true;
        return false;
    }
    int Count(Notice message) {
        int n = 0;
        for (const auto& p : All()) n += p.message == message;
        return n;
    }

private:
    void Add(Posted p) {
        platform::MutexLock lock(mutex_);
        posted_.push_back(std::move(p));
    }
    platform::Mutex mutex_;
    std::vector<Posted> posted_ GUARDED_BY(mutex_);
};

inline Timing FastTiming() {
    Timing t;
    t.connectTimeoutMs = 1000;
    t.replyTimeoutMs = 300;
    t.prepareTransmitTimeoutMs = 300;
    t.retryPauseMs = 10;
    t.exchangeEndPauseMs = 1;
    t.sendStallMs = 3000;
    t.loginBackoffBaseMs = 20;
    t.loginBackoffStepMs = 1;
    t.keepAliveTickMs = 10;
    t.keepAlivePassTicks = 2;
    t.keepAliveIdleWaitMs = 2000;
    t.pingTimeoutMs = 300;
    t.blockHeaderTimeoutMs = 500;
    t.remoteBlockHeaderTimeoutMs = 200;
    t.remoteReplyTimeoutMs = 300;
    t.remoteBodyTimeoutMs = 100;
    t.fileReadyLimitMs = 2000;
    t.remoteLogsReadyLimitMs = 2000;
    t.lateInputDrainMs = 20;
    t.blockBusyLimitMs = 1500;
    t.serverAvailablePollMs = 5;
    t.serverAvailableLimitMs = 2000;
    t.setupConnectPauseMs = 1;
    t.setupShortReplyMs = 300;
    t.setupReplyMs = 300;
    t.setupTickMs = 5;
    return t;
}

inline const std::string kGlobalKey = "TestGlobalKey42";

// The server's side of the session-key agreement: reads R2 from the request and answers with
// the session key it chose.
inline Bytes SessionKeyReply(const Bytes& request, const SiteSettings& site,
                             const std::array<std::uint8_t, 16>& sessionKey) {
    CRijndael k1;
    k1.SetKeyText(BuildKeyText(site.sessionKeyPrefix + kGlobalKey));
    std::array<std::uint8_t, 16> m{}, r2{};
    k1.DecryptBlock(request.data() + 20, m.data());
    r2[0] = m[0];
    for (int i = 1; i < 16; ++i) r2[i] = m[0] ^ m[i];
    std::array<std::uint8_t, 16> d{};
    d[0] = sessionKey[0];
    for (int i = 1; i < 16; ++i) d[i] = sessionKey[0] ^ sessionKey[i];
    CRijndael withR2;
    withR2.SetKey(r2.data(), 16, 16);
    Bytes y(16);
    withR2.EncryptBlock(d.data(), y.data());
    return ReplyFrame(0x10, y);
}

inline Bytes Unseal(const std::array<std::uint8_t, 16>& key, const std::uint8_t* sealed,
                    std::size_t sealedLength, std::size_t bodyLength) {
    CRijndael c;
    c.SetKey(key.data(), 16, 16);
    Bytes scratch(sealedLength + 1), body(bodyLength);
    if (!UnsealBody(c, std::span<const std::uint8_t>(sealed, sealedLength), bodyLength, scratch, body))
        return {};
    return body;
}

inline constexpr std::array<std::uint8_t, 16> kSessionKey = {1, 2,  3,  4,  5,  6,  7,  8,
                                                             9, 10, 11, 12, 13, 14, 15, 16};

// The body of a long frame (P at bytes 4 and 5, the sealed payload from byte 6).
inline Bytes LongFrameBody(const std::array<std::uint8_t, 16>& key, const Bytes& frame,
                           std::size_t bodyLength) {
    if (frame.size() != kLongFrameSize) return {};
    const std::size_t p = (frame[4] << 8) | frame[5];
    if (p > kLongPayloadMax) return {};
    return Unseal(key, frame.data() + kLongPayloadOffset, p, bodyLength);
}

// A download block of data as the server sends it, under key. digestFlip spoils the digest.
inline Bytes DownloadBlock(const std::array<std::uint8_t, 16>& key, const Bytes& data,
                           bool spoilDigest = false) {
    CRijndael cipher;
    cipher.SetKey(key.data(), 16, 16);
    CMD5 md5;
    FillerStream filler;
    if (data.empty() || data.size() > kChunkDataMax) return {};
    Bytes plain(kChunkAreaSize + 16);
    std::copy(data.begin(), data.end(), plain.begin() + 1);
    Bytes block(kDownloadBlockSize);
    if (SealDownloadBlock(cipher, md5, filler, plain, data.size(), block) == 0) return {};
    if (spoilDigest) {
        block[kDownloadDigestOffset] = block[kDownloadDigestOffset] == '0' ? '1' : '0';
    }
    return block;
}

// The file bytes of an upload block, or nullopt when it does not open.
inline std::optional<Bytes> UploadBlockData(const std::array<std::uint8_t, 16>& key,
                                            const Bytes& block) {
    CRijndael cipher;
    cipher.SetKey(key.data(), 16, 16);
    CMD5 md5;
    Bytes plain(kChunkAreaSize + 16);
    OpenedBlock opened = OpenUploadBlock(cipher, md5, block, plain);
    if (opened.status != BlockStatus::Ok) return std::nullopt;
    return Bytes(opened.data.begin(), opened.data.end());
}

// "FileReadyForTX" answered ready with the digest of the file the server offers.
inline Bytes FileReadyReply(const std::string& digest, std::uint8_t marker = 0xAA) {
    Bytes data = {marker};
    data.insert(data.end(), digest.begin(), digest.end());
    data.push_back(0);  // no web-exchange name
    return ReplyFrame(0x30, data);
}

inline Bytes Status(std::uint8_t code, std::uint8_t a, std::uint8_t b) {
    return ReplyFrame(code, {a, b});
}

// content packed as the one entry "transfer.dat", as the server sends a file.
inline Bytes Packed(const quillet::test::TempFolder& folder, const std::string& content) {
    const std::string source = folder.Write("pack-source.dat", content);
    const std::string zipPath = folder / "pack.zip";
    std::filesystem::remove(zipPath);
    CZipUtil zip;
    if (!zip.SetArchive(zipPath) || !zip.AddFile("transfer.dat", source)) return {};
    const std::string bytes = quillet::test::TempFolder::Read(zipPath);
    return Bytes(bytes.begin(), bytes.end());
}

// The unpacked content of ZIP bytes that arrived at the server.
inline std::string Unpacked(const quillet::test::TempFolder& folder, const Bytes& zipBytes) {
    const std::string zipPath =
        folder.Write("arrived.zip", std::string(zipBytes.begin(), zipBytes.end()));
    const std::string target = folder / "arrived.dat";
    if (!CZipUtil().ExtractFile(zipPath, "transfer.dat", target)) return "<not a zip>";
    return quillet::test::TempFolder::Read(target);
}

// Pseudo-random text of n bytes (poorly compressible), the same for the same seed.
inline std::string NoiseText(std::size_t n, unsigned seed = 7) {
    std::string s(n, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (auto& ch : s) {
        x = x * 1664525u + 1013904223u;
        ch = static_cast<char>(x >> 24);
    }
    return s;
}

class ProtocolFixture : public ::testing::Test {
protected:
    ProtocolFixture() : site(SiteSettings::BuiltIn()), timing(FastTiming()) {
        LoadMessageTable(messages, 0x0409);
        shared.SetServerAddress("127.0.0.1");
    }

    // A connection to the peer's port with a fresh socket.
    std::unique_ptr<ServerConnection> Connection(ScriptedPeer& peer) {
        shared.serverPort.store(peer.Port());
        auto c = std::make_unique<ServerConnection>(ProtocolContext{shared, timing, messages, site}, &sink);
        c->session.globalKey = kGlobalKey;
        c->ReplaceSocket();
        return c;
    }
    // Connected, with the session key set as after an agreement.
    std::unique_ptr<ServerConnection> Connected(ScriptedPeer& peer) {
        auto c = Connection(peer);
        EXPECT_TRUE(c->session.socket->ConnectTo("127.0.0.1", peer.Port()));
        c->session.connected.store(true);
        c->session.loggedIn.store(true);
        c->session.sessionKey = kSessionKey;
        c->identity.projectName = "Alpha";
        c->identity.projectRoot = root.Path();
        shared.SetBaseFolder(base.Path());
        return c;
    }

    // What a test leaves in Temp (the folder exists once a transfer has run).
    std::vector<std::string> TempFiles() {
        std::vector<std::string> out;
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator(base / "Temp", ignored))
            out.push_back(e.path().filename().string());
        return out;
    }

    quillet::test::TempFolder base;     // the client's base folder
    quillet::test::TempFolder root;     // the project root
    quillet::test::TempFolder scratch;  // the server's side of the test

    SiteSettings site;
    Timing timing;
    MessageTable messages;
    SharedValues shared;
    RecordingSink sink;
};

}  // namespace quillet::protocol::test
