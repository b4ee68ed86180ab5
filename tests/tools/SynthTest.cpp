// The sound synthesizer: recipe errors say where and why, rendering is byte-for-byte repeatable,
// the WAV files are well formed and as long as their recipes, loops join without a click, and
// every clip the game plays exists — with five pieces of music that are really five.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "WavCheck.h"
#include "engine/audio/AudioClip.h"
#include "tools/synth/Recipe.h"
#include "tools/synth/Renderer.h"
#include "tools/synth/WavWriter.h"

namespace {

namespace fs = std::filesystem;
using engine::synth::Recipe;
using engine::synth::RecipeError;
using engine::synth::Renderer;
using engine::synth::WavWriter;

const fs::path kRecipes = fs::path(FINBITE_SOURCE_ASSETS_DIR) / "sounds";
const fs::path kBuilt = fs::path(FINBITE_BUILT_ASSETS) / "Resources" / "Audios";

// Every clip the game asks for, written out here rather than taken from the recipe folder, so a
// missing or misnamed recipe fails.
const std::vector<std::string> kEffects = {
    "SE_BurstSpeed",   "SE_Button",        "SE_Clear",         "SE_Eat_5",         "SE_Eat_Before",
    "SE_Eat_Big",      "SE_Eat_Normal",    "SE_Eat_Pearl",     "SE_Eat_Small",     "SE_FuryEnd",
    "SE_FuryStart",    "SE_GameOver",      "SE_GameOver_1",    "SE_Get_Item",      "SE_GetJellyFish",
    "SE_JumpToWater",  "SE_MadnessDouble", "SE_MadnessEating", "SE_Mermaid",       "SE_Mine_Explode",
    "SE_MonsterFish",  "SE_OysterBite",    "SE_Player_Poison", "SE_PlayerDash",    "SE_PlayPopup",
    "SE_Puffer_Bounce", "SE_SchoolEat",    "SE_SpeedEnd",      "SE_SpeedStart",    "SE_StunBubble",
    "SE_SuckSound",    "SE_UpLevel",       "SE_WaterFlow",     "SE_Wave_1",        "SE_Wave_2",
    "SFX_A5_Coin_Pickup", "SFX_B1_Coin_Explosion", "SE_Fail"};
const std::vector<std::string> kMusic = {"BGM_Title", "BGM_Game_1", "BGM_Game_2", "BGM_Game_3", "BGM_BonusStage"};
// Clips the game plays on repeat for as long as a state lasts.
const std::set<std::string> kLoopingEffects = {"SE_FuryStart", "SE_WaterFlow"};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string RenderBytes(const Recipe& r) { return WavWriter::Encode(Renderer::Render(r), r.rate); }

// --- Recipe errors -------------------------------------------------------------------------------

struct BadRecipe {
    const char* text;
    int line;
    const char* reason;  // a part of the message
};
// Listed by the fault it shows (letters, digits and spaces only, so test runners take the name as it is),
// not by its bytes, which change from build to build.
void PrintTo(const BadRecipe& c, std::ostream* os) {
    std::string readable;
    for (const char* p = c.reason; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)) || *p == ' ') readable += *p;
    *os << "line " << c.line << " " << readable;
}

class RecipeErrors : public ::testing::TestWithParam<BadRecipe> {};

