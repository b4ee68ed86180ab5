#pragma once
// AudioClip: a sound asset as the game sees it — a name, a length and the file the mixer plays.
//
// Headless, loading a clip reads only the file's header, never the samples:
//   WAV  the RIFF "fmt " and "data" chunks: length = data bytes / byte rate (a data chunk that claims
//        more bytes than the file holds counts only the bytes that are there);
//   OGG  Vorbis or Opus: the sample rate from the first page, the sample count from the granule
//        position of the stream's last intact page (checksum verified, so a cut-off file reports what
//        it can play); Opus counts at 48 kHz less its pre-skip.
// Clips are immutable and shared: Load keeps one per path for the whole session.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {

class AudioClip {
public:
    // What a file's header says.
    struct Format {
        double length = 0.0;  // seconds
        int frequency = 0;    // samples per second per channel
        int channels = 0;
    };

    // A clip with a known length (generated sounds, tests). `file` may be empty.
    AudioClip(std::string name, double length, std::filesystem::path file = {}, int frequency = 0,
              int channels = 0);

    // The clip for `path`: a resource path ("Audios/SE_Eat", found under Resources with .wav or .ogg),
    // or a file path with its extension. Null, with one log line, when there is no such file or its
    // header cannot be read; failures are not remembered, so a file that appears later still loads.
    // Thread-safe.
    static std::shared_ptr<const AudioClip> Load(std::string_view path);
    // Reads a WAV or OGG header (chosen by the file's first bytes, not its name).
    static Result<Format> ReadFormat(const std::filesystem::path& file);
    // Forgets every cached clip (clips still held elsewhere live on).
    static void ClearCache();

    // The file name without its extension ("SE_Eat").
    const std::string& name() const { return _name; }
    float length() const { return static_cast<float>(_length); }
    double lengthExact() const { return _length; }
    const std::filesystem::path& file() const { return _file; }
    // The path it was loaded by (empty for a clip made in code); scene data writes a clip back this way.
    const std::string& loadPath() const { return _loadPath; }
    int frequency() const { return _frequency; }
    int channels() const { return _channels; }

private:
    std::string _name;
    double _length;
    std::filesystem::path _file;
    std::string _loadPath;
    int _frequency;
    int _channels;
};

}  // namespace engine
