/*
 * Checks how a sound file's length, rate and channel count are read from its headers, and how
 * clips are found, shared and refused. The tests write small WAV and OGG files with chosen header
 * fields into a temporary folder, then compare what AudioClip::ReadFormat or AudioClip::Load
 * returns with lengths worked out by hand. The clip cache, the resource roots and the debug log
 * outlast a single test, so the fixture clears or resets them around each one.
 */
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/scene/Resources.h"
#include "tests/engine/audio/SoundFiles.h"
#include "tests/engine/store/TempFolder.h"

using engine::AudioClip;
using engine::Debug;
using namespace finbite_test;

namespace {

class AudioClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        Debug::TakeLines();
        AudioClip::ClearCache();
    }
    void TearDown() override {
        AudioClip::ClearCache();
        // Roots set by a test name its own temporary folder, so they are emptied rather than left
        // for the next test.
        engine::Resources::SetRoots({});
        Debug::SetEcho(true);
    }

    std::filesystem::path Write(const std::string& name, const std::string& bytes) { return _dir.Write(name, bytes); }

    TempFolder _dir;
};

struct WavCase {
    const char* what;
    WavSpec spec;
    double seconds;
};

TEST_F(AudioClipTest, WavLengthIsDataBytesOverByteRate) {
    // Length is data bytes over rate * channels * bits / 8: the stereo row has 22050 * 2 * 2 =
    // 88200 bytes a second, so 22050 bytes last 0.25 s. With a zero byte rate that figure has to
    // come from the other fields. In the last two rows the header claims more data than follows,
    // and the bytes present count: 44100 / 88200 = 0.5 s, not 1 s.
    const std::vector<WavCase> cases = {
        {"mono 16-bit", {44100, 1, 16, 88200}, 1.0},
        {"stereo 16-bit", {22050, 2, 16, 22050}, 0.25},
        {"mono 8-bit", {8000, 1, 8, 4000}, 0.5},
        {"byte rate left out",
         {.rate = 8000, .channels = 1, .bits = 16, .dataBytes = 8000, .zeroByteRate = true},
         0.5},
        {"odd chunk before fmt",
         {.rate = 11025, .channels = 1, .bits = 16, .dataBytes = 11025, .extraChunkFirst = true},
         0.5},
        {"data cut short",
         {.rate = 44100, .channels = 1, .bits = 16, .dataBytes = 44100, .declaredData = 88200},
         0.5},
        {"streaming size",
         {.rate = 44100, .channels = 1, .bits = 16, .dataBytes = 22050, .declaredData = 0xFFFFFFFFu},
         0.25},
    };
    for (const WavCase& c : cases) {
        const auto file = Write("clip.wav", MakeWav(c.spec));
        const auto format = AudioClip::ReadFormat(file);
        ASSERT_TRUE(format.ok()) << c.what << ": " << format.message();
        EXPECT_NEAR(format->length, c.seconds, 1e-9) << c.what;
        EXPECT_EQ(format->frequency, static_cast<int>(c.spec.rate)) << c.what;
        EXPECT_EQ(format->channels, static_cast<int>(c.spec.channels)) << c.what;
    }
}

TEST_F(AudioClipTest, BrokenFilesAreRefusedWithAReason) {
    std::string noData = MakeWav({44100, 1, 16, 0});
    noData.resize(noData.size() - 8);  // drop the data chunk header

    std::string noFmt = "RIFF";
    PutU32(noFmt, 12);
    noFmt += "WAVEdata";
    PutU32(noFmt, 0);

    // The page itself is intact, checksum included, so the refusal has to come from the packet's
    // content. The literal is split after \x7F because a hex escape takes in the hex digits that
    // follow it, and the F of FLAC is one.
    std::string unknownCodec = OggPage(
        "\x7F"
        "FLAC....................",
        0, 1, 0, 0x02);

    const std::vector<std::pair<const char*, std::string>> cases = {
        {"no data chunk", noData},
        {"no fmt chunk", noFmt},
        {"not a sound", "hello, this is text and not a sound"},
        {"too short", "RIFF"},
        {"ogg of another codec", unknownCodec},
    };
    for (const auto& [what, bytes] : cases) {
        const auto format = AudioClip::ReadFormat(Write("bad.bin", bytes));
        EXPECT_FALSE(format.ok()) << what;
        EXPECT_FALSE(format.message().empty()) << what;
    }
    EXPECT_FALSE(AudioClip::ReadFormat(_dir / "missing.wav").ok());
}

