/*
 * Plays one stage with the autopilot and gathers what happened into a StageRunResult. Play fixes
 * the seed and the stage number before the scene loads, then steps the runtime one frame at a time
 * until the stage ends or a limit is hit. Meanwhile Watcher collects the figures, partly from game
 * events and partly from a look at the player once a frame. Play copies them out at the end,
 * together with the bot's own counts and the state of the stage's objects, so it has to read those
 * while the scene is still loaded.
 */
#include "game/autoplay/StageRun.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "game/autoplay/AutoPilot.h"
#include "game/goals/Counter.h"
#include "game/goals/CounterAttackMode.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/sea/FishEatArea.h"
#include "game/sea/Item.h"
#include "game/sea/PearlController.h"
#include "game/stage/GameManager.h"
#include "game/state/CommonDefine.h"

namespace game {

namespace {

// What just bit the player, as seen at the moment it died: the mine or the shutting oyster it touches,
// else the nearest mouth of a bigger fish.
std::string WhatBit(engine::World& world, const PlayerController& player) {
    // The order of the three searches is the priority: a mine in reach is named even if an oyster
    // or a mouth is closer.
    const glm::vec3 p = player.transform().position();
    // The reach grows with the player's scale but never drops below 1.2, and abs keeps a mirrored
    // fish's negative x scale usable. A scale of -2 gives 2.4, so a mine counts within 2.9 and an
    // oyster or a mouth within 3.4.
    const float reach = 1.2f * std::max(1.f, std::abs(player.transform().localScale().x));
    for (const Item* item : world.FindObjectsOfType<Item>())
        if (item->TypeOfItem() == ItemType::Boom && glm::distance(item->transform().position(), p) < reach + 0.5f)
            return "mine";
    for (const PearlController* oyster : world.FindObjectsOfType<PearlController>())
        if (oyster->IsBiting() && glm::distance(oyster->transform().position(), p) < reach + 1.f) return "oyster";
    std::string nearest = "unknown";
    // Starts as the outer limit and shrinks to the closest mouth found, so a mouth beyond the
    // limit is never named and "unknown" stays if none qualifies.
    float best = reach + 1.f;
    for (const FishEatArea* mouth : world.FindObjectsOfType<FishEatArea>()) {
        // The fish is looked for on the mouth's direct parent only; a mouth without a parent, or
        // whose parent has no Fish, is skipped.
        const Fish* fish = mouth->gameObject().transform().parent()
                               ? mouth->gameObject().transform().parent()->gameObject().GetComponent<Fish>()
                               : nullptr;
        // A fish of the player's own size class or smaller is ruled out as the biter, however
        // close its mouth is.
        if (!fish || fish->SizeOfFish() <= player.SizeOfFish()) continue;
        const float d = glm::distance(mouth->transform().position(), p);
        if (d < best) {
            best = d;
            nearest = fish->gameObject().name;
        }
    }
    return nearest;
}

// Watches the stage while it runs: subscribes to the stage manager's end and the player's meals as soon
// as they exist, and samples the frenzy level every frame.
class Watcher {
public:
    // The hook and the event handlers hold this object's address, so it must stay in place until
    // the destructor has removed them.
    explicit Watcher(engine::World& world) : _world(world) {
        _hook = _world.AddHook(engine::FramePhase::Late, [this] { Look(); });
    }
    // The hook goes first, so Look cannot subscribe again. An event is touched only if its owner
    // is still alive.
    ~Watcher() {
        _world.RemoveHook(_hook);
        if (GameManager* gm = _gm.get()) gm->OnGameEnd.Remove(_endId);
        if (PlayerController* p = _player.get()) {
            p->EatFish.Remove(_eatId);
            p->PlayerDead.Remove(_deadId);
        }
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    void Look() {
        // Asked again every frame, since the manager may appear after the watcher does; if it is
        // destroyed, the next one found is subscribed to instead.
        if (!_gm.IsAlive()) {
            if (GameManager* gm = GameManager::Instance()) {
                _gm = gm;
                _endId = gm->OnGameEnd.Add([this](bool cleared) {
                    // The first end decides the result and its time; a later one changes nothing.
                    if (ended) return;
                    ended = true;
                    this->cleared = cleared;
                    endTime = engine::Time::time();
                });
            }
        }
        if (!_player.IsAlive()) {
            if (PlayerController* p = _world.FindObjectOfType<PlayerController>(true)) {
                _player = p;
                _eatId = p->EatFish.Add([this](FishSize s) {
                    // Keeps the index inside the four counters whatever value the event brings.
                    const int i = std::clamp(static_cast<int>(s), 0, 3);
                    ++eaten[static_cast<std::size_t>(i)];
                });
                _deadId = p->PlayerDead.Add([this] {
                    ++deaths;
                    // Looked up inside the event, before the biter and the player can move apart.
                    // A later death overwrites the name.
                    if (PlayerController* dead = _player.get()) killedBy = WhatBit(_world, *dead);
                });
                // Taken over at once, so the comparison below starts from the player's real count
                // and sees no drop in the first frame.
                _lives = p->PlayerLive;
            }
        }
        if (PlayerController* p = _player.get()) {
            frenzyPeak = std::max(frenzyPeak, p->GetFrenzyTextLevel());
            // A lethal contact that left the fish alive was a shield's.
            if (p->PlayerLive < _lives && !p->IsDead()) ++shieldHits;
            // Updated after the comparison so that one drop counts once: going from 1 to 0 with
            // the fish alive adds a hit, and the next frame compares 0 with 0. A gain is taken
            // over too, so the next loss is measured from it.
            _lives = p->PlayerLive;
        }
    }

    // Both getters give null before the object is found and after it is destroyed, so callers must
    // check.
    GameManager* gm() const { return _gm.get(); }
    PlayerController* player() const { return _player.get(); }

    bool ended = false;
    bool cleared = false;
    double endTime = 0.0;
    std::array<int, 4> eaten{};
    int frenzyPeak = 0;
    int shieldHits = 0;
    std::string killedBy;
    int deaths = 0;

private:
    engine::World& _world;
    int _hook = 0;
    engine::Ref<GameManager> _gm;
    engine::Ref<PlayerController> _player;
    engine::Event<bool>::Id _endId = 0;
    engine::Event<FishSize>::Id _eatId = 0;
    engine::Event<>::Id _deadId = 0;
    int _lives = 1;
};

}  // namespace

const char* StageRun::SizeName(FishSize size) {
    switch (size) {
        case FishSize::Small:
            return "Small";
        case FishSize::Normal:
            return "Normal";
        case FishSize::Big:
            return "Big";
        case FishSize::Monster:
            return "Monster";
    }
    // Reached only by a value outside the four classes.
    return "Small";
}

nlohmann::ordered_json StageRunResult::ToJson() const {
    nlohmann::ordered_json eatenJson = nlohmann::ordered_json::object();
    // Uses the same number-to-size cast as the watcher's counting, so each count lands under its
    // own size's name.
    for (int i = 0; i < 4; ++i)
        eatenJson[StageRun::SizeName(static_cast<FishSize>(i))] = eaten[static_cast<std::size_t>(i)];
    // Seconds are scaled, rounded and scaled back: 12.3456 becomes 1235 hundredths and is written
    // as 12.35.
    nlohmann::ordered_json out{{"stage", stage},
                                  {"seed", seed},
                                  {"result", result},
                                  {"seconds", std::round(seconds * 100.0) / 100.0},
                                  {"score", score},
                                  {"size", StageRun::SizeName(size)},
                                  {"eaten", eatenJson},
                                  {"frenzyPeak", frenzyPeak},
                                  {"deaths", deaths},
                                  {"starfish", starfish},
                                  {"pearls", pearls},
                                  {"shields", shields},
                                  {"furies", furies},
                                  {"shieldHits", shieldHits}};
    // The last two keys are left out when they have no value, not written as empty or null.
    if (!killedBy.empty()) out["killedBy"] = killedBy;
    if (goal) out["goal"] = *goal;
    return out;
}

engine::Result<StageRunResult> StageRun::Play(engine::Runtime& runtime, engine::ScriptedInput& input,
                                              const StageRunOptions& options) {
    // Checked before anything is changed, so a refused run leaves the seed, the saved stage and
    // the scene alone.
    if (options.stage < 1 || options.stage > CommonDefine::Max_Stage)
        return engine::Fail("the stage must be 1.." + std::to_string(CommonDefine::Max_Stage) + ", got " +
                            std::to_string(options.stage));
    // Seed and stage must be set before the load: objects draw and read them while they start, as
    // Counter does with the current stage.
    engine::Random::InitState(options.seed);
    CommonDefine::SetCurrentStage(options.stage);
    if (auto loaded = runtime.scenes.TryLoadNow(options.scene, engine::LoadSceneMode::Single); !loaded)
        return std::move(loaded).error();

    // Declared before the pilot and so destroyed after it; both need the loaded world.
    Watcher watcher(runtime.world);
    AutoPilot pilot(runtime.world, input, options.handicap);
    const double start = engine::Time::time();
    // Frozen frames (the tutorial) do not advance simulated time; this bounds them too.
    const long long frameLimit = static_cast<long long>(options.timeLimit * 60.f) * 2 + 600;
    long long frames = 0;
    while (!watcher.ended && engine::Time::time() - start < options.timeLimit && frames < frameLimit) {
        runtime.StepFrames(1);
        ++frames;
        // Called for the final frame as well; the first call passes 1.
        if (options.afterFrame) options.afterFrame(frames);
    }

    StageRunResult r;
    r.stage = options.stage;
    r.seed = options.seed;
    // Running into either limit, time or frames, gives "timeout".
    r.result = watcher.ended ? (watcher.cleared ? "cleared" : "lost") : "timeout";
    // An ended stage is timed by the moment of its end event, not by when the loop noticed it.
    r.seconds = (watcher.ended ? watcher.endTime : engine::Time::time()) - start;
    if (GameManager* gm = watcher.gm()) r.score = gm->GetScore();
    if (PlayerController* p = watcher.player()) r.size = p->SizeOfFish();
    r.eaten = watcher.eaten;
    r.frenzyPeak = watcher.frenzyPeak;
    r.shields = pilot.stats().shields;
    r.furies = pilot.stats().furies;
    r.shieldHits = watcher.shieldHits;
    // A stage can be lost without a death, for instance when a bonus clock runs out short of its
    // goal; that is reported as "unknown".
    if (r.result == "lost") r.killedBy = watcher.killedBy.empty() ? "unknown" : watcher.killedBy;
    r.deaths = watcher.deaths;
    if (GameManager* gm = watcher.gm()) {
        r.starfish = gm->GetTotalStarfish();
        r.pearls = gm->TotalPearlWhite + gm->TotalPearlBlack;
    }
    const auto goalOf = [](Counter::BonusStageType kind, int count, int required, float secondsLeft) {
        // Indexed by the enum's value, so the order must match BonusStageType.
        static const char* const names[] = {"EatFish", "EataStarFish", "EatPearl", "AttackModeStage"};
        return nlohmann::ordered_json{{"kind", names[static_cast<int>(kind)]},
                                      {"count", count},
                                      {"required", required == CounterAttackMode::UnreachableGoal ? 0 : required},
                                      {"secondsLeft", std::round(std::max(0.f, secondsLeft) * 100.f) / 100.f}};
    };
    // The time-attack counter is asked only if there is no Counter. With neither, the goal stays
    // unset and the JSON has no such key.
    if (const Counter* c = runtime.world.FindObjectOfType<Counter>())
        r.goal = goalOf(c->bonusStageType(), c->currentEat(), c->totalRequired(), c->startTimer());
    else if (const CounterAttackMode* a = runtime.world.FindObjectOfType<CounterAttackMode>())
        r.goal = goalOf(a->bonusStageType(), a->currentEat(), a->totalRequired(), a->GetRemainSecond());
    return r;
}

}  // namespace game
