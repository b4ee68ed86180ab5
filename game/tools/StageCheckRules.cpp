/*
 * Judges a stage that is already loaded and has been played for a while, by its live components
 * and their registered members. One Rules object makes a single pass: the manager check finds the
 * manager and the player, the spawner checks report bad settings and also add up what each source
 * can bring, and the goal and HUD checks compare those sums and species with what the stage asks
 * for. The order in Run matters, because a goal check made earlier would see an empty supply.
 * Quantities are estimated from above, so silence does not prove that a stage can be won.
 */
#include "game/tools/StageCheckRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UISprite.h"
#include "game/goals/Counter.h"
#include "game/goals/FishOnHub.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/sea/Item.h"
#include "game/sea/PearlController.h"
#include "game/sea/SpawnFish.h"
#include "game/sea/SpawnJellyFish.h"
#include "game/sea/SpawnMonsterFish.h"
#include "game/sea/SpawnSchoolFish.h"
#include "game/sea/SpawnStarFish.h"
#include "game/stage/GameManager.h"
#include "game/state/CommonDefine.h"
#include "game/state/EditorData.h"

namespace game {

namespace {

using json = nlohmann::json;

// Stands for a supply without limit. It passes through sums and comparisons like any number, so an
// endless source satisfies every finite goal without a special case.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();
// Indexed by the numeric value of FishSize; the first three entries also name the balance records
// and the player's sizes.
constexpr std::array<const char*, 4> kSizeNames{"Small", "Normal", "Big", "Monster"};

const char* SizeName(FishSize s) {
    // The clamp keeps a size value outside the enum from indexing past the table.
    const auto i = static_cast<std::size_t>(std::clamp(static_cast<int>(s), 0, 3));
    return kSizeNames[i];
}

// A registered member as the driver reads it; null when it cannot be read.
json Member(const engine::Component& c, std::string_view name) {
    // Goes through the type registry because the spawner settings read this way are looked up by
    // their registered names. An unregistered type and an unreadable member both come back as
    // null, which the callers treat as not set.
    auto info = engine::TypeRegistry::Of(c);
    if (!info) return nullptr;
    auto v = (*info)->GetMember(c, name);
    return v ? *v : json();
}

// A missing or non-numeric member reads as 0, so it falls into the same "must be above 0" reports
// as a real zero.
double Number(const json& j) { return j.is_number() ? j.get<double>() : 0.0; }
// A missing member or one that is not a boolean counts as switched off.
bool Flag(const json& j) { return j.is_boolean() && j.get<bool>(); }

std::string TypeName(const engine::Component& c) {
    auto info = engine::TypeRegistry::Of(c);
    return info ? (*info)->name() : "component";
}

// Rounds to one decimal for messages, halves upward: 12.34 becomes 12.3 and 2.25 becomes 2.3. The
// stream drops a trailing zero, so 5.0 prints as 5.
std::string Count(double n) {
    std::ostringstream s;
    s << std::floor(n * 10.0 + 0.5) / 10.0;
    return s.str();
}

// The species an object is drawn as: the last part of its animation data's path ("Animations/Fish/Minnow"),
// else the folder of its sprite ("Sprites/Fish/Minnow/Move_0").
std::string SpeciesOfPath(std::string_view path) {
    constexpr std::string_view kFish = "Fish/";
    const auto at = path.find(kFish);
    if (at == std::string_view::npos) return {};
    std::string_view rest = path.substr(at + kFish.size());
    // Keeps the part up to the next slash, or all of the rest when there is none, so both path
    // forms above give "Minnow". A path without "Fish/" gives an empty name.
    return std::string(rest.substr(0, rest.find('/')));
}

std::string SpeciesOf(const engine::GameObject& g) {
    if (const auto* a = g.GetComponent<engine::Animator>(); a && !a->controllerPath.empty()) {
        // An animation path that names no species does not end the search; the sprite is tried
        // next.
        if (std::string s = SpeciesOfPath(a->controllerPath); !s.empty()) return s;
    }
    if (const auto* r = g.GetComponent<engine::SpriteRenderer>(); r && r->sprite) {
        // A sprite without a load path is identified by its own name instead.
        const std::string& p = r->sprite->loadPath().empty() ? r->sprite->name() : r->sprite->loadPath();
        return SpeciesOfPath(p);
    }
    return {};
}

// Fish one source may bring: how many at most by the time the player has grown to each size, and at
// most how many within a bonus stage's clock.
struct Supply {
    // The size of the fish itself, not of the player who eats it.
    FishSize size = FishSize::Small;
    std::string species;
    // Cumulative: the entry for Big includes the fish brought while the player was Small or
    // Normal. CheckGrowth relies on this and reads a single entry per source.
    std::array<double, 3> byLevel{0.0, 0.0, 0.0};
    double inClock = 0.0;
};

// Holds the findings of one pass over one stage. Its sums only grow, so an object serves a single
// Run.
class Rules {
public:
    // Keeps references to the world, the scene and the output list, which must outlive it.
    // StatsFor decides here whether the stage is a bonus stage; without stats the growth rule
    // applies instead.
    Rules(engine::World& world, const engine::Scene& content, int stage, std::vector<StageProblem>& out)
        : _world(world), _content(content), _stage(stage), _out(out), _bonus(Counter::StatsFor(stage)) {}

