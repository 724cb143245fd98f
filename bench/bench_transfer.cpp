// Upload and download of a 256 MiB file of mixed content (log-like text and random bytes in
// alternate 1 MiB blocks) over one connection on 127.0.0.1, against an in-bench receiver that
// speaks the server's half with the same frame and block code. Compared with
//   (a) a plain TCP copy of the same bytes through the loopback: the link's limit, and
//   (b) the CPU work alone on one core: packing, MD5 and AES of the same data: the protocol's
//       limit.
// The transfer runs twice: with the real timing, whose two 2 s drains of late input (one after
// "FileReadyForTX", one after the upload) are fixed costs per file, and with those drains set to
// a single non-blocking read, which leaves the streaming cost alone.

#include "platform/file_system.h"
#include "platform/socket.h"
#include "protocol/data_block.h"
#include "protocol/download.h"
#include "protocol/frames.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "protocol/upload.h"
#include "shared/file_neu.h"
#include "shared/filler_stream.h"
#include "shared/md5.h"
#include "shared/message_table.h"
#include "shared/rijndael.h"
#include "shared/site_settings.h"
#include "shared/zip_util.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quillet;
using namespace quillet::protocol;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kDataBytes = 256u * 1024 * 1024;
constexpr std::size_t kBlockBytes = 1024 * 1024;
constexpr std::array<std::uint8_t, 16> kKey = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}
double MBps(double seconds) { return kDataBytes / 1e6 / seconds; }

bool WriteMixedFile(const std::string& path) {
    std::mt19937_64 generator(20240131);
    CFileNeu file;
    if (!file.Open(path, CFileNeu::OpenFlags::CreateWrite)) return false;
    std::string block;
    for (std::size_t done = 0, index = 0; done < kDataBytes; done += kBlockBytes, ++index) {
        block.clear();
        if (index % 2 == 0) {
            for (std::uint64_t line = 0; block.size() < kBlockBytes; ++line)
                block += "2024-01-31 12:00:" + std::to_string(line % 60) + " upload folder\\file_" +
                         std::to_string(generator() % 5000) + ".dat done, " +
                         std::to_string(generator() % 100000) + " bytes\r\n";
        } else {
            while (block.size() < kBlockBytes) {
                std::uint64_t r = generator();
                block.append(reinterpret_cast<const char*>(&r), sizeof r);
            }
        }
        block.resize(kBlockBytes);
        if (!file.Write(block.data(), block.size())) return false;
    }
    return true;
}

// Blocking reads and writes over a non-blocking platform socket.
class Link {
public:
    explicit Link(platform::TcpSocket s) : socket_(std::move(s)) {}
    bool Read(std::uint8_t* out, std::size_t count) {
        std::size_t got = 0;
        while (got < count) {
            auto r = socket_.Receive(out + got, count - got);
            if (r.kind == platform::IoResult::Kind::Done) got += r.count;
            else if (r.kind != platform::IoResult::Kind::WouldBlock || !socket_.WaitReadable(30000))
                return false;
        }
        return true;
    }
    bool Write(const std::uint8_t* data, std::size_t count) {
        std::size_t sent = 0;
        while (sent < count) {
            auto r = socket_.Send(data + sent, count - sent);
            if (r.kind == platform::IoResult::Kind::Done) sent += r.count;
            else if (r.kind != platform::IoResult::Kind::WouldBlock || !socket_.WaitWritable(30000))
                return false;
        }
        return true;
    }
    bool Reply(std::uint8_t code, std::initializer_list<std::uint8_t> data) {
        Bytes f = {0xCC, 0x33, code, static_cast<std::uint8_t>(data.size())};
        f.insert(f.end(), data.begin(), data.end());
        f.push_back(FrameChecksum(f));
        return Write(f.data(), f.size());
    }

private:
    platform::TcpSocket socket_;
};

