/*
 * Runs one stage from its creation to its end. Awake reads the bounds, starts the sound and
 * creates the effects manager; Start then finds the HUD and hands its labels to those effects, so
 * the order matters. Eating a fish goes through the score, the flying effects and the tallies,
 * with the eat feedback delayed and grouped per size. GameClear and GameOver share the flags
 * IsGameEnd and _isEnding, so one end wins until RevivePlayer reopens the stage.
 */
#include "game/stage/GameManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UISprite.h"
#include "game/stage/IStageEffects.h"
#include "game/stage/IStageFacade.h"
#include "game/stage/IStageFish.h"
#include "game/stage/IStageHud.h"
#include "game/stage/IStageLeaderboard.h"
#include "game/stage/IStagePlayer.h"
#include "game/stage/IStagePlayerItems.h"
#include "game/stage/IStageSpawner.h"
#include "game/stage/IStageTransition.h"
#include "game/state/AudiosName.h"
#include "game/state/CommonDefine.h"
#include "game/state/CustomVibration.h"
#include "game/state/SoundManager.h"

namespace game {

namespace {

using engine::Behaviour;
using engine::GameObject;

constexpr std::string_view kEffectManagerTemplate = "Prefaps/EffectManager";
constexpr std::string_view kFishTag = "Fish";
constexpr std::string_view kGameScene = "GameScene";
constexpr std::string_view kGameSceneAttack = "GameScene_Attack";
constexpr engine::Color kBonusGreen{0.f, 1.f, 0.f, 1.f};
constexpr float kBonusTextScale = 1.25f;

// The held behaviour as the interface it should implement, or null once it is gone or being destroyed.
template <class I>
I* As(const engine::Ref<Behaviour>& held) {
    // The interface and Behaviour are separate types here, so the dynamic_cast crosses from one to
    // the other and gives null when the held object does not implement I.
    return held.IsAlive() ? dynamic_cast<I*>(held.get()) : nullptr;
}

// The first active component of the loaded (and kept) scenes implementing I.
template <class I>
I* FindInWorld() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? world->FindObjectOfType<I>() : nullptr;
}

// Null when the app is shutting down or no world runs: sounds are then skipped.
SoundManager* Sound() { return Singleton<SoundManager>::Instance(); }

void PlaySound(std::string_view name, bool isLoop = false) {
    if (SoundManager* sound = Sound()) sound->PlaySound(name, isLoop);
}

void StopAllSounds() {
    if (SoundManager* sound = Sound()) sound->StopAllSounds();
}

void StopMusic() {
    if (SoundManager* sound = Sound()) sound->stopMusic();
}

// Every active fish of the loaded scenes, gathered before anyone acts on them, since acting may
// deactivate or destroy them.
std::vector<engine::Ref<Behaviour>> ActiveFish() {
    std::vector<engine::Ref<Behaviour>> out;
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) return out;
    world->ForEachObject([&out](GameObject& g) {
        if (!g.activeInHierarchy() || g.IsDestroying() || !g.CompareTag(kFishTag)) return;
        // The lookup returns the interface, while the list holds references to Behaviour, whose
        // IsAlive can be asked later. A fish whose component is not a Behaviour is left out.
        if (auto* fish = dynamic_cast<Behaviour*>(g.GetComponent<IStageFish>())) out.emplace_back(fish);
    });
    return out;
}

// The fish behind a gathered reference while it is still there and active.
IStageFish* StillActive(const engine::Ref<Behaviour>& fish) {
    IStageFish* f = As<IStageFish>(fish);
    // Checked again for each fish at its turn, because acting on an earlier one may have switched
    // this one off since the list was gathered.
    return f && fish->gameObject().activeInHierarchy() ? f : nullptr;
}

}  // namespace

// ---- accessors ----

IStagePlayer* GameManager::Player() const {
    if (!_playerController.IsAlive()) return nullptr;
    if (auto* player = dynamic_cast<IStagePlayer*>(_playerController.get())) return player;
    // Scene data that names the player's object lands on its first behaviour; the controller may be another.
    return _playerController->gameObject().GetComponent<IStagePlayer>();
}

IStagePlayerItems* GameManager::PlayerItems() const {
    if (!_playerController.IsAlive()) return nullptr;
    // The same two steps as in Player(): the held behaviour first, then its object. The power-ups
    // may sit on a different behaviour from the controller.
    if (auto* items = dynamic_cast<IStagePlayerItems*>(_playerController.get())) return items;
    return _playerController->gameObject().GetComponent<IStagePlayerItems>();
}

