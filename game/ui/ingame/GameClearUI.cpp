/*
 * Runs the panel shown after a stage is won. Start copies the fish pictures, reads the catch from
 * the stage manager and stores the progress, then starts a chain of coroutines: ShowEffect plays
 * the title and opens the panel, and ShowTally fills in the rows one by one. When the tally ends
 * it sets _shouldUpdate, and from then on Update moves the counts step by step into the food bank
 * figure. The buttons appear only at that point, and lead through Transition to the first scene
 * that can be loaded. The stored bank is written once, at the start; the count-down changes only
 * what is shown.
 */
#include "game/ui/ingame/GameClearUI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/TextFormat.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/TweenScale.h"
#include "game/goals/CounterAttackMode.h"
#include "game/goals/FishOnHub.h"
#include "game/stage/GameManager.h"
#include "game/stage/IStageFacade.h"
#include "game/stage/IStagePlayer.h"
#include "game/stage/SceneTransition.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/CommonDefine.h"
#include "game/state/SoundManager.h"

namespace game {

namespace {

constexpr std::string_view kSelectScene = "SelectScene";
constexpr std::string_view kTitleScene = "Title";
constexpr std::string_view kGameScene = "GameScene";
constexpr std::string_view kGameSceneAttack = "GameScene_Attack";

// Null both when no world is current and when the world holds no such object.
template <class T>
T* FindInWorld() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? world->FindObjectOfType<T>() : nullptr;
}

void PlaySound(std::string_view name) {
    if (!engine::World::CurrentOrNull()) return;
    if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(name);
}

void SetObjectActive(const engine::Ref<engine::GameObject>& object, bool value) {
    if (object.IsAlive()) object->SetActive(value);
}

void SetLabelActive(const engine::Ref<engine::UILabel>& label, bool value) {
    if (label.IsAlive()) label->gameObject().SetActive(value);
}

// Without a facade the stage counts as a normal one, which decides both the progress that is
// stored and the interface scene that is loaded.
bool TimeAttack() {
    const IStageFacade* facade = FindInWorld<IStageFacade>();
    return facade && facade->CurrentGameMode() == GameMode::TimeAttack;
}

}  // namespace

// An exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.6 gives 3. Taking
// the floor first keeps the remainder between 0 and 1 for negative values too.
int GameClearUI::RoundHalfToEven(float value) {
    const float down = std::floor(value);
    const float rest = value - down;
    const int whole = static_cast<int>(down);
    if (rest < 0.5f) return whole;
    if (rest > 0.5f) return whole + 1;
    return whole % 2 == 0 ? whole : whole + 1;
}

// The number of items one count-down step takes, before rounding. With a step of 0.05, a count of
// 100 gives 5 and a count of 10 gives 0.5, raised to 1. The lower limit of 1 makes sure that each
// step takes something and the count reaches zero.
float GameClearUI::FactorFor(int count, float step) {
    // Single precision on purpose: 50 x 0.05 is 2.5 exactly here, a hair above it in double.
    const float product = static_cast<float>(count) * step;
    return std::max(1.f, product);
}

// The entries point at the members themselves, so a change through a count pointer, as in
// CountDownStep, changes the field. The order here is the order of both the tally and the
// count-down.
std::array<GameClearUI::Category, 6> GameClearUI::Categories() {
    return {{
        {&_currentFishSmall, &LblQuantityFish1, AudiosName::SE_EAT_SMALL, EVibrationType::VibrateSuperLight_Peek},
        {&_currentFishNormal, &LblQuantityFish2, AudiosName::SE_EAT_NORMAL, EVibrationType::VibrateSuperLight_Peek},
        {&_currentFishBig, &LblQuantityFish3, AudiosName::SE_EAT_BIG, EVibrationType::VibrateLight_Pop},
        {&_currentPearlWhite, &LabelPearlWhite, AudiosName::SE_EAT_PEARL, EVibrationType::VibrateLight_Pop},
        {&_currentPearlBlack, &LabelPearlBlack, AudiosName::SE_EAT_PEARL, EVibrationType::VibrateLight_Pop},
        {&_currentStarfish, &LblStarfish, AudiosName::SE_GET_ITEM, EVibrationType::VibrateLight_Pop},
    }};
}