    void Run() {
        // First, because the music and growth checks need the manager and the player it finds, and
        // skip themselves without them.
        CheckStageManager();
        for (SpawnFish* s : InStage<SpawnFish>()) CheckSpawnFish(*s);
        for (SpawnSchoolFish* s : InStage<SpawnSchoolFish>()) CheckSchools(*s);
        for (SpawnMonsterFish* s : InStage<SpawnMonsterFish>()) CheckMonsters(*s);
        for (SpawnJellyFish* s : InStage<SpawnJellyFish>()) CheckJellyFish(*s);
        for (SpawnStarFish* s : InStage<SpawnStarFish>()) CheckStarFish(*s);
        for (PearlController* o : InStage<PearlController>()) CheckOyster(*o);
        // Completes the supply after the spawners have added theirs; everything below reads the
        // totals.
        AddHandPlacedFish();
        CheckMusic();
        // The two goals exclude each other: a bonus stage is judged by what comes within its
        // clock, an ordinary one by the experience its fish can give.
        if (_bonus)
            CheckBonusGoal();
        else
            CheckGrowth();
        CheckHubSlots();
        CheckStageText();
    }

private:
    // Active components of the stage's own scene, in hierarchy order.
    template <class T>
    std::vector<T*> InStage() const {
        std::vector<T*> out;
        // The world also holds the interface scene, so the search result is narrowed to objects
        // that belong to the stage's own scene.
        for (T* c : _world.FindObjectsOfType<T>())
            if (c->gameObject().scene() == &_content) out.push_back(c);
        return out;
    }

    // A null component means the problem concerns the stage as a whole, and the object part of the
    // report stays empty.
    void Problem(const engine::Component* where, std::string message) {
        StageProblem p;
        p.stage = "Game_" + std::to_string(_stage);
        if (where) p.object = where->gameObject().path() + " (" + TypeName(*where) + ")";
        p.message = std::move(message);
        _out.push_back(std::move(p));
    }

    // 0 on an ordinary stage, so the within-the-clock figures carry meaning only on bonus stages.
    float StageClock() const { return _bonus ? _bonus->seconds : 0.f; }

    // ---- the stage manager and its player ----

    void CheckStageManager() {
        const auto managers = InStage<GameManager>();
        if (managers.empty()) {
            Problem(nullptr, "no stage manager (GameManager): the stage has no play area, no score and no end");
            return;
        }
        if (managers.size() > 1)
            Problem(managers[1], "a second stage manager; a stage has exactly one");
        GameManager& gm = *managers.front();
        _gm = &gm;
        // With a marker missing, the limits say nothing about the layout, so the comparison below
        // is skipped and the author gets one cause instead of two.
        bool markers = true;
        for (const char* m : {"_limitLeft", "_limitRight", "_limitTop", "_limitBottom"}) {
            if (Member(gm, m).is_null()) {
                Problem(&gm, std::string(m) + " is not set: the play area needs all four limit markers");
                markers = false;
            }
        }
        // In both limit pairs x is the lower bound and y the upper one. The comparison is negated
        // so that equal markers are reported as well: left 3 and right 3 enclose nothing.
        if (markers && !(gm.LimitHorizontal.x < gm.LimitHorizontal.y && gm.LimitVertical.x < gm.LimitVertical.y))
            Problem(&gm, "the limit markers enclose no play area: left x " + Count(gm.LimitHorizontal.x) +
                             ", right x " + Count(gm.LimitHorizontal.y) + ", bottom y " + Count(gm.LimitVertical.x) +
                             ", top y " + Count(gm.LimitVertical.y));
        // A missing player and a player component of another type both end as null, and
        // CheckGrowth then stays silent instead of adding a second complaint.
        _player = dynamic_cast<PlayerController*>(gm.Player());
        if (!_player) {
            Problem(&gm, "_playerController is not set to the stage's player fish");
            return;
        }
        if (!(_player->GetMaximumExperience() > 0.f))
            Problem(_player, "_maximumExperience is " + Count(_player->GetMaximumExperience()) +
                                 ": the stage clears at once");
    }