IStageHud* GameManager::UIManager() const { return As<IStageHud>(_gameUIManager); }

IStageEffects* GameManager::Effects() const { return As<IStageEffects>(_effectManager); }

int GameManager::GetFishNumber(FishSize fishSize) const {
    switch (fishSize) {
        case FishSize::Small: return _totalFishSmall;
        case FishSize::Normal: return _totalFishNormal;
        default: return _totalFishBig;
    }
}

glm::vec3 GameManager::PlayerPosition() const {
    if (_playerController.IsAlive()) return _playerController->transform().position();
    // Without a player the effects start at the stage manager itself.
    return transform().position();
}

glm::vec3 GameManager::LabelLocalPosition() const {
    // This is the label's local position, used as the target of the flying score effects. Without
    // a label they are sent to local zero.
    return LblScore.IsAlive() ? LblScore->transform().localPosition() : glm::vec3(0.f);
}

void GameManager::SetPlayerActive(bool value) const {
    // GameOver switches the player off through this. RevivePlayer makes no matching call with
    // true; it calls Revive() on the player instead.
    if (_playerController.IsAlive()) _playerController->gameObject().SetActive(value);
}

void GameManager::LogEvent(std::string_view eValue, std::string_view pValue, int iValue) const {
    if (IStageFacade* facade = FindInWorld<IStageFacade>()) facade->LogEvent(eValue, pValue, iValue);
}

// ---- creation and start ----

void GameManager::Awake() {
    _score = 0;

    // A missing marker leaves its edge at 0 rather than stopping the stage.
    const auto worldX = [](const engine::Ref<engine::Transform>& t) { return t.IsAlive() ? t->position().x : 0.f; };
    const auto worldY = [](const engine::Ref<engine::Transform>& t) { return t.IsAlive() ? t->position().y : 0.f; };
    LimitHorizontal = {worldX(_limitLeft), worldX(_limitRight)};
    LimitVertical = {worldY(_limitBottom), worldY(_limitTop)};

    _totalFishSmall = 0;
    _totalFishNormal = 0;
    _totalFishBig = 0;
    _totalStarfish = 0;
    _shouldPlaySoundEatSmall = true;
    _shouldPlaySoundEatNormal = true;
    _shouldPlaySoundEatBig = true;
    // Half the width added to the left edge: markers at -8 and 12 give -8 + 20 * 0.5 = 2. This is
    // the middle only while the left marker is not to the right of the right one.
    MiddlePoint = LimitHorizontal.x + std::abs(LimitHorizontal.x - LimitHorizontal.y) * 0.5f;

    PlayBGMMusic();
    // The water sound is a loop, so it runs until something stops it. GameOver silences it with
    // StopAllSounds, which is why RevivePlayer starts it again.
    PlaySound(AudiosName::SE_WATERFLOW, true);
    LogEvent("InGame", "EnterLevel", 1);

    // The effects manager becomes a child of this object. If the template or its component is
    // missing, _effectManager stays empty, Effects() returns null and the stage runs without
    // effects.
    if (GameObject* templ = engine::Resources::Load<GameObject>(kEffectManagerTemplate)) {
        if (GameObject* copy = engine::Instantiate(*templ, &transform())) {
            copy->SetActive(true);
            _effectManager = dynamic_cast<Behaviour*>(copy->GetComponentInChildren<IStageEffects>(true));
        }
    }
}

void GameManager::Start() {
    IsGameEnd = false;
    IsPlayingGame = false;
    // CurrentStage() returns this copy taken at the start, whereas the music choice and the
    // end-of-stage events ask CommonDefine again each time.
    _currentStage = CommonDefine::GetCurrentStage();

    _gameUIManager = dynamic_cast<Behaviour*>(FindInWorld<IStageHud>());
    if (IStageHud* hud = UIManager()) {
        hud->AddListener();
        if (IStageEffects* effects = Effects()) {
            effects->SetScoreText(hud->GetScoreText());
            effects->SetWarningText(hud->GetWarningText(), hud->GetArrowObj());
        }
        LblScore = hud->GetLabelScore();
    }

    // Announced last, so whoever is told finds the stage number, the HUD and the score label
    // already in place.
    CommonDefine::GameManagerBorn(this);
}

