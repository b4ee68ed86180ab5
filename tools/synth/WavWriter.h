#pragma once
// WavWriter: 16-bit PCM mono WAV files — a RIFF header with one "fmt " and one "data" chunk,
// little-endian whatever the host.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::synth {

class WavWriter {
public:
    static std::string Encode(const std::vector<std::int16_t>& samples, int rate);
    // Writes through a temporary file and renames it, so an interrupted build never leaves a
    // truncated clip that looks up to date. Throws std::runtime_error when the file cannot be written.
    static void Write(const std::filesystem::path& file, const std::vector<std::int16_t>& samples, int rate);
};

}  // namespace engine::synth