    // ---- spawners ----

    // A spawner's balance records: one per player size, each with a wait between its batches.
    std::vector<BalanceInfo> Records(const engine::Component& spawner) {
        // Reads the records and reports them in one step, so call it once per spawner or its
        // problems appear twice. The records are returned even when their number is wrong, because
        // ByLevel can still fill the gaps.
        std::vector<BalanceInfo> records;
        const json list = Member(spawner, "_listBalance");
        if (list.is_array()) {
            for (const json& r : list) {
                BalanceInfo b;
                // A field left out of a record counts as 0, so a record without TimeSpawn is
                // reported just like one that sets it to 0.
                b.TotalQuantity = static_cast<int>(Number(r.value("TotalQuantity", json(0))));
                b.TimeSpawn = static_cast<float>(Number(r.value("TimeSpawn", json(0))));
                b.RangeSpawn = static_cast<float>(Number(r.value("RangeSpawn", json(0))));
                b.RateSpawn = static_cast<int>(Number(r.value("RateSpawn", json(0))));
                records.push_back(b);
            }
        }
        if (records.size() != 3)
            Problem(&spawner, "_listBalance has " + std::to_string(records.size()) +
                                  " records; each player size needs one (Small, Normal, Big)");
        // Records beyond the third have no player size and no name in the table, so they count
        // towards the number reported above but are not examined.
        for (std::size_t i = 0; i < records.size() && i < 3; ++i) {
            const BalanceInfo& b = records[i];
            const std::string which = std::string("the ") + kSizeNames[i] + " record";
            if (!(b.TimeSpawn > 0.f))
                Problem(&spawner, which + " has TimeSpawn " + Count(b.TimeSpawn) +
                                      ": its schedule would run every frame");
            if (b.TotalQuantity < 0 || b.RateSpawn < 0 || b.RangeSpawn < 0.f)
                Problem(&spawner, which + " has a negative TotalQuantity, RateSpawn or RangeSpawn");
        }
        return records;
    }

    // The record in force at each player size (a missing one keeps the one before, as UpLevel does).
    static std::array<BalanceInfo, 3> ByLevel(const std::vector<BalanceInfo>& records) {
        std::array<BalanceInfo, 3> out{};
        for (std::size_t i = 0; i < 3; ++i)
            out[i] = i < records.size() ? records[i] : (i > 0 ? out[i - 1] : BalanceInfo{});
        return out;
    }

    // Batches a schedule can run within `seconds`: one at once when it starts with one, then one per wait.
    static double Batches(double seconds, double wait, bool atOnce) {
        // A wait of 0 or less gives no finite bound, so the result is unbounded and the caller's
        // cap has to limit it.
        if (!(wait > 0.0)) return kUnbounded;
        // With 30 seconds, a wait of 4 and a batch at once, that is 1 + floor(7.5) = 8 batches.
        return (atOnce ? 1.0 : 0.0) + std::floor(seconds / wait);
    }

    // Collects the templates the spawner can use, works out how many fish they bring, and books
    // that as supply. Without a usable template it stops early, because there is no species or
    // size to book.
    void CheckSpawnFish(SpawnFish& s) {
        const auto records = Records(s);
        std::vector<Fish*> templates;
        if (Flag(Member(s, "_shouldRandomOnListPrefabs"))) {
            if (s.ListPrefabs().empty())
                Problem(&s, "_shouldRandomOnListPrefabs is set but _listPrefabs is empty: it brings nothing");
            for (const auto& f : s.ListPrefabs()) {
                if (!f.get())
                    Problem(&s, "_listPrefabs holds an empty template");
                else
                    templates.push_back(f.get());
            }
        } else if (Fish* f = s.FishPrefap()) {
            templates.push_back(f);
        } else {
            Problem(&s, "no fish template: _fishPrefap is not set and no Fish is among its children");
        }
        if (templates.empty()) return;
        const auto level = ByLevel(records);
        const bool atOnce = Flag(Member(s, "_shouldSpawnFromBegin"));
        // Produced fish never go back: by each size, at most the largest total of the records so far.
        std::array<double, 3> cap{};
        // The wait starts at the largest double so that the first active record replaces it. It is
        // used only when a rate was found, and the same record then set both.
        double most = 0.0, rate = 0.0, wait = std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < 3; ++i) {
            const BalanceInfo& b = level[i];
            // A record that spawns 0 per batch brings nothing, whatever total it names.
            const double total = b.RateSpawn > 0 ? std::max(0, b.TotalQuantity) : 0.0;
            // Totals of 10, 6 and 20 give caps of 10, 10 and 20: a smaller later total does not
            // take back fish that have already come.
            most = std::max(most, total);
            cap[i] = most;
            if (b.RateSpawn > 0 && b.TotalQuantity > 0) {
                // The fastest rate is paired with the shortest wait, even if they come from
                // different records. The player's size over time is not known here, and this mix
                // keeps the estimate from falling short.
                rate = std::max(rate, static_cast<double>(b.RateSpawn));
                wait = std::min(wait, static_cast<double>(b.TimeSpawn));
            }
        }
        const double inClock = rate > 0.0 ? std::min(most, Batches(StageClock(), wait, atOnce) * rate) : 0.0;
        // Each template is credited with the full amount, since the split between them is not
        // known. Two templates with a cap of 10 count as 20 fish, which is generous but keeps the
        // sum an upper bound.
        for (Fish* f : templates) AddSupply(*f, cap, inClock);
    }