// ---- scoring ----

void GameManager::AddToScore(long long points) {
    // The sum is made in long long, so a score near INT_MAX cannot wrap before the clamp. A score
    // of 30 with -50 points becomes 0, not -20. Only _score changes here; the label's text is
    // written by UpdateLabelScore.
    _score = static_cast<int>(std::clamp<long long>(static_cast<long long>(_score) + points, 0, INT_MAX));
}

void GameManager::AddFishScore(FishSize fish, glm::vec3 from) {
    // The enum's numeric value sets the reward: a size with value 0 gives 10 * 1 = 10 points, one
    // with value 2 gives 10 * 3 = 30. Reordering FishSize would change the scoring, and also the
    // size comparison in RevivePlayer.
    const int points = PointsPerSize * (static_cast<int>(fish) + 1);
    AddToScore(points);
    if (IStageEffects* effects = Effects()) {
        effects->AddEffectScoreFrom(from, LabelLocalPosition(), points, fish);
        effects->AddParticleEat(from);
    }
    // Plays for every fish scored, unlike the sound for its size, which CountFish limits to one
    // per window.
    PlaySound(AudiosName::SE_EAT_BEFORE);
    // The tally is part of scoring a fish, so a caller of either fish overload of AddScore must
    // not call CountFish as well, or the fish counts twice.
    CountFish(fish);
}

void GameManager::AddScore(FishSize fish) { AddFishScore(fish, PlayerPosition()); }

void GameManager::AddScore(FishSize fish, glm::vec3 fromPos) { AddFishScore(fish, fromPos); }

void GameManager::AddScore(int value) {
    // No fish is tallied on this path. The effect gets the requested value even when the clamp cut
    // it: -50 on a score of 30 takes away 30 but is shown as -50.
    AddToScore(value);
    if (IStageEffects* effects = Effects())
        effects->AddEffectScoreFrom(PlayerPosition(), LabelLocalPosition(), value, FishSize::Small);
}

void GameManager::AddSchoolBonus() {
    PlaySound(AudiosName::SE_SCHOOLEAT);
    // Read once, so the text, which starts one unit higher, and the flying points share the same
    // origin.
    const glm::vec3 from = PlayerPosition();
    if (IStageEffects* effects = Effects())
        effects->AddTextEffect(from + glm::vec3(0.f, 1.f, 0.f), "SCHOOL BONUS", kBonusGreen, kBonusTextScale);
    AddToScore(SchoolBonus);
    if (IStageEffects* effects = Effects())
        effects->AddEffectScoreFrom(from, LabelLocalPosition(), SchoolBonus, FishSize::Small);
}

void GameManager::CountFish(FishSize fish) {
    switch (fish) {
        case FishSize::Small:
            ++_totalFishSmall;
            // The first fish of a size closes that size's gate and the feedback comes at the end
            // of the window. Small fish eaten at 0.00, 0.10 and 0.20 s add three to the tally but
            // give one sound, at about 0.25 s; another at 0.30 s opens a new window.
            if (_shouldPlaySoundEatSmall) ScheduleEatFeedback(fish, _shouldPlaySoundEatSmall);
            break;
        case FishSize::Normal:
            ++_totalFishNormal;
            if (_shouldPlaySoundEatNormal) ScheduleEatFeedback(fish, _shouldPlaySoundEatNormal);
            break;
        case FishSize::Big:
            ++_totalFishBig;
            if (_shouldPlaySoundEatBig) ScheduleEatFeedback(fish, _shouldPlaySoundEatBig);
            break;
        default: break;
    }
}

void GameManager::ScheduleEatFeedback(FishSize fish, bool& gate) {
    // The callback keeps a reference to the gate after this method returns, so the argument must
    // be a flag of this component. A local variable would be gone by the time the window ends.
    gate = false;
    // Bound to this component: a stage torn down inside the window takes its pending feedback with it.
    engine::tween::Sequence()
        .AppendInterval(EatSoundWindow)
        .AppendCallback([this, fish, &gate] {
            PlayEatFeedback(fish);
            gate = true;
        })
        .SetTarget(this);
}