// ---- the start: save first, then animate ----

void GameClearUI::Start() {
    CopyFishImages();

    GameManager* gm = SceneSingleton<GameManager>::Instance();
    // Without a stage manager all counts are zero, and the panel still runs through its sequence.
    _currentFishSmall = gm ? gm->GetFishNumber(FishSize::Small) : 0;
    _currentFishNormal = gm ? gm->GetFishNumber(FishSize::Normal) : 0;
    _currentFishBig = gm ? gm->GetFishNumber(FishSize::Big) : 0;
    _currentStarfish = gm ? gm->GetTotalStarfish() : 0;
    _currentPearlWhite = gm ? gm->TotalPearlWhite : 0;
    _currentPearlBlack = gm ? gm->TotalPearlBlack : 0;
    _countTime = time_step;

    // Worked out once from the full counts, so the pace stays even while the counts shrink.
    _factorSmall = FactorFor(_currentFishSmall, time_step);
    _factorNormal = FactorFor(_currentFishNormal, time_step);
    _factorBig = FactorFor(_currentFishBig, time_step);
    _factorPearl = FactorFor(_currentStarfish, time_step);

    // Has to come before the count-down, which takes these same fields to zero.
    SaveProgress(_currentFishSmall, _currentFishNormal, _currentFishBig);

    PlaySound(AudiosName::SE_CLEAR);
    StartCoroutine(ShowEffect());
    ShowRows();
}

void GameClearUI::CopyFishImages() {
    // The two lists are paired by index; entries beyond the shorter one are ignored.
    for (std::size_t i = 0; i < _listImageFishPrefabs.size() && i < _listFishEnding.size(); ++i) {
        const FishOnHub* slot = _listImageFishPrefabs[i].get();
        engine::GameObject* ending = _listFishEnding[i].get();
        const engine::GameObject* fish = slot ? slot->MainFish() : nullptr;
        if (!fish || !ending) continue;
        if (engine::GameObject* copy = engine::Instantiate(*fish, &ending->transform())) {
            // The copy is centred in its ending slot but keeps the local scale the fish has in the
            // hub.
            copy->transform().SetLocalPosition(glm::vec3(0.f));
            copy->transform().SetLocalScale(fish->transform().localScale());
            // The picture copied may be switched off in the hub, so the copy is switched on
            // explicitly.
            copy->SetActive(true);
        }
        // The slot's own switch is read, not its visibility in the hierarchy, so a hub hidden by a
        // parent still passes on which fish the stage uses.
        ending->SetActive(slot->gameObject().activeSelf());
    }
}

void GameClearUI::SaveProgress(int small, int normal, int big) {
    // Keeps the old total for display while the new one is stored. With 100 in the bank and 20 + 5
    // + 1 fish, 126 is stored at once, and the label starts at 100 and climbs during the
    // count-down.
    _foodBank = CommonDefine::GetFoodBank();
    if (LblFoodBank.IsAlive()) LblFoodBank->SetKeyFormat(FoodBankKey, _foodBank);
    // Only fish feed the bank; the pearls and starfish join the figure shown at the end of the count.
    CommonDefine::SetFoodBank(_foodBank + small + normal + big);

    const int stage = CommonDefine::GetCurrentStage();
    // The two modes keep separate unlock marks, so clearing a stage in one does not open the next
    // in the other.
    if (TimeAttack()) {
        const CounterAttackMode* clock = FindInWorld<CounterAttackMode>();
        if (clock && LblCurrentRanking.IsAlive()) {
            const float r = clock->GetRemainSecond();
            // Cut down to whole seconds, with anything not above zero shown as 0. A remainder of
            // 3725.9 becomes 3725, split into 1 hour, 2 minutes and 5 seconds.
            const long long s = r > 0.f ? static_cast<long long>(r) : 0;
            LblCurrentRanking->SetKeyFormat(ClockKey, s / 3600, (s / 60) % 60, s % 60);
            LblCurrentRanking->gameObject().SetActive(true);
            // The exact remainder is stored, not the whole seconds shown.
            CounterAttackMode::SetTimeRemain(r);
        }
        // Replaying an older stage unlocks nothing.
        if (stage == CommonDefine::GetUnlockStageAttackMode()) CommonDefine::SetUnlockStageAttackMode(stage + 1);
    } else if (stage == CommonDefine::GetUnlockedStage()) {
        // Only clearing the newest stage moves the mark: with stage 7 unlocked, clearing 7 opens
        // 8, while clearing 5 again changes nothing.
        CommonDefine::SetUnlockedStage(stage + 1);
    }
}