TEST_P(RecipeErrors, NameFileLineAndReason) {
    const BadRecipe& c = GetParam();
    try {
        Recipe::Parse(c.text, "fixture.txt");
        FAIL() << "parsed without error:\n" << c.text;
    } catch (const RecipeError& e) {
        EXPECT_EQ(e.source(), "fixture.txt");
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()), "fixture.txt:" + std::to_string(c.line) + ": " + e.reason());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Synth, RecipeErrors,
    ::testing::Values(
        BadRecipe{"rate 48000\n", 1, "rate must be 44100 or 22050"},
        BadRecipe{"frobnicate 3\n", 1, "unknown directive 'frobnicate'"},
        BadRecipe{"instrument a wave=sqare\n", 1, "wave=sqare: expected sine, square, saw, triangle or noise"},
        BadRecipe{"instrument a freq=440 decay=-1\nplay a at=0\n", 1, "decay=-1: out of range"},
        BadRecipe{"instrument a freq=440 bogus=1\n", 1, "unknown instrument key 'bogus'"},
        BadRecipe{"instrument a freq=440\ninstrument a freq=220\n", 2, "instrument 'a' is defined twice"},
        BadRecipe{"instrument a freq=440\n\n# a comment\nplay b at=0\n", 4, "unknown instrument 'b'"},
        BadRecipe{"instrument a freq=440\nplay a at=0 dur=x\n", 2, "dur 'x' is not a number"},
        BadRecipe{"instrument a\nplay a at=0\n", 2, "instrument 'a' has no freq"},
        BadRecipe{"instrument a freq=440\nloop\nplay a at=0\n", 2, "a loop needs a 'length' or 'bars'"},
        BadRecipe{"instrument a freq=440\n", 1, "plays nothing"},
        BadRecipe{"length 1\ninstrument a freq=440\nplay a at=2\n", 3, "starts after the clip ends"},
        BadRecipe{"instrument a freq=440\nseq a: x\n", 2, "'seq' needs a tempo first"},
        BadRecipe{"tempo 120\ninstrument a freq=440\nseq a: x . . . | x x\n", 3,
                  "bar 1 of 'a' has 4 steps, expected 16"},
        BadRecipe{"tempo 120\ninstrument a freq=440\nseq a: x . - .\n", 3, "'-' after a rest holds nothing"},
        BadRecipe{"tempo 120\ninstrument a freq=440\nseq a: - x\n", 3, "cannot start with '-'"},
        BadRecipe{"tempo 120\ninstrument a freq=440\nseq a: C4 H4\n", 3, "'H4' is not a note"},
        BadRecipe{"tempo 120\nbars 1\ninstrument a freq=440\nseq a x2: x . . . x . . . x . . . x . . .\n", 4,
                  "32 steps, longer than the song's 16"},
        BadRecipe{"tempo 120\nchord C4 C4+E4\n", 2, "must be a name that is not a note"},
        BadRecipe{"tempo 120\ntempo 130\n", 2, "'tempo' is given twice"}));

TEST(Synth, MissingRecipeFileNamesThePath) {
    try {
        Recipe::Load("/nonexistent/SE_Nothing.txt");
        FAIL();
    } catch (const RecipeError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/SE_Nothing.txt"), std::string::npos) << e.what();
    }
}

// A sharp inside a note is not a comment; "# " after a space is.
TEST(Synth, CommentsDoNotEatSharps) {
    const Recipe r = Recipe::Parse("tempo 120\ninstrument a wave=sine  # a plain tone\nseq a: F#4 . C#5 .  # two\n", "f");
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].midi, 66);
    EXPECT_EQ(r.events[1].midi, 73);
    EXPECT_NEAR(r.events[0].hz, 369.994, 0.001);
}

// --- Determinism ---------------------------------------------------------------------------------

// Noise, glides, resonance, frequency modulation, unison, drive and echo: every path that could
// pick up run-to-run differences.
const char* const kBusyRecipe =
    "seed 7\n"
    "tempo 150\n"
    "instrument n wave=noise resonant=300>4000 q=5 mode=band attack=0.01 decay=0.1 sustain=0.4 release=0.1\n"
    "instrument t wave=saw unison=3 detune=20 fm=2:3>0 drive=2 lowpass=3000>400 highpass=80 vibrato=6:30 "
    "tremolo=5:0.5 echo=0.05:0.5:0.4 drop=12:0.01\n"
    "instrument h wave=noise freq=3000 attack=0.001 decay=0.05 sustain=0 release=0.01\n"
    "seq t: C4 - E4 . G4+B4 - - .\n"
    "seq h: x o X x . . x .\n"
    "play n at=0.05 dur=0.3\n";

TEST(Synth, SameRecipeRendersTheSameBytes) {
    const Recipe r = Recipe::Parse(kBusyRecipe, "busy.txt");
    const std::string first = RenderBytes(r);
    EXPECT_EQ(first, RenderBytes(Recipe::Parse(kBusyRecipe, "busy.txt")));
    std::string reseeded = kBusyRecipe;
    reseeded.replace(reseeded.find("seed 7"), 6, "seed 8");
    EXPECT_NE(first, RenderBytes(Recipe::Parse(reseeded, "busy.txt"))) << "the seed must reach the noise";
}