void GameManager::PlayEatFeedback(FishSize fish) {
    switch (fish) {
        // Small fish give a sound only; the two larger sizes add a vibration, each with its own
        // pattern.
        case FishSize::Small: PlaySound(AudiosName::SE_EAT_SMALL); break;
        case FishSize::Normal:
            CustomVibration::Do(EVibrationType::VibrateSuperLight_Peek);
            PlaySound(AudiosName::SE_EAT_NORMAL);
            break;
        case FishSize::Big:
            CustomVibration::Do(EVibrationType::VibrateLight_Pop);
            PlaySound(AudiosName::SE_EAT_BIG);
            break;
        default: break;
    }
}

// ---- pickups and texts ----

void GameManager::GetItem(ItemType type, glm::vec3 atPos) {
    // A pearl only gets its particle burst here, as its count is kept by AddPearl. A starfish is
    // both counted and shown through AddStarFishBonus. Other item types change nothing.
    if (type == ItemType::Pearl) {
        if (IStageEffects* effects = Effects()) effects->AddParticlePearl(atPos);
    } else if (type == ItemType::StarFish) {
        AddStarFishBonus(atPos);
    }
}

void GameManager::AddStarFishBonus(glm::vec3 atPos) {
    ++_totalStarfish;
    if (IStageEffects* effects = Effects()) effects->AddParticlePearl(atPos);
}

void GameManager::AddPearl(bool isBlack) {
    if (isBlack)
        ++TotalPearlBlack;
    else
        ++TotalPearlWhite;
}

void GameManager::AddEffectGetTimer(glm::vec3 toPostion) {
    IStageEffects* effects = Effects();
    if (!effects) return;
    // Two texts start from the player: one announces the gain above it, the other flies to the
    // given position. Both are display only; no clock is changed here.
    const glm::vec3 from = PlayerPosition();
    effects->AddTextEffect(from + glm::vec3(0.f, 1.f, 0.f), "+5 seconds", kBonusGreen, kBonusTextScale);
    effects->AddTextEffectTo(from, toPostion, "+5", 1.f);
}

void GameManager::AddText(const std::string& text, engine::Color color, float scale) {
    IStageEffects* effects = Effects();
    if (!effects) return;
    const glm::vec3 from = PlayerPosition();
    effects->AddTextEffectFadeTo(from, from + glm::vec3(0.f, 1.5f, 0.f), text, color, scale);
}

void GameManager::ShowMonsterWarning(engine::Transform* target) {
    if (IStageEffects* effects = Effects()) effects->AddWarningMark(target);
}

void GameManager::UpdateLabelScore(int scoreValue) {
    // Shows the number passed in, not _score, so the caller decides when the label catches up with
    // the real score.
    if (LblScore.IsAlive()) LblScore->SetFormat("{0}", scoreValue);
}

// ---- HUD forwarders ----

void GameManager::UpdateGrownProcess(float percent) {
    IStageHud* hud = UIManager();
    // A missing HUD and a HUD without a growth bar both end as a null bar, so one test covers the
    // two cases.
    if (engine::UISprite* bar = hud ? hud->GetSliderGrownth() : nullptr) bar->SetFillAmount(percent);
}

void GameManager::UpdateAbilityProcess(float percent) {
    if (IStageHud* hud = UIManager()) hud->UpdateAbilityProcess(percent);
}

void GameManager::UpdateFrenzyText(int frenzyLevel, int currentLevel) {
    if (IStageHud* hud = UIManager()) hud->UpdateFrenzyText(frenzyLevel, currentLevel);
}

// ---- the end of the stage ----

void GameManager::GameClear() {
    // IsGameEnd refuses a stage that has already ended, and _isEnding refuses a second end while
    // the first is still being carried out. Both are needed because IsGameEnd turns true only near
    // the bottom of the method.
    if (IsGameEnd || _isEnding) return;
    _isEnding = true;
    // Handlers run before IsGameEnd is set, so one that reads the flag still sees false and has to
    // rely on the event's argument.
    OnGameEnd.Raise(true);

    LogEvent("Game", "Game_GameClear_Level_" + std::to_string(CommonDefine::GetCurrentStage()), 1);
    LogEvent("InGame", "GameClear", 1);
    CustomVibration::Do(EVibrationType::Success);

    // The fish are asked to leave here; those still active when the clear panel comes up are
    // switched off by ShowGameClearLayout.
    for (const engine::Ref<Behaviour>& fish : ActiveFish())
        if (IStageFish* f = StillActive(fish)) f->GoOutSide();

    StopMusic();
    IStagePlayer* player = Player();
    // ShowMermaid both starts the mermaid and tells whether there is one. Only when there is none,
    // or no player, are the remaining sounds cut.
    if (player && player->ShowMermaid())
        PlaySound(AudiosName::SE_MERMAID);
    else
        StopAllSounds();

    // IsPlayingGame is left as it was; ShowGameClearLayout is the step that turns it off after a
    // clear.
    IsGameEnd = true;
    _isEnding = false;
    // The end of a stage is a checkpoint: the database file alone then holds the progress, as a player
    // copying it to keep their progress expects.
    engine::Prefs::Save();
}