void GameClearUI::ShowRows() {
    // A slot missing from the list counts as hidden, and so does its row.
    const auto hubSlotShown = [this](std::size_t i) {
        const FishOnHub* slot = i < _listImageFishPrefabs.size() ? _listImageFishPrefabs[i].get() : nullptr;
        return slot && slot->gameObject().activeSelf();
    };
    // Fish rows follow the hub's slots, so a kind the stage uses is listed even when none was
    // eaten. Pearls and starfish are listed only when some were collected.
    SetLabelActive(LblQuantityFish1, hubSlotShown(0));
    SetLabelActive(LblQuantityFish2, hubSlotShown(1));
    SetLabelActive(LblQuantityFish3, hubSlotShown(2));
    SetLabelActive(LabelPearlBlack, _currentPearlBlack > 0);
    SetLabelActive(LabelPearlWhite, _currentPearlWhite > 0);
    SetLabelActive(LblStarfish, _currentStarfish > 0);
    if (GridFish.IsAlive()) {
        // Has to follow the switching of the rows above, since the layout and the child count
        // below depend on which of them are shown.
        GridFish->Reposition();
        // The grid lays its cells out from its origin: the row of those shown is centred on the panel.
        engine::UIGrid& grid = *GridFish;
        const auto shown = static_cast<float>(grid.GetChildList().size());
        glm::vec3 at = grid.transform().localPosition();
        if (grid.arrangement == engine::UIGridArrangement::Horizontal && shown > 0.f) {
            // Moves the origin left by half the distance between the first and last cell. Three
            // rows with a cell width of 100 give x = -100, so the cells stand at -100, 0 and 100.
            // When the grid has a limit per line, no more cells than that are counted; a limit of
            // 0 means one line holds them all.
            at.x = -grid.cellWidth * (std::min(shown, static_cast<float>(grid.maxPerLine > 0 ? grid.maxPerLine : shown)) - 1.f) / 2.f;
            grid.transform().SetLocalPosition(at);
        }
    }
    SetObjectActive(_normalContent, true);
    SetObjectActive(_clearContent, false);
}

// ---- the title ----

engine::Routine GameClearUI::ShowEffect() {
    // Holds back the count-down in Update until ShowTally has shown the full numbers.
    _shouldUpdate = false;
    SetObjectActive(_gameClearUI, false);
    SetObjectActive(_parrentListEffect, true);
    SetObjectActive(_imgChop, false);
    if (_endingPoolParticle.IsAlive()) {
        const GameManager* gm = SceneSingleton<GameManager>::Instance();
        const IStagePlayer* player = gm ? gm->Player() : nullptr;
        if (const engine::Transform* fish = player ? player->PlayerTransform() : nullptr) {
            const glm::vec3 p = fish->position();
            // Placed below the player fish in x and y, while z comes from the template so that the
            // effect keeps its own depth.
            const glm::vec3 at{p.x, p.y - PoolDepth, _endingPoolParticle->transform().position().z};
            if (engine::GameObject* pool = engine::Instantiate(*_endingPoolParticle, at, 0.f)) pool->SetActive(true);
        }
    }

    // The letters must be collected first: the wave, the wait below and the bursts all work on
    // this collection.
    if (_parrentListEffect.IsAlive()) _letters.Collect(*_parrentListEffect);
    _letters.PlayWave();

    // The wait grows with the title: one step for each letter, then one second more before the
    // bursts.
    co_await engine::WaitForSeconds(TitleLetters::Step * static_cast<float>(_letters.count()) + 1.f);
    for (const engine::Ref<engine::GameObject>& particle : {_particlePeal, _particleBubble})
        if (particle.IsAlive()) _letters.SpawnAtLetters(*particle);

    co_await engine::WaitForSeconds(BurstPause);
    CustomVibration::Do(EVibrationType::VibrateSuperLight_Peek);
    PlaySound(AudiosName::SE_JUMPTOWATER);
    // The letters disappear only after the bursts have had their pause, so the particles cover the
    // moment they vanish.
    _letters.SetVisible(false);

    co_await engine::WaitForSeconds(ContentPause);
    SetObjectActive(_parrentListEffect, false);
    SetObjectActive(_gameClearUI, true);
    // The search includes inactive buttons, and every one found is switched on after the tally.
    // Hiding them until then keeps the player from leaving while the numbers are still being
    // filled in.
    _listButtons.clear();
    if (_gameClearUI.IsAlive())
        for (engine::UIButton* button : _gameClearUI->transform().GetComponentsInChildren<engine::UIButton>(true)) {
            _listButtons.emplace_back(button);
            button->gameObject().SetActive(false);
        }
    // Started only after the panel is switched on, because ShowTally gives a chomp only to labels
    // active in the hierarchy.
    StartCoroutine(ShowTally());
}

