// The log's layout: a 32-byte header (magic, format, page size, checkpoint
// number, two salts, a checksum of the 24 bytes before it), then frames of
// a 24-byte header (page number, the database's size in pages for the last
// frame of a transaction and 0 otherwise, the two salts, a checksum) and
// one page. Each frame's checksum runs on from the one before it (the
// first from the header's), over its first 8 header bytes and its page.
#include "server/storage/wal_check.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

namespace server {

namespace {

constexpr std::uint32_t kMagic = 0x377f0682;  // the low bit set: the checksums' words are big-endian
constexpr std::uint32_t kFormat = 3007000;
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kFrameHeaderBytes = 24;

std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

std::uint32_t littleEndian(const unsigned char* p) {
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | std::uint32_t{p[0]};
}

struct Checksum {
    std::uint32_t first = 0, second = 0;
    bool operator==(const Checksum&) const = default;
};

Checksum runOn(Checksum sum, const unsigned char* data, std::size_t size, bool bigWords) {
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        sum.first += (bigWords ? bigEndian(data + i) : littleEndian(data + i)) + sum.second;
        sum.second += (bigWords ? bigEndian(data + i + 4) : littleEndian(data + i + 4)) + sum.first;
    }
    return sum;
}

Checksum stored(const unsigned char* p) { return {bigEndian(p), bigEndian(p + 4)}; }

bool pageSizeFits(std::uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// The page size the database file's own header gives, or 0.
std::uint32_t databasePageSize(const std::filesystem::path& database) {
    std::ifstream in(database, std::ios::binary);
    std::array<unsigned char, 18> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return 0;
    const std::uint32_t size = std::uint32_t{head[16]} << 8 | head[17];
    return size == 1 ? 65536 : (pageSizeFits(size) ? size : 0);
}

}  // namespace

std::optional<std::string> walDamage(const std::filesystem::path& database) {
    std::ifstream in(database.string() + "-wal", std::ios::binary);
    std::array<unsigned char, kHeaderBytes> header{};
    if (!in || !in.read(reinterpret_cast<char*>(header.data()), header.size())) return std::nullopt;

    const std::uint32_t magic = bigEndian(header.data());
    const bool bigWords = (magic & 1) != 0;
    const Checksum headerSum = runOn({}, header.data(), 24, bigWords);
    const bool headerWhole = (magic & ~1U) == kMagic && bigEndian(header.data() + 4) == kFormat &&
                             pageSizeFits(bigEndian(header.data() + 8)) && headerSum == stored(header.data() + 24);
    const std::uint32_t pageSize = headerWhole ? bigEndian(header.data() + 8) : databasePageSize(database);
    if (pageSize == 0) return "its header is damaged";

    std::vector<unsigned char> frame(kFrameHeaderBytes + pageSize);
    std::array<unsigned char, 8> salts{};
    std::copy(header.begin() + 16, header.begin() + 24, salts.begin());
    // Past the frames SQLite takes: from the first frame that breaks the
    // chain, or from the start when the header itself is broken.
    bool past = !headerWhole;
    std::optional<Checksum> before;
    if (headerWhole) before = headerSum;
    for (std::size_t number = 1; in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
         ++number) {
        // With the header broken, the log's generation is its first frame's.
        if (number == 1 && !headerWhole) std::copy(frame.begin() + 8, frame.begin() + 16, salts.begin());
        const bool ownGeneration = std::equal(salts.begin(), salts.end(), frame.begin() + 8);
        const Checksum sum = stored(frame.data() + 16);
        bool linked = false;
        if (before) {
            const Checksum head = runOn(*before, frame.data(), 8, bigWords);
            linked = runOn(head, frame.data() + kFrameHeaderBytes, pageSize, bigWords) == sum;
        }
        before = sum;
        const bool commits = bigEndian(frame.data() + 4) != 0;
        if (!past && !(ownGeneration && linked)) {
            past = true;
        } else if (past && ownGeneration && linked && commits) {
            return headerWhole ? "frame " + std::to_string(number) + " commits a transaction behind a damaged frame"
                               : "its header is damaged, with committed frames behind it";
        }
    }
    return std::nullopt;
}

}  // namespace server