void GameManager::ShowGameClearLayout() {
    IsPlayingGame = false;
    // The panel must be shown before the save below, since showing it is what writes the progress
    // to be kept.
    if (IStageHud* hud = UIManager()) hud->ShowGameClear();
    // The clear panel has saved the unlock and the food bank: make them durable in the file too.
    engine::Prefs::Save();
    if (IStagePlayer* player = Player()) player->Clear();
    for (const engine::Ref<Behaviour>& fish : ActiveFish())
        if (StillActive(fish)) fish->gameObject().SetActive(false);
}

void GameManager::GameOver() {
    if (IsGameEnd || _isEnding) return;
    _isEnding = true;
    OnGameEnd.Raise(false);

    LogEvent("Game", "Game_Over_Level_" + std::to_string(CommonDefine::GetCurrentStage()), 1);
    LogEvent("InGame", "GameOver", 1);

    // Paused rather than stopped as in GameClear, so that RevivePlayer can resume the same music
    // after a continue.
    if (SoundManager* sound = Sound()) sound->PauseMusic();
    StopAllSounds();
    PlaySound(AudiosName::SE_GAMEOVER);

    if (IStageHud* hud = UIManager()) hud->ShowGameOver(true);
    SetPlayerActive(false);

    IsPlayingGame = false;
    // Until this line RevivePlayer returns at once, so a continue asked for from inside the event
    // or from ShowGameOver has no effect.
    IsGameEnd = true;
    _isEnding = false;
    engine::Prefs::Save();
}

void GameManager::RevivePlayer() {
    // A continue belongs to an ended stage; reviving one in play would start a second water loop.
    if (!IsGameEnd) return;

    if (SoundManager* sound = Sound()) sound->ResumeMusic();
    PlaySound(AudiosName::SE_WATERFLOW, true);

    // The stage is reopened before the player is looked up, so it resumes even when there is no
    // player to revive. With IsGameEnd false again, GameClear and GameOver can run once more.
    IsGameEnd = false;
    IsPlayingGame = true;

    IStagePlayer* player = Player();
    if (!player) return;
    player->Revive();

    // Clear the drop-in point of fish that could eat the player at once.
    const FishSize playerSize = player->SizeOfFish();
    const glm::vec3 centre = transform().position();
    for (const engine::Ref<Behaviour>& fish : ActiveFish()) {
        IStageFish* f = StillActive(fish);
        // Only strictly bigger fish are moved; one of the player's own size stays where it is.
        if (!f || f->SizeOfFish() <= playerSize) continue;
        engine::Transform& t = fish->transform();
        // The distance is measured from the stage manager, not from the player, and in all three
        // axes, so a difference in depth counts too.
        if (glm::distance(t.position(), centre) >= ReviveClearRadius) continue;
        const float push = engine::Random::Range(0, 100) <= 50 ? -PushDistance : PushDistance;
        // The push is twice the clear radius, so either side takes the fish out of it: one 2 units
        // right of the centre ends at -8 or 12, both more than 5 away. This holds as long as the
        // fish's parent is neither scaled nor rotated, because the move is in local x.
        engine::tween::LocalMoveX(t, t.localPosition().x + push, 0.f);
    }
}

void GameManager::GameEnd() {
    // Guarded by IsPlayingGame, so a repeated call does nothing. This path neither raises
    // OnGameEnd nor sets IsGameEnd, which means RevivePlayer does not answer to it.
    if (!IsPlayingGame) return;
    IsPlayingGame = false;
    StopMusic();
    PlaySound("SE_Fail");
    StartCoroutine(ActiveEndingPanel());
}

engine::Routine GameManager::ActiveEndingPanel() { co_await engine::WaitForSeconds(1.f); }