// The build rendered the clips in other processes (and maybe another compiler's build of the
// synthesizer shares this folder); a fresh render here must give the very same files.
TEST(Synth, BuiltClipsMatchAFreshRender) {
    std::vector<std::string> all = kEffects;
    all.insert(all.end(), kMusic.begin(), kMusic.end());
    for (const std::string& name : all) {
        const fs::path built = kBuilt / (name + ".wav");
        if (!fs::exists(built)) continue;  // reported by EveryClipTheGamePlaysIsBuilt
        EXPECT_TRUE(ReadAll(built) == RenderBytes(Recipe::Load(kRecipes / (name + ".txt")))) << name;
    }
}

// --- WAV files -----------------------------------------------------------------------------------

TEST(Synth, WavHeaderIsValidAndLengthMatchesTheRecipe) {
    const Recipe r = Recipe::Parse("length 0.5\ninstrument a freq=440 release=0.2\nplay a at=0.1 dur=0.2\n", "f");
    ASSERT_EQ(r.frames, 22050);
    const fs::path file = fs::temp_directory_path() / "finbite_synth_header_test.wav";
    WavWriter::Write(file, Renderer::Render(r), r.rate);
    const finbite_test::Wav w = finbite_test::ReadFile(file.string());
    ASSERT_EQ(w.error, "");
    EXPECT_EQ(w.rate, 44100);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.samples.size(), 22050u);
    // The engine reads the same header the same way.
    const auto format = engine::AudioClip::ReadFormat(file);
    ASSERT_TRUE(format.ok()) << format.error().message();
    EXPECT_DOUBLE_EQ(format.value().length, 0.5);
    EXPECT_EQ(format.value().frequency, 44100);
    EXPECT_EQ(format.value().channels, 1);
    fs::remove(file);
}

// Without a length the clip lasts until the last note's release and echoes have died away.
TEST(Synth, ClipWithoutLengthEndsAfterItsLastTail) {
    const Recipe r = Recipe::Parse(
        "rate 22050\ninstrument a freq=440 release=0.1 echo=0.1:0.5:0.5\nplay a at=0.2 dur=0.3\n", "f");
    // Start 0.2 s; held 0.3 s; release 0.1 s; echoes at 0.1 s until 0.5^n < 0.001: ten of them.
    const auto expected = static_cast<std::int64_t>(0.2 * 22050) + static_cast<std::int64_t>(std::ceil(1.4 * 22050)) + 1;
    EXPECT_EQ(r.frames, expected);
    const auto samples = Renderer::Render(r);
    ASSERT_EQ(static_cast<std::int64_t>(samples.size()), expected);
    EXPECT_EQ(samples[static_cast<std::size_t>(0.2 * 22050) - 1], 0) << "nothing sounds before the note";
    EXPECT_NE(*std::max_element(samples.begin(), samples.end()), 0);
}

// --- Loops ---------------------------------------------------------------------------------------

// A 331 Hz tone held over a 0.25 s loop ends three quarters into a cycle — at full swing. Only a
// loop that carries the note's tail around to the start joins it smoothly.
TEST(Synth, LoopJoinsItsEndToItsStart) {
    const char* text =
        "length 0.25\nloop\n"
        "instrument tone wave=sine freq=331 attack=0.05 release=0.05 curve=linear\n"
        "play tone at=0 dur=0.25\n";
    const auto looped = Renderer::Render(Recipe::Parse(text, "loop.txt"));
    // The largest step of a full-scale 331 Hz sine at 44100 Hz is 2*pi*331/44100 * 29490 ~ 1390.
    EXPECT_LE(finbite_test::JoinDelta(looped), 1400);
    EXPECT_GT(std::abs(looped.back()), 20000) << "the fixture must end at full swing to mean anything";

    std::string once = text;
    once.erase(once.find("loop\n"), 5);
    const auto cut = Renderer::Render(Recipe::Parse(once, "once.txt"));
    EXPECT_EQ(cut.front(), 0);
    EXPECT_EQ(cut.back(), 0) << "a clip that does not loop fades out instead of ending on a cut";
}