// The server's half: stores one upload into storedZip, then serves servedZip as a download.
void Receiver(platform::TcpListener& listener, const std::string& storedZip,
              const std::string& servedZip, const std::string& digest, bool& ok) {
    ok = false;
    auto accepted = listener.Accept(30000);
    if (!accepted) return;
    Link link(std::move(*accepted));
    CRijndael cipher;
    cipher.SetKey(kKey.data(), 16, 16);
    CMD5 md5;
    FillerStream filler;
    Bytes frame(kFrameBufferSize), plain(kFrameBufferSize);
    // Upload: PrepareTransmitFile, blocks, end frame, ServerAvailable.
    if (!link.Read(frame.data(), kLongFrameSize) || !link.Reply(0x32, {0x55, 0x33})) return;
    CFileNeu stored;
    if (!stored.Open(storedZip, CFileNeu::OpenFlags::CreateWrite)) return;
    for (;;) {
        if (!link.Read(frame.data(), 4)) return;
        if (frame[3] == 0) {
            if (!link.Read(frame.data() + 4, 1) || !link.Reply(0x33, {0x55, 0x33})) return;
            break;
        }
        if (!link.Read(frame.data() + 4, kUploadBlockSize - 4)) return;
        OpenedBlock b = OpenUploadBlock(cipher, md5, std::span(frame.data(), kUploadBlockSize), plain);
        const bool good = b.status == BlockStatus::Ok && stored.Write(b.data.data(), b.data.size());
        if (!link.Reply(0x33, {static_cast<std::uint8_t>(good ? 0x55 : 0x00),
                               static_cast<std::uint8_t>(good ? 0x33 : 0x00)}))
            return;
    }
    stored.Close();
    if (!link.Read(frame.data(), frames::kServerAvailable.size()) || !link.Reply(0x02, {0xCC, 0x33}))
        return;
    // Download: PrepareReceiveFile, FileReadyForTX, blocks on request.
    if (!link.Read(frame.data(), kLongFrameSize) || !link.Reply(0x22, {0x55, 0x33})) return;
    if (!link.Read(frame.data(), frames::kFileReadyForTx.size())) return;
    Bytes ready = {0xCC, 0x33, 0x30, 34, 0xAA};
    ready.insert(ready.end(), digest.begin(), digest.end());
    ready.push_back(0);
    ready.push_back(FrameChecksum(ready));
    if (!link.Write(ready.data(), ready.size())) return;
    CFileNeu served;
    if (!served.Open(servedZip, CFileNeu::OpenFlags::ReadShared)) return;
    // The next block is sealed while the client works on the current one, as a server that
    // reads ahead would: the figures then show the client's cost, not the receiver's.
    Bytes block(kDownloadBlockSize), next(kDownloadBlockSize);
    auto sealNext = [&] {
        const std::size_t n = served.Read(plain.data() + 1, kChunkDataMax);
        return n > 0 && SealDownloadBlock(cipher, md5, filler, plain, n, next) > 0;
    };
    bool haveNext = sealNext();
    for (;;) {
        if (!link.Read(frame.data(), 6)) return;
        if (frame[4] == 0xAA) {
            if (!haveNext) break;
            block.swap(next);
            if (!link.Write(block.data(), block.size())) return;
            haveNext = sealNext();
        } else if (!link.Write(block.data(), block.size())) {
            return;
        }
    }
    ok = link.Write(kDownloadEnd.data(), kDownloadEnd.size());
}

struct TransferFigures {
    double upload = 0, download = 0;
    bool ok = false;
};

TransferFigures RunTransfer(const std::string& work, const std::string& dataPath,
                            const std::string& servedZip, const std::string& digest, int drainMs) {
    TransferFigures figures;
    platform::TcpListener listener;
    if (!listener.Listen("127.0.0.1", 0)) return figures;
    const std::string storedZip = work + "/stored.zip";
    bool receiverOk = false;
    std::thread receiver(Receiver, std::ref(listener), storedZip, servedZip, digest, std::ref(receiverOk));

    SiteSettings site = SiteSettings::BuiltIn();
    Timing timing;
    timing.lateInputDrainMs = drainMs;
    MessageTable messages;
    LoadMessageTable(messages, 0x0409);
    SharedValues shared;
    shared.SetBaseFolder(work + "/base");
    ServerConnection c(ProtocolContext{shared, timing, messages, site}, nullptr);
    c.identity.projectRoot = work + "/root";
    c.identity.projectName = "Bench";
    c.ReplaceSocket();
    if (c.session.socket->ConnectTo("127.0.0.1", listener.Port())) {
        c.session.connected = true;
        c.session.loggedIn = true;
        c.session.sessionKey = kKey;
        auto start = Clock::now();
        const bool up = UploadFile(c, {.folder = "RootFolder", .name = "data.bin", .time = 0, .size = kDataBytes}) ==
                        UploadResult::Succeeded;
        figures.upload = Seconds(start);
        start = Clock::now();
        const bool down = DownloadFile(c, {.folder = "RootFolder", .name = "back.bin", .size = kDataBytes, .time = 0});
        figures.download = Seconds(start);
        figures.ok = up && down;
    }
    receiver.join();
    figures.ok = figures.ok && receiverOk;
    // The bytes really made it, both ways.
    CMD5 md5;
    const std::string unpacked = work + "/stored.dat";
    figures.ok = figures.ok && CZipUtil().ExtractFile(storedZip, "transfer.dat", unpacked) &&
                 md5.HashFile(unpacked) == digest && md5.HashFile(c.identity.projectRoot + "/back.bin") == digest;
    (void)platform::RemoveFile(unpacked);
    (void)platform::RemoveFile(storedZip);
    (void)platform::RemoveFile(c.identity.projectRoot + "/back.bin");
    return figures;
}

