/*
 * Plays the game from the title screen onwards and afterwards compares the saved state with what
 * the run saw. Play is one loop: after each frame it first deals with a stage in play, then with
 * the clear tally, and only then taps a menu button, so the bot and the menu taps do not compete
 * for the input. StagePlay holds one try at a stage and is replaced when another stage manager
 * appears. What each try yields is gathered per stage in the result, which CheckSaved later holds
 * against the store and ToText and ToJson write out.
 */
#include "game/autoplay/WholeGameRun.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIWidget.h"
#include "game/stage/GameManager.h"
#include "game/state/CommonDefine.h"
#include "game/ui/ingame/GameClearUI.h"
#include "game/ui/menus/SelectManager.h"
#include "game/ui/menus/TitleManager.h"

namespace game {

namespace {

// Frames between two taps: time for a button's answer (a popup opening, a fade starting) to show.
constexpr long long kTapGap = 20;

// Questions the game may put over anything, answered the way that lets play go on and gives nothing
// away: no consent to play statistics, rating put off, the house video and other panels closed.
constexpr std::array<std::string_view, 4> kDismiss = {"DeclineTouched", "LaterTouched", "CancelTouched",
                                                     "CloseTouched"};

// Compares the method's name alone, not the object it is called on, so any button with such a
// delegate matches.
bool Calls(const engine::UIButton& b, std::string_view method) {
    return std::any_of(b.onClick.begin(), b.onClick.end(),
                       [&](const engine::EventDelegate& d) { return d.method == method; });
}

// Climbs the parents starting at the object itself, so an object counts as being under itself.
bool IsUnder(const engine::GameObject& object, const engine::GameObject& ancestor) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

// Taps the first button on screen that calls `method`, where a finger would: at its centre, and only if
// the interface's hit test there finds the button (a panel over it would take the tap instead).
bool Tap(engine::World& world, engine::ScriptedInput& input, std::string_view method) {
    engine::UICamera* ui = engine::UICamera::current();
    // Without an interface camera there is no way to place a tap; the caller simply gets false, as
    // for a button that is not there.
    if (!ui) return false;
    for (engine::UIButton* b : world.FindObjectsOfType<engine::UIButton>()) {
        if (!b->isActiveAndEnabled() || !b->isEnabled() || !Calls(*b, method)) continue;
        auto* w = b->gameObject().GetComponent<engine::UIWidget>();
        if (!w) continue;
        glm::vec3 centre{0.f};
        // A quarter of each of the four corners adds up to the middle, wherever the widget's pivot
        // is: x corners 0, 0, 100 and 100 give 50.
        for (const glm::vec3& c : w->worldCorners()) centre += c * 0.25f;
        const glm::vec3 screen = ui->UIToScreen(ui->InterfaceWorldToUI(centre));
        const engine::UICamera::Hit hit = ui->Raycast({screen.x, screen.y});
        // The hit may be a child of the button, such as its label, which is why the parents are
        // searched. A covered button is passed over and the search goes on, as another one may
        // call the same method.
        if (!hit || !IsUnder(hit.widget->gameObject(), b->gameObject())) continue;
        input.Click(screen.x, screen.y);
        return true;
    }
    return false;
}

// The stage being played: its manager, the bot on it, and how the play ended.
class StagePlay {
public:
    // Must be made while the stage is the current one and before anything is banked: the stage
    // number, the start time and bankBefore are all read here.
    StagePlay(engine::World& world, engine::ScriptedInput& input, GameManager& gm, const AutoPilot::Handicap& handicap)
        : stage(CommonDefine::GetCurrentStage()), start(engine::Time::time()), _gm(&gm), _input(input) {
        _pilot = std::make_unique<AutoPilot>(world, input, handicap);
        // Time and score are frozen at the first end, so what happens while the panels come up
        // does not alter them.
        _endId = gm.OnGameEnd.Add([this](bool won) {
            if (ended) return;
            ended = true;
            cleared = won;
            seconds = engine::Time::time() - start;
            if (GameManager* m = _gm.get()) score = m->GetScore();
        });
    }
    // The manager may already be gone with its scene; then there is nothing to unsubscribe from.
    ~StagePlay() {
        if (GameManager* gm = _gm.get()) gm->OnGameEnd.Remove(_endId);
        StopBot();
    }
    // The end handler holds this object's address, so a copy would not receive the event.
    StagePlay(const StagePlay&) = delete;
    StagePlay& operator=(const StagePlay&) = delete;

