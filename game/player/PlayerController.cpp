// PlayerController: the lifecycle (start step, per-frame loop, enable and disable), the small helpers
// the other parts share, and the registration. Movement and control, eating and growth, and power-ups
// and hazards each have their own source (PlayerController*.cpp).

#include "game/player/PlayerController.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "game/player/PlayerControllerParts.h"
#include "game/player/PlayerInhaleController.h"
#include "game/player/UIJoyStick.h"
#include "game/sea/FollowTarget.h"
#include "game/sea/MermaidMove.h"
#include "game/state/CommonDefine.h"

namespace game {

using namespace playerparts;

// ---- small helpers ----

void PlayerController::SetJoystickObjectActive(bool value) const {
    if (UIJoyStick* js = JoyStick.get()) js->gameObject().SetActive(value);
}


// Fills the player index into the format, so "Move_%02d" with index 1 asks for "Move_01". The
// format must hold exactly one int conversion. A state the animator does not have is skipped,
// which leaves the running animation alone.
void PlayerController::PlayAnimation(const char* format) {
    engine::Animator* animator = _animator.get();
    if (!animator) return;
    char name[32];
    std::snprintf(name, sizeof name, format, _playerIndex);
    if (animator->HasState(name)) animator->Play(name, -1, 0.f);
}

// Extents are half sizes, so doubling them gives the full width and height: an extent of 1.5 is
// stored as 3. Without a renderer the last measured size stays in force.
void PlayerController::MeasureSize() {
    if (const engine::SpriteRenderer* sr = _spriteRenderer.get()) SizeOffset = 2.f * sr->bounds().extents();
}

// The order matters: StayInside clamps by the fish's size, so the new size has to be stored before
// it runs.
void PlayerController::MeasureSizeAndStayInside() {
    MeasureSize();
    // A fish that grew against an edge would otherwise stick out of the play area, and off the screen,
    // until it next moves: the bigger margin applies at once.
    StayInside();
}

// Clamps x and y through Limited and hands z back untouched, so the fish keeps its depth.
void PlayerController::StayInside() {
    const glm::vec3 p = transform().position();
    const glm::vec2 inside = Limited({p.x, p.y});
    transform().SetPosition({inside.x, inside.y, p.z});
}

// Reads the zone object's own active flag, which ActiveInhale switches on and off; that flag is
// the record of a running inhale. Eating, charging and CanSuck all ask here. A missing zone counts
// as no inhale.
bool PlayerController::InhaleActive() const {
    const PlayerInhaleController* zone = PlayerInHale.get();
    return zone && zone->gameObject().activeSelf();
}

// Gives the bar's parent when it has one, so that whatever is grouped with the bar is handled
// together with it, and otherwise the bar itself. Callers must expect null when the scene has no
// bar.
engine::Transform* PlayerController::PoisonHolder() const {
    engine::Transform* bar = _poisionObj.get();
    if (!bar) return nullptr;
    return bar->parent() ? bar->parent() : bar;
}


// ---- lifecycle ----

void PlayerController::OnEnable() { CommonDefine::UpdateControl.Add(this, &PlayerController::UpdateControl); }

// Removes the same object and method pair that OnEnable added, so a disabled fish no longer hears
// control changes. The kill reaches tweens whose target is this component; the inhale's charge
// tween targets the transform and runs on.
void PlayerController::OnDisable() {
    CommonDefine::UpdateControl.Remove(this, &PlayerController::UpdateControl);
    engine::tween::Kill(this);
}

// Brings the fish to its starting state. The steps build on each other: components come before
// measuring and animating, the start scale is recorded before any growth is applied, and the badge
// is set up before UpLevel can show it.
void PlayerController::Start() {
    // The fish's own object is tried first and its children second, so the sprite and the animator
    // may sit on a child object.
    _spriteRenderer = GetComponent<engine::SpriteRenderer>();
    if (!_spriteRenderer) _spriteRenderer = GetComponentInChildren<engine::SpriteRenderer>(true);
    _animator = GetComponent<engine::Animator>();
    if (!_animator) _animator = GetComponentInChildren<engine::Animator>(true);
    // The colour is taken before any effect can tint the sprite, so it holds the fish's normal
    // look.
    if (_spriteRenderer) _startColor = _spriteRenderer->color;

    JoyStick = engine::World::Current().FindObjectOfType<UIJoyStick>(true);
    if (UIJoyStick* js = JoyStick.get()) {
        js->SetActiveJoyStick(false);
        js->SetActiveBtnDash(true);
    }

    // Without a stage manager the limits keep the values they already have, which are zero unless
    // something set them.
    if (const GameManager* gm = Stage()) {
        LimitHorizontal = gm->LimitHorizontal;
        LimitVertical = gm->LimitVertical;
    }
    // The subscription made in OnEnable reports changes; this call applies the control type that
    // is already chosen.
    UpdateControl(CommonDefine::Control());

    // In joystick mode Update skips JoystickMove until this flag is set, so the fish does not
    // answer the stick yet.
    _shoulUpdate = false;
    _isDead = false;
    _isTouchedBegan = false;
    _currentStage = CommonDefine::GetCurrentStage();
    // A full timer and level 0 start the frenzy count afresh, with both fanfares armed.
    _timeCount = TimeUpdateText;
    _currentFrenzyTextLevel = 0;
    _canBonusChompstorm = true;
    _canBonusDoubleFrenzy = true;

    MeasureSize();

    _nextSize = FishSize::Normal;
    _currentExperience = 0.f;
    // The reference heading has the opposite sign to the scale, because a positive scale faces
    // left: a scale x of 1 gives -1, a leftward heading.
    _lastJoystickX = -transform().localScale().x;
    // Growth multiplies this recorded scale, not the current one, so the factors do not compound:
    // a start scale of 0.5 with a big factor of 2.75 gives 1.375, whatever the Normal factor was.
    _startupScale = transform().localScale();

    if (MermaidMove* mermaid = _mermaid.get()) mermaid->gameObject().SetActive(false);

    // The badge leaves the fish and becomes its sibling, so the fish's growth and its flips of
    // scale x no longer stretch or mirror it.
    if (FollowTarget* badge = GetComponentInChildren<FollowTarget>(true)) {
        engine::GameObject& g = badge->gameObject();
        YummySprite = &g;
        g.transform().SetParent(transform().parent(), true);
        g.SetActive(false);
        // The list is rebuilt from the badge's children in their order. ShowYummySprite uses the
        // fish size's numeric value as the index, so the children have to stay in the order of
        // that enum; clearing first keeps older entries from shifting it.
        ListYummyFishs.clear();
        for (const auto& child : g.children()) ListYummyFishs.emplace_back(child.get());
    }

    PlayerAppear(true);

    // A fish that starts grown keeps to the play area by its grown size, measured once the scale is on.
    if (_playerSize == FishSize::Normal) {
        // A duration of zero still goes through the tween's completion, where the size is
        // measured. Unlike the end of GrowTo, this leaves the position alone.
        engine::tween::Scale(transform(), _startupScale * _normalSize, 0.f).OnComplete([this] { MeasureSize(); });
    } else if (_playerSize == FishSize::Big) {
        // Announces the size a Big fish starts with, through the event, badge and sound. It
        // changes no scale itself, so the tween below is still needed.
        UpLevel(FishSize::Big);
        engine::tween::Scale(transform(), _startupScale * _bigSize, 0.f).OnComplete([this] { MeasureSize(); });
    }

    PlayAnimation("Move_%02d");
    if (engine::GameObject* shield = _ShieldObj.get()) shield->SetActive(false);
}

// One of the two steering modes runs first, then the steps common to both. The joystick is read in
// each frame of its mode, but it moves the fish only while _shoulUpdate is set. The frenzy timer,
// the dash checks and the charge go on in either mode.
void PlayerController::Update() {
    if (ControlType == game::ControlType::Swipe) {
        SwipeStep();
    } else {
        HandleJoystick();
        if (_shoulUpdate) JoystickMove();
    }
    FrenzyDecay();
    CheckDoubleTap();
    if (engine::Input::GetKeyDown(engine::Key::Space)) MakePlayerDash();
    ChargeAbility();
}


// ---- registration ----

void PlayerController::Reflect(engine::TypeInfo<PlayerController>& t) {
    using P = PlayerController;
    // Registers the state by name. Static constants have no member pointer, so getters expose
    // them, read-only. Events show their count and coroutines whether they are running. moveSpeed
    // is static: setting it through one fish changes the default for all, while a fish already
    // built keeps its own MoveSpeed.
    t.Field("JoyStick", &P::JoyStick)
        .Field("_lastJoystickX", &P::_lastJoystickX)
        .Field("_lastDirectionY", &P::_lastDirectionY)
        .Field("LastTouchPos", &P::LastTouchPos)
        .Field("DesiredPlayerPosition", &P::DesiredPlayerPosition)
        .Field("IsTapping", &P::IsTapping)
        .Field("PlayerInHale", &P::PlayerInHale)
        .Property("AbilityTime", [](const P&) { return AbilityTime; })
        .Field("CountAbilityTime", &P::CountAbilityTime)
        .Property("moveSpeed", [](const P&) { return moveSpeed; }, [](P&, float v) { moveSpeed = v; })
        .Field("MoveSpeed", &P::MoveSpeed)
        .Field("_factorSpeed", &P::_factorSpeed)
        .Field("_MaxSpeedItemFactor", &P::_MaxSpeedItemFactor)
        .Field("_shoulUpdate", &P::_shoulUpdate)
        .Property("ShouldUpdate", &P::ShouldUpdate, &P::SetShouldUpdate)
        .Field("_isDead", &P::_isDead)
        .Field("_isTouchedBegan", &P::_isTouchedBegan)
        .Field("_spriteRenderer", &P::_spriteRenderer)
        .Field("_animator", &P::_animator)
        .Field("_playerIndex", &P::_playerIndex)
        .Field("_playerSize", &P::_playerSize)
        .Property("SizeOfFish", &P::SizeOfFish, &P::SetSizeOfFish)
        .Field("_nextSize", &P::_nextSize)
        .Field("_maximumExperience", &P::_maximumExperience)
        .Field("_currentExperience", &P::_currentExperience)
        .Field("_startupScale", &P::_startupScale)
        .Field("_normalSize", &P::_normalSize)
        .Field("_bigSize", &P::_bigSize)
        .Field("_shouldGrowUp", &P::_shouldGrowUp)
        .Field("IsDashing", &P::IsDashing)
        .Field("_currentStage", &P::_currentStage)
        .Field("YummySprite", &P::YummySprite)
        .Field("ListYummyFishs", &P::ListYummyFishs)
        .Field("_mermaid", &P::_mermaid)
        .Field("_timeCount", &P::_timeCount)
        .Field("_currentFrenzyTextLevel", &P::_currentFrenzyTextLevel)
        .Property("TimeUpdateText", [](const P&) { return TimeUpdateText; })
        .Property("Max_Frenzy_Text", [](const P&) { return Max_Frenzy_Text; })
        .Field("_canBonusChompstorm", &P::_canBonusChompstorm)
        .Field("_canBonusDoubleFrenzy", &P::_canBonusDoubleFrenzy)
        .Property("Uplevel", [](const P& p) { return static_cast<int>(p.Uplevel.Count()); })
        .Property("EatFish", [](const P& p) { return static_cast<int>(p.EatFish.Count()); })
        .Property("EataStarFish", [](const P& p) { return static_cast<int>(p.EataStarFish.Count()); })
        .Property("EataPearl", [](const P& p) { return static_cast<int>(p.EataPearl.Count()); })
        .Property("EataTimeItem", [](const P& p) { return static_cast<int>(p.EataTimeItem.Count()); })
        .Property("PlayerDead", [](const P& p) { return static_cast<int>(p.PlayerDead.Count()); })
        .Property("PlayerDidAppear", [](const P& p) { return static_cast<int>(p.PlayerDidAppear.Count()); })
        .Field("PlayerLive", &P::PlayerLive)
        .Field("_ShieldObj", &P::_ShieldObj)
        .Field("ControlType", &P::ControlType)
        .Field("LimitHorizontal", &P::LimitHorizontal)
        .Field("LimitVertical", &P::LimitVertical)
        .Field("SizeOffset", &P::SizeOffset)
        .Field("SizeOffsetFactor", &P::SizeOffsetFactor)
        .Field("IsStun", &P::IsStun)
        .Property("_speedUp", [](const P& p) { return p._speedUp.IsRunning(); })
        .Field("_poisionObj", &P::_poisionObj)
        .Property("_getPoision", [](const P& p) { return p._getPoision.IsRunning(); })
        .Field("_startColor", &P::_startColor);

    // Routines are wrapped in lambdas because calling the member merely creates the routine;
    // StartCoroutine is what runs it. "ShowYummySprite" maps to StartYummyRoutine, so a call by
    // name restarts the badge instead of running a second timer beside the first. "ActiveInhale"
    // starts the inhale directly, without the checks that CheckUseAbility makes.
    t.Property("IsDead", &P::IsDead)
        .Method("GetCurrentExperience", &P::GetCurrentExperience)
        .Method("GetMaximumExperience", &P::GetMaximumExperience)
        .Method("GetFrenzyTextLevel", &P::GetFrenzyTextLevel)
        .Method("PlayerIndex", &P::PlayerIndex)
        .Method("UpdateControl", &P::UpdateControl)
        .Method("MakePlayerDash", &P::MakePlayerDash)
        .Method("GetMoveInput", &P::GetMoveInput)
        .Method("ManualFlip", &P::ManualFlip)
        .Method("GetFlipX", &P::GetFlipX)
        .Method("GetRenderSize", &P::GetRenderSize)
        .Method("FlipTheFish", [](P& p, float value) { p.StartCoroutine(p.FlipTheFish(value)); })
        .Method("StopCheckDoubleTap", [](P& p) { p.StartCoroutine(p.StopCheckDoubleTap()); })
        .Method("HandleJoystick", &P::HandleJoystick)
        .Method("EataFish", &P::EataFish)
        .Method("EataFishPendingExperience", &P::EataFishPendingExperience)
        .Method("EatPearl", &P::EatPearl)
        .Method("EatStarFish", &P::EatStarFish)
        .Method("EatTimeItem", &P::EatTimeItem)
        .Method("EatTail", &P::EatTail)
        .Method("Eat", &P::Eat)
        .Method("AddExperience", &P::AddExperience)
        .Method("UpLevel", &P::UpLevel)
        .Method("CheckUseAbility", &P::CheckUseAbility)
        .Method("CanSuck", &P::CanSuck)
        .Method("ActiveInhale", [](P& p) { p.StartCoroutine(p.ActiveInhale()); })
        .Method("ShowYummySprite", &P::StartYummyRoutine)
        .Method("UpdateFrenzyText", &P::UpdateFrenzyText)
        .Method("GetFactorExperienceByStage", &P::GetFactorExperienceByStage)
        .Method("GetExperienceByFish", &P::GetExperienceByFish)
        .Method("GetSpeedUp", &P::GetSpeedUp)
        .Method("GetShield", &P::GetShield)
        .Method("GetItemStunAll", &P::GetItemStunAll)
        .Method("GetFurryBubble", &P::GetFurryBubble)
        .Method("GetOffsetScale", &P::GetOffsetScale)
        .Method("CreateSpriteRendererFromPlayer", &P::CreateSpriteRendererFromPlayer)
        .Property("IsInFury", &P::IsInFury)
        .Method("GetJellyFishStun", &P::GetJellyFishStun)
        .Method("GetPufferFishNeedle", &P::GetPufferFishNeedle)
        .Method("GetPoision", &P::GetPoision)
        .Method("DeadInto", &P::DeadInto)
        .Method("Revive", &P::Revive)
        .Method("Clear", &P::Clear)
        .Method("ShowMermaid", &P::ShowMermaid)
        .Method("PlayerAppear", &P::PlayerAppear);
}

FINBITE_REGISTER_COMPONENT(PlayerController)

}  // namespace game