// ---- the tally ----

engine::Routine GameClearUI::ShowTally() {
    const float d = TallyStep;
    for (const Category& c : Categories()) {
        // An empty category takes half a step and a filled one a step and a half, so a small catch
        // is tallied faster.
        if (*c.count <= 0) {
            co_await engine::WaitForSeconds(d / 2.f);
            continue;
        }
        engine::GameObject* chomp = nullptr;
        // A row the panel does not show (its hub slot is hidden) gets no chomp hanging over nothing.
        if (c.label->IsAlive() && (*c.label)->gameObject().activeInHierarchy())
            chomp = AddChomp((*c.label)->transform().position(), d);
        CustomVibration::Do(c.vibration);
        PlaySound(c.sound);
        co_await engine::WaitForSeconds(d);
        // The number is written when the chomp has grown to full size; the chomp then fades away
        // during the remaining half step.
        if (c.label->IsAlive()) (*c.label)->SetText(std::to_string(*c.count));
        if (chomp) engine::TweenAlpha::Begin(*chomp, d / 2.f, 0.f);
        co_await engine::WaitForSeconds(d / 2.f);
    }
    // Lets Update begin the count-down. Before this the labels would be lowered while the tally
    // was still writing them.
    _shouldUpdate = true;
    for (const engine::Ref<engine::UIButton>& button : _listButtons)
        if (button.IsAlive()) button->gameObject().SetActive(true);
    CheckRatePrompt();
}

// Returns null when the template or the panel is gone; ShowTally then keeps its timing without the
// picture.
engine::GameObject* GameClearUI::AddChomp(glm::vec3 at, float duration) {
    if (!_imgChop.IsAlive() || !_gameClearUI.IsAlive()) return nullptr;
    engine::GameObject* chomp = engine::Instantiate(*_imgChop);
    if (!chomp) return nullptr;
    chomp->SetActive(true);
    chomp->transform().SetPosition(at);
    chomp->transform().SetLocalScale(glm::vec3(0.f));
    // Placed in world space first, then attached with its world position kept, so it lands on the
    // label although the two have different parents.
    chomp->transform().SetParent(&_gameClearUI->transform(), true);

    engine::TweenAlpha* fade = engine::TweenAlpha::Begin(*chomp, duration, 1.f);
    // The range is set by hand and the fade restarted, so it runs from 0 to 1 whatever opacity the
    // template has.
    fade->from = 0.f;
    fade->to = 1.f;
    fade->ResetToBeginning();
    fade->PlayForward();
    // Read after the change of parent, since the rise is measured in the panel's local space.
    const glm::vec3 from = chomp->transform().localPosition();
    engine::TweenPosition::Begin(*chomp, duration, from + glm::vec3(0.f, ChompRise, 0.f));
    engine::TweenScale::Begin(*chomp, duration, glm::vec3(1.f));
    return chomp;
}

