/*
 * Builds a complete WAV image in memory, then puts it on disk. The helpers append to one string,
 * so the order of calls in Encode is the file layout.
 */
#include "tools/synth/WavWriter.h"

#include <fstream>
#include <stdexcept>

namespace engine::synth {

namespace {

void Put32(std::string& out, std::uint32_t v) {
    // Shifts work on the value, not its memory, so 44100 (0xAC44) goes out as 44 AC 00 00 on any
    // host.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

std::string WavWriter::Encode(const std::vector<std::int16_t>& samples, int rate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36, so 3 samples give 36 + 6 =
    // 42.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<std::uint32_t>(rate));
    Put32(out, static_cast<std::uint32_t>(rate) * 2);  // byte rate
    Put16(out, 2);                                      // block align
    Put16(out, 16);                                     // bits per sample
    out += "data";
    Put32(out, dataBytes);
    for (const std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

void WavWriter::Write(const std::filesystem::path& file, const std::vector<std::int16_t>& samples, int rate) {
    const std::string bytes = Encode(samples, rate);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::filesystem::path temp = file;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes buffered bytes, so a failed open, write or flush shows in the check
        // below, before the rename can replace the target.
        out.close();
        if (!out) throw std::runtime_error("cannot write " + temp.string());
    }
    std::filesystem::rename(temp, file);
}

}  // namespace engine::synth