// --- The game's clips ----------------------------------------------------------------------------

TEST(Synth, EveryClipTheGamePlaysIsBuilt) {
    std::vector<std::string> all = kEffects;
    all.insert(all.end(), kMusic.begin(), kMusic.end());
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        const fs::path recipeFile = kRecipes / (name + ".txt");
        ASSERT_TRUE(fs::exists(recipeFile)) << "no recipe " << recipeFile;
        const Recipe r = Recipe::Load(recipeFile);
        const finbite_test::Wav w = finbite_test::ReadFile((kBuilt / (name + ".wav")).string());
        ASSERT_EQ(w.error, "");
        EXPECT_EQ(w.rate, r.rate);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(static_cast<std::int64_t>(w.samples.size()), r.frames);
        const auto peak = std::max_element(w.samples.begin(), w.samples.end(),
                                           [](int a, int b) { return std::abs(a) < std::abs(b); });
        EXPECT_GT(std::abs(*peak), 10000) << "the clip is (almost) silent";
        const bool music = name.rfind("BGM_", 0) == 0;
        EXPECT_EQ(r.loop, music || kLoopingEffects.count(name) == 1);
        if (music) EXPECT_GE(r.Seconds(), 30.0);
        else EXPECT_LE(r.Seconds(), 5.0) << "an effect should be short";
    }
}

// Every looping clip — the music and the looping effects — wraps without a jump larger than the
// clip's own steps between neighbouring samples.
TEST(Synth, BuiltLoopsJoinWithoutAClick) {
    std::vector<std::string> loops(kLoopingEffects.begin(), kLoopingEffects.end());
    loops.insert(loops.end(), kMusic.begin(), kMusic.end());
    for (const std::string& name : loops) {
        const finbite_test::Wav w = finbite_test::ReadFile((kBuilt / (name + ".wav")).string());
        ASSERT_EQ(w.error, "") << name;
        EXPECT_LE(finbite_test::JoinDelta(w.samples), finbite_test::DeltaQuantile(w.samples, 0.99)) << name;
    }
}

// The five pieces differ in tempo, in the notes they use and in how they sound: a copy, a copy at
// another tempo, or a copy in another key each fails at least one of these.
TEST(Synth, MusicTracksAreEachTheirOwn) {
    struct Track {
        std::string name;
        Recipe recipe;
        finbite_test::Wav wav;
        std::vector<double> profile;
        std::vector<double> pitchClasses;
    };
    std::vector<Track> tracks;
    for (const std::string& name : kMusic) {
        Track t{name, Recipe::Load(kRecipes / (name + ".txt")), finbite_test::ReadFile((kBuilt / (name + ".wav")).string()), {}, std::vector<double>(12, 0.0)};
        ASSERT_EQ(t.wav.error, "") << name;
        t.profile = finbite_test::OctaveProfile(t.wav.samples, t.wav.rate);
        for (const auto& e : t.recipe.events)
            if (e.midi >= 0) t.pitchClasses[static_cast<std::size_t>(e.midi % 12)] += e.gateSeconds;
        tracks.push_back(std::move(t));
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        for (std::size_t j = i + 1; j < tracks.size(); ++j) {
            const Track& a = tracks[i];
            const Track& b = tracks[j];
            SCOPED_TRACE(a.name + " vs " + b.name);
            EXPECT_NE(a.recipe.tempo, b.recipe.tempo);
            double dot = 0, na = 0, nb = 0;
            for (std::size_t k = 0; k < 12; ++k) {
                dot += a.pitchClasses[k] * b.pitchClasses[k];
                na += a.pitchClasses[k] * a.pitchClasses[k];
                nb += b.pitchClasses[k] * b.pitchClasses[k];
            }
            EXPECT_LT(dot / std::sqrt(na * nb), 0.95) << "the same notes: a copy at another tempo?";
            EXPECT_GT(finbite_test::ProfileDistance(a.profile, b.profile), 1.5) << "the same sound: a copy in another key?";
            EXPECT_LT(std::abs(finbite_test::Correlation(a.wav.samples, b.wav.samples, 10 * 22050)), 0.2);
        }
    }
}

}  // namespace