    // Handles the two ways a school spawner is configured, by balance records or by its own wait,
    // cap and rate. Both end in the same supply form, counted in fish and not in schools.
    void CheckSchools(SpawnSchoolFish& s) {
        engine::GameObject* templ = s.FishPrefap();
        // The template here is a plain object, so it can be set and still carry no Fish; the two
        // cases get different messages.
        Fish* fish = templ ? templ->GetComponent<Fish>() : nullptr;
        if (!templ)
            Problem(&s, "no fish template: _fishPrefap is not set and no Fish is among its children");
        else if (!fish)
            Problem(&s, "the template " + templ->name + " carries no Fish: its schools would not swim or count");
        const double n = Number(Member(s, "_numberOfFishSchool"));
        if (!(n > 0)) Problem(&s, "_numberOfFishSchool is " + Count(n) + ": its schools are empty");
        if (Number(Member(s, "_offsetRandomFrom")) > Number(Member(s, "_offsetRandomTo")))
            Problem(&s, "_offsetRandomFrom is above _offsetRandomTo");
        const bool atOnce = Flag(Member(s, "_shouldSpawnFirstTime"));
        std::array<double, 3> cap{};
        double inClock = 0.0;
        if (s.UseBallanceList) {
            const auto level = ByLevel(Records(s));
            // Balance mode has no cap: a level whose record brings schools brings them for ever.
            double rate = 0.0, wait = std::numeric_limits<double>::max();
            for (std::size_t i = 0; i < 3; ++i) {
                const bool brings = level[i].RateSpawn > 0;
                // Once a size has brought schools, the later sizes stay unbounded even if their
                // own record brings none, because the fish gained earlier still count.
                cap[i] = brings || (i > 0 && cap[i - 1] > 0.0) ? kUnbounded : 0.0;
                if (brings) {
                    rate = std::max(rate, static_cast<double>(level[i].RateSpawn));
                    wait = std::min(wait, static_cast<double>(level[i].TimeSpawn));
                }
            }
            inClock = rate > 0.0 ? Batches(StageClock(), wait, atOnce) * rate * n : 0.0;
        } else {
            const double wait = Number(Member(s, "_timeSpawn"));
            const double most = Number(Member(s, "_maxQuantity"));
            const double rate = Number(Member(s, "_rateSpawn"));
            if (!(wait > 0.0)) Problem(&s, "_timeSpawn is " + Count(wait) + ": its schedule would run every frame");
            if (!(most > 0.0)) Problem(&s, "_maxQuantity is " + Count(most) + ": it brings no school");
            if (rate < 0.0) Problem(&s, "_rateSpawn is negative");
            // The cap is tested once before a batch, so the last batch may pass it.
            const double schools = most > 0.0 ? most - 1.0 + std::max(1.0, rate) : 0.0;
            // The same figure for each player size, since these settings do not change as the
            // player grows. With a cap of 5, a rate of 3 and 10 fish per school, 4 schools plus a
            // last batch of 3 make 7 schools, or 70 fish.
            cap.fill(schools * n);
            const double clockSchools = (atOnce ? 1.0 : 0.0) + (wait > 0.0 ? std::floor(StageClock() / wait) * rate : 0.0);
            // The cap and the clock both limit the schools, so the smaller one holds before it is
            // multiplied into fish.
            inClock = std::min(schools, clockSchools) * n;
        }
        if (fish && n > 0) AddSupply(*fish, cap, inClock);
    }

