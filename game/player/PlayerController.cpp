#include "game/player/PlayerController.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UICamera.h"
#include "game/player/PlayerInhaleController.h"
#include "game/player/UIJoyStick.h"
#include "game/sea/FollowTarget.h"
#include "game/stage/GameManager.h"
#include "game/stage/IStageHud.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/CustomVibration.h"
#include "game/state/SoundManager.h"

namespace game {

namespace {

constexpr float kUnitEpsilon = 0.00001f;
constexpr float kReversalDistance = 0.039f;
constexpr float kSwipeGain = 6.f;
constexpr float kSwipeStepCap = 3.f;
constexpr float kPullInCap = 6.f;
constexpr float kSwipeSpeedFactor = 0.339f;
constexpr float kMaxTilt = 13.f;
constexpr float kTiltKeep = 0.7f;
constexpr float kDashSeconds = 0.3f;
constexpr float kDashButtonRest = 0.5f;
constexpr float kDropHeight = 15.f;
constexpr float kDropSeconds = 1.5f;
constexpr float kLandingImmunity = 0.9f;
constexpr float kGrowSeconds = 0.2f;
constexpr float kBadgeSeconds = 3.f;
constexpr float kInhaleSecondsPerBar = 1.3f;
constexpr float kPoisonSeconds = 4.f;
constexpr float kPufferPush = 3.f;
constexpr float kPufferSeconds = 1.f;
constexpr int kPufferPenalty = -40;
constexpr float kClearPause = 1.f;

const engine::Color kPoisonTint{0.5921569f, 0.62352943f, 0.5058824f, 1.f};

GameManager* Stage() { return SceneSingleton<GameManager>::Instance(); }
SoundManager* Sound() { return Singleton<SoundManager>::Instance(); }

void PlaySound(std::string_view name) {
    if (SoundManager* s = Sound()) s->PlaySound(name);
}

glm::vec3 UnitOrZero(glm::vec3 v) {
    const float len = glm::length(v);
    return len > kUnitEpsilon ? v / len : glm::vec3(0.f);
}

// Only the sign of x changes; a zero scale stays zero.
float WithSign(float magnitudeOf, float sign) { return sign < 0.f ? -std::abs(magnitudeOf) : std::abs(magnitudeOf); }

}  // namespace

// ---- movement and control ----

void PlayerController::UpdateControl(game::ControlType type) {
    ControlType = type;
    SetJoystickObjectActive(type == game::ControlType::JoySticks);
}

void PlayerController::SetJoystickObjectActive(bool value) const {
    if (UIJoyStick* js = JoyStick.get()) js->gameObject().SetActive(value);
}

void PlayerController::MakePlayerDash() {
    if (IsDashing || _isDead) return;
    StartCoroutine(Dash());
}

glm::vec3 PlayerController::GetMoveInput() const {
    if (ControlType == game::ControlType::Swipe)
        return UnitOrZero(DesiredPlayerPosition - transform().position());
    const UIJoyStick* js = JoyStick.get();
    if (!js) return glm::vec3(0.f);
    const glm::vec3 in = js->MoveInput();
    return {in.x, in.y, 0.f};
}

void PlayerController::ManualFlip() {
    PlayAnimation("Turn_%02d");
    glm::vec3 s = transform().localScale();
    s.x = -s.x;
    transform().SetLocalScale(s);
}

bool PlayerController::GetFlipX() const { return _spriteRenderer ? _spriteRenderer->flipX : false; }

glm::vec2 PlayerController::Limited(glm::vec2 point) const {
    const glm::vec2 margin = glm::vec2(SizeOffset.x, SizeOffset.y) * 0.5f * SizeOffsetFactor;
    const glm::vec2 lower = glm::vec2(LimitHorizontal.x, LimitVertical.x) + margin;
    const glm::vec2 upper = glm::vec2(LimitHorizontal.y, LimitVertical.y) - margin;
    // max first, then min: the upper bound wins when the two cross.
    return {std::min(upper.x, std::max(lower.x, point.x)), std::min(upper.y, std::max(lower.y, point.y))};
}

void PlayerController::PullTargetIn() {
    const glm::vec3 pos = transform().position();
    const float d = glm::distance(pos, DesiredPlayerPosition);
    DesiredPlayerPosition = pos + UnitOrZero(DesiredPlayerPosition - pos) * std::min(0.5f * d, kPullInCap);
}

void PlayerController::SwipeStep() {
    if (!_shoulUpdate) return;
    const glm::vec3 pointer = engine::Input::mousePosition();
    const float screenH = static_cast<float>(engine::Screen::height());
    const bool onEmptyScreen = engine::UICamera::selectedObject() == engine::UICamera::fallThrough();

    if (engine::Input::GetMouseButtonDown(0) && onEmptyScreen && pointer.y < TouchableHeight * screenH) {
        LastTouchPos = pointer;
        _isTouchedBegan = true;
        _lastDirectionY = 1.f;
        _lastJoystickX = -transform().localScale().x;
        DesiredPlayerPosition = transform().position();
        if (UIJoyStick* js = JoyStick.get())
            js->AssignPositionButtonDash(pointer.x <= static_cast<float>(engine::Screen::width() / 2));
    }
    if (engine::Input::GetMouseButtonUp(0) && onEmptyScreen) {
        _isTouchedBegan = false;
        DesiredPlayerPosition = transform().position();
    }

    float k = 0.f;
    engine::Camera* cam = engine::Camera::main();
    if (_isTouchedBegan && !IsDashing && cam) {
        const float z = cam->nearClipPlane;
        const glm::vec3 c = cam->ScreenToWorldPoint({pointer.x, pointer.y, z});
        const glm::vec3 p = cam->ScreenToWorldPoint({LastTouchPos.x, LastTouchPos.y, z});
        const glm::vec3 delta = c - p;
        const float e = glm::length(delta);
        const glm::vec3 u = e > kUnitEpsilon ? delta / e : glm::vec3(0.f);
        DesiredPlayerPosition += u * std::min(kSwipeGain * e, kSwipeStepCap);

        if (_lastJoystickX * delta.x < 0.f && e > kReversalDistance) {
            PlayAnimation("Turn_%02d");
            StartCoroutine(FlipTheFish(delta.x * _factorSpeed > 0.f ? -1.f : 1.f));
            PullTargetIn();
            _lastJoystickX = delta.x;
        }
        if (_lastDirectionY * delta.y < 0.f && e > kReversalDistance) {
            PullTargetIn();
            _lastDirectionY = delta.y;
        }
        LastTouchPos = pointer;

        const glm::vec3 pos = transform().position();
        const glm::vec3 v = DesiredPlayerPosition - pos;
        k = v.y;
        const float dist = glm::length(v);
        const glm::vec3 n = dist > kUnitEpsilon ? v / dist : glm::vec3(0.f);
        const glm::vec3 step =
            n * std::min(dist, kSwipeStepCap) * MoveSpeed * kSwipeSpeedFactor * engine::Time::deltaTime() * _factorSpeed;
        const glm::vec2 xy = Limited(glm::vec2(pos.x + step.x, pos.y + step.y));
        transform().SetPosition({xy.x, xy.y, pos.z + step.z});
    }
    if (!IsDashing) Tilt(k);
}

void PlayerController::HandleJoystick() {
    UIJoyStick* js = JoyStick.get();
    if (!js || engine::Input::touchCount() < 1) return;
    if (engine::UICamera::selectedObject() != &js->gameObject()) return;
    const engine::Touch touch = engine::Input::GetTouch(0);
    if (touch.phase == engine::TouchPhase::Began) {
        if (touch.position.y >= TouchableHeight * static_cast<float>(engine::Screen::height())) return;
        engine::Transform* parent = js->transform().parent();
        if (engine::UICamera* ui = engine::UICamera::current(); ui && parent) {
            glm::vec3 local = ui->ScreenToLocal(touch.position, *parent);
            local.z = 0.f;
            js->transform().SetLocalPosition(local);
        }
        js->SetActive(true);
        _lastJoystickX = -transform().localScale().x;
        _isTouchedBegan = true;
    } else if (touch.phase == engine::TouchPhase::Ended) {
        js->SetActiveJoyStick(false);
        _isTouchedBegan = false;
    }
}

void PlayerController::JoystickMove() {
    if (IsDashing) return;
    const UIJoyStick* js = JoyStick.get();
    const glm::vec3 input = js ? js->MoveInput() : glm::vec3(0.f);
    Tilt(5.f * input.y);
    if (input.x * _lastJoystickX < 0.f) {
        PlayAnimation("Turn_%02d");
        StartCoroutine(FlipTheFish(input.x * _factorSpeed > 0.f ? -1.f : 1.f));
    }
    if (std::abs(input.x) <= 8.f * std::numeric_limits<float>::denorm_min()) return;
    _lastJoystickX = input.x;
    const glm::vec3 pos = transform().position();
    const float scale = engine::Time::deltaTime() * MoveSpeed * _factorSpeed;
    const glm::vec2 xy = Limited(glm::vec2(pos.x + input.x * scale, pos.y + input.y * scale));
    transform().SetPosition({xy.x, xy.y, pos.z});
}

engine::Routine PlayerController::FlipTheFish(float value) {
    glm::vec3 s = transform().localScale();
    s.x = value * std::abs(s.x);
    transform().SetLocalScale(s);
    co_return;
}

void PlayerController::Tilt(float k) {
    float a = transform().localEulerZ();
    a = std::fmod(a, 360.f);
    if (a < 0.f) a += 360.f;
    if (a > 180.f) a -= 360.f;
    const float s = transform().localScale().x > 0.f ? -k : k;
    const float b = std::clamp(a + s, -kMaxTilt, kMaxTilt);
    transform().SetLocalEulerZ(b * kTiltKeep);
}

engine::Routine PlayerController::Dash() {
    if (UIJoyStick* js = JoyStick.get()) js->SetActiveBtnDash(false);
    IsDashing = true;
    PlaySound(AudiosName::SE_PLAYERDASH);

    glm::vec3 dir(0.f);
    if (ControlType == game::ControlType::Swipe)
        dir = DesiredPlayerPosition - transform().position();
    else if (const UIJoyStick* js = JoyStick.get())
        dir = js->MoveInput();
    if (dir == glm::vec3(0.f)) dir = {-transform().localScale().x, 0.f, 0.f};

    const float reach = _playerSize == FishSize::Normal ? 5.5f : _playerSize == FishSize::Big ? 6.f : 4.5f;
    const glm::vec3 t = transform().localPosition() + UnitOrZero(dir) * reach * _factorSpeed;
    const glm::vec2 xy = Limited(glm::vec2(t.x, t.y));
    engine::tween::LocalMove(transform(), {xy.x, xy.y, t.z}, kDashSeconds)
        .SetEase(engine::tween::Ease::OutSine)
        .SetTarget(this);

    co_await engine::WaitForSeconds(kDashSeconds);
    IsDashing = false;
    DesiredPlayerPosition = transform().position() + dir;
    co_await engine::WaitForSeconds(kDashButtonRest);
    if (UIJoyStick* js = JoyStick.get()) js->SetActiveBtnDash(true);
}

void PlayerController::CheckDoubleTap() {
    if (!engine::Input::GetMouseButtonDown(0)) return;
    const float ts = engine::Time::timeScale();
    if (std::abs(ts - 1.f) > 0.000001f * std::max(1.f, std::abs(ts))) return;
    if (IsTapping) {
        CheckUseAbility();
    } else {
        IsTapping = true;
        StartCoroutine(StopCheckDoubleTap());
    }
}

engine::Routine PlayerController::StopCheckDoubleTap() {
    co_await engine::WaitForSeconds(DoubleTapWindow);
    IsTapping = false;
}

void PlayerController::PlayAnimation(const char* format) {
    engine::Animator* animator = _animator.get();
    if (!animator) return;
    char name[32];
    std::snprintf(name, sizeof name, format, _playerIndex);
    if (animator->HasState(name)) animator->Play(name, -1, 0.f);
}

void PlayerController::MeasureSize() {
    if (const engine::SpriteRenderer* sr = _spriteRenderer.get()) SizeOffset = 2.f * sr->bounds().extents();
}

bool PlayerController::InhaleActive() const {
    const PlayerInhaleController* zone = PlayerInHale.get();
    return zone && zone->gameObject().activeSelf();
}

engine::Transform* PlayerController::PoisonHolder() const {
    engine::Transform* bar = _poisionObj.get();
    if (!bar) return nullptr;
    return bar->parent() ? bar->parent() : bar;
}

// ---- lifecycle ----

void PlayerController::OnEnable() { CommonDefine::UpdateControl.Add(this, &PlayerController::UpdateControl); }

void PlayerController::OnDisable() {
    CommonDefine::UpdateControl.Remove(this, &PlayerController::UpdateControl);
    engine::tween::Kill(this);
}

void PlayerController::Start() {
    _spriteRenderer = GetComponent<engine::SpriteRenderer>();
    if (!_spriteRenderer) _spriteRenderer = GetComponentInChildren<engine::SpriteRenderer>(true);
    _animator = GetComponent<engine::Animator>();
    if (!_animator) _animator = GetComponentInChildren<engine::Animator>(true);
    if (_spriteRenderer) _startColor = _spriteRenderer->color;

    JoyStick = engine::World::Current().FindObjectOfType<UIJoyStick>(true);
    if (UIJoyStick* js = JoyStick.get()) {
        js->SetActiveJoyStick(false);
        js->SetActiveBtnDash(true);
    }

    if (const GameManager* gm = Stage()) {
        LimitHorizontal = gm->LimitHorizontal;
        LimitVertical = gm->LimitVertical;
    }
    UpdateControl(CommonDefine::Control());

    _shoulUpdate = false;
    _isDead = false;
    _isTouchedBegan = false;
    _currentStage = CommonDefine::GetCurrentStage();
    _timeCount = TimeUpdateText;
    _currentFrenzyTextLevel = 0;
    _canBonusChompstorm = true;
    _canBonusDoubleFrenzy = true;

    MeasureSize();

    _nextSize = FishSize::Normal;
    _currentExperience = 0.f;
    _lastJoystickX = -transform().localScale().x;
    _startupScale = transform().localScale();

    if (engine::GameObject* mermaid = _mermaid.get()) mermaid->SetActive(false);

    if (FollowTarget* badge = GetComponentInChildren<FollowTarget>(true)) {
        engine::GameObject& g = badge->gameObject();
        YummySprite = &g;
        g.transform().SetParent(transform().parent(), true);
        g.SetActive(false);
        ListYummyFishs.clear();
        for (const auto& child : g.children()) ListYummyFishs.emplace_back(child.get());
    }

    PlayerAppear(true);

    if (_playerSize == FishSize::Normal) {
        engine::tween::Scale(transform(), _startupScale * _normalSize, 0.f);
    } else if (_playerSize == FishSize::Big) {
        UpLevel(FishSize::Big);
        engine::tween::Scale(transform(), _startupScale * _bigSize, 0.f);
    }

    PlayAnimation("Move_%02d");
    if (engine::GameObject* shield = _ShieldObj.get()) shield->SetActive(false);
}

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

void PlayerController::PlayerAppear(bool checkShowTutorial) {
    if (PlayerInhaleController* zone = PlayerInHale.get()) zone->gameObject().SetActive(false);
    PlayAnimation("Move_%02d");
    // A dash or a double tap cut short by the death would otherwise stay set for good.
    IsDashing = false;
    IsTapping = false;

    _disabledColliders.clear();
    for (engine::Collider2D* c : GetComponentsInChildren<engine::Collider2D>(true)) {
        c->SetEnabled(false);
        _disabledColliders.emplace_back(c);
    }
    _bodyCollider = GetComponent<engine::Collider2D>();

    transform().SetLocalPosition({0.f, kDropHeight, 0.f});
    PlaySound(AudiosName::SE_JUMPTOWATER);

    engine::tween::Sequence()
        .Append(engine::tween::LocalMove(transform(), glm::vec3(0.f), kDropSeconds).SetEase(engine::tween::Ease::OutBack))
        .AppendCallback([this, checkShowTutorial] {
            GameManager* gm = Stage();
            if (gm) {
                gm->IsPlayingGame = true;
                if (checkShowTutorial)
                    if (IStageHud* hud = gm->UIManager()) hud->CheckShowTutorial();
            }
            DesiredPlayerPosition = transform().position();
            _shoulUpdate = true;
            _isDead = false;
            if (engine::SpriteRenderer* sr = _spriteRenderer.get()) sr->SetEnabled(true);
            StartYummyRoutine();
            PlayerDidAppear.Raise();
            for (const auto& c : _disabledColliders)
                if (engine::Collider2D* col = c.get()) col->SetEnabled(true);
            // The body stays off a little longer: the landing fish may eat but not be eaten.
            if (engine::Collider2D* body = _bodyCollider.get()) body->SetEnabled(false);
        })
        .AppendInterval(kLandingImmunity)
        .AppendCallback([this] {
            if (engine::Collider2D* body = _bodyCollider.get()) body->SetEnabled(true);
        })
        .SetTarget(&transform());
}

// ---- eating and growth ----

float PlayerController::GetFactorExperienceByStage() const {
    const int s = _currentStage;
    if (s <= 8) return 1.f;
    if (s <= 16) return 0.9f;
    if (s <= 20) return 0.85f;
    if (s <= 30) return 0.75f;
    if (s <= 36) return 0.7f;
    return 0.6f;
}

float PlayerController::GetExperienceByFish(FishSize fish) const {
    float base = 0.f;
    switch (fish) {
        case FishSize::Small: base = 1.f; break;
        case FishSize::Normal: base = 2.f; break;
        case FishSize::Big: base = 2.2f; break;
        case FishSize::Monster: base = 8.f; break;
    }
    const float d = fish == _playerSize ? 1.f : 2.f;
    return GetFactorExperienceByStage() * base / d;
}

void PlayerController::Eat() {
    if (!InhaleActive()) PlayAnimation("Eat_%02d");
    if (_currentFrenzyTextLevel < Max_Frenzy_Text) {
        _timeCount = TimeUpdateText;
        ++_currentFrenzyTextLevel;
        UpdateFrenzyText(true);
    }
}

void PlayerController::EataFish(FishSize fish) {
    Eat();
    EatFish.Raise(fish);
    AddExperience(GetExperienceByFish(fish));
}

float PlayerController::EataFishPendingExperience(FishSize fish) {
    Eat();
    EatFish.Raise(fish);
    return GetExperienceByFish(fish);
}

void PlayerController::EatPearl(bool isBlackPearl) {
    Eat();
    EataPearl.Raise();
    AddExperience((isBlackPearl ? 9.f : 5.f) * GetFactorExperienceByStage());
}

void PlayerController::EatStarFish() {
    Eat();
    EataStarFish.Raise();
}

void PlayerController::EatTimeItem() {
    Eat();
    EataTimeItem.Raise();
}

void PlayerController::EatTail() {
    CustomVibration::Do(EVibrationType::VibrateLight_Pop, false);
    PlaySound(AudiosName::SE_EAT_SMALL);
    if (GameManager* gm = Stage()) gm->AddText("TAIL BITE!", engine::Color{0.f, 1.f, 0.f, 1.f}, 0.9f);
    Eat();
}

void PlayerController::AddExperience(float value) {
    _currentExperience += value;
    GameManager* gm = Stage();
    if (gm) gm->UpdateGrownProcess(_currentExperience / _maximumExperience);

    if (_shouldGrowUp) {
        if (_currentExperience >= BigThreshold && _nextSize == FishSize::Big) {
            GrowTo(FishSize::Big, _bigSize);
            _nextSize = FishSize::Monster;
        } else if (_currentExperience >= NormalThreshold && _nextSize == FishSize::Normal) {
            GrowTo(FishSize::Normal, _normalSize);
            _nextSize = FishSize::Big;
        }
    }
    if (_currentExperience >= _maximumExperience)
        if (GameManager* stage = Stage()) stage->GameClear();
}

void PlayerController::GrowTo(FishSize size, float factor) {
    _playerSize = size;
    _startupScale.x = WithSign(_startupScale.x, transform().localScale().x > 0.f ? 1.f : -1.f);
    UpLevel(size);
    engine::tween::Scale(transform(), _startupScale * factor, kGrowSeconds).OnComplete([this] {
        // Face the way the fish is being steered; with no steering it keeps the way it faces.
        const float x = GetMoveInput().x * _factorSpeed;
        if (x != 0.f) {
            glm::vec3 s = transform().localScale();
            s.x = WithSign(s.x, x > 0.f ? -1.f : 1.f);
            transform().SetLocalScale(s);
        }
        MeasureSize();
    });
}

void PlayerController::UpLevel(FishSize nextSize) {
    Uplevel.Raise(nextSize);
    StartYummyRoutine();
    PlaySound(AudiosName::SE_UPLEVEL);
    CustomVibration::Do(EVibrationType::VibrateSuperLight_Peek, false);
}

void PlayerController::StartYummyRoutine() {
    if (_showYummy.IsRunning()) StopCoroutine(_showYummy);
    _showYummy = StartCoroutine(ShowYummySprite());
}

engine::Routine PlayerController::ShowYummySprite() {
    engine::GameObject* badge = YummySprite.get();
    if (!badge) co_return;
    badge->SetActive(true);
    const auto index = static_cast<std::size_t>(_playerSize);
    for (std::size_t i = 0; i < ListYummyFishs.size(); ++i)
        if (engine::GameObject* child = ListYummyFishs[i].get()) child->SetActive(i == index);
    co_await engine::WaitForSeconds(kBadgeSeconds);
    if (engine::GameObject* b = YummySprite.get()) b->SetActive(false);
}

void PlayerController::FrenzyDecay() {
    _timeCount -= engine::Time::deltaTime();
    if (_timeCount > 0.f) return;
    _timeCount = TimeUpdateText;
    if (_currentFrenzyTextLevel >= 0) {
        --_currentFrenzyTextLevel;
        UpdateFrenzyText(false);
    }
}

void PlayerController::UpdateFrenzyText(bool isUpScore) {
    const int level = _currentFrenzyTextLevel;
    if (GameManager* gm = Stage()) gm->UpdateFrenzyText(level / 6, level);
    if (level == 6) {
        if (_canBonusChompstorm && isUpScore) {
            _canBonusChompstorm = false;
            PlaySound(AudiosName::SE_MADNESSEATING);
            CustomVibration::Do(EVibrationType::VibrateLight_Pop, false);
        }
    } else if (level == 11 && isUpScore) {
        if (_canBonusDoubleFrenzy) {
            _canBonusChompstorm = true;
            _canBonusDoubleFrenzy = false;
            PlaySound(AudiosName::SE_MADNESSDOUBLE);
            CustomVibration::Do(EVibrationType::VibrateLight_Pop, false);
        }
    } else if (level == 0) {
        _canBonusChompstorm = true;
        _canBonusDoubleFrenzy = true;
    }
}

void PlayerController::ChargeAbility() {
    if (CountAbilityTime >= AbilityTime || InhaleActive()) return;
    CountAbilityTime += engine::Time::deltaTime();
    if (GameManager* gm = Stage()) gm->UpdateAbilityProcess(CountAbilityTime / AbilityTime);
}

bool PlayerController::CanSuck() {
    if (_isDead || InhaleActive()) return false;
    if (_playerIndex == 1) {
        if (GameManager* gm = Stage()) gm->AddText("Can't use Ability", engine::Color{1.f, 0.f, 0.f, 1.f}, 0.75f);
        return false;
    }
    if (CountAbilityTime / AbilityTime < 0.5f) {
        if (GameManager* gm = Stage())
            gm->AddText("Not enough power", engine::Color{1.f, 0.92156863f, 0.015686275f, 1.f}, 0.75f);
        return false;
    }
    return true;
}

void PlayerController::CheckUseAbility() {
    if (CanSuck()) StartCoroutine(ActiveInhale());
}

engine::Routine PlayerController::ActiveInhale() {
    PlaySound(AudiosName::SE_SUCKSOUND);
    PlayAnimation("Suck_%02d");
    if (PlayerInhaleController* zone = PlayerInHale.get()) zone->gameObject().SetActive(true);
    // Bound to the fish's transform, not to this component: a death mid-inhale spends the rest of the
    // charge (the death kills only the component's own tweens), and the tween still dies with the fish.
    engine::tween::To([this] { return CountAbilityTime; }, [this](float v) { CountAbilityTime = v; }, 0.f,
                      (CountAbilityTime / AbilityTime) * kInhaleSecondsPerBar)
        .SetEase(engine::tween::Ease::Linear)
        .SetTarget(&transform());
    while (CountAbilityTime > 0.f) {
        if (GameManager* gm = Stage())
            if (IStageHud* hud = gm->UIManager()) hud->UpdateAbilityProcess(CountAbilityTime / AbilityTime);
        co_await engine::NextFrame();
    }
    if (PlayerInhaleController* zone = PlayerInHale.get()) zone->gameObject().SetActive(false);
    if (engine::Animator* animator = _animator.get()) {
        char suck[32];
        std::snprintf(suck, sizeof suck, "Suck_%02d", _playerIndex);
        if (animator->GetCurrentStateName(0) == suck) PlayAnimation("Move_%02d");
    }
}

// ---- hazards, death, continue, clear ----

void PlayerController::GetPufferFishNeedle(bool isMoveToLeft) {
    CustomVibration::Do(EVibrationType::VibrateSuperLight_Peek, false);
    PlaySound(AudiosName::SE_PUFFER_BOUNCE);
    if (GameManager* gm = Stage()) gm->AddScore(kPufferPenalty);
    _shoulUpdate = false;

    const glm::vec3 pos = transform().position();
    glm::vec3 push(0.f);
    if (ControlType == game::ControlType::Swipe) {
        const glm::vec3 u = UnitOrZero(DesiredPlayerPosition - pos);
        push = {std::abs(u.x), u.y, 3.f * u.z};
    } else {
        const glm::vec3 m = GetMoveInput();
        push = {std::abs(m.x), m.y, 0.f};
    }
    const float s = isMoveToLeft ? -1.f : 1.f;
    const float hx = SizeOffset.x * 0.5f * SizeOffsetFactor.x;
    const float hy = SizeOffset.y * 0.5f * SizeOffsetFactor.y;
    DesiredPlayerPosition.x = std::min(LimitHorizontal.y - hx, std::max(LimitHorizontal.x + hx, pos.x + s * push.x * kPufferPush));
    DesiredPlayerPosition.y = std::min(LimitVertical.y - hy, std::max(LimitVertical.x + hy, pos.y + s * push.y * kPufferPush));
    DesiredPlayerPosition.z = pos.z + push.z;
    engine::tween::Move(transform(), DesiredPlayerPosition, kPufferSeconds)
        .SetEase(engine::tween::Ease::OutSine)
        .OnComplete([this] { _shoulUpdate = true; });
}

void PlayerController::GetPoision() {
    PlaySound(AudiosName::SE_PLAYER_POISON);
    if (_getPoision.IsRunning()) StopCoroutine(_getPoision);
    if (engine::Transform* bar = _poisionObj.get()) engine::tween::Kill(bar);

    if (engine::SpriteRenderer* sr = _spriteRenderer.get()) sr->color = kPoisonTint;

    if (engine::Transform* holder = PoisonHolder()) {
        holder->gameObject().SetActive(true);
        holder->SetPosition(transform().position() + glm::vec3(0.f, 0.5f, 0.f));
        if (FollowTarget* follow = holder->GetComponent<FollowTarget>()) follow->SetTarget(&transform());
    }
    if (engine::Transform* bar = _poisionObj.get()) {
        bar->SetLocalScale({1.f, 1.f, 1.f});
        engine::tween::ScaleX(*bar, 0.f, kPoisonSeconds);
    }
    _factorSpeed = -1.f;
    _getPoision = StartCoroutine(PoisonTimer());
}

engine::Routine PlayerController::PoisonTimer() {
    co_await engine::WaitForSeconds(kPoisonSeconds);
    if (engine::SpriteRenderer* sr = _spriteRenderer.get()) sr->color = _startColor;
    if (engine::Transform* holder = PoisonHolder()) holder->gameObject().SetActive(false);
    _factorSpeed = 1.f;
    _getPoision = {};
}

void PlayerController::DeadInto(glm::vec3 position, float duration) {
    // Once the stage has ended nothing can take the fish: a bite during the clear pause (or the
    // mermaid's crossing) would cut the pause short, and the game over it leads to is refused by an
    // ended stage, so neither panel would ever show and the clear would never be saved.
    if (const GameManager* gm = Stage(); gm && gm->IsGameEnd) return;
    if (PlayerLive > INT_MIN) --PlayerLive;
    if (PlayerLive > 0) {
        if (engine::GameObject* shield = _ShieldObj.get()) shield->SetActive(false);
        return;
    }
    if (_isDead) return;

    _isDead = true;
    _isTouchedBegan = false;
    PlayerDead.Raise();
    engine::tween::Kill(this);
    CustomVibration::Vibrate();
    std::vector<engine::GameObject*> particles;
    for (const auto& child : gameObject().children())
        if (child->name.find("Particle") != std::string::npos) particles.push_back(child.get());
    for (engine::GameObject* p : particles) engine::World::Current().Destroy(p);

    // The switch-off is timed from the bite itself, while the shrink runs.
    engine::tween::Sequence()
        .Insert(0.f, engine::tween::Scale(transform(), glm::vec3(0.f), duration))
        .Insert(0.f, engine::tween::Move(transform(), position, duration))
        .InsertCallback(4.f * duration,
                        [this] {
                            gameObject().SetActive(false);
                            if (GameManager* gm = Stage()) gm->GameOver();
                        })
        .SetTarget(&transform());

    if (UIJoyStick* js = JoyStick.get()) js->ReleaseJoystickTouch();
    if (engine::Transform* holder = PoisonHolder()) holder->gameObject().SetActive(false);
    if (engine::GameObject* badge = YummySprite.get()) badge->SetActive(false);
    if (_speedUp.IsRunning()) StopCoroutine(_speedUp);
    _speedUp = {};
}

void PlayerController::Revive() {
    CustomVibration::Do(EVibrationType::VibrateLight_Pop, false);
    _currentExperience = _currentExperience < NormalThreshold ? 0.f
                         : _currentExperience < BigThreshold  ? NormalThreshold
                                                              : BigThreshold;
    if (GameManager* gm = Stage()) gm->UpdateGrownProcess(_currentExperience / _maximumExperience);

    gameObject().SetActive(true);
    SetJoystickObjectActive(ControlType == game::ControlType::JoySticks);
    if (UIJoyStick* js = JoyStick.get()) {
        js->SetActiveJoyStick(false);
        // A death mid-dash ended the dash before it lit its button again.
        js->SetActiveBtnDash(true);
    }

    const float factor = _playerSize == FishSize::Big ? _bigSize : _playerSize == FishSize::Normal ? _normalSize : 1.f;
    transform().SetLocalScale(_startupScale * factor);

    if (engine::SpriteRenderer* sr = _spriteRenderer.get()) sr->color = _startColor;
    if (_getPoision.IsRunning()) StopCoroutine(_getPoision);
    _getPoision = {};
    if (engine::Transform* holder = PoisonHolder()) holder->gameObject().SetActive(false);
    _factorSpeed = 1.f;

    PlayerAppear(false);
}

void PlayerController::Clear() {
    _shoulUpdate = false;
    for (engine::Collider2D* c : GetComponentsInChildren<engine::Collider2D>(true)) c->SetEnabled(false);
    transform().SetLocalEulerZ(0.f);
}

bool PlayerController::ShowMermaid() {
    if (engine::GameObject* mermaid = _mermaid.get()) {
        mermaid->SetActive(true);
        return true;
    }
    _shoulUpdate = false;
    engine::tween::Sequence()
        .AppendInterval(kClearPause)
        .AppendCallback([] {
            if (GameManager* gm = Stage()) gm->ShowGameClearLayout();
        })
        .SetTarget(this);
    return false;
}

// ---- registration ----

void PlayerController::Reflect(engine::TypeInfo<PlayerController>& t) {
    using P = PlayerController;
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
