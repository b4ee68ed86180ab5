// The fish art: the generator's output is stable, well formed, and has every animation state the
// game plays for every fish and player skin, in a form the engine's animator loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "SvgCheck.h"
#include "engine/render/AnimatorController.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Resources.h"
#include "tools/fishgen/Generator.h"

namespace {

namespace fs = std::filesystem;
using engine::fishgen::Generator;
using engine::fishgen::Kind;
using engine::fishgen::SizeClass;
using engine::fishgen::Species;

const fs::path kSpeciesDir = fs::path(FINBITE_SOURCE_ASSETS_DIR) / "fish";
// Paths returned by the generator are relative to this folder, so joining the two gives the file
// the build wrote.
const fs::path kBuilt = fs::path(FINBITE_BUILT_ASSETS) / "Resources";

// Reads in binary so that line ends reach the comparison unchanged. A file that cannot be opened
// gives an empty string, which then differs from any non-empty generated content.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What the game asks each kind of fish to play, independent of the generator's own list.
std::vector<std::string> StatesTheGamePlays(Kind kind) {
    std::vector<std::string> states{"Move", "Turn", "Eat"};  // swimming, facing about, biting
    if (kind == Kind::Puffer) states.insert(states.end(), {"Defense", "BackToNormal"});
    if (kind == Kind::Player) states.push_back("Suck");  // the inhale ability
    return states;
}

// Builds a state name with the index padded to two digits: "Move" with 3 gives "Move_03", with 12
// "Move_12". An index of 100 or more is written in full.
std::string Indexed(const std::string& base, int index) {
    return base + "_" + (index < 10 ? "0" : "") + std::to_string(index);
}

// Loads the species once for the whole suite and hands them out read-only through species(); SetUp
// then gives each test the same resource roots.
class FishArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _species = new std::vector<Species>(Generator::LoadSpeciesFolder(kSpeciesDir)); }
    static void TearDownTestSuite() {
        delete _species;
        _species = nullptr;
    }
    void SetUp() override {
        engine::Resources::SetRoots({FINBITE_BUILT_ASSETS, FINBITE_SOURCE_ASSETS_DIR});
        // The caches outlive a single test, so sprites and controllers loaded under other roots
        // must go before this test loads its own.
        engine::Sprite::ClearCache();
        engine::AnimatorController::ClearCache();
    }
    static const std::vector<Species>& species() { return *_species; }

private:
    static inline std::vector<Species>* _species = nullptr;
};

TEST_F(FishArt, GeneratingTwiceGivesTheSameBytesAsTheBuild) {
    const auto first = Generator::RenderAll(species());
    // The species are read from disk again here, so the comparison covers the parser and the
    // folder order as well as the renderer.
    const auto second = Generator::RenderAll(Generator::LoadSpeciesFolder(kSpeciesDir));
    // Must stop the test on a mismatch: the loop indexes both lists with one counter and would run
    // past the end of a shorter second list.
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i].path, second[i].path);
        EXPECT_EQ(first[i].content, second[i].content) << first[i].path;
        // The build ran the same generator on the same species files.
        EXPECT_EQ(ReadAll(kBuilt / first[i].path), first[i].content) << first[i].path;
    }
}

TEST_F(FishArt, EveryFrameIsWellFormedAndAllFramesOfASpeciesShareOneSize) {
    for (const Species& s : species()) {
        std::optional<glm::ivec2> size;
        for (const auto& file : Generator::Render(s)) {
            // Render returns the species' animation data along with its frames; that is JSON and
            // has no image size to compare.
            if (!file.path.ends_with(".svg")) continue;
            EXPECT_EQ(finbite_test::CheckSvg(file.content), "") << file.path;
            const auto read = engine::Sprite::ReadImageSize(kBuilt / file.path);
            ASSERT_TRUE(read) << file.path;
            // The sprite's pivot is its centre: frames of different sizes would make the fish jump.
            if (!size) size = *read;
            EXPECT_EQ(*size, *read) << file.path;
        }
    }
}