// (a): the same bytes through the loopback in 64000-byte writes.
double PlainTcpCopy(const std::string& dataPath) {
    platform::TcpListener listener;
    if (!listener.Listen("127.0.0.1", 0)) return 0;
    std::thread reader([&listener] {
        auto s = listener.Accept(30000);
        if (!s) return;
        Link link(std::move(*s));
        Bytes buffer(kChunkAreaSize);
        for (std::size_t got = 0; got < kDataBytes; got += buffer.size())
            if (!link.Read(buffer.data(), std::min(buffer.size(), kDataBytes - got))) return;
    });
    platform::TcpSocket socket;
    double seconds = 0;
    if (socket.Create() && socket.StartConnect("127.0.0.1", listener.Port()) && socket.WaitConnected(5000)) {
        Link link(std::move(socket));
        CFileNeu file;
        Bytes buffer(kChunkAreaSize);
        const auto start = Clock::now();
        if (file.Open(dataPath, CFileNeu::OpenFlags::ReadShared))
            for (std::size_t n; (n = file.Read(buffer.data(), buffer.size())) > 0;)
                if (!link.Write(buffer.data(), n)) break;
        reader.join();
        seconds = Seconds(start);
    } else {
        reader.join();
    }
    return seconds;
}

// (b): the work an upload and a download cannot avoid, on this thread alone.
struct CpuFigures {
    double upload = 0, download = 0;
};

CpuFigures CpuWork(const std::string& work, const std::string& dataPath, const std::string& zipPath) {
    CpuFigures figures;
    CRijndael cipher;
    cipher.SetKey(kKey.data(), 16, 16);
    CMD5 md5;
    Bytes plain(kFrameBufferSize), cipherText(kFrameBufferSize);
    auto blocks = [&](bool encrypt) {
        CFileNeu zip;
        if (!zip.Open(zipPath, CFileNeu::OpenFlags::ReadShared)) return;
        for (std::size_t n; (n = zip.Read(plain.data() + 1, kChunkDataMax)) > 0;) {
            std::size_t c = 0;
            if (encrypt) {
                (void)md5.HashBytes(plain.data() + 1, n);
                cipher.EncryptBuffer(plain.data(), n + 1, cipherText.data(), c);
            } else {
                cipher.DecryptBuffer(plain.data(), (n + 16) / 16 * 16 > kChunkAreaSize ? kChunkAreaSize : (n + 16) / 16 * 16,
                                     cipherText.data(), c);
                (void)md5.HashBytes(cipherText.data() + 1, n);
            }
        }
    };
    const std::string packed = work + "/cpu.zip";
    auto start = Clock::now();
    (void)md5.HashFile(dataPath);
    CZipUtil zip;
    (void)platform::RemoveFile(packed);
    (void)(zip.SetArchive(packed) && zip.AddFile("transfer.dat", dataPath));
    blocks(true);
    figures.upload = Seconds(start);
    start = Clock::now();
    blocks(false);
    (void)CZipUtil().ExtractFile(packed, "transfer.dat", work + "/cpu.dat");
    (void)md5.HashFile(work + "/cpu.dat");
    figures.download = Seconds(start);
    (void)platform::RemoveFile(packed);
    (void)platform::RemoveFile(work + "/cpu.dat");
    return figures;
}

}  // namespace

int main() {
    const std::string work = platform::MakeTempFolder("quillet-bench-transfer-");
    if (work.empty()) return 1;
    const std::string dataPath = work + "/root/data.bin";
    (void)platform::MakeFolderPath(work + "/root");
    (void)platform::MakeFolderPath(work + "/base/Temp");
    const std::string servedZip = work + "/served.zip";
    CZipUtil zip;
    if (!WriteMixedFile(dataPath) || !zip.SetArchive(servedZip) || !zip.AddFile("transfer.dat", dataPath)) {
        std::fprintf(stderr, "cannot prepare the data\n");
        (void)platform::RemoveTree(work);
        return 1;
    }
    const std::string digest = CMD5().HashFile(dataPath);
    std::printf("data: %zu MiB mixed, packed to %.1f MiB\n", kDataBytes >> 20,
                platform::FileLength(servedZip) / 1048576.0);

    const double tcp = PlainTcpCopy(dataPath);
    const CpuFigures cpu = CpuWork(work, dataPath, servedZip);
    const TransferFigures real = RunTransfer(work, dataPath, servedZip, digest, Timing{}.lateInputDrainMs);
    const TransferFigures streaming = RunTransfer(work, dataPath, servedZip, digest, 0);
    (void)platform::RemoveTree(work);
    if (!real.ok || !streaming.ok) {
        std::fprintf(stderr, "a transfer failed or delivered other bytes\n");
        return 1;
    }
    std::printf("(a) plain TCP copy over loopback     %8.1f MB/s\n", MBps(tcp));
    std::printf("(b) CPU work alone, upload side      %8.1f MB/s (pack, MD5, AES)\n", MBps(cpu.upload));
    std::printf("(b) CPU work alone, download side    %8.1f MB/s (AES, MD5, unpack, MD5)\n", MBps(cpu.download));
    auto row = [&](const char* what, double seconds, double cpuSeconds) {
        std::printf("%-36s %8.1f MB/s  %.2f x (b)  %.2f x (a)\n", what, MBps(seconds), cpuSeconds / seconds,
                    tcp / seconds);
    };
    row("upload, real timing", real.upload, cpu.upload);
    row("download, real timing", real.download, cpu.download);
    row("upload, streaming (no 2 s drain)", streaming.upload, cpu.upload);
    row("download, streaming (no 2 s drain)", streaming.download, cpu.download);
    std::printf("goal: transfer >= 0.80 x (b)\n");
    return 0;
}