    // The spawner works in two modes with different needs: crossing monsters use the minimum time
    // as their travel time, while roaming ones need a quantity and a template that sets itself up.
    void CheckMonsters(SpawnMonsterFish& s) {
        Fish* monster = s.MonsterPrefap();
        if (!monster) Problem(&s, "_monsterPrefaps is not set: no monster comes");
        const json points = Member(s, "_spawnPointList");
        if (!points.is_array() || points.empty())
            Problem(&s, "_spawnPointList is empty: every monster would appear where the template lies");
        const double lo = Number(Member(s, "_minTimeSpawn")), hi = Number(Member(s, "_maxTimeSpawn"));
        if (lo > hi) Problem(&s, "_minTimeSpawn " + Count(lo) + " is above _maxTimeSpawn " + Count(hi));
        const bool roaming = Flag(Member(s, "_shouldSpawnAfterDead"));
        if (!roaming && !(lo > 0.0))
            Problem(&s, "_minTimeSpawn is " + Count(lo) + ": a crossing takes that long, so monsters would flash past");
        if (roaming && !(Number(Member(s, "_maxQuantity")) > 0.0))
            Problem(&s, "_maxQuantity is 0: no roaming monster comes");
        if (roaming && monster && !Flag(Member(*monster, "_shouldAutoSetUpForFish")))
            Problem(&s, "the roaming monster's template does not set itself up (_shouldAutoSetUpForFish): it would never swim");
        // Monsters go into the species list, so a HUD slot may show them, but not into the supply,
        // so they do not count as food.
        if (monster) _species.emplace(SpeciesOf(monster->gameObject()), monster->SizeOfFish());
    }

    void CheckJellyFish(SpawnJellyFish& s) {
        engine::GameObject* templ = s.JellyFishPrefap();
        if (!templ) {
            Problem(&s, "_jellyFishPrefap is not set: no jellyfish comes");
        } else if (const Item* item = templ->GetComponent<Item>(); !item || item->TypeOfItem() != ItemType::JellyFish) {
            Problem(&s, "the template " + templ->name + " is not a JellyFish item: it would neither rise nor sting");
        }
        const double lo = Number(Member(s, "_minTimeSpawn")), hi = Number(Member(s, "_maxTimeSpawn"));
        if (lo > hi) Problem(&s, "_minTimeSpawn " + Count(lo) + " is above _maxTimeSpawn " + Count(hi));
        // Only the upper time is tested: a minimum of 0 is accepted as long as the range reaches
        // above it.
        if (!(hi > 0.0)) Problem(&s, "_maxTimeSpawn is " + Count(hi) + ": its schedule would run every frame");
        // A batch brings 1 to rate - 1 jellyfish: a rate of 1 still brings one, 0 or less brings none.
        if (Number(Member(s, "_rateSpawn")) < 1.0) Problem(&s, "_rateSpawn is below 1: no jellyfish comes");
    }

    // Reports unusable settings first, then adds to the starfish total only if the spawner really
    // brings starfish. A spawner of mines is therefore checked for its times and rate but adds
    // nothing to a goal.
    void CheckStarFish(SpawnStarFish& s) {
        const Item* templ = s.StarFishPrefap();
        // The spawner carries any item up or down (rising mines, drifting bubbles); only starfish count
        // for a bonus goal.
        if (!templ) Problem(&s, "_starFishPrefaps is not set: nothing comes");
        const double lo = Number(Member(s, "_minTimeSpawn")), hi = Number(Member(s, "_maxTimeSpawn"));
        if (lo > hi) Problem(&s, "_minTimeSpawn " + Count(lo) + " is above _maxTimeSpawn " + Count(hi));
        if (!(hi > 0.0)) Problem(&s, "_maxTimeSpawn is " + Count(hi) + ": its schedule would run every frame");
        const double rate = Number(Member(s, "_rateSpawn")), most = Number(Member(s, "_maxQuantiy"));
        if (!(rate > 0.0)) Problem(&s, "_rateSpawn is " + Count(rate) + ": nothing comes");
        if (!(most > 0.0)) Problem(&s, "_maxQuantiy is " + Count(most) + ": nothing comes");
        if (!templ || templ->TypeOfItem() != ItemType::StarFish || !(rate > 0.0) || !(most > 0.0)) return;
        // Each batch waits at least _minTimeSpawn; the cap is tested once per batch.
        const double batches = lo > 0.0 ? std::floor(StageClock() / lo) : kUnbounded;
        // The smaller of cap and clock counts. With a cap of 10, a rate of 3, a minimum wait of 5
        // and a 60 second clock, the clock allows 12 × 3 = 36 but the cap 10 - 1 + 3 = 12, so 12
        // are added.
        _starfishInClock += std::min(most - 1.0 + rate, batches * rate);
    }