// ---- taps ----

void GameManager::TapStartTouched() {
    PlaySound(AudiosName::SE_BUTTON);
    // Start leaves the stage waiting with this flag false; the tap is what sets it.
    IsPlayingGame = true;
}

void GameManager::RetryTouched() {
    PlaySound(AudiosName::SE_BUTTON);
    const IStageFacade* facade = FindInWorld<IStageFacade>();
    // Without a facade the mode is unknown and the retry goes to the normal game scene.
    const bool timeAttack = facade && facade->CurrentGameMode() == GameMode::TimeAttack;
    const std::string_view scene = timeAttack ? kGameSceneAttack : kGameScene;
    if (IStageTransition* transition = FindInWorld<IStageTransition>()) {
        transition->TransitionFade(scene, RetryFadeSeconds);
        return;
    }
    // No transition service in this run: the stage reloads at once, without the fade.
    engine::SceneManager::LoadScene(std::string(scene), engine::LoadSceneMode::Single);
}

void GameManager::RateTouched() {
    PlaySound(AudiosName::SE_BUTTON);
    // The store identifier is not filled in; the store page is the address meant for a rating.
    const std::string_view url = CommonDefine::Google_Play_ID.empty() ? CommonDefine::Link_Store
                                                                       : CommonDefine::Google_Play_ID;
    engine::UrlOpener::Current().Open(url);
}

void GameManager::RankTouched() {
    PlaySound(AudiosName::SE_BUTTON);
    if (IStageLeaderboard* leaderboard = FindInWorld<IStageLeaderboard>()) leaderboard->ShowLeaderboard();
}

// ---- other operations ----

void GameManager::PlayBGMMusic() {
    SoundManager* sound = Sound();
    if (!sound) return;
    sound->stopMusic();
    // The track is chosen anew on each call, so calling this after the saved stage has changed
    // switches the music.
    sound->PlayMusic(GetBgmNameByLevel());
}

std::string_view GameManager::GetBgmNameByLevel() const {
    // Stages not listed share the default track: 11 gets BGM_GAME_2 and 12 gets BGM_GAME_3, while
    // 1, 4, 9, 31 and everything above 32 get BGM_GAME_1. A new stage therefore needs an entry
    // only if it should differ.
    switch (CommonDefine::GetCurrentStage()) {
        case 6: case 7: case 11: case 14: case 18: case 22: case 26: case 29: return AudiosName::BGM_GAME_2;
        case 3: case 5: case 10: case 12: case 17: case 23: case 27: case 30: return AudiosName::BGM_GAME_3;
        case 2: case 8: case 13: case 16: case 20: case 24: case 28: case 32: return AudiosName::BGM_BONUSSTAGE;
        default: return AudiosName::BGM_GAME_1;
    }
}

void GameManager::CheckShowTutorial() {
    if (IStageHud* hud = UIManager()) hud->CheckShowTutorial();
}

void GameManager::FetchSpawnFishs() {
    std::vector<engine::Ref<Behaviour>> spawners;
    // Inactive children are included. The spawners are gathered before any Fetch runs, and held as
    // references, so one destroyed by an earlier Fetch is skipped instead of being called.
    for (IStageSpawner* s : gameObject().GetComponentsInChildren<IStageSpawner>(true))
        if (auto* b = dynamic_cast<Behaviour*>(s)) spawners.emplace_back(b);
    for (const engine::Ref<Behaviour>& s : spawners)
        if (IStageSpawner* spawner = As<IStageSpawner>(s)) spawner->Fetch();
}

// ---- reflection ----

