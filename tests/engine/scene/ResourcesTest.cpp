/*
 * Checks how resource loads fail and in which folders assets are looked for. The table tests ask
 * for each bad path twice, through the named loader and through the Load template, and expect
 * nothing back and one log line per call. The root tests build three asset folders around a
 * pretend executable, put the same probe file in each and see which copy is found. Roots are set
 * through static calls, so those tests set them back to the empty list when they end.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <optional>

#include "SceneFixture.h"
#include "tests/EnvGuard.h"
#include "engine/core/GameObject.h"

using namespace engine;
using namespace scenetest;
using ::testing::HasSubstr;
using finbite_test::EnvGuard;

namespace {

namespace fs = std::filesystem;

struct MissingResource {
    const char* name;
    bool prefab;       // LoadPrefab, else LoadText
    const char* path;  // what the caller asked for; the one line names it
};

void PrintTo(const MissingResource& m, std::ostream* os) { *os << m.name; }

class MissingResources : public SceneTest, public ::testing::WithParamInterface<MissingResource> {};

TEST_P(MissingResources, GiveNothingAndOneLineNamingThePath) {
    // Broken is valid JSON but names an unknown component type, while NotJson stops in the middle
    // of a value, so building and parsing each get a failing file.
    assets.Prefab("Prefaps/Broken", R"({ "name": "Broken", "components": [ { "type": "Nope" } ] })");
    assets.Prefab("Prefaps/NotJson", R"({ "name": )");
    assets.Write("Resources/data.txt", "hello");
    // Empties the log, so that the two lines counted below can only come from the two loads.
    Debug::TakeLines();
    const MissingResource& m = GetParam();
    if (m.prefab) {
        EXPECT_EQ(Resources::LoadPrefab(m.path), nullptr);
        EXPECT_EQ(Resources::Load<GameObject>(m.path), nullptr);
    } else {
        EXPECT_FALSE(Resources::LoadText(m.path).has_value());
        EXPECT_FALSE(Resources::Load<std::string>(m.path).has_value());
    }
    const auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), 2u) << "one line for each of the two calls";
    for (const auto& line : lines) {
        EXPECT_THAT(line.text, HasSubstr(std::string("\"") + m.path + "\""));
        EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
    }
}

const MissingResource kMissing[] = {
    {"NoPrefab", true, "Prefaps/None"},
    {"NoPrefabFolder", true, "Nowhere/Shield"},
    {"PrefabThatFailsToBuild", true, "Prefaps/Broken"},
    {"PrefabThatIsNotJson", true, "Prefaps/NotJson"},
    {"PrefabPathLeavingTheAssets", true, "../Prefaps/None"},
    {"NoText", false, "nothing"},
    {"NoTextInFolder", false, "Texts/Story"},
    {"TextPathLeavingTheAssets", false, "../data"},
};

// The name becomes part of the test's name, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, MissingResources, ::testing::ValuesIn(kMissing),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SceneTest, AMissingPrefabIsNotRememberedOnceItsFileIsThere) {
    // This failed lookup has to come first: if the miss were cached, the load after the file is
    // written would still give null.
    EXPECT_EQ(Resources::LoadPrefab("Prefaps/Late"), nullptr);
    assets.Prefab("Prefaps/Late", R"({ "name": "Late" })");
    GameObject* late = Resources::LoadPrefab("Prefaps/Late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->name, "Late");
    EXPECT_EQ(Resources::LoadPrefab("Prefaps/Late"), late) << "built once per world";
}

class AssetRootsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        std::random_device rd;
        // The folder does not exist yet, which weakly_canonical allows; resolving it now keeps
        // symlinks in the temp path out of the expected roots.
        _tmp = fs::weakly_canonical(fs::temp_directory_path() / ("finbite-roots-" + std::to_string(rd())));
        for (const fs::path& d : {env(), besideExe(), aboveExe()}) fs::create_directories(d / "Resources");
        // With no roots set, the source tree's assets are the only place looked in.
        Resources::SetRoots({});
        source = Resources::roots();
    }
    void TearDown() override {
        Resources::SetRoots({});
        std::error_code ec;
        fs::remove_all(_tmp, ec);
    }

    fs::path env() const { return _tmp / "env"; }
    // No such file is created; the default roots are worked out from its path alone.
    fs::path exe() const { return _tmp / "bin" / "finbite"; }
    fs::path besideExe() const { return _tmp / "bin" / "assets"; }
    fs::path aboveExe() const { return _tmp / "assets"; }

    // The same probe in every root, each saying which root it is in.
    void WriteProbes() const {
        for (const fs::path& d : {env(), besideExe(), aboveExe()}) {
            std::ofstream(d / "probe.txt") << d.string();
            std::ofstream(d / "Resources" / "probe.txt") << d.string();
        }
    }

    std::vector<fs::path> source;

private:
    fs::path _tmp;
};

TEST_F(AssetRootsTest, DefaultRootsAreTheVariableThenBesideTheExecutableThenAboveItThenTheSourceTree) {
    EnvGuard variable("FINBITE_ASSETS");
    variable.Set(env());
    Resources::UseDefaultRoots(exe());
    std::vector<fs::path> expected{env(), besideExe(), aboveExe()};
    expected.insert(expected.end(), source.begin(), source.end());
    EXPECT_EQ(Resources::roots(), expected);

    // The first root that holds a file wins, for assets and for resources alike.
    WriteProbes();
    // Each pass deletes the winner's two probes, so the next root in order wins the next pass:
    // env, then bin/assets, then assets.
    for (const fs::path& winner : {env(), besideExe(), aboveExe()}) {
        EXPECT_EQ(Resources::FindAsset("probe.txt"), winner / "probe.txt");
        EXPECT_EQ(Resources::LoadText("probe").value_or(""), winner.string());
        fs::remove(winner / "probe.txt");
        fs::remove(winner / "Resources" / "probe.txt");
    }
    EXPECT_FALSE(Resources::FindAsset("probe.txt").has_value());

    // Without the variable, and with a folder that is not there, the others keep their order.
    variable.Clear();
    fs::remove_all(besideExe());
    Resources::UseDefaultRoots(exe());
    expected = {aboveExe()};
    expected.insert(expected.end(), source.begin(), source.end());
    EXPECT_EQ(Resources::roots(), expected);
}

TEST_F(AssetRootsTest, GivenRootsKeepTheirOrderOnceEachAndSkipMissingFolders) {
    // The --assets folder goes in front of the default roots; naming one of them again changes nothing.
    Resources::SetRoots({aboveExe(), env(), env().parent_path() / "none", aboveExe() / ".", besideExe()});
    EXPECT_EQ(Resources::roots(), (std::vector<fs::path>{aboveExe(), env(), besideExe()}));
    WriteProbes();
    EXPECT_EQ(Resources::FindAsset("probe.txt"), aboveExe() / "probe.txt");
}

}  // namespace
