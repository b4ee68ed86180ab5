// Play records: what a play did, frame by frame, replays to the same state; a record that was changed
// or cut short says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/driver/PlayRecord.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"

using namespace engine;
using ::testing::HasSubstr;

namespace {

// Follows the pointer while it is held, drifts by a random step every frame, and counts key presses in
// the saved store: input, randomness and saved values all shape where it ends.
class Drifter : public Behaviour {
public:
    static void Reflect(TypeInfo<Drifter>&) {}
    void Update() override {
        glm::vec3 p = transform().localPosition();
        if (Input::GetMouseButton(0)) p = Input::mousePosition() * 0.01f;
        p.x += Random::Range(-0.1f, 0.1f);
        transform().SetLocalPosition(p);
        if (Input::GetKeyDown(Key::Space)) Prefs::SetInt("presses", Prefs::GetInt("presses") + 1);
        transform().SetLocalEulerZ(static_cast<float>(Prefs::GetInt("presses")) * 10.f);
    }
};
FINBITE_REGISTER_COMPONENT(Drifter)

class PlayRecordTest : public ::testing::Test {
protected:
    PlayRecordTest() {
        Debug::SetEcho(false);
        Input::Reset();
        std::random_device rd;
        root = std::filesystem::temp_directory_path() / ("finbite-play-" + std::to_string(rd()));
        std::filesystem::create_directories(root / "Scenes");
        std::ofstream(root / "Scenes" / "Pond.json")
            << R"({"objects": [ {"name": "A", "components": [ {"type": "Drifter"} ]},
                                {"name": "B", "components": [ {"type": "Drifter"} ]} ]})";
        Resources::SetRoots({root});
        Prefs::Open(root / "prefs.db");
        Prefs::DeleteAll();
    }
    ~PlayRecordTest() override {
        Input::SetEventTap({});
        Prefs::Close();
        Resources::SetRoots({});
        Screen::Reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // Starts the play as a replay would: saved values, seed, then the scene.
    static void Begin(Runtime& rt, const PlayStart& start) {
        Prefs::DeleteAll();
        ASSERT_TRUE(PlayStart::RestoreSaved(start.saved));
        Random::InitState(start.seed);
        rt.scenes.SetBuildList({start.scene});
        ASSERT_TRUE(rt.scenes.TryLoadNow(start.scene, LoadSceneMode::Single).ok());
    }

    // Records 700 frames (past the first check) of presses, drags and keys; returns the end state.
    std::string Record(const std::filesystem::path& file) {
        Prefs::SetInt("presses", 2);
        PlayStart start;
        start.seed = 11;
        start.scene = "Pond";
        start.screenWidth = Screen::width();
        start.screenHeight = Screen::height();
        start.saved = PlayStart::SnapshotSaved();
        Runtime rt;
        Begin(rt, start);
        ScriptedInput input;
        auto recorder = PlayRecorder::Open(file, start, rt);
        EXPECT_TRUE(recorder) << recorder.message();
        for (int f = 0; f < 700; ++f) {
            if (f % 50 == 3) input.PointerDown(static_cast<float>(f), 40.f);
            if (f % 50 == 9) input.PointerMove(static_cast<float>(f) + 0.25f, 80.f);
            if (f % 50 == 20) input.PointerUp(static_cast<float>(f), 80.f);
            if (f % 97 == 5) input.KeyPress(Key::Space);
            // A window's frames are uneven; the record keeps each one's length.
            rt.Step(f % 7 == 0 ? 0.02f : 1.f / 60.f);
        }
        (*recorder)->Finish();
        return StateDigest(rt.world);
    }

    std::filesystem::path root;
};

TEST_F(PlayRecordTest, AReplayPassesThroughTheSameStatesToTheSameEnd) {
    const auto file = root / "play.rec";
    const std::string recorded = Record(file);

    auto replay = PlayReplay::Load(file);
    ASSERT_TRUE(replay) << replay.message();
    EXPECT_EQ(replay->start().seed, 11u);
    EXPECT_EQ(replay->start().saved, nlohmann::json::parse(R"([["presses", "int", 2]])"));
    Runtime rt;
    Begin(rt, replay->start());
    auto outcome = replay->Run(rt);
    ASSERT_TRUE(outcome) << outcome.message();
    EXPECT_EQ(outcome->frames, 700);
    EXPECT_TRUE(outcome->ended);
    EXPECT_EQ(outcome->state, recorded);
    EXPECT_EQ(Prefs::GetInt("presses"), 2 + 2 * 8) << "every recorded key press was replayed, seen by both";
}

