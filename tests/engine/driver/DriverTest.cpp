#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/driver/CommandLine.h"
#include "engine/driver/Driver.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "engine/time/Runtime.h"
#include "engine/time/Time.h"

using namespace engine;
using ::testing::HasSubstr;

namespace {

// A component the driver can read, write and call, and that watches the pointer.
class Gauge : public Behaviour {
public:
    static void Reflect(TypeInfo<Gauge>& t) {
        t.Field("level", &Gauge::level)
            .Field("scale", &Gauge::scale)
            .Field("pressed", &Gauge::pressed)
            .Method("Fill", &Gauge::Fill);
    }
    int level = 0;
    glm::vec2 scale{1.f, 1.f};
    int pressed = 0;
    int Fill(int by) { return level += by; }
    void Update() override {
        if (Input::GetMouseButtonDown(0)) ++pressed;
    }
};
FINBITE_REGISTER_COMPONENT(Gauge)

int g_counter = 0;
FINBITE_REGISTER(RegisterStatic("DriverTestStatics", [](StaticInfo& s) {
    s.Property("Counter", [] { return g_counter; }, [](int v) { g_counter = v; });
}))

class DriverTest : public ::testing::Test {
protected:
    DriverTest() {
        Debug::SetEcho(false);
        std::random_device rd;
        root = std::filesystem::temp_directory_path() / ("finbite-driver-" + std::to_string(rd()));
        std::filesystem::create_directories(root / "Scenes");
        std::ofstream(root / "Scenes" / "build.json") << R"({"scenes": ["Panel"]})";
        std::ofstream(root / "Scenes" / "Panel.json")
            << R"({"objects": [ {"name": "Panel", "children": [ {"name": "Gauge", "components": [ {"type": "Gauge", "level": 3} ]} ]} ]})";
        Resources::SetRoots({root});
        Prefs::Open(root / "prefs.db");
        rt.scenes.LoadBuildList();
    }
    ~DriverTest() override {
        Prefs::Close();
        Resources::SetRoots({});
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // Runs the script and returns its answers, one JSON value per line.
    std::vector<nlohmann::json> Run(const std::string& script, int* status = nullptr) {
        std::istringstream in(script);
        std::ostringstream out;
        const int s = driver.Run(in, out);
        if (status) *status = s;
        std::vector<nlohmann::json> answers;
        std::istringstream lines(out.str());
        for (std::string l; std::getline(lines, l);) answers.push_back(nlohmann::json::parse(l));
        return answers;
    }

    std::filesystem::path root;
    Runtime rt;
    ScriptedInput input;
    Driver driver{rt, input};
};

TEST_F(DriverTest, ReadsWritesCallsAndSteps) {
    int status = -1;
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
    ASSERT_EQ(a.size(), 16u);
    EXPECT_EQ(a[0]["line"], 3);
    EXPECT_EQ(a[1]["value"], 3);
    EXPECT_EQ(a[2]["value"], nlohmann::json::array({2.0, 3.0}));
    EXPECT_EQ(a[3]["value"], 3.0);
    EXPECT_EQ(a[4]["value"], 7);
    EXPECT_EQ(a[7]["value"], 25);
    EXPECT_EQ(g_counter, 9);
    EXPECT_EQ(a[9]["value"], 2);  // the frame count after `step 2`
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
    EXPECT_EQ(a[1]["value"], 3);
    EXPECT_EQ(a[4]["value"], 1);  // one frame for the press to reach the game
    EXPECT_EQ(a[5]["value"], 0);  // already there: no frame run
    EXPECT_EQ(a[7]["value"], 0.0);
    engine::Time::SetTimeScale(1.f);
}

struct BadCommand {
    const char* line;
    const char* error;
};

class DriverErrors : public DriverTest, public ::testing::WithParamInterface<BadCommand> {};

TEST_P(DriverErrors, AnswerWithAClearErrorAndStopTheRun) {
    int status = -1;
    auto a = Run(std::string("load Panel\n") + GetParam().line + "\nget Gauge level\n", &status);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(a.size(), 2u);  // the failing command is the last one answered
    EXPECT_EQ(a[1]["line"], 2);
    EXPECT_EQ(a[1]["ok"], false);
    EXPECT_THAT(a[1]["error"].get<std::string>(), HasSubstr(GetParam().error));
}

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
};

INSTANTIATE_TEST_SUITE_P(Table, DriverErrors, ::testing::ValuesIn(kBadCommands));

TEST(CommandLineTest, ParsesOptionsAndRejectsBadOnes) {
    auto c = CommandLine::Parse({"--headless", "--seed", "42", "--screen", "800x600", "--stage", "3", "--drive", "-"});
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(c->headless);
    EXPECT_EQ(c->seed.value(), 42u);
    EXPECT_EQ(c->screenWidth, 800);
    EXPECT_EQ(c->screenHeight, 600);
    EXPECT_EQ(c->drive.value(), "-");
    EXPECT_EQ(c->rest, (std::vector<std::string>{"--stage", "3"}));
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"--seed"}, {"--seed", "x"}, {"--screen", "800"}, {"--screen", "0x600"}, {"--frames", "-1"}})
        EXPECT_FALSE(CommandLine::Parse(bad).ok()) << bad[0];
}

TEST(SplitArgumentsTest, KeepsJsonValuesWhole) {
    EXPECT_EQ(SplitArguments(R"(Gauge scale [1, 2]  "two words" {"a": [1, 2]} x)"),
              (std::vector<std::string>{"Gauge", "scale", "[1, 2]", "\"two words\"", R"({"a": [1, 2]})", "x"}));
}

}  // namespace