TEST_F(FishArt, EveryStateTheGamePlaysIsThereForEveryFishAndSkin) {
    for (const Species& s : species()) {
        const std::string data = Generator::AnimationPath(s);
        ASSERT_TRUE(fs::exists(kBuilt / data)) << data;
        const auto controller = engine::AnimatorController::Load(data);
        ASSERT_TRUE(controller) << data << " does not load";
        const std::string move = Indexed("Move", s.index);
        // The lookup has to succeed before its result is dereferenced below. moveId is then the
        // state that the one-shot clips must lead back to.
        ASSERT_TRUE(controller->Find(move)) << data;
        const auto moveId = *controller->Find(move);
        EXPECT_EQ(controller->layers()[0].defaultState, moveId.state) << data << ": a fish starts out swimming";
        EXPECT_TRUE(controller->state(moveId).loop()) << data;

        for (const std::string& base : StatesTheGamePlays(s.kind)) {
            const std::string name = Indexed(base, s.index);
            const auto id = controller->Find(name);
            ASSERT_TRUE(id) << data << " has no state " << name;
            const auto& clip = controller->state(*id);
            // A clip without frames would let the sprite loop below pass without checking
            // anything.
            ASSERT_FALSE(clip.frames().empty()) << name;
            for (const auto& frame : clip.frames()) EXPECT_TRUE(frame.sprite) << name << ": " << frame.path << " is missing";
            if (base == "Turn" || base == "Eat" || base == "BackToNormal") {
                // One-shot states hand back to swimming.
                EXPECT_FALSE(clip.loop()) << name;
                EXPECT_EQ(clip.exit(), engine::AnimationClip::Exit::State) << name;
                EXPECT_EQ(clip.nextState(), moveId.state) << name;
            }
            if (base == "Defense") {
                // The puffer stays inflated until the game deflates it.
                EXPECT_FALSE(clip.loop()) << name;
                EXPECT_EQ(clip.exit(), engine::AnimationClip::Exit::Hold) << name;
            }
            if (base == "Suck") {
                EXPECT_TRUE(clip.loop()) << name << ": the inhale lasts as long as the charge";
            }
        }
    }
}

TEST_F(FishArt, TheCastCoversEverySizeAndTheSpecialFish) {
    std::map<SizeClass, int> bySize;
    std::set<int> skins;
    int fish = 0, puffers = 0, poisonous = 0;
    for (const Species& s : species()) {
        if (s.kind == Kind::Player) {
            skins.insert(s.index);
            EXPECT_TRUE(s.facesLeft) << s.name << ": the player's art faces left";
            // Skins stay out of the counts below, so the player's art cannot make up for a missing
            // size or special fish.
            continue;
        }
        EXPECT_FALSE(s.facesLeft) << s.name << ": a fish's art faces right";
        ++fish;
        ++bySize[s.size];
        puffers += s.kind == Kind::Puffer;
        poisonous += s.poisonous;
    }
    EXPECT_GE(fish, 16);
    // A size that no fish has is absent from the map; the lookup adds it as 0, so the check fails
    // and prints the size's name.
    for (SizeClass size : {SizeClass::Small, SizeClass::Normal, SizeClass::Big, SizeClass::Monster})
        EXPECT_GE(bySize[size], 1) << engine::fishgen::SizeClassName(size);
    EXPECT_GE(puffers, 1);
    EXPECT_GE(poisonous, 1);
    // Skin 1 is the player's default; at least one more to choose from.
    EXPECT_TRUE(skins.contains(1));
    EXPECT_GE(skins.size(), 2u);
}

