// Writes the generated trees of the sync benchmark, the same bytes on every run:
//   sync_make_tree mixed DIR FILES BYTES   about FILES files, BYTES in all, 1 KB to 50 MB,
//                                          every other file compressible text, the rest random
//   sync_make_tree many DIR FILES          FILES small files (100 to 4 000 bytes) in folders of 100

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// splitmix64: fast, and the same sequence everywhere.
class Generator {
public:
    explicit Generator(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

private:
    std::uint64_t state_;
};

constexpr const char* kWords[] = {"quillet ", "folder ",  "server ", "client ", "project ", "file ",
                                  "session ", "hash ",    "upload ", "list\n",  "time ",     "size "};

void FillText(Generator& g, std::string& out, std::size_t size) {
    out.clear();
    while (out.size() < size) out += kWords[g.Next() % std::size(kWords)];
    out.resize(size);
}

void FillRandom(Generator& g, std::string& out, std::size_t size) {
    out.resize(size);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const std::uint64_t v = g.Next();
        for (int k = 0; k < 8; ++k) out[i + k] = static_cast<char>(v >> (8 * k));
    }
    for (const std::uint64_t v = g.Next(); i < size; ++i) out[i] = static_cast<char>(v >> (8 * (i % 8)));
}

// prefix + number + suffix, built by appending (operator+ chains trip a false -Wrestrict of GCC 12).
std::string Name(const char* prefix, std::size_t number, const char* suffix = "") {
    std::string name(prefix);
    name.append(std::to_string(number));
    name.append(suffix);
    return name;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A few 50 MB files, some of 5 MB, the rest log-uniform between 1 KB and 256 KB, scaled so that
// the sizes add up to about the wanted total.
std::vector<std::size_t> MixedSizes(Generator& g, std::size_t files, std::uint64_t bytes) {
    std::vector<std::size_t> sizes;
    const std::size_t huge = std::max<std::size_t>(1, files / 1250);
    const std::size_t large = std::max<std::size_t>(1, files / 250);
    for (std::size_t i = 0; i < huge && sizes.size() < files; ++i) sizes.push_back(50u << 20);
    for (std::size_t i = 0; i < large && sizes.size() < files; ++i) sizes.push_back(5u << 20);
    std::uint64_t fixed = 0;
    for (std::size_t s : sizes) fixed += s;
    std::vector<double> small;
    double smallSum = 0;
    while (sizes.size() + small.size() < files) {
        small.push_back(1024.0 * std::exp(g.Unit() * std::log(256.0)));
        smallSum += small.back();
    }
    const double left = bytes > fixed ? static_cast<double>(bytes - fixed) : 0.0;
    const double factor = smallSum > 0 ? std::clamp(left / smallSum, 0.05, 20.0) : 1.0;
    for (double s : small) sizes.push_back(std::clamp<std::size_t>(static_cast<std::size_t>(s * factor), 1024, 50u << 20));
    return sizes;
}

int Mixed(const fs::path& root, std::size_t files, std::uint64_t bytes) {
    Generator g(20240501);
    const std::vector<std::size_t> sizes = MixedSizes(g, files, bytes);
    std::string buffer;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (i % 2 == 0) FillText(g, buffer, sizes[i]);
        else FillRandom(g, buffer, sizes[i]);
        const fs::path path = root / Name("d", i % 40) / Name("s", (i / 40) % 5) / Name("file", i, i % 2 == 0 ? ".txt" : ".bin");
        if (!WriteFile(path, buffer)) return 1;
        total += sizes[i];
    }
    std::printf("%zu files, %llu bytes\n", sizes.size(), static_cast<unsigned long long>(total));
    return 0;
}

int Many(const fs::path& root, std::size_t files) {
    Generator g(20240502);
    std::string buffer;
    for (std::size_t i = 0; i < files; ++i) {
        FillText(g, buffer, 100 + g.Next() % 3900);
        const std::size_t folder = i / 100;
        const fs::path path = root / Name("g", folder / 50) / Name("f", folder) / Name("n", i, ".txt");
        if (!WriteFile(path, buffer)) return 1;
    }
    std::printf("%zu files\n", files);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "mixed" && argc == 5) return Mixed(argv[2], std::strtoull(argv[3], nullptr, 10), std::strtoull(argv[4], nullptr, 10));
    if (mode == "many" && argc == 4) return Many(argv[2], std::strtoull(argv[3], nullptr, 10));
    std::fprintf(stderr, "usage: sync_make_tree mixed DIR FILES BYTES | many DIR FILES\n");
    return 2;
}
