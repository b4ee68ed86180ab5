#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {

std::uint32_t U16(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
}
std::uint32_t U32(const unsigned char* p) {
    return U16(p) | U16(p + 2) << 16;
}
std::uint64_t U64(const unsigned char* p) {
    return std::uint64_t{U32(p)} | std::uint64_t{U32(p + 4)} << 32;
}

// Reads exactly `size` bytes at `offset`; false if the file is shorter.
bool ReadAt(std::ifstream& in, std::uint64_t offset, unsigned char* out, std::size_t size) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
    return in.gcount() == static_cast<std::streamsize>(size);
}

// ---- WAV --------------------------------------------------------------------------------------

Result<AudioClip::Format> ReadWav(std::ifstream& in, std::uint64_t fileSize) {
    std::optional<AudioClip::Format> fmt;
    std::uint32_t byteRate = 0;
    std::optional<std::uint64_t> dataBytes;

    std::uint64_t pos = 12;  // past "RIFF" <size> "WAVE"
    unsigned char chunk[8];
    // Walks the chunks until both the format and the data are known; the data size comes from the
    // chunk header alone, so the samples are skipped over, never read.
    while ((!fmt || !dataBytes) && pos + 8 <= fileSize && ReadAt(in, pos, chunk, 8)) {
        const std::uint64_t size = U32(chunk + 4);
        const std::uint64_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return Fail("WAV format chunk too short");
            unsigned char f[16];
            if (!ReadAt(in, body, f, 16)) return Fail("WAV format chunk cut off");
            AudioClip::Format format;
            format.channels = static_cast<int>(U16(f + 2));
            format.frequency = static_cast<int>(U32(f + 4));
            byteRate = U32(f + 8);
            const std::uint32_t blockAlign = U16(f + 12);
            // Some writers leave the byte rate empty; the frame size times the rate is the same figure.
            if (byteRate == 0) byteRate = blockAlign * U32(f + 4);
            fmt = format;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A file cut short, or a streaming writer's 0xFFFFFFFF, holds only the bytes that are there.
            dataBytes = std::min(size, fileSize - body);
        }
        pos = body + size + (size & 1);  // chunks are padded to an even length
    }
    if (!fmt) return Fail("WAV file has no format chunk");
    if (!dataBytes) return Fail("WAV file has no data chunk");
    if (byteRate == 0) return Fail("WAV format has a byte rate of 0");
    fmt->length = static_cast<double>(*dataBytes) / static_cast<double>(byteRate);
    return *fmt;
}

// ---- OGG --------------------------------------------------------------------------------------

constexpr std::size_t kPageHeader = 27;

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, MSB first, no reflection, initial 0.
const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

struct Page {
    std::uint64_t granule = 0;
    std::uint32_t serial = 0;
    std::size_t headerSize = 0;  // 27 + lacing table
    std::size_t size = 0;        // whole page
};

// The page starting at buf[at], if it is a complete page with a correct checksum.
std::optional<Page> ParsePage(const std::vector<unsigned char>& buf, std::size_t at) {
    if (at + kPageHeader > buf.size()) return std::nullopt;
    const unsigned char* p = buf.data() + at;
    if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return std::nullopt;
    const std::size_t segments = p[26];
    if (at + kPageHeader + segments > buf.size()) return std::nullopt;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += p[kPageHeader + i];
    Page page;
    page.headerSize = kPageHeader + segments;
    page.size = page.headerSize + body;
    if (at + page.size > buf.size()) return std::nullopt;
    page.granule = U64(p + 6);
    page.serial = U32(p + 14);

    const auto& table = CrcTable();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < page.size; ++i) {
        const unsigned char byte = (i >= 22 && i < 26) ? 0 : p[i];  // the checksum field counts as zero
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    }
    if (crc != U32(p + 22)) return std::nullopt;
    return page;
}