TEST(FishSpecies, BadFilesAreRejectedWithTheLine) {
    const std::string base = "name = X\nkind = fish\nsize = Small\nindex = 3\n";
    struct Case {
        std::string text;
        const char* message;
    };
    // Messages are matched as substrings. A second index is refused even though its value differs,
    // and the last two cases hold pairs of values that conflict with each other, such as a start
    // of 0.8 with an end of 0.2.
    const Case cases[] = {
        {base + "color.top = #12345\n", "x.fish:5: 'color.top' is not a colour"},
        {base + "colour.top = #123456\n", "x.fish:5: unknown key 'colour.top'"},
        {base + "index = 4\n", "x.fish:5: 'index' is given twice"},
        {base + "body.height = 7\n", "x.fish:5: 'body.height' must be between"},
        {base + "body.height = 0.5x\n", "'body.height' is not a number"},
        {base + "tail.shape = star\n", "'tail.shape' must be one of"},
        {base + "just words\n", "x.fish:5: expected 'key = value'"},
        {"kind = fish\nsize = Small\nindex = 3\n", "'name' is missing"},
        {"name = A B\n", "may hold only letters"},
        {base + "dorsal.start = 0.8\ndorsal.end = 0.2\n", "'dorsal.start' must lie before"},
        {base + "body.length = 0.8\ntail.length = 0.3\n", "longer than the canvas"},
    };
    for (const Case& c : cases) {
        // Reaching ADD_FAILURE means that nothing was thrown. An exception of a type other than
        // SpeciesError is not caught here; GoogleTest reports it as a failure and the remaining
        // cases are not run.
        try {
            engine::fishgen::ParseSpecies(c.text, "x.fish");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const engine::fishgen::SpeciesError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A colour is a value, not a comment; "# " after a value is one.
    const Species s = engine::fishgen::ParseSpecies(base + "color.top = #a0b1c2 # teal\n", "x.fish");
    EXPECT_EQ(s.top.Hex(), "#a0b1c2");
}

TEST(FishSpecies, TwoFishWithOneIndexAreRejected) {
    const fs::path dir = fs::temp_directory_path() / "finbite_fishgen_dup";
    // A run that was cut short may have left files here, and an extra species file would change
    // the outcome.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // folder is loaded.
    std::ofstream(dir / "a.fish") << "name = A\nkind = fish\nsize = Small\nindex = 3\n";
    // Puffers share their numbering with plain fish, so index 3 clashes in spite of the different
    // kind.
    std::ofstream(dir / "b.fish") << "name = B\nkind = puffer\nsize = Normal\nindex = 3\n";
    // A skin may reuse a fish's number: the two are told apart by their animation files.
    std::ofstream(dir / "c.fish") << "name = C\nkind = player\nsize = Small\nindex = 3\nfaces = left\n";
    try {
        Generator::LoadSpeciesFolder(dir);
        ADD_FAILURE() << "two fish with index 3 were accepted";
    } catch (const engine::fishgen::SpeciesError& e) {
        // The message blames b.fish, so a.fish has to be taken first. Directory iteration promises
        // no order, so the loader cannot rely on it for this.
        EXPECT_NE(std::string(e.what()).find("b.fish: index 3 is already used by a.fish"), std::string::npos) << e.what();
    }
    fs::remove(dir / "b.fish");
    EXPECT_EQ(Generator::LoadSpeciesFolder(dir).size(), 2u);
    fs::remove_all(dir);
}

TEST(FishGeneratorOutput, StaleFilesOfEarlierRunsAreRemoved) {
    const fs::path dir = fs::temp_directory_path() / "finbite_fishgen_stale";
    fs::remove_all(dir);
    fs::create_directories(dir / "Sprites/Fish/Gone");
    // Plays the part of a species that no longer exists: nothing rendered below belongs in the
    // Gone folder, so Write has to delete this file itself.
    std::ofstream(dir / "Sprites/Fish/Gone/Move_0.svg") << "<svg/>";
    std::ofstream(dir / "Sprites/keep.svg") << "<svg/>";  // not a generated folder
    const Species s = engine::fishgen::ParseSpecies("name = A\nkind = fish\nsize = Small\nindex = 3\n", "a.fish");
    Generator::Write(Generator::Render(s), dir);
    EXPECT_FALSE(fs::exists(dir / "Sprites/Fish/Gone/Move_0.svg"));
    // keep.svg sits directly in Sprites, beside the Fish folder, so this shows that the clean-up
    // does not reach beyond the generator's own folders there.
    EXPECT_TRUE(fs::exists(dir / "Sprites/keep.svg"));
    EXPECT_TRUE(fs::exists(dir / "Sprites/Fish/A/Move_0.svg"));
    EXPECT_TRUE(fs::exists(dir / "Animations/Fish/A.json"));
    fs::remove_all(dir);
}

}  // namespace