    // Checks one oyster and, if it can hold pearls, adds its possible openings to the total of the
    // stage.
    void CheckOyster(PearlController& o) {
        bool pearls = false;
        if (o.ListPrefaps().empty()) Problem(&o, "_listPrefaps is empty: the oyster opens on nothing");
        for (const auto& p : o.ListPrefaps()) {
            // An empty template and an object without an Item both lead to a null item and share
            // one report; the message names whichever it was.
            const Item* item = p.get() ? p->GetComponent<Item>() : nullptr;
            if (!item || item->TypeOfItem() != ItemType::Pearl)
                Problem(&o, "_listPrefaps holds " + (p.get() ? p->name : std::string("an empty template")) +
                                ", which is not a Pearl item");
            else
                pearls = true;
        }
        const double lo = Number(Member(o, "_timeToOpenMin")), hi = Number(Member(o, "_timeToOpenMax"));
        if (lo > hi) Problem(&o, "_timeToOpenMin " + Count(lo) + " is above _timeToOpenMax " + Count(hi));
        if (!(lo > 0.0)) Problem(&o, "_timeToOpenMin is " + Count(lo) + ": the oyster would snap every frame");
        // One real pearl in the list is enough to go on, even if other entries were reported. An
        // oyster with a negative pearl percentage counts as having none.
        if (!pearls || !(Number(Member(o, "_percentHavePearl")) >= 0.0)) return;
        // Set on ordinary stages too, where it switches the growth check off.
        _oystersWithPearls = true;
        // Shut at least _timeToOpenMin, open at least half of it, plus the opening and the snap.
        const double cycle = 1.5 * std::max(lo, 0.0) + 0.45;
        // With a minimum of 4 a cycle lasts 1.5 × 4 + 0.45 = 6.45 seconds, so a 60 second clock
        // gives 1 + floor(9.3) = 10. The extra 1 covers a cycle that the clock cuts short.
        _pearlsInClock += 1.0 + std::floor(StageClock() / cycle);
    }

    // Feeds both the quantities for the goal checks and the species list for the HUD check, so a
    // source booked here needs no second entry.
    void AddSupply(const Fish& templ, const std::array<double, 3>& byLevel, double inClock) {
        Supply s;
        s.size = templ.SizeOfFish();
        s.species = SpeciesOf(templ.gameObject());
        s.byLevel = byLevel;
        s.inClock = inClock;
        // The multimap keeps every pair, so a species brought in two sizes has an entry for each.
        // A fish whose species is unknown is stored under an empty name; its size still counts
        // when the HUD check asks which sizes the stage has.
        _species.emplace(s.species, s.size);
        _supplies.push_back(std::move(s));
    }

    // Fish placed by hand (not under a spawner) are there once each.
    void AddHandPlacedFish() {
        for (Fish* f : InStage<Fish>()) {
            bool spawned = false;
            // Climbs all the way up, not just one step, because a template may lie several levels
            // below its spawner. Counting it as a placed fish would add a fish that is already
            // part of the spawner's supply.
            for (const engine::Transform* t = f->transform().parent(); t && !spawned; t = t->parent()) {
                const engine::GameObject& g = t->gameObject();
                spawned = g.GetComponent<SpawnFish>() || g.GetComponent<SpawnSchoolFish>() ||
                          g.GetComponent<SpawnMonsterFish>();
            }
            // One fish for each size, because the entries are cumulative: it is there from the
            // start and is eaten once.
            if (!spawned && !f->IsDead()) AddSupply(*f, {1.0, 1.0, 1.0}, 1.0);
        }
    }

    // ---- music ----

    void CheckMusic() {
        // The track name comes from the manager, and a missing manager has already been reported.
        if (!_gm) return;
        const std::string music(_gm->GetBgmNameByLevel());
        // Either extension is enough.
        if (!engine::Resources::Find("Audios/" + music, {".wav", ".ogg"}))
            Problem(_gm, "the stage's music " + music + " is not in the assets (Audios/" + music + ")");
    }

    // ---- the goal ----