// Changing one input of the record, or starting from other saved values, makes the replay stray, and
// it says where.
TEST_F(PlayRecordTest, AReplayThatStraysSaysWhere) {
    const auto file = root / "play.rec";
    Record(file);
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();

    // The pointer's last drag goes elsewhere: only the end state can tell.
    const auto last = text.rfind("[1,0,659.25,80.0,0]");
    ASSERT_NE(last, std::string::npos) << text.substr(0, 400);
    std::string moved = text;
    moved.replace(last, 19, "[1,0,669.25,80.0,0]");
    std::ofstream(root / "moved.rec") << moved;
    auto replay = PlayReplay::Load(root / "moved.rec");
    ASSERT_TRUE(replay) << replay.message();
    {
        Runtime rt;
        Begin(rt, replay->start());
        auto outcome = replay->Run(rt);
        ASSERT_FALSE(outcome);
        EXPECT_THAT(outcome.message(), HasSubstr("ended in another state than the recorded play"));
    }

    // Another seed: the first check, at frame 600, already differs.
    std::string reseeded = text;
    reseeded.replace(reseeded.find("\"seed\":11"), 9, "\"seed\":12");
    std::ofstream(root / "reseeded.rec") << reseeded;
    replay = PlayReplay::Load(root / "reseeded.rec");
    ASSERT_TRUE(replay) << replay.message();
    Runtime rt;
    Begin(rt, replay->start());
    auto outcome = replay->Run(rt);
    ASSERT_FALSE(outcome);
    EXPECT_THAT(outcome.message(), HasSubstr("left the recorded play between frames 0 and 600"));
}

// A run that died mid-play leaves a record without its end and maybe half a last line: everything
// before replays.
TEST_F(PlayRecordTest, ARecordCutShortReplaysWhatItHas) {
    const auto file = root / "play.rec";
    Record(file);
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    text = text.substr(0, text.find("{\"check\""));  // before frame 600's check
    text += "{\"e\":[[0,0,1";                           // a line the crash cut
    std::ofstream(root / "cut.rec") << text;
    auto replay = PlayReplay::Load(root / "cut.rec");
    ASSERT_TRUE(replay) << replay.message();
    Runtime rt;
    Begin(rt, replay->start());
    auto outcome = replay->Run(rt);
    ASSERT_TRUE(outcome) << outcome.message();
    EXPECT_FALSE(outcome->ended);
    EXPECT_GT(outcome->frames, 500);
    EXPECT_LE(outcome->frames, 600);
}

TEST_F(PlayRecordTest, ABrokenRecordNamesTheLineAtFault) {
    const std::string start =
        R"({"finbite-play":1,"seed":1,"scene":"Pond","stage":null,"screen":[1334,750],"window":false,"saved":[]})";
    const std::pair<std::string, const char*> cases[] = {
        {"", "an empty play record"},
        {R"({"objects": []})", ":1: not a play record"},
        {R"({"finbite-play":2})", ":1: a play record of format 2"},
        {start + "\n{\"f\":3}\n{\"f\":2}\n{\"f\":4}", ":3: a frame line needs \"f\", a frame after the one before"},
        {start + "\n{\"f\":1,\"e\":[[99,0,0,0,0]]}\n{\"end\":1,\"state\":\"x\"}", ":2: unknown event type 99"},
        {start + "\n{\"f\":1,\"dt\":1e400}\n{\"end\":1,\"state\":\"x\"}", ":2: not valid JSON"},
        {start + "\n{\"f\":1,\"dt\":-1}\n{\"end\":1,\"state\":\"x\"}", ":2: \"dt\" must be seconds from 0 to 10"},
        {start + "\n{\"f\":1,\"jump\":1}\n{\"end\":1,\"state\":\"x\"}", ":2: unknown key 'jump'"},
    };
    for (const auto& [text, why] : cases) {
        std::ofstream(root / "bad.rec") << text;
        auto replay = PlayReplay::Load(root / "bad.rec");
        ASSERT_FALSE(replay) << why;
        EXPECT_THAT(replay.message(), HasSubstr(why));
    }
    EXPECT_THAT(PlayReplay::Load(root / "none.rec").message(), HasSubstr("cannot read the play record"));
}

}  // namespace
