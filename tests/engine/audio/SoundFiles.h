#pragma once
// Tiny WAV and OGG files built byte by byte, so the header readers are tested against files whose
// every field the test chose. Only headers and page structure are real; sample data is zeros.

#include <cstdint>
#include <string>
#include <vector>

namespace finbite_test {

inline void PutU16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void PutU32(std::string& s, std::uint32_t v) {
    PutU16(s, v & 0xFFFF);
    PutU16(s, v >> 16);
}
inline void PutU64(std::string& s, std::uint64_t v) {
    PutU32(s, static_cast<std::uint32_t>(v));
    PutU32(s, static_cast<std::uint32_t>(v >> 32));
}

struct WavSpec {
    std::uint32_t rate = 44100;
    std::uint32_t channels = 1;
    std::uint32_t bits = 16;
    std::uint32_t dataBytes = 0;
    bool zeroByteRate = false;       // some writers leave it out
    bool extraChunkFirst = false;    // an odd-sized LIST chunk before "fmt " (tests the padding)
    std::uint32_t declaredData = 0;  // if non-zero, the data chunk claims this many bytes
};

inline std::string MakeWav(const WavSpec& w) {
    const std::uint32_t blockAlign = w.channels * w.bits / 8;
    std::string body = "WAVE";
    if (w.extraChunkFirst) {
        body += "LIST";
        PutU32(body, 5);
        body += "INFOx";
        body += '\0';  // pad byte
    }
    body += "fmt ";
    PutU32(body, 16);
    PutU16(body, 1);  // PCM
    PutU16(body, w.channels);
    PutU32(body, w.rate);
    PutU32(body, w.zeroByteRate ? 0 : w.rate * blockAlign);
    PutU16(body, blockAlign);
    PutU16(body, w.bits);
    body += "data";
    PutU32(body, w.declaredData ? w.declaredData : w.dataBytes);
    body.append(w.dataBytes, '\0');
    std::string file = "RIFF";
    PutU32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

// Ogg's page checksum, bit by bit (the reader uses a table; the two must agree).
inline std::uint32_t OggCrc(const std::string& page) {
    std::uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= std::uint32_t{byte} << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// One page holding one packet of `packet` bytes (below 255 * 255).
inline std::string OggPage(const std::string& packet, std::uint64_t granule, std::uint32_t serial,
                           std::uint32_t sequence, unsigned char flags) {
    std::string page = "OggS";
    page += '\0';  // version
    page += static_cast<char>(flags);
    PutU64(page, granule);
    PutU32(page, serial);
    PutU32(page, sequence);
    PutU32(page, 0);  // checksum, filled in below
    std::string lacing;
    std::size_t left = packet.size();
    while (left >= 255) {
        lacing += static_cast<char>(255);
        left -= 255;
    }
    lacing += static_cast<char>(left);
    page += static_cast<char>(lacing.size());
    page += lacing;
    page += packet;
    const std::uint32_t crc = OggCrc(page);
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return page;
}

inline std::string VorbisIdHeader(std::uint32_t rate, unsigned channels) {
    std::string p;
    p += '\x01';
    p += "vorbis";
    PutU32(p, 0);  // version
    p += static_cast<char>(channels);
    PutU32(p, rate);
    PutU32(p, 0);  // bitrate max
    PutU32(p, 128000);
    PutU32(p, 0);  // bitrate min
    p += '\xB8';   // block sizes
    p += '\x01';   // framing
    return p;
}

inline std::string OpusHead(std::uint32_t preSkip, unsigned channels) {
    std::string p = "OpusHead";
    p += '\x01';
    p += static_cast<char>(channels);
    PutU16(p, preSkip);
    PutU32(p, 44100);  // the input's rate: informative only
    PutU16(p, 0);      // gain
    p += '\0';         // mapping family
    return p;
}

}  // namespace finbite_test