    // Whether the player, growing from Small, can eat its way to the stage's maximum: at each size, an
    // upper bound of the experience the fish brought so far can give (every fish eaten at the best rate
    // it gives at any size).
    void CheckGrowth() {
        if (!_player || !_gm || _oystersWithPearls) return;  // pearls come back for ever, each worth experience
        const double factor = _player->GetFactorExperienceByStage();
        const double maximum = _player->GetMaximumExperience();
        static constexpr std::array<double, 3> kBest{1.0, 2.0, 2.2};  // a fish of the player's own size
        // The experience that ends each size: to reach Normal, to reach Big, and to clear the
        // stage.
        const std::array<double, 3> grows{PlayerController::NormalThreshold, PlayerController::BigThreshold, maximum};
        for (int level = 0; level < 3; ++level) {
            // A stage whose maximum lies below a threshold is cleared before the player reaches
            // that size, so no more than the maximum is asked for.
            const double need = std::min(grows[static_cast<std::size_t>(level)], maximum);
            double gain = 0.0;
            for (const Supply& s : _supplies) {
                const int size = static_cast<int>(s.size);
                // Monster has the value 3 and the last level is 2, so monsters are skipped
                // throughout and kBest is not read past its end.
                if (size > level) continue;  // too big to eat yet
                // Indexed by the size of the fish, not of the player. Ten Small and five Normal
                // fish available to a Normal player give 10 × 1.0 + 5 × 2.0 = 20 at a factor of 1.
                gain += s.byLevel[static_cast<std::size_t>(level)] * kBest[static_cast<std::size_t>(size)] * factor;
            }
            // The small slack keeps rounding in the sum from failing a stage whose fish give
            // exactly what is needed.
            if (gain >= need - 1e-6) {
                // Enough for the whole stage, so the larger sizes need no look. At the last level
                // need equals the maximum, so the loop ends here or with a report.
                if (need >= maximum) return;
                continue;
            }
            const std::string bound = "at most " + Count(gain) + " experience";
            if (need >= maximum)
                Problem(_player, "the stage can never be cleared: the fish its spawners may bring give " + bound +
                                     " of the " + Count(maximum) + " of _maximumExperience (fury aside)");
            else
                Problem(_player, std::string("the player can never grow to ") + kSizeNames[static_cast<std::size_t>(level) + 1] +
                                     ": the fish its spawners may bring while it is " +
                                     kSizeNames[static_cast<std::size_t>(level)] + " give " + bound + " of the " +
                                     Count(need) + " it needs (fury aside)");
            // Stops at the first size that cannot be outgrown; later sizes are out of reach anyway
            // and would only repeat the same cause.
            return;
        }
    }

    // Compares the totals gathered earlier with the lowest count that still clears. For a goal of
    // 12 that is 12 × 4 / 5 = 9 in whole numbers, plus 1, so 10, the first count above 9.6.
    // Multiplying before dividing matters, since 4 / 5 alone would be 0.
    void CheckBonusGoal() {
        const Counter::BonusStats& b = *_bonus;
        // The fewest that still clear when the clock runs out: more than 80 % of the goal.
        const int least = b.required * 4 / 5 + 1;
        const std::string clock = " within its " + Count(b.seconds) + " s clock";
        switch (b.type) {
            case Counter::BonusStageType::EatFish: {
                double fish = 0.0;
                for (const Supply& s : _supplies)
                    if (s.size != FishSize::Monster) fish += s.inClock;
                if (fish < least)
                    Problem(nullptr, "the bonus goal counts fish (" + std::to_string(b.required) + ", at least " +
                                         std::to_string(least) + " at time-out), but the spawners bring at most " +
                                         Count(fish) + clock);
                break;
            }
            case Counter::BonusStageType::EataStarFish: {
                const auto spawners = InStage<SpawnStarFish>();
                // Separates a stage with no starfish spawner at all from one whose spawners bring
                // too few, so that the author knows whether to add one or adjust it.
                if (std::none_of(spawners.begin(), spawners.end(), [](SpawnStarFish* s) {
                        return s->StarFishPrefap() && s->StarFishPrefap()->TypeOfItem() == ItemType::StarFish;
                    }))
                    Problem(nullptr, "the bonus goal counts starfish, but the stage has no starfish spawner (SpawnStarFish)");
                else if (_starfishInClock < least)
                    Problem(nullptr, "the bonus goal counts starfish (" + std::to_string(b.required) + ", at least " +
                                         std::to_string(least) + " at time-out), but its starfish spawners bring at most " +
                                         Count(_starfishInClock) + clock);
                break;
            }
            case Counter::BonusStageType::EatPearl:
                // The flag is tested first because a total of 0 openings would otherwise hide that
                // the oysters are missing altogether.
                if (!_oystersWithPearls)
                    Problem(nullptr, "the bonus goal counts pearls, but the stage has no oyster (PearlController) with pearls");
                else if (_pearlsInClock < least)
                    Problem(nullptr, "the bonus goal counts pearls (" + std::to_string(b.required) + ", at least " +
                                         std::to_string(least) + " at time-out), but its oysters open at most " +
                                         Count(_pearlsInClock) + " times" + clock);
                break;
            // This kind of bonus stage has no supply rule, so a shortage of fish is not reported.
            case Counter::BonusStageType::AttackModeStage:
                break;
        }
    }

    // ---- the HUD's fish slots ----