// An OGG stream: identification page, comment page, then audio pages ending at the given granules.
std::string OggFile(const std::string& idHeader, const std::vector<std::uint64_t>& granules,
                    std::uint32_t serial = 7, std::size_t audioBytes = 100) {
    // Flag 0x02 marks the stream's first page and 0x04 its last. The two header pages take
    // sequence numbers 0 and 1, so audio starts at 2.
    std::string file = OggPage(idHeader, 0, serial, 0, 0x02);
    file += OggPage(std::string("\x03vorbis comments"), 0, serial, 1, 0);
    std::uint32_t seq = 2;
    for (std::size_t i = 0; i < granules.size(); ++i)
        file += OggPage(std::string(audioBytes, 'a'), granules[i], serial, seq++,
                        i + 1 == granules.size() ? 0x04 : 0);
    return file;
}

TEST_F(AudioClipTest, OggLengthIsTheLastGranuleOverTheRate) {
    // Granules are running totals, not counts per page: 110250 / 44100 = 2.5 s, where adding the
    // three up would give 5.5 s.
    const auto vorbis =
        AudioClip::ReadFormat(Write("v.ogg", OggFile(VorbisIdHeader(44100, 2), {44100, 88200, 110250})));
    ASSERT_TRUE(vorbis.ok()) << vorbis.message();
    EXPECT_NEAR(vorbis->length, 2.5, 1e-9);
    EXPECT_EQ(vorbis->frequency, 44100);
    EXPECT_EQ(vorbis->channels, 2);

    // Opus counts at 48 kHz and its first granules are the encoder's pre-skip, not sound.
    const auto opus =
        AudioClip::ReadFormat(Write("o.ogg", OggFile(OpusHead(312, 1), {48000, 3 * 48000 + 312})));
    ASSERT_TRUE(opus.ok()) << opus.message();
    EXPECT_NEAR(opus->length, 3.0, 1e-9);
    EXPECT_EQ(opus->frequency, 48000);
}

TEST_F(AudioClipTest, OggTailThatCannotBeTrustedFallsBackToTheLastGoodPage) {
    // A cut-off last page: its checksum fails, so the page before it tells the length.
    std::string cut = OggFile(VorbisIdHeader(22050, 1), {22050, 44100});
    // The last page keeps its header and its granule of 44100 but loses part of its body;
    // believing it would give 2 s instead of 22050 / 22050 = 1 s.
    cut.resize(cut.size() - 10);
    auto format = AudioClip::ReadFormat(Write("cut.ogg", cut));
    ASSERT_TRUE(format.ok()) << format.message();
    EXPECT_NEAR(format->length, 1.0, 1e-9);

    // A corrupted byte inside the last page.
    std::string corrupt = OggFile(VorbisIdHeader(22050, 1), {22050, 44100});
    corrupt[corrupt.size() - 3] ^= 0x55;
    format = AudioClip::ReadFormat(Write("corrupt.ogg", corrupt));
    ASSERT_TRUE(format.ok());
    EXPECT_NEAR(format->length, 1.0, 1e-9);

    // Another logical stream's page at the end, and a page on which no packet ends (granule -1).
    std::string mixed = OggFile(VorbisIdHeader(22050, 1), {22050, 66150}, 7);
    // Both added pages have good checksums, so the serial number has to rule out the first and the
    // granule the second before the search gets back to 66150 / 22050 = 3 s.
    mixed += OggPage(std::string(50, 'b'), 999999999, 8, 0, 0x06);
    mixed += OggPage(std::string(50, 'c'), ~std::uint64_t{0}, 7, 99, 0);
    format = AudioClip::ReadFormat(Write("mixed.ogg", mixed));
    ASSERT_TRUE(format.ok());
    EXPECT_NEAR(format->length, 3.0, 1e-9);

    // Damaged pages filling far more than the last 128 KiB: the whole file is searched.
    std::string longTail = OggFile(VorbisIdHeader(8000, 1), {8000, 16000});
    // Four pages of 60263 bytes make a tail of about 241 kB. Byte 40 lies in the lacing table,
    // which starts at byte 27, so flipping a bit there breaks the checksum. The good page before
    // them gives 16000 / 8000 = 2 s; a damaged one would give 11.25 s.
    for (int i = 0; i < 4; ++i) {
        std::string page = OggPage(std::string(60000, 'd'), 90000, 7, 10 + i, 0);
        page[40] ^= 0x01;
        longTail += page;
    }
    format = AudioClip::ReadFormat(Write("long.ogg", longTail));
    ASSERT_TRUE(format.ok()) << format.message();
    EXPECT_NEAR(format->length, 2.0, 1e-9);
}