void GameClearUI::CheckRatePrompt() {
    const GameManager* gm = SceneSingleton<GameManager>::Instance();
    // The running stage manager decides which stage this is; the stored stage is used only when
    // there is none.
    const int stage = gm ? gm->CurrentStage() : CommonDefine::GetCurrentStage();
    if (stage % RateEvery != 0 || !CommonDefine::ShouldRecommendRate()) return;
    engine::GameObject* prompt = engine::Resources::LoadPrefab(RateUsResource);
    if (!prompt) return;
    // Placed under this panel's parent, beside the panel and not inside it.
    if (engine::GameObject* copy = engine::Instantiate(*prompt, transform().parent())) copy->SetActive(true);
}

// ---- the count-down into the food bank ----

void GameClearUI::Update() {
    if (!_shouldUpdate) return;
    _countTime -= engine::Time::deltaTime();
    if (_countTime >= 0.f) return;
    // Set to the full interval, without carrying over the overshoot, so a slow frame makes one
    // step and not several.
    _countTime = time_step;
    CountDownStep();
}

void GameClearUI::CountDownStep() {
    const std::array<Category, 6> categories = Categories();
    // Only the first category with something left is touched in a step, so the rows empty one
    // after another in the order of Categories. Once all are zero the loop finds nothing and the
    // bank figure stays.
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const Category& c = categories[i];
        if (*c.count <= 0) continue;
        // Normal fish have their own pace; big fish set it for everything after them.
        const float factor = i == 0 ? _factorSmall : i == 1 ? _factorNormal : _factorBig;
        // Limited to what is left: with a factor of 5 and 3 remaining, the step takes 3, so the
        // count ends at exactly zero and the bank gains no more than was caught.
        const int step = std::min(RoundHalfToEven(factor), *c.count);
        *c.count -= step;
        if (c.label->IsAlive()) (*c.label)->SetText(std::to_string(*c.count));
        // Raises the displayed figure only. The stored bank already holds the fish, and writing it
        // here would count them twice.
        _foodBank += step;
        if (LblFoodBank.IsAlive()) LblFoodBank->SetKeyFormat(FoodBankKey, _foodBank);
        return;
    }
}

// ---- buttons ----

void GameClearUI::ContinueGameClearTouched() {
    // Ignores further taps while a scene change is under way; CanTouch opens again on the
    // all-clear or when the change fails.
    if (!CanTouch) return;
    CanTouch = false;
    PlaySound(AudiosName::SE_BUTTON);
    const int stage = CommonDefine::GetCurrentStage();
    if (stage >= CommonDefine::Max_Stage) {
        // The last stage: the all-clear takes the panel's place and the stage stays as it is.
        CanTouch = true;
        // No scene is loaded here, which is why the guard has been opened again just above.
        SetObjectActive(_normalContent, false);
        SetObjectActive(_clearContent, true);
        LogEvent("GameClear", "AllClear", 1);
        return;
    }
    // The guard stays shut while the scene changes: a second tap would store the stage after next.
    LogEvent("GameClear", "NextStage", 1);
    const int next = stage + 1;
    // Only a stage that can be played is stored: one whose scene is not built would open an empty sea.
    const bool nextExists =
        engine::SceneManager::CanLoadScene(engine::TextFormat::Format("Game_{0}", next));
    if (nextExists)
        CommonDefine::SetCurrentStage(next);
    else
        engine::Debug::Log("GameClearUI: stage " + std::to_string(next) + " is not built; it is not stored");
    // Should the scene fail to load, the tap is undone: the next one stores the same stage again.
    if (!Transition({kSelectScene, nextExists ? InterfaceScene() : kTitleScene, InterfaceScene()},
                    NextStageFadeSeconds, [stage] { CommonDefine::SetCurrentStage(stage); }))
        CanTouch = true;
}

void GameClearUI::SelectTouched() {
    PlaySound(AudiosName::SE_BUTTON);
    // Changes no stored stage, so there is nothing to undo should the change fail.
    Transition({kTitleScene}, TitleFadeSeconds);
}

std::string_view GameClearUI::InterfaceScene() { return TimeAttack() ? kGameSceneAttack : kGameScene; }

void GameClearUI::LogEvent(std::string_view eValue, std::string_view pValue, int iValue) const {
    if (IStageFacade* facade = FindInWorld<IStageFacade>()) facade->LogEvent(eValue, pValue, iValue);
}

