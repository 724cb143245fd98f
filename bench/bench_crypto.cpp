// Throughput of CRijndael and MD5 beside OpenSSL on the same data in the same run. Each of our
// benchmarks follows its OpenSSL yardstick; the reporter adds the counter "vs_openssl" (ours /
// OpenSSL bytes per second) and prints a summary at the end.

#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/md5.h"
#include "shared/rijndael.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using quillet::AesEngine;
using quillet::CRijndael;

constexpr std::size_t kBufferBytes = 16 << 20;  // 16 MiB
constexpr std::size_t kFileBytes = 64 << 20;    // 64 MiB
constexpr std::size_t kMd5Bytes = 64 << 20;
constexpr std::size_t kFileChunk = 64 * 1024;

const std::uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                               0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

std::vector<std::uint8_t> RandomData(std::size_t n) {
    std::vector<std::uint8_t> data(n);
    std::mt19937_64 rng(12345);
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        std::uint64_t v = rng();
        std::memcpy(data.data() + i, &v, 8);
    }
    return data;
}

const std::vector<std::uint8_t>& SharedData() {
    static const std::vector<std::uint8_t> data = RandomData(kMd5Bytes);
    return data;
}

struct EvpContextDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using EvpContext = std::unique_ptr<EVP_CIPHER_CTX, EvpContextDeleter>;

EvpContext OpenSslEcb(bool encrypt) {
    EvpContext ctx(EVP_CIPHER_CTX_new());
    EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, kKey, nullptr, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    return ctx;
}

void OpenSslUpdate(EVP_CIPHER_CTX* ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    int outLength = 0;
    EVP_CipherUpdate(ctx, out, &outLength, in, static_cast<int>(n));
}

// ---- buffers ----

void BM_EncryptBuffer_OpenSSL(benchmark::State& state) {
    const auto& data = SharedData();
    std::vector<std::uint8_t> out(kBufferBytes + 16);
    auto ctx = OpenSslEcb(true);
    for (auto _ : state) {
        OpenSslUpdate(ctx.get(), data.data(), out.data(), kBufferBytes);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBufferBytes));
}

void EncryptBufferOurs(benchmark::State& state, AesEngine engine) {
    const auto& data = SharedData();
    std::vector<std::uint8_t> out(kBufferBytes + 16);
    CRijndael aes(engine);
    aes.SetKey(kKey);
    std::size_t n = 0;
    for (auto _ : state) {
        aes.EncryptBuffer(data.data(), kBufferBytes, out.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBufferBytes));
    state.SetLabel(aes.UsesHardware() ? "AES-NI" : "tables");
}

void BM_EncryptBuffer_Quillet(benchmark::State& state) { EncryptBufferOurs(state, AesEngine::Auto); }
void BM_EncryptBuffer_QuilletTables(benchmark::State& state) { EncryptBufferOurs(state, AesEngine::Table); }

void BM_DecryptBuffer_OpenSSL(benchmark::State& state) {
    const auto& data = SharedData();
    std::vector<std::uint8_t> out(kBufferBytes + 16);
    auto ctx = OpenSslEcb(false);
    for (auto _ : state) {
        OpenSslUpdate(ctx.get(), data.data(), out.data(), kBufferBytes);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBufferBytes));
}

void DecryptBufferOurs(benchmark::State& state, AesEngine engine) {
    const auto& data = SharedData();
    std::vector<std::uint8_t> out(kBufferBytes + 1);
    CRijndael aes(engine);
    aes.SetKey(kKey);
    std::size_t n = 0;
    for (auto _ : state) {
        aes.DecryptBuffer(data.data(), kBufferBytes, out.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBufferBytes));
    state.SetLabel(aes.UsesHardware() ? "AES-NI" : "tables");
}

void BM_DecryptBuffer_Quillet(benchmark::State& state) { DecryptBufferOurs(state, AesEngine::Auto); }
void BM_DecryptBuffer_QuilletTables(benchmark::State& state) { DecryptBufferOurs(state, AesEngine::Table); }

// ---- files ----

// The 64 MiB source, written once into the temporary folder and removed at exit.
class SourceFile {
public:
    SourceFile() : path_(quillet::platform::TempFolder() + "/quillet-bench-crypto.bin") {
        quillet::platform::File f;
        if (f.Open(path_, quillet::platform::FileMode::CreateWrite)) {
            (void)f.Write(SharedData().data(), kFileBytes);
        }
    }
    ~SourceFile() {
        (void)quillet::platform::RemoveFile(path_);
        (void)quillet::platform::RemoveFile(Target());
    }
    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] std::string Target() const { return path_ + ".enc"; }

private:
    std::string path_;
};

const SourceFile& Source() {
    static const SourceFile file;
    return file;
}

