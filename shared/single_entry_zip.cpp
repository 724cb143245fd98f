#include "shared/single_entry_zip.h"

#include "platform/file.h"
#include "platform/file_system.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace quillet {
namespace {

// Level 0: stored blocks, for what does not shrink.
constexpr int kStoreLevel = 0;
constexpr std::size_t kPiece = 64 * 1024;
// The part of the first piece that decides the level, and how much it must shrink to be packed.
constexpr std::size_t kSampleBytes = 16 * 1024;
constexpr double kWorthPacking = 0.95;

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kVersionNeeded = 20;                 // Deflate
constexpr std::uint16_t kVersionMadeBy = (3 << 8) | 20;      // Unix, 2.0
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint16_t kFlagUtf8Name = 0x0800;
// Bits 1 and 2 name the Deflate option used: "fast" for level 1, "super fast" for stored blocks.
constexpr std::uint16_t kFlagFast = 0x0004;
constexpr std::uint16_t kFlagSuperFast = 0x0006;
constexpr std::uint16_t kDosDate = (1 << 5) | 1;             // 1980-01-01: no reader takes the time from here
constexpr std::uint32_t kRegularFileAttributes = 0100644u << 16;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCrcOffset = 14;  // CRC, then both sizes, in the local header

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct EntryFacts {
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t size = 0;
};

// The fields the local and the central header share, from "version needed" to the name length.
void PutCommon(std::vector<std::uint8_t>& out, const EntryFacts& e, std::size_t nameLength) {
    Put16(out, kVersionNeeded);
    Put16(out, e.flags);
    Put16(out, kMethodDeflate);
    Put16(out, 0);  // time
    Put16(out, kDosDate);
    Put32(out, e.crc);
    Put32(out, e.packedSize);
    Put32(out, e.size);
    Put16(out, static_cast<std::uint16_t>(nameLength));
    Put16(out, 0);  // extra field length
}

int LevelFor(std::span<const std::uint8_t> first) {
    const std::size_t sample = std::min(first.size(), kSampleBytes);
    if (sample == 0) return kDeflateLevel;
    uLongf packed = compressBound(static_cast<uLong>(sample));
    std::vector<Bytef> out(packed);
    if (compress2(out.data(), &packed, first.data(), static_cast<uLong>(sample), kDeflateLevel) != Z_OK) return kDeflateLevel;
    return static_cast<double>(packed) < kWorthPacking * static_cast<double>(sample) ? kDeflateLevel : kStoreLevel;
}

class Deflater {
public:
    explicit Deflater(int level) {
        ready_ = deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (ready_) (void)deflateEnd(&z_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    [[nodiscard]] bool Ready() const { return ready_; }
    // Packs input (all of it; finish: and ends the stream) into the archive.
    template <typename Sink>
    bool Put(std::span<const std::uint8_t> input, bool finish, Sink& archive, std::uint64_t& written) {
        z_.next_in = const_cast<Bytef*>(input.data());
        z_.avail_in = static_cast<uInt>(input.size());
        for (;;) {
            z_.next_out = out_.data();
            z_.avail_out = static_cast<uInt>(out_.size());
            const int r = deflate(&z_, finish ? Z_FINISH : Z_NO_FLUSH);
            if (r == Z_STREAM_ERROR) return false;
            const std::size_t produced = out_.size() - z_.avail_out;
            if (produced > 0 && !archive.Write(out_.data(), produced)) return false;
            written += produced;
            if (finish ? r == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0) return true;
        }
    }

private:
    z_stream z_{};
    bool ready_ = false;
    std::vector<Bytef> out_ = std::vector<Bytef>(kPiece);
};

// Removes the archive unless it was completed.
struct PartialArchive {
    const std::string& path;
    bool complete = false;
    ~PartialArchive() {
        if (!complete) (void)platform::RemoveFile(path);
    }
};

// Where an archive is written: a file, or bytes in memory. Both get the same bytes.
class FileSink {
public:
    explicit FileSink(platform::File& file) : file_(file) {}
    bool Write(const std::uint8_t* data, std::size_t count) { return file_.Write(data, count); }
    // Overwrites bytes already written at offset, then goes on at the end.
    bool Patch(std::size_t offset, const std::vector<std::uint8_t>& bytes) {
        return file_.Seek(static_cast<std::int64_t>(offset)) && file_.Write(bytes.data(), bytes.size()) &&
               file_.SeekToEnd();
    }

private:
    platform::File& file_;
};

class MemorySink {
public:
    explicit MemorySink(std::vector<std::uint8_t>& out) : out_(out) {}
    bool Write(const std::uint8_t* data, std::size_t count) {
        out_.insert(out_.end(), data, data + count);
        return true;
    }
    bool Patch(std::size_t offset, const std::vector<std::uint8_t>& bytes) {
        if (offset + bytes.size() > out_.size()) return false;
        std::copy(bytes.begin(), bytes.end(), out_.begin() + static_cast<std::ptrdiff_t>(offset));
        return true;
    }

private:
    std::vector<std::uint8_t>& out_;
};

// Pieces of a file as it is read.
class FileSource {
public:
    explicit FileSource(platform::File& file) : file_(file) {}
    // The next piece into piece (resized to what was read; empty at the end); false on an error.
    bool Next(std::vector<std::uint8_t>& piece) {
        piece.resize(kPiece);
        const std::int64_t n = file_.Read(piece.data(), piece.size());
        if (n < 0) return false;
        piece.resize(static_cast<std::size_t>(n));
        return true;
    }

private:
    platform::File& file_;
};

// Pieces of bytes in memory, cut as a file of those bytes would be read.
class MemorySource {
public:
    explicit MemorySource(std::span<const std::uint8_t> data) : data_(data) {}
    bool Next(std::vector<std::uint8_t>& piece) {
        const std::size_t n = std::min(kPiece, data_.size() - taken_);
        piece.assign(data_.begin() + static_cast<std::ptrdiff_t>(taken_),
                     data_.begin() + static_cast<std::ptrdiff_t>(taken_ + n));
        taken_ += n;
        return true;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t taken_ = 0;
};

// The archive of one entry, from source into archive.
template <typename Source, typename Sink>
bool WriteEntry(const std::string& entryName, Source& source, Sink& archive) {
    std::vector<std::uint8_t> piece;
    if (!source.Next(piece)) return false;
    const int level = LevelFor(piece);
    Deflater deflater(level);
    if (!deflater.Ready()) return false;

    EntryFacts facts;
    facts.flags = level == kDeflateLevel ? kFlagFast : kFlagSuperFast;
    if (std::any_of(entryName.begin(), entryName.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        facts.flags |= kFlagUtf8Name;
    std::vector<std::uint8_t> header;
    Put32(header, kLocalHeaderSignature);
    PutCommon(header, facts, entryName.size());  // CRC and sizes once they are known
    header.insert(header.end(), entryName.begin(), entryName.end());
    if (!archive.Write(header.data(), header.size())) return false;

    std::uint64_t total = 0, packed = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        const std::size_t bytes = piece.size();
        total += bytes;
        crc = crc32(crc, piece.data(), static_cast<uInt>(bytes));
        const bool last = bytes == 0;
        if (!deflater.Put(std::span<const std::uint8_t>(piece.data(), bytes), last, archive, packed)) return false;
        if (last) break;
        // Without ZIP64 both sizes must stay below 4 GiB.
        if (total >= UINT32_MAX || packed >= UINT32_MAX) return false;
        if (!source.Next(piece)) return false;
    }
    if (total >= UINT32_MAX || packed >= UINT32_MAX) return false;
    facts.crc = static_cast<std::uint32_t>(crc);
    facts.size = static_cast<std::uint32_t>(total);
    facts.packedSize = static_cast<std::uint32_t>(packed);

    std::vector<std::uint8_t> known;
    Put32(known, facts.crc);
    Put32(known, facts.packedSize);
    Put32(known, facts.size);
    if (!archive.Patch(kCrcOffset, known)) return false;

    const std::uint64_t centralOffset = kLocalHeaderSize + entryName.size() + packed;
    if (centralOffset >= UINT32_MAX) return false;
    std::vector<std::uint8_t> tail;
    Put32(tail, kCentralHeaderSignature);
    Put16(tail, kVersionMadeBy);
    PutCommon(tail, facts, entryName.size());
    Put16(tail, 0);  // comment length
    Put16(tail, 0);  // disk number
    Put16(tail, 0);  // internal attributes
    Put32(tail, kRegularFileAttributes);
    Put32(tail, 0);  // offset of the local header
    tail.insert(tail.end(), entryName.begin(), entryName.end());
    const std::size_t centralSize = tail.size();
    Put32(tail, kEndSignature);
    Put16(tail, 0);  // this disk
    Put16(tail, 0);  // the disk of the central directory
    Put16(tail, 1);  // entries on this disk
    Put16(tail, 1);  // entries
    Put32(tail, static_cast<std::uint32_t>(centralSize));
    Put32(tail, static_cast<std::uint32_t>(centralOffset));
    Put16(tail, 0);  // comment length
    return archive.Write(tail.data(), tail.size());
}

}  // namespace

bool WriteSingleEntryZip(const std::string& archivePath, const std::string& entryName, const std::string& filePath,
                         ArchiveAccess access) {
    if (entryName.empty() || entryName.size() > UINT16_MAX || archivePath.empty()) return false;
    platform::File source;
    if (!source.Open(filePath, platform::FileMode::ReadShared)) return false;
    platform::File archive;
    if (!archive.Open(archivePath, access == ArchiveAccess::Private ? platform::FileMode::CreatePrivate
                                                                    : platform::FileMode::CreateNew))
        return false;
    PartialArchive partial{archivePath};
    FileSource pieces(source);
    FileSink sink(archive);
    if (!WriteEntry(entryName, pieces, sink)) return false;
    archive.Close();
    partial.complete = true;
    return true;
}

bool PackSingleEntry(const std::string& entryName, std::span<const std::uint8_t> data,
                     std::vector<std::uint8_t>& archive) {
    archive.clear();
    if (entryName.empty() || entryName.size() > UINT16_MAX) return false;
    MemorySource pieces(data);
    MemorySink sink(archive);
    if (WriteEntry(entryName, pieces, sink)) return true;
    archive.clear();
    return false;
}

}  // namespace quillet