Result<AudioClip::Format> ReadOgg(std::ifstream& in, std::uint64_t fileSize) {
    // The first page holds the identification header, which is what tells the codec and the rate.
    // A first page is at most 27 + 255 + 255 * 255 bytes.
    const std::size_t firstWant = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, 65307));
    std::vector<unsigned char> head(firstWant);
    if (!ReadAt(in, 0, head.data(), head.size())) return Fail("OGG file cannot be read");
    const std::optional<Page> first = ParsePage(head, 0);
    if (!first) return Fail("OGG first page is damaged");
    const unsigned char* packet = head.data() + first->headerSize;
    const std::size_t packetSize = first->size - first->headerSize;

    AudioClip::Format format;
    std::uint64_t preSkip = 0;
    double rate = 0.0;
    if (packetSize >= 16 && packet[0] == 0x01 && std::memcmp(packet + 1, "vorbis", 6) == 0) {
        format.channels = packet[11];
        format.frequency = static_cast<int>(U32(packet + 12));
        rate = format.frequency;
    } else if (packetSize >= 16 && std::memcmp(packet, "OpusHead", 8) == 0) {
        format.channels = packet[9];
        preSkip = U16(packet + 10);
        format.frequency = 48000;  // Opus always decodes (and counts granules) at 48 kHz
        rate = 48000.0;
    } else {
        return Fail("OGG stream is neither Vorbis nor Opus");
    }
    if (rate <= 0.0) return Fail("OGG stream has a sample rate of 0");

    // The last intact page of this stream that ends a packet carries the total sample count. A page is
    // at most 65307 bytes, so a healthy file's last page starts in its last 64 KiB; only a damaged tail
    // makes us read further back, and then the whole file.
    for (std::uint64_t window : {std::uint64_t{128} * 1024, fileSize}) {
        window = std::min(window, fileSize);
        std::vector<unsigned char> tail(static_cast<std::size_t>(window));
        if (!ReadAt(in, fileSize - window, tail.data(), tail.size())) return Fail("OGG file cannot be read");
        for (std::size_t at = tail.size() >= 4 ? tail.size() - 4 : 0;; --at) {
            if (tail[at] == 'O') {
                const std::optional<Page> page = ParsePage(tail, at);
                if (page && page->serial == first->serial && page->granule != ~std::uint64_t{0}) {
                    const std::uint64_t samples = page->granule > preSkip ? page->granule - preSkip : 0;
                    format.length = static_cast<double>(samples) / rate;
                    return format;
                }
            }
            if (at == 0) break;
        }
        if (window == fileSize) break;
    }
    return Fail("OGG stream has no page with a sample count");
}

// ---- cache ------------------------------------------------------------------------------------

struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
};

Cache& TheCache() {
    static Cache* c = new Cache;  // never destroyed: clips may be released during shutdown
    return *c;
}

std::optional<std::filesystem::path> Resolve(std::string_view path) {
    if (Resources::IsSafeRelative(path)) {
        if (auto found = Resources::Find(path, {".wav", ".ogg"})) return found;
    }
    std::error_code ec;
    const std::filesystem::path file(path);
    if (!path.empty() && file.has_extension() && std::filesystem::is_regular_file(file, ec)) return file;
    return std::nullopt;
}

}  // namespace

AudioClip::AudioClip(std::string name, double length, std::filesystem::path file, int frequency, int channels)
    : _name(std::move(name)),
      _length(length > 0.0 ? length : 0.0),
      _file(std::move(file)),
      _frequency(frequency),
      _channels(channels) {}

Result<AudioClip::Format> AudioClip::ReadFormat(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(file, ec);
    if (ec) return Fail("cannot read " + file.string() + ": " + ec.message());
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail("cannot open " + file.string());
    unsigned char magic[12] = {};
    if (size < 12 || !ReadAt(in, 0, magic, 12)) return Fail("too short for a sound file");
    if (std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0)
        return ReadWav(in, size);
    if (std::memcmp(magic, "OggS", 4) == 0) return ReadOgg(in, size);
    return Fail("neither a WAV nor an OGG file");
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view path) {
    Cache& cache = TheCache();
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.clips.find(path); it != cache.clips.end()) return it->second;
    }
    // Read outside the lock so a slow disk does not hold up other threads' cache hits.
    const std::optional<std::filesystem::path> file = Resolve(path);
    if (!file) {
        Debug::Log("AudioClip: no sound file for '" + std::string(path) + "'");
        return nullptr;
    }
    Result<Format> format = ReadFormat(*file);
    if (!format) {
        Debug::Log("AudioClip: cannot load '" + std::string(path) + "': " + format.message());
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(file->stem().string(), format->length, *file, format->frequency,
                                            format->channels);
    clip->_loadPath = std::string(path);
    std::lock_guard lock(cache.mutex);
    // Another thread may have loaded the same path meanwhile; keep the first so every holder shares it.
    return cache.clips.emplace(std::string(path), std::move(clip)).first->second;
}

void AudioClip::ClearCache() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.clips.clear();
}

}  // namespace engine
