/*
 * Checks that components and static classes can be read, written and called by name with JSON
 * values, and that refusals carry exact messages. The sample types register their members through
 * Reflect, and the macros below them put them into the registry that the tests query. Each test
 * gets a fresh scene of a Prey and a Hunter, changes it through names or member paths, then
 * compares both the C++ state and the JSON read back. The static counters are globals outside that
 * scene, so they keep their values from one test to the next unless reset. Expected messages are
 * compared whole, so a change of wording, member order or registered name shows up here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

using namespace engine;
using ::testing::HasSubstr;

namespace reflecttest {

// The numeric values matter as well as the names: JSON 1 is accepted as Medium, while 7 matches no
// enumerator and is refused.
enum class Size { Small, Medium, Big };

// A record that is reached only as a member of other types. Its defaults are repeated in
// balanceDefaults in the first test, so a field added or a default changed here, once registered,
// has to be changed there too.
struct Balance {
    int TotalQuantity = 0;
    float RateSpawn = 1.f;
    std::vector<Size> Sizes;
    Ref<GameObject> Spot;
};

// Adds a second level of nesting, which lets an error path run through record, list, record and
// list, as in _wave.Balances[0].Sizes[1].
struct Wave {
    std::string Name;
    std::vector<Balance> Balances;
};

// The target type for component references. It registers just an int, and the test that expects
// MayHoldRefs to be false depends on no reference being added.
class Prey : public Behaviour {
public:
    static void Reflect(TypeInfo<Prey>& t) { t.Field("weight", &Prey::weight); }
    int weight = 1;
};

// A registered base between Behaviour and the type.
class Creature : public Behaviour {
public:
    static void Reflect(TypeInfo<Creature>& t) { t.Field("hp", &Creature::hp); }
    int hp = 10;
};

// Carries one member of each supported shape: numbers of several widths, vectors, colour,
// references, lists, records, properties and overloaded methods. The members are public so that
// the tests can compare the C++ value directly with what went through JSON.
class Hunter : public Creature {
public:
    static void Reflect(TypeInfo<Hunter>& t) {
        // The order of the pairs is the order in which error messages list the names, "one of
        // Small, Medium, Big". Hunter's fields use this enum and the two records below, and
        // CheckRegistrations is expected to report nothing missing.
        RegisterEnum<Size>("Size", {{"Small", Size::Small}, {"Medium", Size::Medium}, {"Big", Size::Big}});
        RegisterRecord<Balance>("Balance", [](RecordInfo<Balance>& r) {
            r.Field("TotalQuantity", &Balance::TotalQuantity)
                .Field("RateSpawn", &Balance::RateSpawn)
                .Field("Sizes", &Balance::Sizes)
                .Field("Spot", &Balance::Spot);
        });
        RegisterRecord<Wave>("Wave", [](RecordInfo<Wave>& r) {
            r.Field("Name", &Wave::Name).Field("Balances", &Wave::Balances);
        });
        // Naming the base makes hp reachable through a Hunter; without it the base would be
        // Behaviour. _flag has to stay the first field, because a test expects it right after the
        // inherited hp. The casts on Eat are needed since &Hunter::Eat alone is ambiguous, and the
        // int overload comes first because messages list overloads in this order.
        t.Base<Creature>()
            .Field("_flag", &Hunter::_flag)
            .Field("_count", &Hunter::_count)
            .Field("_small", &Hunter::_small)
            .Field("_big", &Hunter::_big)
            .Field("_speed", &Hunter::_speed)
            .Field("_precise", &Hunter::_precise)
            .Field("_label", &Hunter::_label)
            .Field("_size", &Hunter::_size)
            .Field("_dir", &Hunter::_dir)
            .Field("_pos", &Hunter::_pos)
            .Field("_quad", &Hunter::_quad)
            .Field("_tint", &Hunter::_tint)
            .Field("_target", &Hunter::_target)
            .Field("_prey", &Hunter::_prey)
            .Field("_scores", &Hunter::_scores)
            .Field("_preys", &Hunter::_preys)
            .Field("_current", &Hunter::_current)
            .Field("_listBalance", &Hunter::_listBalance)
            .Field("_wave", &Hunter::_wave)
            .Property("IsDead", &Hunter::IsDead)
            .Property("Speed", &Hunter::Speed, &Hunter::SetSpeed)
            .Property("Dir", &Hunter::Dir, &Hunter::SetDir)
            .Method("Eat", static_cast<void (Hunter::*)(int)>(&Hunter::Eat))
            .Method("Eat", static_cast<void (Hunter::*)(float)>(&Hunter::Eat))
            .Method("Repeat", &Hunter::Repeat)
            .Method("Sum", &Hunter::Sum)
            .Method("Chase", &Hunter::Chase)
            .Method("Reset", &Hunter::Reset)
            .Method("Nearest", &Hunter::Nearest);
    }

    // Registered with a getter alone, which makes it read-only. It is computed from the inherited
    // hp, so a test flips it by setting hp to 0.
    bool IsDead() const { return hp <= 0; }
    float Speed() const { return _speed; }
    void SetSpeed(float s) { _speed = s < 0.f ? 0.f : s; }  // the clamp shows the setter ran
    glm::vec2 Dir() const { return _dir; }
    void SetDir(glm::vec2 d) { _dir = d; }
    // The two overloads leave different text in lastCall, which is how a test learns which one
    // ran. std::to_string prints a float with six decimals, so 2.5 gives "Eat(float 2.500000)".
    void Eat(int n) { lastCall = "Eat(int " + std::to_string(n) + ")"; }
    void Eat(float f) { lastCall = "Eat(float " + std::to_string(f) + ")"; }
    // Mixes a string and an int parameter, so a bad second argument can be reported by position. A
    // count of zero or less gives an empty string.
    std::string Repeat(const std::string& s, int n) const {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    }
    int Sum(int a, int b, int c) const { return a + b + c; }
    // The parameter is a reference, so a JSON null cannot be bound to it and the call is refused
    // before this body runs. A Ref field such as _prey does accept null.
    void Chase(Prey& p) { _prey = &p; }
    void Reset() { _count = 0; }
    // Returns the object Chase stored, which lets a test follow one reference in as an argument
    // and out as a result.
    Prey* Nearest() const { return _prey.get(); }

    bool _flag = false;
    int _count = 0;
    // Narrow on purpose for the range check: 255 is stored, while 256 and -1 are refused instead
    // of wrapping.
    std::uint8_t _small = 0;
    // Tested with 9000000000, which is above the 32-bit limit of 4294967295 and would be cut short
    // by any step that went through a 32-bit integer.
    std::int64_t _big = 0;
    float _speed = 0.f;
    double _precise = 0.0;
    std::string _label;
    Size _size = Size::Small;
    glm::vec2 _dir{0.f};
    glm::vec3 _pos{0.f};
    glm::vec4 _quad{0.f};
    Color _tint;
    Ref<GameObject> _target;
    Ref<Prey> _prey;
    std::vector<int> _scores;
    std::vector<Ref<Prey>> _preys;
    Balance _current;
    std::vector<Balance> _listBalance;
    Wave _wave;
    std::string lastCall;  // not registered
};

// A component type nobody registers.
class Unlisted : public Behaviour {};
// Has to stay out of the types registered below, because the duplicate test first expects
// CheckRegistrations to come back empty and then uses this enum to provoke the missing-type
// messages.
enum class Unnamed { A, B };

// App-wide state behind free functions.
int g_totalCoin = 0;
// Starts at 1, not 0, and ResetCounters restores that same number. Change both together.
int g_level = 1;
int GetTotalCoin() {
    return g_totalCoin;
}
void SetTotalCoin(int v) {
    g_totalCoin = v;
}
// Returns the new total, not the amount added: with 40 stored, adding 2 returns 42.
int AddCoins(int n) {
    return g_totalCoin += n;
}
void ResetCounters() {
    g_totalCoin = 0;
    g_level = 1;
}

}  // namespace reflecttest

// The classes live in the reflecttest namespace, but lookups and messages use the short names,
// such as 'Hunter'. A type that was never registered is reported with its full name instead.
FINBITE_REGISTER_COMPONENT(reflecttest::Prey)
FINBITE_REGISTER_COMPONENT(reflecttest::Creature)
FINBITE_REGISTER_COMPONENT(reflecttest::Hunter)
FINBITE_REGISTER(RegisterStatic("TestCounters", [](StaticInfo& s) {
    // Covers three ways of binding state: a getter with a setter, a getter alone, which makes
    // Doubled read-only, and the address of a variable for Level, which is read and written with
    // no function between.
    s.Property("TotalCoin", &reflecttest::GetTotalCoin, &reflecttest::SetTotalCoin)
        .Property("Doubled", [] { return reflecttest::g_totalCoin * 2; })
        .Field("Level", &reflecttest::g_level)
        .Method("Add", &reflecttest::AddCoins)
        .Method("Reset", &reflecttest::ResetCounters);
}))

namespace {

using reflecttest::Hunter;
using reflecttest::Prey;
using reflecttest::Size;

// Stage/{Rock (Prey), Empty, Hunter (Hunter)}
class ReflectionTest : public ::testing::Test {
protected:
    // Turns off echo and the log file, then empties the collected lines so that none from earlier
    // code are counted by a test. Stage has to be created first because the other objects take its
    // transform as their parent, and the paths used in the tests, such as Stage/Rock:Prey, rest on
    // these names.
    void SetUp() override {
        Debug::SetEcho(false);
        Debug::SetLogFile({});
        Debug::TakeLines();
        stage = GameObject::Create("Stage");
        rock = GameObject::Create("Rock", &stage->transform());
        prey = rock->AddComponent<Prey>();
        empty = GameObject::Create("Empty", &stage->transform());
        hunter = GameObject::Create("Hunter", &stage->transform())->AddComponent<Hunter>();
    }
    // Debug is set through static calls, so the changes made in SetUp would otherwise carry over
    // to later tests in the same process.
    void TearDown() override {
        Debug::UseDefaultLogFile();
        Debug::SetEcho(true);
    }

    // As a fixture member it is built before SetUp runs and destroyed after TearDown, so it exists
    // the whole time the objects below are in use. The raw pointers are for access, and the
    // fixture does not delete them.
    World world;
    GameObject* stage = nullptr;
    GameObject* rock = nullptr;
    GameObject* empty = nullptr;
    Prey* prey = nullptr;
    Hunter* hunter = nullptr;
};

// One accepted write. Input and output are separate because the form read back can differ from the
// form written: "#FF0000" comes back as [1, 0, 0, 1], and the enum number 1 as "Medium".
struct RoundTrip {
    const char* member;
    json input;
    json output;  // what GetMember answers afterwards
    // Checks the C++ side on its own, so that a write and a read that are wrong in matching ways
    // cannot hide each other. It receives the row's new Hunter and the fixture's Prey.
    std::function<bool(const Hunter&, const Prey&)> holds;
};

// Writes a value by name, checks the member itself, then reads it back as JSON. A new kind of
// value needs a row here and, for what it refuses, one in the next test.
TEST_F(ReflectionTest, SetsAndGetsEveryValueKind) {
    // Reading a record gives all its registered fields, including those the input left out.
    // Expected values therefore start from the full defaults and change just what the row sets.
    const json balanceDefaults = {
        {"TotalQuantity", 0}, {"RateSpawn", 1.0}, {"Sizes", json::array()}, {"Spot", nullptr}};
    json current = balanceDefaults;
    current["TotalQuantity"] = 5;
    json listed = balanceDefaults;
    listed["RateSpawn"] = 2.5;
    listed["Sizes"] = {"Small", "Big"};
    json spotted = balanceDefaults;
    spotted["Spot"] = "Stage/Rock";

    // A number with a zero fraction is accepted for an int, so -7.0 becomes -7. A float is read
    // back as a short decimal, 0.1 and not the longer double nearest to the float. In "#00ff0080"
    // the last pair is 128, and 128 / 255 gives the expected 0.5019608. In the braces, a list of
    // name and value pairs such as {{"y", 5}} makes a JSON object, while {1.5, -2} makes an array.
    const std::vector<RoundTrip> rows = {
        {"_flag", true, true, [](const Hunter& h, const Prey&) { return h._flag; }},
        {"_count", 42, 42, [](const Hunter& h, const Prey&) { return h._count == 42; }},
        {"_count", -7.0, -7, [](const Hunter& h, const Prey&) { return h._count == -7; }},
        {"_small", 255, 255, [](const Hunter& h, const Prey&) { return h._small == 255; }},
        {"_big", 9000000000LL, 9000000000LL,
         [](const Hunter& h, const Prey&) { return h._big == 9000000000LL; }},
        {"_speed", 0.1, 0.1, [](const Hunter& h, const Prey&) { return h._speed == 0.1f; }},
        {"_speed", 3, 3.0, [](const Hunter& h, const Prey&) { return h._speed == 3.f; }},
        {"_precise", 0.1, 0.1, [](const Hunter& h, const Prey&) { return h._precise == 0.1; }},
        {"_label", "shark", "shark", [](const Hunter& h, const Prey&) { return h._label == "shark"; }},
        {"_size", "Big", "Big", [](const Hunter& h, const Prey&) { return h._size == Size::Big; }},
        {"_size", 1, "Medium", [](const Hunter& h, const Prey&) { return h._size == Size::Medium; }},
        {"_dir",
         {1.5, -2},
         {1.5, -2.0},
         [](const Hunter& h, const Prey&) { return h._dir == glm::vec2(1.5f, -2.f); }},
        {"_dir",
         {{"y", 5}},
         {0.0, 5.0},
         [](const Hunter& h, const Prey&) { return h._dir == glm::vec2(0.f, 5.f); }},
        {"_pos",
         {1, 2, 3},
         {1.0, 2.0, 3.0},
         [](const Hunter& h, const Prey&) { return h._pos == glm::vec3(1, 2, 3); }},
        {"_quad",
         {1, 2, 3, 4},
         {1.0, 2.0, 3.0, 4.0},
         [](const Hunter& h, const Prey&) { return h._quad == glm::vec4(1, 2, 3, 4); }},
        {"_tint",
         "#FF0000",
         {1.0, 0.0, 0.0, 1.0},
         [](const Hunter& h, const Prey&) { return h._tint == Color::Red(); }},
        {"_tint",
         "#00ff0080",
         {0.0, 1.0, 0.0, 0.5019608},
         [](const Hunter& h, const Prey&) { return h._tint.g == 1.f; }},
        {"_tint",
         {0.5, 0.25, 0, 1},
         {0.5, 0.25, 0.0, 1.0},
         [](const Hunter& h, const Prey&) { return h._tint.g == 0.25f; }},
        {"_tint",
         {0.5, 0.25, 0},
         {0.5, 0.25, 0.0, 1.0},
         [](const Hunter& h, const Prey&) { return h._tint.a == 1.f; }},
        {"_target", "Stage/Rock", "Stage/Rock",
         [](const Hunter& h, const Prey& p) { return h._target.get() == &p.gameObject(); }},
        {"_prey", "Stage/Rock:Prey", "Stage/Rock:Prey",
         [](const Hunter& h, const Prey& p) { return h._prey == &p; }},
        // A GameObject where a component is wanted: that object's component of the wanted type.
        {"_prey", "Stage/Rock", "Stage/Rock:Prey",
         [](const Hunter& h, const Prey& p) { return h._prey == &p; }},
        {"_prey", nullptr, nullptr, [](const Hunter& h, const Prey&) { return !h._prey; }},
        {"_scores",
         {3, 1, 2},
         {3, 1, 2},
         [](const Hunter& h, const Prey&) {
             return h._scores == std::vector<int>{3, 1, 2};
         }},
        {"_preys",
         {"Stage/Rock:Prey", nullptr},
         {"Stage/Rock:Prey", nullptr},
         [](const Hunter& h, const Prey& p) {
             // The size is tested first, so a list that is too short fails the row without being
             // indexed out of range.
             return h._preys.size() == 2 && h._preys[0] == &p && !h._preys[1];
         }},
        {"_current",
         {{"TotalQuantity", 5}},
         current,
         [](const Hunter& h, const Prey&) { return h._current.TotalQuantity == 5; }},
        {"_listBalance",
         {{{"RateSpawn", 2.5}, {"Sizes", {"Small", "Big"}}}},
         json::array({listed}),
         [](const Hunter& h, const Prey&) { return h._listBalance.at(0).Sizes.at(1) == Size::Big; }},
        {"_wave",
         {{"Name", "w1"}, {"Balances", {{{"Spot", "Stage/Rock"}}}}},
         {{"Name", "w1"}, {"Balances", json::array({spotted})}},
         [](const Hunter& h, const Prey& p) { return h._wave.Balances.at(0).Spot.get() == &p.gameObject(); }},
        // Inherited: Creature's field and Behaviour's property.
        {"hp", 3, 3, [](const Hunter& h, const Prey&) { return h.hp == 3; }},
        {"enabled", false, false, [](const Hunter& h, const Prey&) { return !h.enabled(); }},
        {"Speed", -4, 0.0, [](const Hunter& h, const Prey&) { return h._speed == 0.f; }},
        {"Dir",
         {{"x", 2}},
         {2.0, 0.0},
         [](const Hunter& h, const Prey&) { return h._dir == glm::vec2(2.f, 0.f); }},
    };
    for (const RoundTrip& row : rows) {
        SCOPED_TRACE(std::string(row.member) + " <- " + row.input.dump());
        // A new Hunter for each row keeps earlier writes out of the result. Partial inputs depend
        // on it: {"y": 5} is expected to give (0, 5), which holds because _dir starts at zero.
        Hunter* h = GameObject::Create("Fresh")->AddComponent<Hunter>();
        Result<void> set = SetMember(*h, row.member, row.input);
        // A failed assert leaves the whole test, so the rows after it are not run. It has to come
        // before the checks below, which make sense only after a successful write.
        ASSERT_TRUE(set.ok()) << set.message();
        EXPECT_TRUE(row.holds(*h, *prey));
        Result<json> got = GetMember(*h, row.member);
        ASSERT_TRUE(got.ok()) << got.message();
        EXPECT_EQ(got.value(), row.output);
    }
}

// One refused write, with the complete message expected for it. The path in front of the colon
// leads to the exact part that was wrong, not just to the member.
struct BadValue {
    const char* member;
    json input;
    const char* message;
};

// Each refused write has to name the faulty part and leave the member as it was, even when other
// parts of the same input were good.
TEST_F(ReflectionTest, RejectsBadValuesWithPathAndReasonAndKeepsTheOldValue) {
    // Gives the list contents that a half-finished write would damage. In the _listBalance row,
    // elements 0 and 1 are valid and element 2 fails, so writing in place would already have reset
    // data, and the 7 in the last element would show it.
    hunter->_listBalance.resize(3);
    hunter->_listBalance[2].RateSpawn = 7.f;
    // The type of the target decides the wording. 256 for _small is a number of the right kind but
    // out of range, so it gets a different message from 3.5 for _count. A list index is added to
    // the path at each level, as in _preys[1].
    const std::vector<BadValue> rows = {
        {"_flag", 1, "_flag: expected bool, got number 1"},
        {"_count", "x", "_count: expected int, got string \"x\""},
        {"_count", 3.5, "_count: expected int, got number 3.5"},
        {"_small", 256, "_small: 256 is out of range for uint8"},
        {"_small", -1, "_small: -1 is out of range for uint8"},
        {"_label", 5, "_label: expected string, got number 5"},
        {"_size", "Huge", "_size: expected Size (one of Small, Medium, Big), got string \"Huge\""},
        {"_size", 7, "_size: 7 is not a value of Size (Small, Medium, Big)"},
        {"_dir", {1}, "_dir: expected vec2 (2 numbers), got array of 1"},
        {"_dir", {{"q", 1}}, "_dir: vec2 has no member 'q'"},
        {"_dir", {1, "a"}, "_dir[1]: expected float, got string \"a\""},
        {"_tint", "#GG0000",
         "_tint: expected a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] in 0..1), got string "
         "\"#GG0000\""},
        {"_tint", {2, 0, 0}, "_tint[0]: 2 is outside 0..1"},
        {"_scores", {1, true}, "_scores[1]: expected int, got boolean true"},
        {"_current", {{"Bogus", 1}}, "_current.Bogus: Balance has no member 'Bogus'"},
        {"_current", 3, "_current: expected Balance (an object), got number 3"},
        {"_listBalance",
         {json::object(), json::object(), {{"RateSpawn", "fast"}}},
         "_listBalance[2].RateSpawn: expected float, got string \"fast\""},
        {"_wave",
         {{"Balances", {{{"Sizes", {"Small", "Tiny"}}}}}},
         "_wave.Balances[0].Sizes[1]: expected Size (one of Small, Medium, Big), got string \"Tiny\""},
        {"_wave",
         {{"Balances", {{{"Spot", "Stage/Gone"}}}}},
         "_wave.Balances[0].Spot: no active object at 'Stage/Gone'"},
        // References of the wrong type.
        {"_target", "Stage/Rock:Prey",
         "_target: expected a reference to GameObject, got a Prey component ('Stage/Rock:Prey')"},
        {"_prey", "Stage/Empty", "_prey: the GameObject 'Stage/Empty' has no Prey component"},
        {"_prey", "Stage/Hunter:Hunter",
         "_prey: expected a reference to Prey, got a Hunter component ('Stage/Hunter:Hunter')"},
        {"_prey", "Stage/Rock:Prye", "_prey: unknown type 'Prye' (did you mean 'Prey'?)"},
        {"_prey", 5, "_prey: expected an object path, got number 5"},
        {"_preys",
         {"Stage/Rock", "Stage/Empty"},
         "_preys[1]: the GameObject 'Stage/Empty' has no Prey component"},
    };
    for (const BadValue& row : rows) {
        SCOPED_TRACE(std::string(row.member) + " <- " + row.input.dump());
        // Read before the write so the row can prove that nothing changed. All rows share one
        // hunter, so a write that slipped through could also disturb later rows for the same
        // member.
        const json before = GetMember(*hunter, row.member).value();
        Result<void> set = SetMember(*hunter, row.member, row.input);
        ASSERT_FALSE(set.ok());
        EXPECT_EQ(set.message(), row.message);
        EXPECT_EQ(GetMember(*hunter, row.member).value(), before);
    }
    // Looks at the vector itself, independently of the JSON comparison in the loop, which would
    // miss a fault in reading.
    EXPECT_EQ(hunter->_listBalance.size(), 3u);
    EXPECT_EQ(hunter->_listBalance[2].RateSpawn, 7.f);
}

// A name that exists but cannot be used in this way gets its own message, and not the one for an
// unknown member.
TEST_F(ReflectionTest, ReadOnlyPropertiesAndMethodsRefuseToBeSet) {
    Result<void> dead = SetMember(*hunter, "IsDead", true);
    EXPECT_EQ(dead.message(), "Hunter.IsDead is read-only");
    EXPECT_EQ(GetMember(*hunter, "IsDead").value(), false);
    // IsDead is true when hp is 0 or less, so this turns the answer from false to true and shows
    // that the getter runs on each read.
    hunter->hp = 0;
    EXPECT_EQ(GetMember(*hunter, "IsDead").value(), true);

    EXPECT_EQ(SetMember(*hunter, "Eat", 1).message(), "Hunter.Eat is a method; call it with Invoke");
    EXPECT_EQ(GetMember(*hunter, "Reset").message(), "Hunter.Reset is a method; call it with Invoke");
    EXPECT_EQ(SetMember(hunter->transform(), "lossyScale", {1, 1, 1}).message(),
              "Transform.lossyScale is read-only");
}

// Covers the choice between overloads, the empty forms of an argument list, and results that come
// back as JSON.
TEST_F(ReflectionTest, InvokesMethodsPickingTheOverloadByArgumentTypes) {
    struct Call {
        const char* method;
        json args;
        json result;
        const char* lastCall;  // null: not checked
    };
    // Arguments are always an array, so {3} is a list of one. Null and an empty array both mean no
    // arguments, and a void method answers null. The integer 3 selects Eat(int), while 2.5 can
    // only fit Eat(float).
    const std::vector<Call> calls = {
        {"Eat", {3}, nullptr, "Eat(int 3)"},
        {"Eat", {2.5}, nullptr, "Eat(float 2.500000)"},
        {"Eat", {4.0}, nullptr, "Eat(float 4.000000)"},  // a float in JSON prefers the float overload
        {"Repeat", {"ab", 3}, "ababab", nullptr},
        {"Sum", {1, 2, 3}, 6, nullptr},
        {"Reset", nullptr, nullptr, nullptr},
        {"Reset", json::array(), nullptr, nullptr},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(std::string(c.method) + c.args.dump());
        Result<json> r = Invoke(*hunter, c.method, c.args);
        ASSERT_TRUE(r.ok()) << r.message();
        EXPECT_EQ(r.value(), c.result);
        // Repeat, Sum and Reset do not write lastCall, so their rows skip the check; it would
        // still hold the text of the last Eat.
        if (c.lastCall) {
            EXPECT_EQ(hunter->lastCall, c.lastCall);
        }
    }

    // Object arguments and results go through the resolver like fields.
    ASSERT_TRUE(Invoke(*hunter, "Chase", {"Stage/Rock"}).ok());
    // The argument named the GameObject alone, and the call found its Prey component, just as
    // writing the _prey field does.
    EXPECT_EQ(hunter->_prey, prey);
    EXPECT_EQ(Invoke(*hunter, "Nearest").value(), "Stage/Rock:Prey");
}

// The message depends on how far matching got: an argument list that is no array, a wrong count,
// or a wrong type at a certain position.
TEST_F(ReflectionTest, ExplainsCallsThatFitNoOverload) {
    struct Bad {
        const char* method;
        json args;
        const char* message;
    };
    // Both Eat overloads take one argument, so "x" is tried against each and both reasons are
    // listed. Repeat has a single signature, so its reason is given directly. Two arguments for
    // Eat fit neither by count, and the message then lists the signatures without looking at
    // types.
    const std::vector<Bad> rows = {
        {"Eat",
         {"x"},
         "no overload of Hunter.Eat accepts these arguments: Eat(int): argument 1 (int): expected int, got "
         "string \"x\"; "
         "Eat(float): argument 1 (float): expected float, got string \"x\""},
        {"Eat", {1, 2}, "no overload of Hunter.Eat takes 2 arguments (Eat(int), Eat(float))"},
        {"Sum", {1, 2}, "no overload of Hunter.Sum takes 2 arguments (Sum(int, int, int))"},
        {"Repeat",
         {"a", "b"},
         "Hunter.Repeat(string, int): argument 2 (int): expected int, got string \"b\""},
        {"Chase", {nullptr}, "Hunter.Chase(Prey): argument 1 (Prey): expected a Prey, got null"},
        {"Chase",
         {"Stage/Empty"},
         "Hunter.Chase(Prey): argument 1 (Prey): the GameObject 'Stage/Empty' has no Prey component"},
        {"Sum", 1, "the arguments of Hunter.Sum must be an array, got number 1"},
        {"_count", json::array(), "Hunter._count is a field, not a method"},
        {"Speed", json::array(), "Hunter.Speed is a property, not a method"},
        {"Eet", {1}, "Hunter has no member 'Eet' (did you mean 'Eat'?)"},
    };
    for (const Bad& row : rows) {
        SCOPED_TRACE(std::string(row.method) + row.args.dump());
        Result<json> r = Invoke(*hunter, row.method, row.args);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.message(), row.message);
    }
    EXPECT_EQ(hunter->lastCall, "");  // no failed call reached a method
}

// Covers names that are not found, with a suggestion when a known name is close. 'Zzzzzzzz'
// resembles nothing registered and gets none.
TEST_F(ReflectionTest, NamesUnknownTypesAndMembers) {
    EXPECT_EQ(TypeRegistry::Find("Huntr").message(), "unknown type 'Huntr' (did you mean 'Hunter'?)");
    EXPECT_EQ(TypeRegistry::Find("Zzzzzzzz").message(), "unknown type 'Zzzzzzzz'");
    EXPECT_EQ(GetMember(*hunter, "_cuont").message(),
              "Hunter has no member '_cuont' (did you mean '_count'?)");
    EXPECT_EQ(SetMember(*hunter, "nothingLikeIt", 1).message(), "Hunter has no member 'nothingLikeIt'");

    // Unlisted inherits enabled from Behaviour, yet the read is refused: an unregistered type does
    // not fall back to its registered base.
    reflecttest::Unlisted* unlisted = empty->AddComponent<reflecttest::Unlisted>();
    EXPECT_EQ(GetMember(*unlisted, "enabled").message(), "type reflecttest::Unlisted is not registered");
    EXPECT_EQ(TypeRegistry::Of<reflecttest::Unlisted>().message(),
              "type reflecttest::Unlisted is not registered");

    // Asking a class about an object of another type.
    const ClassInfo* hunterType = TypeRegistry::Of<Hunter>().value();
    // Prey has no _count either, but the message is about the object's type, so that check comes
    // before the member lookup.
    EXPECT_EQ(hunterType->GetMember(*prey, "_count").message(), "expected a Hunter, got a Prey");

    ASSERT_TRUE(TypeRegistry::FindEnum("Size").ok());
    EXPECT_EQ(TypeRegistry::FindEnum("Size").value()->values().size(), 3u);
    EXPECT_EQ(TypeRegistry::FindEnum("Sise").message(), "unknown enum 'Sise' (did you mean 'Size'?)");
    ASSERT_TRUE(TypeRegistry::FindRecord("Balance").ok());
    EXPECT_NE(TypeRegistry::FindRecord("Balance").value()->FindField("RateSpawn"), nullptr);
    EXPECT_EQ(TypeRegistry::FindStatic("TestCountrs").message(),
              "unknown static class 'TestCountrs' (did you mean 'TestCounters'?)");
}

// Checks the description of a type itself: its base chain, the order of its fields, whether it can
// be created and whether it may hold references.
TEST_F(ReflectionTest, DescribesTypesForTheLoaderAndTheDriver) {
    const ClassInfo* type = TypeRegistry::Find("Hunter").value();
    // These compare pointers, not contents. Looking up by name, by object or by C++ type has to
    // give the same ClassInfo, so callers may compare types by address.
    EXPECT_EQ(type, TypeRegistry::Of(*hunter).value());
    EXPECT_EQ(type, TypeRegistry::Of<Hunter>().value());
    // Has to be an assert, since the lines below go through base() and would dereference null.
    ASSERT_NE(type->base(), nullptr);
    EXPECT_EQ(type->base()->name(), "Creature");
    EXPECT_EQ(type->base()->base()->name(), "Behaviour");  // the default base of a behaviour
    EXPECT_TRUE(type->isComponent());
    EXPECT_TRUE(type->isBehaviour());
    // Inherited fields come first.
    ASSERT_GE(type->fields().size(), 2u);
    // Base fields come before the type's own, so hp is at index 0 and the first field Hunter
    // registers at index 1.
    EXPECT_EQ(type->fields()[0]->name(), "hp");
    EXPECT_EQ(type->fields()[1]->name(), "_flag");
    // Hunter has _target, _prey and _preys, and also Spot inside its records, while Prey has just
    // an int.
    EXPECT_TRUE(type->MayHoldRefs());
    EXPECT_FALSE(TypeRegistry::Of<Prey>().value()->MayHoldRefs());

    // The caller owns the new component, which was made without naming a GameObject. For a type
    // that is not creatable, Create returns an empty pointer, as checked below for GameObject.
    std::unique_ptr<Component> made = type->Create();
    ASSERT_NE(dynamic_cast<Hunter*>(made.get()), nullptr);
    EXPECT_FALSE(TypeRegistry::Find("Transform").value()->creatable());
    EXPECT_FALSE(TypeRegistry::Find("GameObject").value()->creatable());
    EXPECT_FALSE(TypeRegistry::Find("GameObject").value()->Create());

    const json dump = type->FieldsToJson(*hunter);
    EXPECT_EQ(dump.at("hp"), 10);
    EXPECT_EQ(dump.at("_size"), "Small");
    EXPECT_FALSE(dump.contains("Speed"));  // properties are not fields
}

// A path starts at a member and then steps by name or index. A list index can be written as .2 or
// [2], and both forms are used for reading and writing.
TEST_F(ReflectionTest, MemberPathsStepIntoRecordsListsAndVectors) {
    // The list has to be filled first: paths address elements that exist, and an index past the
    // end is an error, as the _scores.9 row shows.
    hunter->_listBalance.resize(2);
    hunter->_scores = {5, 6, 7};
    hunter->_current.TotalQuantity = 9;

    EXPECT_EQ(GetPath(*hunter, "_current.TotalQuantity").value(), 9);
    EXPECT_EQ(GetPath(*hunter, "_scores.2").value(), 7);
    EXPECT_EQ(GetPath(*hunter, "_scores[1]").value(), 6);
    EXPECT_EQ(GetPath(*hunter, "_count").value(), 0);

    ASSERT_TRUE(SetPath(*hunter, "_listBalance.1.RateSpawn", 4).ok());
    EXPECT_EQ(hunter->_listBalance[1].RateSpawn, 4.f);
    ASSERT_TRUE(SetPath(*hunter, "_listBalance[0].Sizes", {"Big"}).ok());
    EXPECT_EQ(hunter->_listBalance[0].Sizes, std::vector<Size>{Size::Big});
    ASSERT_TRUE(SetPath(*hunter, "_pos.y", 2.5).ok());
    EXPECT_EQ(hunter->_pos.y, 2.5f);
    ASSERT_TRUE(SetPath(*hunter, "_tint.a", 0.5).ok());
    EXPECT_EQ(hunter->_tint.a, 0.5f);
    ASSERT_TRUE(SetPath(*hunter, "Speed", 3).ok());  // one step: properties with setters too
    EXPECT_EQ(hunter->_speed, 3.f);

    // A vector's parts by name (x, y, z, w) or by index, through fields and properties alike.
    hunter->transform().SetLocalPosition({1.f, 2.f, 3.f});
    hunter->_quad = {1.f, 2.f, 3.f, 4.f};
    struct Part {
        // Held as the common base so that one table can mix a Transform and a Hunter. The members
        // are still found, so the lookup goes by the object's actual type.
        Object* owner;
        const char* path;
        double value;
    };
    const std::vector<Part> parts = {
        {&hunter->transform(), "localPosition.x", 1.0}, {&hunter->transform(), "localPosition.y", 2.0},
        {&hunter->transform(), "localPosition.z", 3.0}, {&hunter->transform(), "localPosition.1", 2.0},
        {&hunter->transform(), "localPosition[2]", 3.0}, {hunter, "_quad.w", 4.0},
        {hunter, "_quad.3", 4.0},
    };
    for (const Part& p : parts) {
        SCOPED_TRACE(p.path);
        EXPECT_EQ(GetPath(*p.owner, p.path).value(), p.value);
    }
    // Writing part of a property writes the whole value through its setter, the other parts kept.
    ASSERT_TRUE(SetPath(hunter->transform(), "localPosition.x", 7).ok());
    // Only x was written. The setter received the current (1, 2, 3) with x replaced by 7.
    EXPECT_EQ(hunter->transform().localPosition(), glm::vec3(7.f, 2.f, 3.f));
    ASSERT_TRUE(SetPath(*hunter, "Dir.y", -1.5).ok());
    // _dir was still (0, 0) here, so writing y alone gives (0, -1.5).
    EXPECT_EQ(hunter->_dir, glm::vec2(0.f, -1.5f));

    struct Bad {
        const char* path;
        const char* message;
    };
    // The part before the colon is the path up to the last step that worked, with indexes in
    // brackets. An empty step, from two dots or from [], makes the whole path malformed, and
    // nothing is looked up. Reading and writing have to give the same message, so the value 1 in
    // the loop never matters.
    const std::vector<Bad> bad = {
        {"_scores.9", "_scores: index 9 is out of range (the list has 3)"},
        {"_scores.x", "_scores: 'x' is not a list index"},
        {"_current.Nope", "_current: Balance has no member 'Nope'"},
        {"_count.x", "_count: int has no member 'x'"},
        {"_listBalance[1].RateSpawn.z", "_listBalance[1].RateSpawn: float has no member 'z'"},
        {"_current..TotalQuantity", "malformed member path '_current..TotalQuantity'"},
        {"_scores[]", "malformed member path '_scores[]'"},
        {"Nope.x", "Hunter has no member 'Nope'"},
    };
    for (const Bad& row : bad) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(GetPath(*hunter, row.path).message(), row.message);
        EXPECT_EQ(SetPath(*hunter, row.path, 1).message(), row.message);
    }
    // The path was written with .1 but is reported as [1], and it goes on into the value to the
    // field that failed.
    EXPECT_EQ(SetPath(*hunter, "_listBalance.1", {{"RateSpawn", "x"}}).message(),
              "_listBalance[1].RateSpawn: expected float, got string \"x\"");
    // Through a property, the same errors, and nothing written when a part is refused.
    const std::vector<Bad> badParts = {
        {"localPosition.w", "localPosition: vec3 has no member 'w'"},
        {"localPosition.3", "localPosition: vec3 has no member '3'"},
        {"localPosition.q", "localPosition: vec3 has no member 'q'"},
    };
    for (const Bad& row : badParts) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(GetPath(hunter->transform(), row.path).message(), row.message);
        EXPECT_EQ(SetPath(hunter->transform(), row.path, 1).message(), row.message);
    }
    EXPECT_EQ(SetPath(hunter->transform(), "localPosition.y", "up").message(),
              "localPosition.y: expected float, got string \"up\"");
    // Still the value from the successful write above, so none of the refused writes reached the
    // setter.
    EXPECT_EQ(hunter->transform().localPosition(), glm::vec3(7.f, 2.f, 3.f));
    // IsDead has no setter, and that is reported before the step to x, although a bool has no
    // member x either.
    EXPECT_EQ(SetPath(*hunter, "IsDead.x", 1).message(), "Hunter.IsDead is read-only");
}

// A static class has no object, so the calls go straight to its StaticInfo, with the same rules
// and messages as for components.
TEST_F(ReflectionTest, StaticClassesAnswerTheSameCalls) {
    // The counters are globals and may hold values from earlier code. The numbers below need a
    // known start.
    reflecttest::ResetCounters();
    const StaticInfo* counters = TypeRegistry::FindStatic("TestCounters").value();
    ASSERT_TRUE(counters->SetMember("TotalCoin", 40).ok());
    EXPECT_EQ(reflecttest::g_totalCoin, 40);
    // The write above left 40, so adding 2 returns 42, and Doubled then reads 84.
    EXPECT_EQ(counters->Invoke("Add", {2}).value(), 42);
    EXPECT_EQ(counters->GetMember("TotalCoin").value(), 42);
    EXPECT_EQ(counters->GetMember("Doubled").value(), 84);
    EXPECT_EQ(counters->SetMember("Doubled", 1).message(), "TestCounters.Doubled is read-only");
    ASSERT_TRUE(counters->SetMember("Level", 3).ok());
    EXPECT_EQ(reflecttest::g_level, 3);
    // A refused value is reported by its member path alone, here "Level", while a read-only member
    // is named together with its class.
    EXPECT_EQ(counters->SetMember("Level", "high").message(), "Level: expected int, got string \"high\"");
    EXPECT_EQ(counters->Invoke("Reset").value(), nullptr);
    EXPECT_EQ(reflecttest::g_totalCoin, 0);
    EXPECT_EQ(reflecttest::g_level, 1);
    EXPECT_EQ(counters->Invoke("Add", {"x"}).message(),
              "TestCounters.Add(int): argument 1 (int): expected int, got string \"x\"");
    // Names are case-sensitive: Totalcoin is not found, but is close enough to bring up TotalCoin
    // as a suggestion.
    EXPECT_EQ(counters->GetMember("Totalcoin").message(),
              "TestCounters has no member 'Totalcoin' (did you mean 'TotalCoin'?)");
}

// Uses the same calls on the engine's own Transform, GameObject and Behaviour members. The steps
// build on each other, since moving and renaming the rock changes the paths expected later.
TEST_F(ReflectionTest, ReachesTheEngineTypes) {
    Transform& t = rock->transform();
    ASSERT_TRUE(SetMember(t, "localPosition", {1, 2, 0}).ok());
    EXPECT_EQ(t.localPosition(), glm::vec3(1, 2, 0));
    ASSERT_TRUE(SetMember(t, "localPosition", {{"z", 4}}).ok());  // starts from the current value
    EXPECT_EQ(t.localPosition(), glm::vec3(1, 2, 4));
    // Rock's own scale was not changed, so its lossyScale is that of the parent, (2, 2, 1).
    stage->transform().SetLocalScale({2.f, 2.f, 1.f});
    EXPECT_EQ(GetMember(t, "lossyScale").value(), json({2.0, 2.0, 1.0}));
    EXPECT_EQ(GetMember(t, "parent").value(), "Stage:Transform");
    // The path names a GameObject, and its Transform is used because that is what the parameter
    // wants. From here on the rock is found under Stage/Empty, as the next lines expect.
    ASSERT_TRUE(Invoke(t, "SetParent", {"Stage/Empty"}).ok());
    EXPECT_EQ(t.parent(), &empty->transform());
    EXPECT_EQ(Invoke(empty->transform(), "Find", {"Rock"}).value(), "Stage/Empty/Rock:Transform");

    ASSERT_TRUE(SetMember(*rock, "name", "Stone").ok());
    EXPECT_EQ(rock->name, "Stone");
    // Placed after the path lookups because a path finds active objects; the calls that follow use
    // the pointer instead.
    ASSERT_TRUE(SetMember(*rock, "activeSelf", false).ok());
    EXPECT_FALSE(rock->activeInHierarchy());
    EXPECT_EQ(GetMember(*rock, "activeInHierarchy").value(), false);
    EXPECT_EQ(GetMember(*rock, "path").value(), "Stage/Empty/Stone");
    EXPECT_EQ(Invoke(*rock, "CompareTag", {"Untagged"}).value(), true);

    ASSERT_TRUE(SetMember(*prey, "enabled", false).ok());
    EXPECT_FALSE(prey->enabled());
}

// Covers what the registry reports when types it needs are absent, and that a refused registration
// leaves the existing entries alone.
TEST_F(ReflectionTest, ReportsMissingRegistrationsAndRefusesDuplicates) {
    EXPECT_THAT(TypeRegistry::CheckRegistrations(), ::testing::IsEmpty());

    // A class that uses an enum nobody registered, and names a base nobody registered.
    struct Local : public reflecttest::Unlisted {
        reflecttest::Unnamed kind = reflecttest::Unnamed::A;
        std::vector<reflecttest::Unnamed> kinds;
    };
    // Built directly and not handed to the registry, so its missing types do not become part of
    // what CheckRegistrations reports.
    TypeInfo<Local> local("Local");
    local.Base<reflecttest::Unlisted>().Field("kind", &Local::kind).Field("kinds", &Local::kinds);
    std::vector<std::string> missing;
    // The base is reported first, then the fields in order. For kinds the message names the
    // element type of the list, not the vector.
    local.CollectMissing(missing);
    EXPECT_THAT(missing,
                ::testing::ElementsAre("Local: its base reflecttest::Unlisted is not registered",
                                       "Local.kind: enum type reflecttest::Unnamed is not registered",
                                       "Local.kinds: enum type reflecttest::Unnamed is not registered"));
    Local object;
    EXPECT_EQ(local.SetMember(object, "kind", "A").message(),
              "kind: enum type reflecttest::Unnamed is not registered");
    // Without registered names the enum can still be read, as 0 for A, but the write above was
    // refused.
    EXPECT_EQ(local.GetMember(object, "kind").value(), 0);  // written as its number

    // Empties the collected lines so that the count of one below belongs to the refused
    // registration alone.
    Debug::TakeLines();
    EXPECT_FALSE(TypeRegistry::Register<reflecttest::Unlisted>("Hunter", nullptr));
    const auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0].text, HasSubstr("two classes are registered as 'Hunter'"));
    // The refused call left nothing behind: Unlisted did not become registered under any name.
    EXPECT_FALSE(TypeRegistry::Of<reflecttest::Unlisted>().ok());

    // Registering an enum again is harmless; the same type under another name is refused.
    EXPECT_TRUE(RegisterEnum<Size>("Size", {{"Small", Size::Small}}));
    // Registering the same type under the same name again is accepted silently, even with a
    // shorter list of values.
    EXPECT_TRUE(Debug::TakeLines().empty());
    EXPECT_FALSE(RegisterEnum<Size>("Sizes", {{"Small", Size::Small}}));
    EXPECT_EQ(Debug::TakeLines().size(), 1u);
    // Three values remain although the repeated call passed one, so the first registration is the
    // one that stays.
    EXPECT_EQ(TypeRegistry::FindEnum("Size").value()->values().size(), 3u);
    EXPECT_FALSE(TypeRegistry::FindEnum("Sizes").ok());
    // Name and C++ type still lead to the same entry after the attempt to register Unlisted as
    // 'Hunter'.
    EXPECT_EQ(TypeRegistry::Find("Hunter").value(), TypeRegistry::Of<Hunter>().value());
}

}  // namespace
