/*
 * Feeds text scripts to the driver and checks the JSON answers, as well as the engine state the
 * commands leave behind. The fixture writes a few scene files to a temporary folder, points the
 * resources and the preferences there and builds a runtime around them. A script then goes through
 * Run, which returns one parsed answer for each answered command, so the tests find an answer by
 * its command's position. Two small components, Gauge and Probe, let scripts read and change
 * values and show what input a frame saw. Much of the engine state is static, so the fixture
 * resets it around each test. The last tests cover the command line parser and the argument
 * splitter without the fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Trace.h"
#include "engine/driver/CommandLine.h"
#include "engine/driver/Driver.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

using namespace engine;
using ::testing::HasSubstr;

namespace {

// A component the driver can read, write and call, and that watches the pointer.
class Gauge : public Behaviour {
public:
    // The names given here are the ones scripts and scene files use for the members, as in `get
    // Gauge level` or "level": 3.
    static void Reflect(TypeInfo<Gauge>& t) {
        t.Field("level", &Gauge::level)
            .Field("scale", &Gauge::scale)
            .Field("pressed", &Gauge::pressed)
            .Method("Fill", &Gauge::Fill);
    }
    int level = 0;
    glm::vec2 scale{1.f, 1.f};
    int pressed = 0;
    // Returns the level after the change, so `call Gauge Fill 4` on a level of 3 answers 7.
    int Fill(int by) { return level += by; }
    void Update() override {
        // Counts the press itself, not the frames it is held, so a longer hold still adds one.
        if (Input::GetMouseButtonDown(0)) ++pressed;
    }
};
FINBITE_REGISTER_COMPONENT(Gauge)

// What the probe saw in each frame it ran, e.g. "3 Space:DH ptr:U @50,60": the frame, then for the Space
// key and the primary pointer D (down this frame), H (held), U (up this frame) or - (none of them), then
// the pointer's position.
std::vector<std::string> g_seen;

class Probe : public Behaviour {
public:
    static void Reflect(TypeInfo<Probe>&) {}
    void Update() override {
        const auto flags = [](bool down, bool held, bool up) {
            // The first frame of a press is both down and held and reads "DH". The release frame
            // is no longer held and reads "U".
            std::string f = std::string(down ? "D" : "") + (held ? "H" : "") + (up ? "U" : "");
            return f.empty() ? std::string("-") : f;
        };
        const glm::vec3 at = Input::mousePosition();
        g_seen.push_back(std::to_string(Time::frameCount()) + " Space:" +
                         flags(Input::GetKeyDown(Key::Space), Input::GetKey(Key::Space), Input::GetKeyUp(Key::Space)) +
                         " ptr:" +
                         flags(Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)) +
                         " @" + std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y)));
    }
};
FINBITE_REGISTER_COMPONENT(Probe)

int g_counter = 0;
// The range spans about a billion values, so two unrelated draws are very unlikely to be equal.
// The seed test depends on that.
int Draw() { return Random::Range(0, 1 << 30); }
FINBITE_REGISTER(RegisterStatic("DriverTestStatics", [](StaticInfo& s) {
    s.Property("Counter", [] { return g_counter; }, [](int v) { g_counter = v; }).Method("Draw", &Draw);
}))

class DriverTest : public ::testing::Test {
protected:
    DriverTest() {
        Debug::SetEcho(false);
        // Nothing left over from an earlier test: no queued input, trace or log lines.
        Input::Reset();
        Trace::Clear();
        Debug::TakeLines();
        g_seen.clear();
        // A random folder name keeps test processes that run at the same time out of each other's
        // files.
        std::random_device rd;
        root = std::filesystem::temp_directory_path() / ("finbite-driver-" + std::to_string(rd()));
        std::filesystem::create_directories(root / "Scenes");
        // Broken is listed so that loading it gets as far as its contents. A scene left out of
        // this list, such as Elsewhere, is refused by name instead.
        std::ofstream(root / "Scenes" / "build.json") << R"({"scenes": ["Panel", "Dock", "Broken", "Names"]})";
        std::ofstream(root / "Scenes" / "Panel.json")
            << R"({"objects": [ {"name": "Panel", "children": [ {"name": "Gauge", "components": [ {"type": "Gauge", "level": 3} ]} ]} ]})";
        std::ofstream(root / "Scenes" / "Dock.json") << R"({"objects": [ {"name": "Probe", "components": [ {"type": "Probe"} ]} ]})";
        // The level is text where Gauge has an int, so this scene is found but cannot be loaded.
        std::ofstream(root / "Scenes" / "Broken.json")
            << R"({"objects": [ {"name": "Bad", "components": [ {"type": "Gauge", "level": "high"} ]} ]})";
        // A name with a space, and an inactive object standing before an active one of the same name.
        std::ofstream(root / "Scenes" / "Names.json") << R"({"objects": [
            {"name": "Main Camera", "components": [ {"type": "Gauge", "level": 7} ]},
            {"name": "Rack", "children": [
                {"name": "Slot", "active": false, "components": [ {"type": "Gauge", "level": 1} ]},
                {"name": "Slot", "children": [ {"name": "Pin", "components": [ {"type": "Gauge", "level": 2} ]} ]} ]} ]})";
        // The roots must be set and build.json written before LoadBuildList runs, since the list
        // is read from this folder.
        Resources::SetRoots({root});
        Prefs::Open(root / "prefs.db");
        rt.scenes.LoadBuildList();
    }
    ~DriverTest() override {
        // Scripts can change the time scale, screen size, preferences and resource roots, and
        // these are static. They are put back so that the next test starts from the defaults.
        Time::SetTimeScale(1.f);
        Screen::Reset();
        // The store's file lies inside the folder removed below, and some platforms refuse to
        // delete a file that is still open.
        Prefs::Close();
        Resources::SetRoots({});
        std::error_code ec;
        // The form that takes an error code reports a failed removal there instead of throwing,
        // which would end the program from inside a destructor.
        std::filesystem::remove_all(root, ec);
    }
    // Runs the script and returns its answers, one JSON value per line.
    std::vector<nlohmann::json> Run(const std::string& script, int* status = nullptr) {
        std::istringstream in(script);
        std::ostringstream out;
        // The same driver and runtime serve each call within a test, so a second script still sees
        // the scenes loaded by the first.
        const int s = driver.Run(in, out);
        if (status) *status = s;
        std::vector<nlohmann::json> answers;
        std::istringstream lines(out.str());
        // A line that is not valid JSON makes parse throw, which fails the test.
        for (std::string l; std::getline(lines, l);) answers.push_back(nlohmann::json::parse(l));
        return answers;
    }

    std::filesystem::path root;
    Runtime rt;
    ScriptedInput input;
    // Holds on to the runtime and the input, so it has to be declared after both: members are
    // built in order of declaration and destroyed in reverse.
    Driver driver{rt, input};
};

TEST_F(DriverTest, ReadsWritesCallsAndSteps) {
    int status = -1;
    // Targets come in several forms here: a bare type such as Gauge, a path with a type such as
    // Panel/Gauge:Gauge, and a static class such as DriverTestStatics.
    auto a = Run(R"(# comments and blank lines answer nothing

load Panel
get Gauge level
set Panel/Gauge:Gauge scale [2, 3]
get Gauge scale.y
call Gauge Fill 4
expect Gauge level 7
prefs-set Coins int 25
prefs-get Coins int
set DriverTestStatics Counter 9
step 2
tap 100 100
get Gauge pressed
count Gauge
find Gauge
get Panel/Gauge:GameObject activeSelf
quit
get Gauge level
)",
                 &status);
    EXPECT_EQ(status, 0);
    // Load to quit makes 16 answers. The comment and the blank line give none, and the `get` after
    // `quit` is not run.
    ASSERT_EQ(a.size(), 16u);
    EXPECT_EQ(a[0]["line"], 3);
    EXPECT_EQ(a[1]["value"], 3);
    // A `set` answers with the value the member now has.
    EXPECT_EQ(a[2]["value"], nlohmann::json::array({2.0, 3.0}));
    EXPECT_EQ(a[3]["value"], 3.0);
    EXPECT_EQ(a[4]["value"], 7);
    EXPECT_EQ(a[7]["value"], 25);
    EXPECT_EQ(g_counter, 9);
    EXPECT_EQ(a[9]["value"], 2);  // the frame count after `step 2`
    // No `step` follows the tap in the script, because `tap` runs the frames for its press and
    // release itself.
    EXPECT_EQ(a[11]["value"], 1);
    EXPECT_EQ(a[12]["value"], 1);
    EXPECT_EQ(a[13]["value"], nlohmann::json::array({"Panel/Gauge"}));
    EXPECT_EQ(a[14]["value"], true);
    EXPECT_TRUE(driver.finished());
}

TEST_F(DriverTest, BoundsAndWaitingForAValue) {
    int status = -1;
    // The gauge counts presses; `until` steps frames until the tap has been seen.
    auto a = Run(R"(load Panel
expect-above Gauge level 2.5
expect-below Gauge level 3.5
pointer-down 10 10
until Gauge pressed 1 5
until Gauge pressed 1 5
set Time timeScale 0
get Time timeScale
)",
                 &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(a.size(), 8u);
    // A check that passes answers with the value it found, here 3, not with the bound.
    EXPECT_EQ(a[1]["value"], 3);
    EXPECT_EQ(a[4]["value"], 1);  // one frame for the press to reach the game
    EXPECT_EQ(a[5]["value"], 0);  // already there: no frame run
    EXPECT_EQ(a[7]["value"], 0.0);
    engine::Time::SetTimeScale(1.f);
}

// Every answer of a run, checked to be ok, with the value of each.
std::vector<nlohmann::json> Values(const std::vector<nlohmann::json>& answers) {
    std::vector<nlohmann::json> values;
    for (const auto& a : answers) {
        // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The loop
        // goes on, so one failing answer does not hide the others.
        EXPECT_EQ(a["ok"], true) << a.dump();
        // An answer without a value adds a null, which keeps each value at the position of its
        // command.
        values.push_back(a.value("value", nlohmann::json()));
    }
    return values;
}

TEST_F(DriverTest, PrefsClearDeletesEverySavedValue) {
    auto v = Values(Run(R"(prefs-set Coins int 25
prefs-set Name string "Finn"
prefs-clear
prefs-get Coins int
prefs-get Name string
prefs-set Coins int 3
prefs-get Coins int
)"));
    ASSERT_EQ(v.size(), 7u);
    EXPECT_EQ(v[2], true);
    // Reading an int that is not saved answers 0 and is not an error.
    EXPECT_EQ(v[3], 0);
    EXPECT_EQ(v[4], "");
    EXPECT_FALSE(Prefs::HasKey("Name"));
    EXPECT_EQ(v[6], 3);  // the store is still open for writing
}

TEST_F(DriverTest, LoadAdditiveKeepsTheLoadedScenes) {
    auto v = Values(Run(R"(load Panel
load-additive Dock
count Gauge
find Probe
get Panel/Gauge:Gauge level
scenes
load Dock
count Gauge
count Probe
scenes
)"));
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(v[1], "Dock");
    EXPECT_EQ(v[2], 1);  // the panel stayed
    EXPECT_EQ(v[3], nlohmann::json::array({"Probe"}));
    EXPECT_EQ(v[4], 3);
    EXPECT_EQ(v[5], nlohmann::json::parse(R"([{"scene": "Panel", "mode": "single"}, {"scene": "Dock", "mode": "additive"}])"));
    EXPECT_EQ(v[7], 0);  // a single load replaces both
    EXPECT_EQ(v[8], 1);
    // `scenes` answers the loads recorded since it was last called, not the scenes now open. The
    // earlier call took the first two loads, so just the last one is left.
    EXPECT_EQ(v[9], nlohmann::json::parse(R"([{"scene": "Dock", "mode": "single"}])"));
}

struct WaitCase {
    float timeScale;
    double seconds;
    int frames;  // 1/60 s each, enough to cover the seconds
};

// Listed by its values, not by its bytes (which change from build to build).
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << "timeScale " << c.timeScale << ", " << c.seconds << " s, " << c.frames << " frames";
}

class DriverWait : public DriverTest, public ::testing::WithParamInterface<WaitCase> {};

// `wait` counts unscaled time: a paused or sped-up game waits as long as a normal one.
TEST_P(DriverWait, RunsFramesForThatMuchUnscaledTime) {
    const WaitCase c = GetParam();
    // One frame runs at the new scale before the first reading, so both readings follow a frame at
    // that scale. The `time` answers are at 2 and 4, with the `wait` between them at 3.
    auto v = Values(Run("set Time timeScale " + std::to_string(c.timeScale) + "\nstep 1\ntime\nwait " +
                        std::to_string(c.seconds) + "\ntime\n"));
    ASSERT_EQ(v.size(), 5u);
    const auto& before = v[2];
    const auto& after = v[4];
    std::vector<std::string> keys;
    for (auto it = after.begin(); it != after.end(); ++it) keys.push_back(it.key());
    // Compares the whole set of keys, so an added field fails the test as much as a missing one.
    EXPECT_THAT(keys, ::testing::UnorderedElementsAre("time", "unscaledTime", "timeScale", "frame"));
    EXPECT_EQ(v[3], c.frames);
    EXPECT_EQ(after["frame"].get<int>() - before["frame"].get<int>(), c.frames);
    const double ran = c.frames * static_cast<double>(Runtime::kHeadlessFrame);
    EXPECT_NEAR(after["unscaledTime"].get<double>() - before["unscaledTime"].get<double>(), ran, 1e-5);
    // At scale 2, 15 frames add 0.25 s of unscaled time and 0.5 s of game time. At scale 0 game
    // time stands still while the wait still ends.
    EXPECT_NEAR(after["time"].get<double>() - before["time"].get<double>(), ran * c.timeScale, 1e-5);
    EXPECT_FLOAT_EQ(after["timeScale"].get<float>(), c.timeScale);
}

// A wait is rounded up to whole frames: 0.01 s is shorter than one frame of about 0.0167 s and
// still runs one, while 0 s runs none.
INSTANTIATE_TEST_SUITE_P(Table, DriverWait,
                         ::testing::Values(WaitCase{1.f, 0.5, 30}, WaitCase{0.f, 0.5, 30}, WaitCase{2.f, 0.25, 15},
                                           WaitCase{1.f, 0.01, 1}, WaitCase{1.f, 0.0, 0}),
                         [](const ::testing::TestParamInfo<WaitCase>& c) {
                             // "Scale1Wait500ms": letters and digits, stable from build to build.
                             return "Scale" + std::to_string(static_cast<int>(c.param.timeScale)) + "Wait" +
                                    std::to_string(static_cast<int>(c.param.seconds * 1000 + 0.5)) + "ms";
                         });

struct InputCase {
    const char* name;
    const char* script;  // run after `load Dock`, which holds the probe
    std::vector<std::string> seen;
};

class DriverInput : public DriverTest, public ::testing::WithParamInterface<InputCase> {};

// Keys and the pointer reach the game in the frame after the command, for exactly the frames they should.
TEST_P(DriverInput, BehavioursSeeTheInputInTheRightFrames) {
    auto v = Values(Run(std::string("load Dock\n") + GetParam().script));
    // Starts at 1 because the first answer belongs to `load Dock`, which answers with the scene's
    // name.
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (!v[i].is_number_integer()) {
            EXPECT_EQ(v[i], true) << i;  // every input command answers true (`step` its frame count)
        }
    }
    // Compares the full list, so a frame too many or too few fails as well as a wrong flag.
    EXPECT_EQ(g_seen, GetParam().seen);
}

// `key-down`, `key-up` and the pointer commands run no frame themselves; their effect shows in the
// next `step`. `key` and `tap` run two frames, one for the press and one for the release, so the
// single step after them is frame 3. `pointer-up` also moves the pointer, which is why the release
// in the drag is seen at 50,60.
const InputCase kInputCases[] = {
    {"KeyHeldThenReleased",
     "key-down Space\nstep 3\nkey-up Space\nstep 2\n",
     {"1 Space:DH ptr:- @0,0", "2 Space:H ptr:- @0,0", "3 Space:H ptr:- @0,0", "4 Space:U ptr:- @0,0",
      "5 Space:- ptr:- @0,0"}},
    {"KeyPressedForOneFrame",
     "key Space\nstep 1\n",
     {"1 Space:DH ptr:- @0,0", "2 Space:U ptr:- @0,0", "3 Space:- ptr:- @0,0"}},
    {"PointerDragged",
     "pointer-down 10 20\nstep 1\npointer-move 30 40\nstep 1\npointer-up 50 60\nstep 2\n",
     {"1 Space:- ptr:DH @10,20", "2 Space:- ptr:H @30,40", "3 Space:- ptr:U @50,60", "4 Space:- ptr:- @50,60"}},
    {"PointerHovers", "pointer-move 7 8\nstep 1\n", {"1 Space:- ptr:- @7,8"}},
    {"PointerTapped",
     "tap 5 6\nstep 1\n",
     {"1 Space:- ptr:DH @5,6", "2 Space:- ptr:U @5,6", "3 Space:- ptr:- @5,6"}},
};

// Test names must be unique within a suite and made of letters, digits and underscores, so the
// names in the table have to keep to that.
std::string InputCaseName(const ::testing::TestParamInfo<InputCase>& c) { return c.param.name; }
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Table, DriverInput, ::testing::ValuesIn(kInputCases), InputCaseName);

class DriverTraces : public DriverTest, public ::testing::WithParamInterface<const char*> {};

// Each trace command answers what its channel recorded since the last call, and only that channel.
TEST_P(DriverTraces, AnswerTheTraceSinceTheLastCall) {
    // The parameter serves both as the channel's name and as the command that reads it.
    const std::string channel = GetParam();
    Trace::Record(channel, {{"n", 1}});
    Trace::Record(channel, {{"n", 2}});
    // Puts a record in a different channel: urls when sounds is under test, sounds otherwise. It
    // must not turn up in the answer.
    Trace::Record(channel == "sounds" ? "urls" : "sounds", {{"n", 3}});
    auto v = Values(Run(channel + "\n" + channel + "\n"));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], nlohmann::json::parse(R"([{"n": 1}, {"n": 2}])"));
    // The first command emptied the channel, so the second answers an empty array, not an error.
    EXPECT_EQ(v[1], nlohmann::json::array());
}

INSTANTIATE_TEST_SUITE_P(Table, DriverTraces,
                         ::testing::Values("sounds", "vibrations", "events", "urls", "messages", "scenes"));

TEST_F(DriverTest, LogAnswersTheLinesSinceTheLastCall) {
    // The fixture turns the echo off, yet the lines are still gathered for `log`.
    Debug::Log("plain");
    Debug::LogWarning("careful");
    Debug::LogError("broken");
    auto v = Values(Run("log\nlog\n"));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], nlohmann::json::parse(R"([{"level": "info", "text": "plain"},
        {"level": "warning", "text": "careful"}, {"level": "error", "text": "broken"}])"));
    EXPECT_EQ(v[1], nlohmann::json::array());
}

TEST_F(DriverTest, SeedRepeatsTheRandomDraws) {
    auto v = Values(Run(R"(seed 7
call DriverTestStatics Draw
call DriverTestStatics Draw
seed 7
call DriverTestStatics Draw
call DriverTestStatics Draw
seed 8
call DriverTestStatics Draw
)"));
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0], 7);
    // Without this check, a generator stuck on one number would pass the two comparisons that
    // follow.
    EXPECT_NE(v[1], v[2]);
    EXPECT_EQ(v[4], v[1]);
    EXPECT_EQ(v[5], v[2]);
    // A different seed must give a different first draw, which shows that the seed's value is
    // used.
    EXPECT_NE(v[7], v[1]);
}

TEST_F(DriverTest, ScreenSetsTheScreenSize) {
    auto v = Values(Run("screen 800 600\n"));
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0], nlohmann::json::parse(R"({"width": 800, "height": 600})"));
    // The size is also read from the engine, to show that the command changed it and did not
    // merely repeat its arguments.
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
}

// The driver reaches every active object it lists: quoted paths for names with spaces, and the active one
// of several objects of one name.
TEST_F(DriverTest, ReachesObjectsWithSpacesAndTheActiveOneOfTwoNames) {
    // The type may follow the closing quote or stand inside the quotes; both forms reach the same
    // gauge.
    auto v = Values(Run("load Names\n"
                        "find Gauge\n"
                        "get \"Main Camera\":Gauge level\n"
                        "get \"Main Camera:Gauge\" level\n"
                        "set \"Main Camera\":Transform localPosition [1, 2, 0]\n"
                        "get Rack/Slot/Pin:Gauge level\n"
                        "get Rack/Slot/Pin:GameObject name\n"));
    ASSERT_EQ(v.size(), 7u);
    // The gauge on the inactive Slot is left out, although that Slot comes first in the scene.
    EXPECT_EQ(v[1], nlohmann::json::parse(R"(["Main Camera", "Rack/Slot/Pin"])"));
    EXPECT_EQ(v[2], 7);
    EXPECT_EQ(v[3], 7);
    EXPECT_EQ(v[4], nlohmann::json::parse("[1.0, 2.0, 0.0]"));
    // The path has to pass over the first Slot, which is inactive and has no Pin, and go on
    // through the second.
    EXPECT_EQ(v[5], 2);
    EXPECT_EQ(v[6], "Pin");
}

// A vector's parts by the names x, y, z (w on four), read, written, awaited and checked, on a transform's
// properties as on a component's fields; a part the vector does not have is an error that names it.
TEST_F(DriverTest, VectorsAreReachedByTheNamesOfTheirParts) {
    auto v = Values(Run("load Names\n"
                        "set \"Main Camera\":Transform localPosition [1, 2, 3]\n"
                        "get \"Main Camera\":Transform localPosition.x\n"
                        "set \"Main Camera\":Transform localPosition.y 5\n"
                        "get \"Main Camera\":Transform localPosition\n"
                        "expect \"Main Camera\":Transform localPosition.z 3\n"
                        "expect-above \"Main Camera\":Transform position.y 4.5\n"
                        "set \"Main Camera\":Gauge scale.x 4\n"
                        "until \"Main Camera\":Gauge scale.x 4 1\n"
                        "get \"Main Camera\":Gauge scale\n"));
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(v[2], 1.0);
    EXPECT_EQ(v[3], 5.0);  // the part read back
    EXPECT_EQ(v[4], nlohmann::json::parse("[1.0, 5.0, 3.0]"));
    // Setting scale.x alone leaves y at its starting value of 1.
    EXPECT_EQ(v[9], nlohmann::json::parse("[4.0, 1.0]"));

    // Runs on the scene loaded by the script above. It is kept apart because a failing command
    // ends its run.
    auto bad = Run("get \"Main Camera\":Transform localPosition.w\n");
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0]["ok"], false);
    EXPECT_THAT(bad[0]["error"].get<std::string>(), HasSubstr("vec3 has no member 'w'"));
}

struct BadCommand {
    const char* line;
    // A part of the expected message, not the whole of it.
    const char* error;
};

// Values 5000 levels deep, and a command name of a megabyte.
const std::string kDeep = std::string(5000, '[') + std::string(5000, ']');
// These strings stand before the table because it stores pointers from their c_str(). Within a
// file, variables are initialized in order, so a string defined later would not exist yet when its
// pointer is taken.
const std::string kDeepExpect = "expect Gauge level " + kDeep;
const std::string kDeepUntil = "until Gauge level " + kDeep + " 10";
const std::string kDeepSet = "set Gauge scale " + kDeep;
const std::string kDeepCall = "call Gauge Fill " + kDeep;
// The name alone is 1 << 20 = 1048576 bytes, the size the error message has to report. The message
// itself must show just the beginning of the name.
const std::string kHugeCommand = std::string(1 << 20, 'x') + " 1";

// Shown in the test's listed name: the command, in letters, digits and underscores only.
void PrintTo(const BadCommand& c, std::ostream* os) {
    int n = 0;
    // Stops at 60 characters because one command in the table is over a megabyte long. The cast is
    // needed because isalnum is undefined for negative char values.
    for (const char* p = c.line; *p && n < 60; ++p, ++n) *os << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
}

class DriverErrors : public DriverTest, public ::testing::WithParamInterface<BadCommand> {};

TEST_P(DriverErrors, AnswerWithAClearErrorAndStopTheRun) {
    int status = -1;
    // The `get` at the end would succeed if it ran. Its missing answer shows that the error
    // stopped the script.
    auto a = Run(std::string("load Panel\n") + GetParam().line + "\nget Gauge level\n", &status);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(a.size(), 2u);  // the failing command is the last one answered
    EXPECT_EQ(a[1]["line"], 2);
    EXPECT_EQ(a[1]["ok"], false);
    EXPECT_THAT(a[1]["error"].get<std::string>(), HasSubstr(GetParam().error));
    EXPECT_LT(a[1]["error"].get<std::string>().size(), 1000u) << "however big the bad input, the line stays readable";
}

// The Gauge in Panel has level 3, which is where "got 3" and "last 3" come from. The bounds are
// strict: 3 is not above 3. The number 4294967297 is 2^32 + 1, so cutting it to 32 bits would give
// 1, a value that looks valid; it has to be refused instead. Likewise, -2147483649 is one below
// the smallest int.
const BadCommand kBadCommands[] = {
    {"jump 3", "unknown command \"jump\""},
    {"get Nothing level", "unknown type or static class \"Nothing\""},
    {"get Gauge depth", "depth"},
    {"get Camera orthographicSize", "no active instance of Camera"},
    {"get Gauge", "usage: get TARGET MEMBER"},
    {"step many", "frame count"},
    {"set Gauge level \"high\"", "level"},
    {"set Gauge level {oops", "not a JSON value"},
    {"call Gauge Fill", "Fill"},
    {"expect Gauge level 4", "expected 4, got 3"},
    {"get Panel/Missing:Gauge level", "no active object at \"Panel/Missing\""},
    {"prefs-get Coins double", "int, float or string"},
    {"key-down Hyper", "unknown key \"Hyper\""},
    {"load Elsewhere", "not in the build list"},
    {"screenshot out.png", "no renderer"},
    {"expect-above Gauge level 3", "expected above 3, got 3"},
    {"expect-below Gauge level 1", "expected below 1, got 3"},
    {"expect-above Panel/Gauge:GameObject name 1", "expected a number"},
    {"until Gauge level 5 10", "not 5 within 10 frames (last 3)"},
    {"until Gauge level 5", "usage: until"},
    {"set Gauge depth 1", "depth"},
    {"call Gauge Empty", "Empty"},
    {"load Broken", "Broken.json: /objects/0/components/0/level"},
    {"load-additive Elsewhere", "not in the build list"},
    {"prefs-clear all", "usage: prefs-clear"},
    {"seed lucky", "seed takes a whole number"},
    {"seed -1", "seed takes a whole number 0..18446744073709551615, got -1"},
    {"screen 800", "usage: screen W H"},
    {"screen 0 600", "two positive integers"},
    {"wait", "usage: wait SECONDS"},
    {"wait -1", "0 or more"},
    {"pointer-move 5", "usage: pointer-move X Y"},
    {"pointer-up 5 up", "usage: pointer-up X Y"},
    {"key", "usage: key NAME"},
    {"key-up Hyper", "unknown key \"Hyper\""},
    {"time now", "usage: time"},
    {"log all", "usage: log"},
    {"sounds all", "usage: sounds"},
    // Numbers are taken only when they fit: nothing is wrapped into range.
    {"prefs-set Coins int 4294967297", "an int value must be -2147483648..2147483647, got 4294967297"},
    {"prefs-set Coins int -2147483649", "an int value must be"},
    {"prefs-set Speed float 1e39", "beyond the range of a float"},
    {"step 4294967297", "step takes a frame count of 0..2147483647"},
    {"screen 4294967297 600", "two positive integers"},
    // Values nested too deep are refused before anything compares, copies or prints them.
    {kDeepExpect.c_str(), "nested deeper than 256 levels"},
    {kDeepUntil.c_str(), "nested deeper than 256 levels"},
    {kDeepSet.c_str(), "nested deeper than 256 levels"},
    {kDeepCall.c_str(), "nested deeper than 256 levels"},
    {kHugeCommand.c_str(), "xxxxxxxx... (1048576 bytes in all)"},
    {"get \"Panel\"Gauge level", "a quoted path is followed by nothing or :Type"},
};

INSTANTIATE_TEST_SUITE_P(Table, DriverErrors, ::testing::ValuesIn(kBadCommands));

TEST(CommandLineTest, ParsesOptionsAndRejectsBadOnes) {
    // `--drive` takes a lone dash as its value, although the dash could be mistaken for the start
    // of an option.
    auto c = CommandLine::Parse({"--headless", "--seed", "42", "--data-dir", "/tmp/saves", "--screen", "800x600",
                                 "--stage", "3", "--assets", "my assets", "--drive", "-"});
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(c->headless);
    EXPECT_EQ(c->seed.value(), 42u);
    EXPECT_EQ(c->screenWidth, 800);
    EXPECT_EQ(c->screenHeight, 600);
    EXPECT_EQ(c->drive.value(), "-");
    EXPECT_EQ(c->dataDir.value_or(""), "/tmp/saves");
    EXPECT_EQ(c->assetsDir.value_or(""), "my assets");
    // Options the parser does not know are passed on in their order, together with their values.
    EXPECT_EQ(c->rest, (std::vector<std::string>{"--stage", "3"}));
    // Left out, the folders stay unset (the defaults apply).
    auto plain = CommandLine::Parse({"--headless"});
    ASSERT_TRUE(plain.ok());
    EXPECT_FALSE(plain->dataDir.has_value());
    EXPECT_FALSE(plain->assetsDir.has_value());

    struct Bad {
        std::vector<std::string> args;
        const char* error;
    };
    // Most cases leave out a value or give one of the wrong kind. `--record --seed 3` shows that
    // an option is not taken as the missing file name, and the last two join options that exclude
    // each other.
    for (const auto& bad : std::vector<Bad>{{{"--seed"}, "--seed needs a number"},
                                            {{"--seed", "x"}, "--seed needs a whole number"},
                                            {{"--screen", "800"}, "--screen needs WIDTHxHEIGHT"},
                                            {{"--screen", "0x600"}, "--screen needs WIDTHxHEIGHT"},
                                            {{"--frames", "-1"}, "--frames needs a count"},
                                            {{"--data-dir"}, "--data-dir needs a folder"},
                                            {{"--headless", "--assets"}, "--assets needs a folder"},
                                            {{"--record", "--seed", "3"}, "--record needs a play record file, got the option --seed"},
                                            {{"--replay", ""}, "--replay needs a play record file"},
                                            {{"--record", "a", "--replay", "b"}, "do not go together"},
                                            {{"--drive", "-", "--record", "a"}, "does not go with --drive"}}) {
        auto r = CommandLine::Parse(bad.args);
        // A case that is wrongly accepted ends the test here, before its message is read; the last
        // argument tells which case it was.
        ASSERT_FALSE(r.ok()) << bad.args.back();
        EXPECT_THAT(r.message(), HasSubstr(bad.error));
    }
}

TEST(SplitArgumentsTest, KeepsJsonValuesWhole) {
    // Spaces inside brackets, braces or quotes do not split, and a double space makes no empty
    // argument. The quotes stay on "two words", so the piece can still be read as a JSON string.
    EXPECT_EQ(SplitArguments(R"(Gauge scale [1, 2]  "two words" {"a": [1, 2]} x)"),
              (std::vector<std::string>{"Gauge", "scale", "[1, 2]", "\"two words\"", R"({"a": [1, 2]})", "x"}));
}

}  // namespace