    void CheckHubSlots() {
        // The slots as the goal counter holds them (it is there, switched off, on ordinary stages too).
        const Counter* counter = _world.FindObjectOfType<Counter>(true);
        // Searched in the whole world and not through InStage, because the counter belongs to the
        // interface scene.
        if (!counter) return;  // an interface without the growth bar's slots
        std::vector<FishOnHub*> slots;
        for (const auto& s : counter->ListFishOnHub())
            if (FishOnHub* h = s.get() ? s->GetComponent<FishOnHub>() : nullptr) slots.push_back(h);
        const bool fourKinds = Counter::HasFourKindsOfFish(_stage);
        std::set<std::string> shown;
        // The position in the list carries meaning: slots 0 to 2 stand for Small, Normal and Big,
        // and slot 3 for a fourth kind of fish.
        for (std::size_t k = 0; k < slots.size(); ++k) {
            FishOnHub& slot = *slots[k];
            if (!slot.gameObject().activeInHierarchy()) {
                // A hidden slot is normal elsewhere and is passed over without a check.
                if (k == 3 && fourKinds) Problem(&slot, "the fourth fish slot is hidden on a stage with four kinds of fish");
                continue;
            }
            engine::GameObject* icon = slot.MainFish();
            if (!icon) {
                Problem(&slot, "no icon for this stage: _listFishs has none at index " + std::to_string(_stage - 1));
                continue;
            }
            const auto* sprite = icon->GetComponent<engine::UISprite>();
            // The icon is matched by the folder in its sprite name, the same rule that names the
            // species of the spawned fish, so both sides compare equal.
            const std::string species = sprite ? SpeciesOfPath(sprite->spriteName()) : std::string();
            if (species.empty()) {
                Problem(&slot, "the icon " + icon->name + " shows no fish");
                continue;
            }
            // An empty range means that no spawner and no placed fish brings this species.
            const auto brought = _species.equal_range(species);
            if (brought.first == brought.second) {
                Problem(&slot, "the icon " + icon->name + " shows the " + species + ", which the stage does not bring");
                continue;
            }
            if (k < 3) {
                const auto wanted = static_cast<FishSize>(k);
                bool sized = false;
                // One entry of the right size is enough: a species brought both Small and Normal
                // fits either slot.
                for (auto it = brought.first; it != brought.second; ++it) sized = sized || it->second == wanted;
                // A stage with no fish of the slot's size (one the player starts grown in) shows another
                // of its fish there.
                const bool stageHasSize = std::any_of(_species.begin(), _species.end(),
                                                      [&](const auto& entry) { return entry.second == wanted; });
                // Reported only when the stage has a fish that would fit. If it brings no Small
                // fish at all, the first slot may show a Normal one.
                if (!sized && stageHasSize)
                    Problem(&slot, "the icon " + icon->name + " shows the " + species + ", a " +
                                       SizeName(brought.first->second) + " fish, in the slot of the " +
                                       SizeName(wanted) + " fish");
            } else if (shown.contains(species)) {
                Problem(&slot, "the fourth slot shows the " + species + " again: it is for a fourth kind of fish");
            }
            // Only slots that got this far are remembered, so a slot already reported for a
            // missing or foreign fish does not also cause a repeat report in the fourth.
            shown.insert(species);
        }
    }

    // ---- the stage text ----

    void CheckStageText() {
        const auto text = engine::Resources::LoadText("data");
        if (!text) {
            Problem(nullptr, "no stage text data (Resources/data.txt)");
            return;
        }
        EditorData data;
        data.loadText(*text);
        // Entries are numbered from 0 while stages start at 1, so stage 7 reads entry 6.
        const auto i = static_cast<std::size_t>(_stage - 1);
        // The size test comes first and guards the access after it. An entry of only spaces and
        // tabs counts as empty.
        if (i >= data.StagesText.size() || data.StagesText[i].find_first_not_of(" \t") == std::string::npos)
            Problem(nullptr, "no stage text: entry " + std::to_string(_stage) + " of Resources/data.txt is missing or empty");
    }

    engine::World& _world;
    const engine::Scene& _content;
    const int _stage;
    std::vector<StageProblem>& _out;
    // Empty on an ordinary stage; its presence is what selects the bonus rules.
    const std::optional<Counter::BonusStats> _bonus;

    // Both pointers stay null until CheckStageManager finds their objects, so code that uses them
    // tests for null first. The objects belong to the scene.
    GameManager* _gm = nullptr;
    PlayerController* _player = nullptr;
    std::vector<Supply> _supplies;
    std::multimap<std::string, FishSize> _species;  // every species the stage brings, by size
    double _starfishInClock = 0.0;
    double _pearlsInClock = 0.0;
    bool _oystersWithPearls = false;
};

}  // namespace

// The scene must belong to this world and stay loaded during the call. Problems are appended, so
// entries already in the list are kept.
void CheckStageContent(engine::World& world, const engine::Scene& content, int stage, std::vector<StageProblem>& out) {
    Rules(world, content, stage, out).Run();
}

}  // namespace game