    // False once the manager is destroyed, which makes the next one found count as a new play.
    bool IsOf(const GameManager* gm) const { return gm && gm == _gm.get(); }
    // The fish the stage counted, as its clear tally takes them when it comes up (a meal in the last
    // moments of the stage still counts).
    int Counted() const {
        // Only the three smaller size classes are added up: 10 small, 5 normal and 2 big give 17.
        // Monsters are not in the sum, and a destroyed manager gives 0.
        const GameManager* m = _gm.get();
        return m ? m->GetFishNumber(FishSize::Small) + m->GetFishNumber(FishSize::Normal) +
                       m->GetFishNumber(FishSize::Big)
                 : 0;
    }
    // The bot leaves the stage to the taps once it is over.
    void StopBot() {
        // The destructor calls this again after the stage's end. Returning early keeps that second
        // call from releasing a menu tap made in the meantime.
        if (!_pilot) return;
        // The bot goes before the release, so it cannot press anything again afterwards.
        _pilot.reset();
        _input.ReleaseAll();
    }

    bool ended = false;
    bool cleared = false;
    bool counted = false;  // its end is in the run's figures
    bool tallied = false;  // its clear tally came up
    int stage = 0;
    // Read when the play is created; the bank's growth is measured from here.
    int bankBefore = CommonDefine::GetFoodBank();
    double start = 0.0;
    double seconds = 0.0;
    int score = 0;

private:
    engine::Ref<GameManager> _gm;
    engine::ScriptedInput& _input;
    std::unique_ptr<AutoPilot> _pilot;
    engine::Event<bool>::Id _endId = 0;
};

}  // namespace

engine::Result<WholeGameResult> WholeGameRun::Play(engine::Runtime& runtime, engine::ScriptedInput& input,
                                                   const WholeGameOptions& options) {
    if (auto loaded = runtime.scenes.TryLoadNow("Title", engine::LoadSceneMode::Single); !loaded)
        return std::move(loaded).error();
    engine::World& world = runtime.world;
    WholeGameResult out;
    // Both expectations start from what the store holds now. Tallies add to the food bank's; the
    // coins' is never changed, so any change in the store shows up as a problem.
    out.expectedFoodBank = CommonDefine::GetFoodBank();
    out.expectedCoins = CommonDefine::Coin();

    std::unique_ptr<StagePlay> play;
    // One gap in the past, so the first tap need not wait: frame 1 is already 21 frames after it.
    long long lastTap = -kTapGap;
    // The last frame the game moved on: another scene, a stage started or ended. Taps alone are not:
    // a button that does nothing may be tapped for ever.
    long long progressFrame = 0;
    // The limit is turned into frames at 60 a second, so the default 60 s is 3600 frames. Counting
    // frames makes it hold even where simulated time stands still.
    const long long menuFrames = static_cast<long long>(options.menuTimeLimit * 60.f);
    // One entry per stage, shared by all its tries. The returned reference is good only until
    // another entry is added, since the vector may move its elements.
    const auto entry = [&out](int stage) -> WholeGameStage& {
        for (WholeGameStage& s : out.stages)
            if (s.stage == stage) return s;
        out.stages.push_back({});
        out.stages.back().stage = stage;
        return out.stages.back();
    };
    std::string lastScene;

    // A reason in stopped or the all-clear ends the loop; the breaks below leave it at once,
    // without the rest of the frame's work.
    while (out.stopped.empty() && !out.allClear) {
        runtime.StepFrames(1);
        ++out.frames;
        const engine::Scene* active = world.activeScene();
        const std::string scene = active ? active->name : "";
        if (scene != lastScene) {
            lastScene = scene;
            progressFrame = out.frames;
        }

        // A stage in play: the bot plays it, the run watches how it ends.
        GameManager* gm = GameManager::Instance();
        // A retry brings a new manager for the same stage number, so it gets a fresh StagePlay but
        // adds a try to the existing entry.
        if (gm && (!play || !play->IsOf(gm))) {
            play = std::make_unique<StagePlay>(world, input, *gm, options.handicap);
            WholeGameStage& s = entry(play->stage);
            ++s.tries;
            progressFrame = out.frames;
        }
        if (play && !gm) play.reset();
        // The counted flag lets each play's end through once, although the play stays around while
        // its panels are up.
        if (play && play->ended && !play->counted) {
            play->StopBot();
            WholeGameStage& s = entry(play->stage);
            // Until the stage is cleared each try overwrites these, so they end up as the clearing
            // play's, or the last lost one's. A later play of a cleared stage leaves them alone.
            if (!s.cleared) {
                s.seconds = play->seconds;
                s.score = play->score;
            }
            if (play->cleared && !s.cleared) {
                s.cleared = true;
                out.lastCleared = std::max(out.lastCleared, play->stage);
            } else if (!play->cleared && s.tries >= options.triesPerStage) {
                out.stopped = "stage " + std::to_string(play->stage) + " was lost " + std::to_string(s.tries) + " times";
                break;
            }
            play->counted = true;
            progressFrame = out.frames;
        }
        // While a stage runs, the loop goes no further than this block: no menu tap is made and
        // the menu limit is not tested. The end of the stage restarts that limit's count.
        if (play && !play->ended) {
            if (engine::Time::time() - play->start > options.stageTimeLimit) {
                out.stopped = "stage " + std::to_string(play->stage) + " was still going after " +
                              std::to_string(static_cast<int>(options.stageTimeLimit)) + " s";
                break;
            }
            continue;
        }

        // The clear tally takes the stage's counts the moment it comes up, and banks them.
        // (It takes them as it starts, the frame after it is switched on.)
        GameClearUI* clear = world.FindObjectOfType<GameClearUI>();
        if (clear && !clear->HasStarted()) clear = nullptr;
        // The tallied flag keeps the same fish from being added to the expected bank in every
        // frame the tally is up.
        if (clear && play && play->cleared && !play->tallied) {
            play->tallied = true;
            WholeGameStage& s = entry(play->stage);
            s.banked = play->Counted();
            out.expectedFoodBank += s.banked;
        }
        // Waits until the tally takes touches before reading the growth, and reads it again each
        // such frame, so the last value before the panel goes is kept.
        if (clear && play && play->tallied && clear->CanTouch)
            entry(play->stage).bankGrew = CommonDefine::GetFoodBank() - play->bankBefore;

        // The screens between stages, one tap at a time.
        if (out.frames - progressFrame > menuFrames) {
            out.stopped = "nothing moved on in " + scene + " for " +
                          std::to_string(static_cast<int>(options.menuTimeLimit)) + " s";
            break;
        }
        // Everything above still runs every frame; only the tapping waits. After a tap in frame
        // 100 the next can come in frame 120.
        if (out.frames - lastTap < kTapGap) continue;
        const auto tap = [&](std::string_view method) {
            if (!Tap(world, input, method)) return false;
            // Only a tap that landed starts a new gap; a button missing or covered now is tried
            // again in the next frame.
            lastTap = out.frames;
            return true;
        };
        bool tapped = false;
        // At most one question is answered per round, in the order of the list, and it comes
        // before the screens below because a panel may lie over their buttons.
        for (std::string_view m : kDismiss)
            if (!tapped && tap(m)) tapped = true;
        if (tapped) continue;

        if (clear) {
            // Tested before CanTouch, so the run ends on the all-clear whether or not the panel
            // takes touches.
            if (clear->AllClearShown()) {
                out.allClear = true;
                break;
            }
            if (!clear->CanTouch) continue;
            const int stage = CommonDefine::GetCurrentStage();
            const std::string next = "Game_" + std::to_string(stage + 1);
            // Checked before tapping on, so the run stops with a reason: after stage 7 it needs
            // Game_8. The last stage has no next scene, and its tap leads on to the all-clear.
            if (stage < CommonDefine::Max_Stage && !engine::SceneManager::CanLoadScene(next)) {
                out.stopped = "stopped after stage " + std::to_string(stage) + ": " + next + " is not written yet";
                break;
            }
            // A lastStage of 0 turns this off. Asking for the very last stage does not stop here
            // either, so the run still reaches the all-clear.
            if (options.lastStage && stage >= options.lastStage && stage < CommonDefine::Max_Stage) {
                out.stopped = "stopped after stage " + std::to_string(stage) + ", as asked";
                out.stoppedAsAsked = true;
                break;
            }
            tap("ContinueGameClearTouched");
            continue;
        }
        // The lost play stays in place while the retry is tapped; the new stage manager is what
        // replaces it.
        if (play && play->ended && !play->cleared) {
            tap("RetryTouched");
            continue;
        }
        if (SelectManager* select = world.FindObjectOfType<SelectManager>()) {
            // Two steps on one screen: the first button is tapped while no popup is open, the
            // popup's own once it is.
            if (select->CanTouch) tap(select->IsPopupOpen() ? "ContinueTouched" : "ContinueSelecTouched");
            continue;
        }
        if (TitleManager* title = world.FindObjectOfType<TitleManager>()) {
            if (title->CanTouch) tap("StartGameTouched");
            continue;
        }
    }
    // Whatever ended the loop, the caller gets the input back with nothing held down.
    input.ReleaseAll();
    out.seconds = engine::Time::time();
    return out;
}

WholeGameSaved WholeGameRun::CheckSaved(const WholeGameResult& run) {
    WholeGameSaved s;
    s.unlockedStage = CommonDefine::GetUnlockedStage();
    s.foodBank = CommonDefine::GetFoodBank();
    s.coins = CommonDefine::Coin();
    // Clearing stage N unlocks N + 1; the last stage's clear leaves it one past the last.
    const int unlocked = run.lastCleared + 1;
    // With no stage cleared lastCleared is 0, so stage 1 is expected to be the unlocked one; after
    // clearing 1 to 5 it is 6.
    if (s.unlockedStage != unlocked)
        s.problems.push_back("the unlocked stage is " + std::to_string(s.unlockedStage) + ", but stages 1.." +
                             std::to_string(run.lastCleared) + " were cleared (it should be " +
                             std::to_string(unlocked) + ")");
    if (s.foodBank != run.expectedFoodBank)
        s.problems.push_back("the food bank holds " + std::to_string(s.foodBank) + ", but the tallies gave " +
                             std::to_string(run.expectedFoodBank));
    // Checked per stage as well, since two errors can cancel out in the total: one tally 3 short
    // and another 3 over leave the bank's sum right. Stages never cleared are left out.
    for (const WholeGameStage& st : run.stages)
        if (st.cleared && st.bankGrew != st.banked)
            s.problems.push_back("stage " + std::to_string(st.stage) + ": its tally counted " + std::to_string(st.banked) +
                                 " fish, but the food bank grew by " + std::to_string(st.bankGrew));
    if (s.coins != run.expectedCoins)
        s.problems.push_back("the coins are " + std::to_string(s.coins) + ", but the tallies gave " +
                             std::to_string(run.expectedCoins));
    return s;
}

nlohmann::ordered_json WholeGameResult::ToJson() const {
    // Made an array from the start, so a run without stages writes [] and not null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const WholeGameStage& s : stages)
        list.push_back({{"stage", s.stage},
                        {"tries", s.tries},
                        {"cleared", s.cleared},
                        {"seconds", std::round(s.seconds * 100.0) / 100.0},
                        {"score", s.score},
                        {"banked", s.banked},
                        {"bankGrew", s.bankGrew}});
    // The run's time is rounded to tenths, each stage's above to hundredths.
    nlohmann::ordered_json out{{"allClear", allClear},
                               {"lastCleared", lastCleared},
                               {"stopped", stopped},
                               {"stoppedAsAsked", stoppedAsAsked},
                               {"frames", frames},
                               {"seconds", std::round(seconds * 10.0) / 10.0},
                               {"expectedFoodBank", expectedFoodBank},
                               {"expectedCoins", expectedCoins},
                               {"stages", list}};
    return out;
}

nlohmann::ordered_json WholeGameSaved::ToJson() const {
    return {{"unlockedStage", unlockedStage},
            {"foodBank", foodBank},
            {"coins", coins},
            {"ok", ok()},
            {"problems", problems}};
}

std::string WholeGameRun::ToText(const WholeGameResult& run, const WholeGameSaved& saved) {
    std::ostringstream out;
    for (const WholeGameStage& s : run.stages) {
        // Rounded to tenths: 83.46 s reads 83.5. For a stage not cleared this is the length of its
        // last finished play.
        out << "stage " << s.stage << ": " << (s.cleared ? "cleared" : "not cleared") << " in "
            << std::round(s.seconds * 10.0) / 10.0 << " s";
        if (s.tries > 1) out << " (" << s.tries << " tries)";
        out << ", score " << s.score << ", banked " << s.banked << "\n";
    }
    // One of the two tells how it ended, because stopped is empty on an all-clear.
    out << (run.allClear ? "all clear after stage " + std::to_string(run.lastCleared) : run.stopped) << "; "
        << std::round(run.seconds) << " simulated s, " << run.frames << " frames\n";
    // The remark in brackets appears only when no check failed; otherwise the problems follow, one
    // per line.
    out << "saved: unlocked stage " << saved.unlockedStage << ", food bank " << saved.foodBank << ", coins "
        << saved.coins << (saved.ok() ? " (as the clears gave them)" : "") << "\n";
    for (const std::string& p : saved.problems) out << "problem: " << p << "\n";
    return out.str();
}

}  // namespace game