TEST_F(AudioClipTest, LoadFindsResourcesByPathAndSharesTheClip) {
    Write("Resources/Audios/SE_Eat.wav", MakeWav({44100, 1, 16, 22050}));
    Write("Resources/Audios/BGM_Title.ogg", OggFile(VorbisIdHeader(44100, 2), {441000}));
    // The root is the folder that holds Resources; load paths leave out both that folder and the
    // extension, so wav and ogg are asked for alike.
    engine::Resources::SetRoots({_dir.Path()});

    const auto eat = AudioClip::Load("Audios/SE_Eat");
    ASSERT_NE(eat, nullptr);
    EXPECT_EQ(eat->name(), "SE_Eat");
    EXPECT_FLOAT_EQ(eat->length(), 0.25f);
    EXPECT_EQ(eat->loadPath(), "Audios/SE_Eat");
    EXPECT_EQ(eat->file().filename(), "SE_Eat.wav");
    EXPECT_EQ(AudioClip::Load("Audios/SE_Eat"), eat) << "one clip per path";

    const auto bgm = AudioClip::Load("Audios/BGM_Title");
    ASSERT_NE(bgm, nullptr);
    EXPECT_FLOAT_EQ(bgm->length(), 10.f);

    // A plain file path with its extension works too.
    const auto direct = AudioClip::Load((_dir / "Resources/Audios/SE_Eat.wav").string());
    ASSERT_NE(direct, nullptr);
    EXPECT_FLOAT_EQ(direct->length(), 0.25f);
    EXPECT_TRUE(Debug::TakeLines().empty());

    AudioClip::ClearCache();
    const auto again = AudioClip::Load("Audios/SE_Eat");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, eat);
}

TEST_F(AudioClipTest, MissingOrUnreadableClipIsNullWithOneLogLine) {
    // The length of 12 is passed because the literal holds zero bytes, and a plain C string would
    // end at the first. No chunks follow the header.
    Write("Resources/Audios/Broken.wav", std::string("RIFF\x04\0\0\0WAVE", 12));
    engine::Resources::SetRoots({_dir.Path()});

    for (const char* path : {"Audios/Nothing", "Audios/Broken", "/no/such/file.wav"}) {
        EXPECT_EQ(AudioClip::Load(path), nullptr) << path;
        const auto lines = Debug::TakeLines();
        ASSERT_EQ(lines.size(), 1u) << path;
        EXPECT_NE(lines[0].text.find(path), std::string::npos) << lines[0].text;
    }

    // A failure is not remembered: once the file is there it loads.
    Write("Resources/Audios/Nothing.wav", MakeWav({8000, 1, 8, 8000}));
    const auto late = AudioClip::Load("Audios/Nothing");
    ASSERT_NE(late, nullptr);
    EXPECT_FLOAT_EQ(late->length(), 1.f);
}

}  // namespace