void GameManager::Reflect(engine::TypeInfo<GameManager>& t) {
    using G = GameManager;
    ReflectSceneSingleton(t);
    t.Field("LblScore", &G::LblScore)
        .Field("IsPlayingGame", &G::IsPlayingGame)
        // How many handlers the event holds.
        .Property("OnGameEnd", [](const G& g) { return static_cast<int>(g.OnGameEnd.Count()); })
        .Field("_score", &G::_score)
        .Field("_totalFishSmall", &G::_totalFishSmall)
        .Field("_totalFishNormal", &G::_totalFishNormal)
        .Field("_totalFishBig", &G::_totalFishBig)
        .Field("_totalStarfish", &G::_totalStarfish)
        .Field("TotalPearlWhite", &G::TotalPearlWhite)
        .Field("TotalPearlBlack", &G::TotalPearlBlack)
        .Field("_limitLeft", &G::_limitLeft)
        .Field("_limitRight", &G::_limitRight)
        .Field("_limitTop", &G::_limitTop)
        .Field("_limitBottom", &G::_limitBottom)
        .Field("LimitHorizontal", &G::LimitHorizontal)
        .Field("LimitVertical", &G::LimitVertical)
        .Field("MiddlePoint", &G::MiddlePoint)
        .Field("_playerController", &G::_playerController)
        .Field("_gameUIManager", &G::_gameUIManager)
        .Field("_effectManager", &G::_effectManager)
        .Field("_shouldPlaySoundEatSmall", &G::_shouldPlaySoundEatSmall)
        .Field("_shouldPlaySoundEatNormal", &G::_shouldPlaySoundEatNormal)
        .Field("_shouldPlaySoundEatBig", &G::_shouldPlaySoundEatBig)
        .Property("CurrentStage", &G::CurrentStage)
        .Field("IsGameEnd", &G::IsGameEnd)
        .Optional("_playerController")
        .Optional("_limitLeft")
        .Optional("_limitRight")
        .Optional("_limitTop")
        .Optional("_limitBottom");

    // The accessors return interface pointers, so they are cast to Behaviour for reflection, and
    // an absent part stays null. AddScore is registered once per overload, each cast picking one
    // signature. ActiveEndingPanel is wrapped so that a reflected call starts the coroutine
    // instead of only creating it.
    t.Property("Player", [](const G& g) { return dynamic_cast<Behaviour*>(g.Player()); })
        .Property("PlayerItems", [](const G& g) { return dynamic_cast<Behaviour*>(g.PlayerItems()); })
        .Property("UIManager", [](const G& g) { return dynamic_cast<Behaviour*>(g.UIManager()); })
        .Method("GetScore", &G::GetScore)
        .Method("GetFishNumber", &G::GetFishNumber)
        .Method("GetTotalStarfish", &G::GetTotalStarfish)
        .Method("SetTotalStarfish", &G::SetTotalStarfish)
        .Method("AddScore", static_cast<void (G::*)(FishSize)>(&G::AddScore))
        .Method("AddScore", static_cast<void (G::*)(FishSize, glm::vec3)>(&G::AddScore))
        .Method("AddScore", static_cast<void (G::*)(int)>(&G::AddScore))
        .Method("AddSchoolBonus", &G::AddSchoolBonus)
        .Method("CountFish", &G::CountFish)
        .Method("GetItem", &G::GetItem)
        .Method("AddStarFishBonus", &G::AddStarFishBonus)
        .Method("AddPearl", &G::AddPearl)
        .Method("AddEffectGetTimer", &G::AddEffectGetTimer)
        .Method("AddText", [](G& g, std::string text, engine::Color color, float scale) { g.AddText(text, color, scale); })
        .Method("ShowMonsterWarning", &G::ShowMonsterWarning)
        .Method("UpdateLabelScore", &G::UpdateLabelScore)
        .Method("UpdateGrownProcess", &G::UpdateGrownProcess)
        .Method("UpdateAbilityProcess", &G::UpdateAbilityProcess)
        .Method("UpdateFrenzyText", &G::UpdateFrenzyText)
        .Method("GameClear", &G::GameClear)
        .Method("ShowGameClearLayout", &G::ShowGameClearLayout)
        .Method("GameOver", &G::GameOver)
        .Method("RevivePlayer", &G::RevivePlayer)
        .Method("GameEnd", &G::GameEnd)
        .Method("ActiveEndingPanel", [](G& g) { g.StartCoroutine(g.ActiveEndingPanel()); })
        .Method("TapStartTouched", &G::TapStartTouched)
        .Method("RetryTouched", &G::RetryTouched)
        .Method("RateTouched", &G::RateTouched)
        .Method("RankTouched", &G::RankTouched)
        .Method("PlayBGMMusic", &G::PlayBGMMusic)
        .Method("GetBgmNameByLevel", [](const G& g) { return std::string(g.GetBgmNameByLevel()); })
        .Method("CheckShowTutorial", &G::CheckShowTutorial)
        .Method("FetchSpawnFishs", &G::FetchSpawnFishs);
}

FINBITE_REGISTER_COMPONENT(GameManager)

}  // namespace game