// True means that a scene change has been handed over, not that it has finished. A failure
// reported later by the transition runs the undo and opens the guard again. False means that no
// scene in the list can be loaded, and the caller has to open the guard itself.
bool GameClearUI::Transition(std::initializer_list<std::string_view> scenes, float seconds,
                             std::function<void()> undo) {
    // The first of the scenes that is built; a game still missing some screens goes on to the next one.
    for (std::string_view scene : scenes) {
        if (!engine::SceneManager::CanLoadScene(std::string(scene))) continue;
        // The undo is copied into the failure callback, because that callback can run after this
        // call has returned. Without a transition object the scene is loaded directly, with no
        // fade.
        if (IStageTransition* transition = SceneTransition::Find())
            transition->TransitionFade(scene, seconds, this, [this, undo](const std::string&) {
                if (undo) undo();
                CanTouch = true;
            });
        else
            engine::SceneManager::LoadScene(std::string(scene), engine::LoadSceneMode::Single);
        return true;
    }
    engine::Debug::LogWarning("GameClearUI: none of the scenes to go on to is built");
    return false;
}

// ---- registration ----

void GameClearUI::Reflect(engine::TypeInfo<GameClearUI>& t) {
    using G = GameClearUI;
    t.Field("LblQuantityFish1", &G::LblQuantityFish1)
        .Field("LblQuantityFish2", &G::LblQuantityFish2)
        .Field("LblQuantityFish3", &G::LblQuantityFish3)
        .Field("LblStarfish", &G::LblStarfish)
        .Field("LabelPearlWhite", &G::LabelPearlWhite)
        .Field("LabelPearlBlack", &G::LabelPearlBlack)
        .Field("LblScore", &G::LblScore)
        .Field("LblFoodBank", &G::LblFoodBank)
        .Field("LblCurrentRanking", &G::LblCurrentRanking)
        .Field("_currentFishSmall", &G::_currentFishSmall)
        .Field("_currentFishNormal", &G::_currentFishNormal)
        .Field("_currentFishBig", &G::_currentFishBig)
        .Field("_currentStarfish", &G::_currentStarfish)
        .Field("_currentPearlWhite", &G::_currentPearlWhite)
        .Field("_currentPearlBlack", &G::_currentPearlBlack)
        .Field("_factorSmall", &G::_factorSmall)
        .Field("_factorNormal", &G::_factorNormal)
        .Field("_factorBig", &G::_factorBig)
        .Field("_factorPearl", &G::_factorPearl)
        .Field("time_step", &G::time_step)
        .Field("_countTime", &G::_countTime)
        .Field("_foodBank", &G::_foodBank)
        .Field("GridFish", &G::GridFish)
        .Field("_imgChop", &G::_imgChop)
        .Field("_gameClearUI", &G::_gameClearUI)
        .Field("_parrentListEffect", &G::_parrentListEffect)
        .Field("_particlePeal", &G::_particlePeal)
        .Field("_particleBubble", &G::_particleBubble)
        .Field("_endingPoolParticle", &G::_endingPoolParticle)
        .Field("_shouldUpdate", &G::_shouldUpdate)
        .Field("_listButtons", &G::_listButtons)
        .Field("_listImageFishPrefabs", &G::_listImageFishPrefabs)
        .Field("_listFishEnding", &G::_listFishEnding)
        .Field("_normalContent", &G::_normalContent)
        .Field("_clearContent", &G::_clearContent)
        .Field("CanTouch", &G::CanTouch)
        .Optional("LblScore")
        .Optional("LblCurrentRanking")
        .Optional("_particlePeal")
        .Optional("_particleBubble")
        .Optional("_endingPoolParticle");
    // RoundHalfToEven is static and uses no panel, so a lambda takes the object that a bound
    // method receives and ignores it.
    t.Method("ContinueGameClearTouched", &G::ContinueGameClearTouched)
        .Method("SelectTouched", &G::SelectTouched)
        .Method("RoundHalfToEven", [](G&, float v) { return RoundHalfToEven(v); });
}

FINBITE_REGISTER_COMPONENT(GameClearUI)

}  // namespace game