// The same work as EncryptFileToFile (length header, chunked reads, ECB, writes) with OpenSSL.
void BM_EncryptFileToFile_OpenSSL(benchmark::State& state) {
    const auto& source = Source();
    auto ctx = OpenSslEcb(true);
    std::vector<std::uint8_t> buffer(kFileChunk + 16);
    for (auto _ : state) {
        quillet::platform::File in, out;
        if (!in.Open(source.Path(), quillet::platform::FileMode::ReadShared) ||
            !out.Open(source.Target(), quillet::platform::FileMode::CreateWrite)) {
            state.SkipWithError("cannot open the files");
            return;
        }
        std::uint8_t header[16] = {};
        std::uint64_t length = static_cast<std::uint64_t>(in.Length());
        std::memcpy(header, &length, 8);
        OpenSslUpdate(ctx.get(), header, header, 16);
        (void)out.Write(header, 16);
        for (;;) {
            std::int64_t n = in.Read(buffer.data(), kFileChunk);
            if (n <= 0) break;
            std::size_t padded = (static_cast<std::size_t>(n) + 15) / 16 * 16;
            std::memset(buffer.data() + n, 0, padded - static_cast<std::size_t>(n));
            OpenSslUpdate(ctx.get(), buffer.data(), buffer.data(), padded);
            (void)out.Write(buffer.data(), padded);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}

void BM_EncryptFileToFile_Quillet(benchmark::State& state) {
    const auto& source = Source();
    CRijndael aes;
    aes.SetKey(kKey);
    for (auto _ : state) aes.EncryptFileToFile(source.Path(), source.Target());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}

// ---- MD5 ----

void BM_Md5_OpenSSL(benchmark::State& state) {
    const auto& data = SharedData();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_Digest(data.data(), kMd5Bytes, digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMd5Bytes));
}

void BM_Md5_Quillet(benchmark::State& state) {
    const auto& data = SharedData();
    std::uint8_t digest[16];
    for (auto _ : state) {
        quillet::Md5 md5;
        md5.Update(data.data(), kMd5Bytes);
        md5.Final(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMd5Bytes));
}

// HashFile against OpenSSL MD5 over the same file read the same way.
void BM_Md5File_OpenSSL(benchmark::State& state) {
    const auto& source = Source();
    std::vector<std::uint8_t> buffer(kFileChunk);
    for (auto _ : state) {
        quillet::platform::File in;
        if (!in.Open(source.Path(), quillet::platform::FileMode::ReadShared)) {
            state.SkipWithError("cannot open the file");
            return;
        }
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
        for (;;) {
            std::int64_t n = in.Read(buffer.data(), buffer.size());
            if (n <= 0) break;
            EVP_DigestUpdate(ctx, buffer.data(), static_cast<std::size_t>(n));
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx, digest, &length);
        EVP_MD_CTX_free(ctx);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}

void BM_Md5File_Quillet(benchmark::State& state) {
    const auto& source = Source();
    quillet::CMD5 md5;
    for (auto _ : state) benchmark::DoNotOptimize(md5.HashFile(source.Path()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}

// Pairs each of our runs with the OpenSSL run of the same operation ("BM_X_OpenSSL" before
// "BM_X_Quillet..."), adds the ratio as a counter and prints a summary at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> copy = runs;
        for (auto& run : copy) {
            const std::string name = run.benchmark_name();
            const double rate = BytesPerSecond(run);
            const auto split = name.rfind('_');
            if (split == std::string::npos) continue;
            const std::string operation = name.substr(0, split);
            const std::string side = name.substr(split + 1);
            if (side == "OpenSSL") {
                openssl_[operation] = rate;
            } else if (auto it = openssl_.find(operation); it != openssl_.end() && it->second > 0) {
                run.counters["vs_openssl"] = benchmark::Counter(rate / it->second);
                summary_.push_back({name, rate, rate / it->second});
            }
        }
        ConsoleReporter::ReportRuns(copy);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-36s %12s %12s\n", "summary", "MB/s", "vs OpenSSL");
        for (const auto& line : summary_) {
            std::printf("%-36s %12.0f %11.2fx\n", line.name.c_str(), line.rate / 1e6, line.ratio);
        }
    }

private:
    static double BytesPerSecond(const Run& run) {
        auto it = run.counters.find("bytes_per_second");
        return it == run.counters.end() ? 0.0 : static_cast<double>(it->second);
    }

    struct Line {
        std::string name;
        double rate;
        double ratio;
    };
    std::map<std::string, double> openssl_;
    std::vector<Line> summary_;
};

}  // namespace

BENCHMARK(BM_EncryptBuffer_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptBuffer_Quillet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptBuffer_QuilletTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptBuffer_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptBuffer_Quillet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptBuffer_QuilletTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptFileToFile_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptFileToFile_Quillet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5_Quillet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5File_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5File_Quillet)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
