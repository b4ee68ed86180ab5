// The layer table: reading Physics/Layers.json, its errors, and finding the game's table under the
// resource roots.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/scene/Resources.h"
#include "tests/engine/store/TempFolder.h"

using namespace engine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The two ignore entries cover both ways of writing a group: one name against a list, and a list
// against one name. Each stands for the pairs across its sides, so the first gives Sense with
// Sense, Body and Mouth, and the second gives Item with Mouth and Item. Item sits on 31 to reach
// the top bit of a mask, and 4 to 30 stay unnamed.
const char* kSea = R"({
  // comments are allowed
  "layers": { "Default": 0, "Body": 1, "Sense": 2, "Mouth": 3, "Item": 31 },
  "ignore": [
    ["Sense", ["Sense", "Body", "Mouth"]],
    [["Mouth", "Item"], "Item"]
  ]
})";

TEST(PhysicsLayers, ReadsNamesAndIgnoredPairsBothWays) {
    auto table = PhysicsLayers::Parse(kSea);
    ASSERT_TRUE(table.ok()) << table.message();
    EXPECT_EQ(table->Find("Mouth"), 3);
    EXPECT_EQ(table->Find("Item"), 31);
    // An unknown name must give no value rather than 0, which is a real layer.
    EXPECT_EQ(table->Find("Nope"), std::nullopt);
    EXPECT_EQ(table->NameOf(2), "Sense");
    EXPECT_EQ(table->NameOf(4), "");
    // File order and number order agree in this table, so the check does not tell which of them
    // the list follows.
    EXPECT_EQ(table->NameList(), "Default, Body, Sense, Mouth, Item");

    const int body = 1, sense = 2, mouth = 3, item = 31, unnamed = 9;
    // The five pairs that the two ignore entries expand to, each written in one direction only;
    // the loop checks the reverse.
    const std::vector<std::pair<int, int>> ignored = {
        {sense, sense}, {sense, body}, {sense, mouth}, {mouth, item}, {item, item}};
    for (const auto& [a, b] : ignored) {
        EXPECT_FALSE(table->Touches(a, b)) << a << "," << b;
        EXPECT_FALSE(table->Touches(b, a)) << b << "," << a;
        // The shift binds tighter than the &, so this reads bit b of a's mask. For Sense bits 1, 2
        // and 3 are clear, which makes its mask 0xFFFFFFF1.
        EXPECT_EQ(table->Mask(a) >> b & 1u, 0u);
        EXPECT_EQ(table->Mask(b) >> a & 1u, 0u);
    }
    // Everything not named stays touching, numbers outside the table included.
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{0, sense},
                                                               {body, body},
                                                               {body, mouth},
                                                               {body, item},
                                                               {mouth, mouth},
                                                               {sense, item},
                                                               {unnamed, sense},
                                                               {-1, sense},
                                                               {32, item}})
        EXPECT_TRUE(table->Touches(a, b)) << a << "," << b;
    // A layer number past the table gets a full mask, in line with Touches() answering true for -1
    // and 32 above.
    EXPECT_EQ(table->Mask(40), 0xFFFFFFFFu);
    // The table is the same read from either side, for every pair.
    for (int a = 0; a < PhysicsLayers::kCount; ++a)
        for (int b = 0; b < PhysicsLayers::kCount; ++b)
            ASSERT_EQ(table->Touches(a, b), table->Touches(b, a)) << a << "," << b;
}

// Naming layer 0 replaces the built-in name instead of adding a second one, so "Default" is then
// no longer found. An empty object is a valid table in which layer 0 still touches itself.
TEST(PhysicsLayers, LayerZeroIsDefaultUnlessTheFileNamesIt) {
    auto plain = PhysicsLayers::Parse(R"({ "layers": { "Fish": 4 } })");
    ASSERT_TRUE(plain.ok()) << plain.message();
    EXPECT_EQ(plain->Find("Default"), 0);
    auto renamed = PhysicsLayers::Parse(R"({ "layers": { "Water": 0 }, "ignore": [["Water", "Water"]] })");
    ASSERT_TRUE(renamed.ok()) << renamed.message();
    EXPECT_EQ(renamed->Find("Water"), 0);
    EXPECT_EQ(renamed->Find("Default"), std::nullopt);
    EXPECT_FALSE(renamed->Touches(0, 0));
    auto empty = PhysicsLayers::Parse("{}");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->Touches(0, 0));
}

// Holds plain pointers and owns nothing, so the text behind them has to outlive the test run.
struct BadTable {
    const char* name;
    const char* text;
    const char* expected;  // part of the message: where and why
};
// GoogleTest finds this by argument lookup and prints the case name in failures instead of the
// struct's raw bytes.
void PrintTo(const BadTable& b, std::ostream* os) {
    *os << b.name;
}

// 5000 lists inside each other as one side of an ignore entry.
const std::string kDeepTable = R"({"ignore": )" + std::string(5000, '[') + std::string(5000, ']') + "}";

class BadLayerTables : public ::testing::TestWithParam<BadTable> {};

// Messages locate a fault by a path with zero-based indexes: /ignore/1/1/1 is the second entry,
// its second side, the second name in that list, which is 'Crab'.
TEST_P(BadLayerTables, AreRefusedWithWhereAndWhy) {
    auto table = PhysicsLayers::Parse(GetParam().text);
    ASSERT_FALSE(table.ok());
    EXPECT_THAT(table.message(), HasSubstr(GetParam().expected));
}

// Must stay below kDeepTable, whose c_str() it takes while being initialised. In that text the
// brackets start at column 12 and the outer object is already level 1, so the 256th bracket, at
// column 267, is the first at level 257. 4294967297 is 2^32 + 1 and would pass as layer 1 if it
// were cut to 32 bits before the range check.
const BadTable kBadTables[] = {
    {"NotJson", R"({ "layers": )", "not valid JSON"},
    {"NumberBeyondADouble", R"({ "layers": { "Fish": 1e400 } })", "number overflow"},
    {"NestedTooDeep", kDeepTable.c_str(), "nested deeper than 256 levels at line 1, column 267"},
    {"NotAnObject", R"([1, 2])", "expected an object"},
    {"UnknownKey", R"({ "layer": {} })", "/layer: unknown key"},
    {"LayersNotAnObject", R"({ "layers": ["Fish"] })", "/layers: expected an object"},
    {"NumberTooBig", R"({ "layers": { "Fish": 32 } })",
     "/layers/Fish: expected a layer number 0..31, got 32"},
    {"NumberNegative", R"({ "layers": { "Fish": -1 } })", "/layers/Fish: expected a layer number"},
    {"NumberThatWouldWrap", R"({ "layers": { "Fish": 4294967297 } })",
     "/layers/Fish: expected a layer number"},
    {"NumberAsText", R"({ "layers": { "Fish": "3" } })", "/layers/Fish: expected a layer number"},
    {"TwoNamesForOneLayer", R"({ "layers": { "Fish": 3, "Shark": 3 } })", "layer 3 is already named"},
    {"EmptyName", R"({ "layers": { "": 3 } })", "a layer name may not be empty"},
    {"DefaultOnAnotherLayer", R"({ "layers": { "Default": 5 } })",
     "/layers/Default: \"Default\" can only name layer 0"},
    {"IgnoreNotAList", R"({ "ignore": { "Default": "Default" } })", "/ignore: expected a list"},
    {"EntryNotAPair", R"({ "layers": { "Fish": 1 }, "ignore": [["Fish"]] })", "/ignore/0: expected a pair"},
    {"UnknownNameInEntry",
     R"({ "layers": { "Fish": 1 }, "ignore": [["Fish", "Fish"], ["Fish", ["Fish", "Crab"]]] })",
     "/ignore/1/1/1: unknown layer 'Crab' (named: Default, Fish)"},
    {"NumberInsteadOfName", R"({ "layers": { "Fish": 1 }, "ignore": [[1, "Fish"]] })",
     "/ignore/0/0: expected a layer name, got 1"},
    {"EmptySide", R"({ "layers": { "Fish": 1 }, "ignore": [["Fish", []]] })",
     "/ignore/0/1: expected a layer name or a list"},
};
// The case name becomes part of the test name, so it has to be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BadLayerTables, ::testing::ValuesIn(kBadTables),
                         [](const auto& p) { return std::string(p.param.name); });

// The game's table is the resource file under the roots, read again when the roots change; a broken
// file is reported once with its path and leaves every layer touching.
TEST(PhysicsLayers, ProjectTableFollowsTheResourceRoots) {
    // The log is shared by the process, so it is emptied first to keep the later counts to this
    // test's own lines.
    Debug::SetEcho(false);
    Debug::TakeLines();
    finbite_test::TempFolder good, bad, none;
    good.Write("Resources/Physics/Layers.json", kSea);
    bad.Write("Resources/Physics/Layers.json", R"({ "layers": { "Fish": 99 } })");
    // This root has a Resources folder but no layer file, to tell a missing table from a broken
    // one.
    std::filesystem::create_directories(none / "Resources");

    Resources::SetRoots({good.Path()});
    auto sea = PhysicsLayers::Project();
    EXPECT_EQ(sea->Find("Sense"), 2);
    EXPECT_FALSE(sea->Touches(2, 1));
    // Compares the returned handles, not the contents: with the roots unchanged, the same table
    // object must come back.
    EXPECT_EQ(PhysicsLayers::Project(), sea);  // read once

    Resources::SetRoots({bad.Path()});
    auto fallback = PhysicsLayers::Project();
    // A second call on the broken file, made before the lines are collected, shows that the error
    // is not reported again.
    PhysicsLayers::Project();
    std::vector<std::string> errors;
    for (const auto& l : Debug::TakeLines())
        if (l.level == Debug::Level::Error) errors.push_back(l.text);
    // An ASSERT because the next check indexes errors[0], which must exist.
    ASSERT_THAT(errors, ElementsAre(HasSubstr("/layers/Fish: expected a layer number")));
    EXPECT_THAT(errors[0], HasSubstr((bad / "Resources/Physics/Layers.json").string()));
    EXPECT_EQ(fallback->Find("Sense"), std::nullopt);
    EXPECT_TRUE(fallback->Touches(2, 1));

    // Having no file is a normal state: the result is the built-in table with just "Default", and
    // no line of any level is logged.
    Resources::SetRoots({none.Path()});
    EXPECT_EQ(PhysicsLayers::Project()->NameList(), "Default");
    EXPECT_THAT(Debug::TakeLines(), IsEmpty());
    // The roots are global, so they are cleared to keep later tests from looking in this test's
    // temporary folders.
    Resources::SetRoots({});
}

}  // namespace
