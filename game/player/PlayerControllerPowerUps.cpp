// PlayerController, power-ups and hazards: what acts on the fish from outside. Stun-all, shield, fury and
// speed-up; poison, jellyfish stings, puffer needles and lethal contacts (with the shield taking one);
// death, the continue, the end-of-stage freeze and the hand-over to the mermaid.

#include "game/player/PlayerController.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/core/Instantiate.h"
#include "engine/scene/Resources.h"
#include "game/player/PlayerControllerParts.h"
#include "game/player/PlayerEatControl.h"
#include "game/player/UIJoyStick.h"
#include "game/sea/Fish.h"
#include "game/sea/FollowTarget.h"
#include "game/sea/Item.h"
#include "game/sea/MermaidMove.h"
#include "game/state/AudiosName.h"
#include "game/state/CustomVibration.h"

namespace game {

using namespace playerparts;

namespace {

// Applies what the sea does to the fish, for good or ill. Effects that move or hide it clear
// _shoulUpdate so that steering does not fight them, and give it back when they finish. Speed-up
// and poison share _factorSpeed, which scales and can reverse all swimming, and each has a timer
// that sets it back to 1. Deadly contacts go through DeadInto, where a shield is simply one more
// life. Death undoes running effects in part, and Revive does the rest before starting the drop-in
// again.
constexpr float kPoisonSeconds = 4.f;
constexpr float kSpeedUpSeconds = 5.f;
constexpr float kStingPush = 3.f;
constexpr float kStingSeconds = 1.5f;
constexpr float kFuryStep = 0.1f;
constexpr float kFuryRestFactor = 1.1f;
constexpr glm::vec3 kShieldOffset{0.28f, -0.193f, 0.f};
constexpr float kStunImgRise = 1.f;
constexpr float kStunImgScale = 2.5f;
constexpr float kStunImgSeconds = 0.5f;
constexpr float kPufferPush = 3.f;
constexpr float kPufferSeconds = 1.f;
constexpr int kPufferPenalty = -40;
constexpr float kClearPause = 1.f;

const engine::Color kPoisonTint{0.5921569f, 0.62352943f, 0.5058824f, 1.f};
constexpr std::string_view kShieldTemplate = "Prefaps/Shield";
constexpr std::string_view kStunImgTemplate = "Prefaps/StunImg";

// Gives references instead of raw pointers, because the fury works through its list over many
// frames and a fish may be gone before its turn comes.
std::vector<engine::Ref<Fish>> ActiveFish() {
    std::vector<engine::Ref<Fish>> out;
    for (Fish* f : engine::World::Current().FindObjectsOfType<Fish>()) out.emplace_back(f);
    return out;
}

std::vector<engine::Ref<Item>> ActiveItems() {
    std::vector<engine::Ref<Item>> out;
    for (Item* i : engine::World::Current().FindObjectsOfType<Item>()) out.emplace_back(i);
    return out;
}

// A mine blows up where it floats: a copy of the explosion template (when there is one) under the
// mine's parent, and the mine is gone.
void BlowUp(Item& mine, const engine::GameObject* explosion) {
    if (explosion) Item::SpawnCopy(*explosion, mine.transform().parent(), mine.transform().position());
    engine::World::Current().Destroy(&mine.gameObject());
}

}  // namespace

// ---- power-ups ----

void PlayerController::GetSpeedUp() {
    // The old timer has to go first: taken again after 3 seconds, it would end the new speed-up 2
    // seconds in.
    if (_speedUp.IsRunning()) StopCoroutine(_speedUp);
    _factorSpeed = _MaxSpeedItemFactor;
    _speedUp = StartCoroutine(SpeedUpTimer());
    PlaySound(AudiosName::SE_SPEEDSTART);
}

engine::Routine PlayerController::SpeedUpTimer() {
    co_await engine::WaitForSeconds(kSpeedUpSeconds);
    PlaySound(AudiosName::SE_SPEEDEND);
    _factorSpeed = 1.f;
    _speedUp = {};
}

// Tells how much the fish has grown since the start. Turning makes the x scale negative, so the
// sign is dropped: from 0.5 to -0.8 gives 1.6. A zero start scale gives 1 and avoids the division.
float PlayerController::GetOffsetScale() const {
    if (_startupScale.x == 0.f) return 1.f;
    return std::abs(transform().localScale().x / _startupScale.x);
}

void PlayerController::GetShield() {
    PlaySound(AudiosName::SE_EAT_NORMAL);
    // A second shield while one is up only sets the count again: shields never stack.
    PlayerLive = 2;
    // DeadInto hides a used shield instead of destroying it, so the object is made once and shown
    // again after that.
    if (engine::GameObject* shield = _ShieldObj.get()) {
        shield->SetActive(true);
        return;
    }
    const engine::GameObject* templ = engine::Resources::Load<engine::GameObject>(kShieldTemplate);
    engine::GameObject* shield = templ ? engine::Instantiate(*templ) : nullptr;
    // Without a template the fish still has its extra life, just nothing to show for it.
    if (!shield) return;
    _ShieldObj = shield;
    // Made at the template's own size, then grown as much as the fish has grown.
    shield->transform().SetParent(&transform(), true);
    shield->SetActive(true);
    shield->transform().SetLocalScale(shield->transform().localScale() * GetOffsetScale());
    // Set after the parenting, since the offset is measured in the fish's own space and so grows
    // and turns with it.
    shield->transform().SetLocalPosition(kShieldOffset);
}

void PlayerController::GetItemStunAll(engine::GameObject* particleStun, engine::GameObject* explosionEffect,
                                      bool shouldCreateStunImg) {
    PlaySound(AudiosName::SE_STUNBUBBLE);
    CustomVibration::Do(EVibrationType::VibrateSuperLight_Peek, false);

    // The stun and its stars both hang on this template: without it no fish is stunned, though
    // mines still blow up.
    if (particleStun) {
        for (const engine::Ref<Fish>& ref : ActiveFish()) {
            Fish* fish = ref.get();
            if (!fish || fish->IsDestroying()) continue;
            fish->GetStun();
            if (engine::GameObject* stars = engine::Instantiate(*particleStun, &fish->transform())) {
                stars->transform().SetLocalPosition(glm::vec3(0.f));
                stars->SetActive(true);
            }
        }
    }

    int blown = 0;
    for (const engine::Ref<Item>& ref : ActiveItems()) {
        Item* item = ref.get();
        // Skips items already on their way out, so a mine does not explode twice.
        if (!item || item->IsDestroying() || item->TypeOfItem() != ItemType::Boom) continue;
        BlowUp(*item, explosionEffect);
        ++blown;
    }
    // One sound for the whole batch, and none when no mine was afloat.
    if (blown > 0) PlaySound(AudiosName::SE_MINE_EXPLODE);

    if (shouldCreateStunImg) ShowStunImg();
}

void PlayerController::ShowStunImg() {
    const engine::GameObject* templ = engine::Resources::Load<engine::GameObject>(kStunImgTemplate);
    if (!templ) return;
    // Placed beside the fish under the same parent, so the picture rises from where the fish was
    // and does not follow it.
    engine::GameObject* img = Item::SpawnCopy(*templ, transform().parent(), transform().position());
    if (!img) return;
    engine::Transform& t = img->transform();
    // Rise and growth start together and last half a second, and the picture is destroyed at that
    // same moment.
    engine::tween::Sequence()
        .Insert(0.f, engine::tween::LocalMoveY(t, t.localPosition().y + kStunImgRise, kStunImgSeconds))
        .Insert(0.f, engine::tween::Scale(t, kStunImgScale, kStunImgSeconds))
        .InsertCallback(kStunImgSeconds, [img] { engine::World::Current().Destroy(img); })
        .SetTarget(&t);
}

// Copies the look and the pose, with no collider or controller. As a sibling of the fish it can
// travel while the fish stays put.
engine::GameObject* PlayerController::CreateSpriteRendererFromPlayer() {
    engine::GameObject* ghost = engine::GameObject::Create(gameObject().name + " (fury)", transform().parent());
    ghost->layer = gameObject().layer;
    engine::Transform& t = ghost->transform();
    t.SetLocalScale(transform().localScale());
    t.SetPosition(transform().position());
    t.SetLocalEulerZ(transform().localEulerZ());
    auto* look = ghost->AddComponent<engine::SpriteRenderer>();
    if (const engine::SpriteRenderer* own = _spriteRenderer.get()) {
        look->sprite = own->sprite;
        look->color = own->color;
        look->sortingOrder = own->sortingOrder;
        look->sortingLayerName = own->sortingLayerName;
        look->flipX = own->flipX;
    }
    return ghost;
}

void PlayerController::GetFurryBubble() {
    // One fury at a time: a second one would take the hidden look for the fish's own.
    if (_fury.IsRunning()) return;
    // Steering stays off until EndFury, so the unseen fish waits where the ghost left it.
    _shoulUpdate = false;
    _fury = StartCoroutine(FuryRoutine());
}

engine::Routine PlayerController::FuryRoutine() {
    // The mouth is off so that the hidden fish does not eat on contact while the ghost hunts.
    if (PlayerEatControl* mouth = GetComponentInChildren<PlayerEatControl>(true)) mouth->gameObject().SetActive(false);
    _furyGained = 0.f;
    // The sound loops, so it goes on until EndFury stops it.
    PlaySound(AudiosName::SE_FURYSTART, true);
    engine::SpriteRenderer* look = _spriteRenderer.get();
    _furyColor = look ? look->color : engine::Color::White();

    // The ghost does the eating; the fish itself waits unseen.
    _furyGhost = CreateSpriteRendererFromPlayer();
    // Has to follow the ghost's creation: the ghost copies the current colour and would be
    // invisible too.
    if (look) look->color = engine::Color{0.f, 0.f, 0.f, 0.f};

    std::vector<engine::Ref<Fish>> prey;
    for (const engine::Ref<Fish>& ref : ActiveFish()) {
        Fish* fish = ref.get();
        if (!fish) continue;
        // All fish freeze, seen or not, but only living ones in view become prey.
        fish->IsStopMoving = true;
        if (!fish->IsDead() && fish->IsVisible()) prey.push_back(ref);
    }

    const auto ghostTo = [this](glm::vec3 at) {
        // A move takes one step of 0.1 s, the same as the wait after each catch, so the ghost
        // arrives as the next one begins.
        if (engine::GameObject* ghost = _furyGhost.get()) engine::tween::Move(ghost->transform(), at, kFuryStep);
    };

    for (const engine::Ref<Fish>& ref : prey) {
        Fish* fish = ref.get();
        // Something else may have taken it while the ghost was busy.
        if (!fish || fish->IsDestroying() || fish->IsDead()) continue;
        // Fish of the player's own size are still eaten; bigger ones are passed over and cost no
        // time.
        if (fish->SizeOfFish() > _playerSize) continue;
        const FishSize size = fish->SizeOfFish();
        const glm::vec3 at = fish->transform().position();
        CustomVibration::Do(EVibrationType::VibrateSuperLight_Peek, false);
        if (GameManager* gm = Stage()) gm->AddScore(size, at);
        // The score is paid at once, while experience is saved up and handed over in one sum when
        // the fury ends.
        _furyGained += EataFishPendingExperience(size);
        ghostTo(at);
        fish->DeadImmediately();
        // The wait comes only after a catch: ten fish eaten take about a second.
        co_await engine::WaitForSeconds(kFuryStep);
    }

    std::vector<engine::Ref<Item>> prizes;
    // Looked up after the hunt, so items that appeared while the ghost was eating count as well.
    for (const engine::Ref<Item>& ref : ActiveItems()) {
        const Item* item = ref.get();
        if (item && !item->IsGet && item->IsVisible()) prizes.push_back(ref);
    }
    for (const engine::Ref<Item>& ref : prizes) {
        Item* item = ref.get();
        if (!item || item->IsDestroying() || item->IsGet) continue;
        switch (item->TypeOfItem()) {
            // Mines go off from afar, with no visit from the ghost and no wait.
            case ItemType::Boom:
                BlowUp(*item, item->GetExplosionEffect());
                break;
            case ItemType::StarFish:
            case ItemType::Pearl:
                // In the fury a pearl counts as a starfish and gives no experience.
                CustomVibration::Do(EVibrationType::VibrateSuperLight_Peek, false);
                EatStarFish();
                // The place is read before the item is taken.
                ghostTo(item->transform().position());
                item->GetImmediately();
                co_await engine::WaitForSeconds(kFuryStep);
                break;
            default: break;
        }
    }

    ghostTo(transform().position());
    // Waits 0.11 s for a return of 0.1 s, so the ghost is back on the fish before it is removed.
    co_await engine::WaitForSeconds(kFuryRestFactor * kFuryStep);
    EndFury(true);
}

// The one way out of a fury, whether it ran its course or death cut it short. The sea, the look
// and the mouth are restored in both cases; the closing sound and the experience come only after a
// full run.
void PlayerController::EndFury(bool completed) {
    _fury = {};
    // DeadInto sets _isDead before it calls this, so a dead fish does not get its steering back.
    _shoulUpdate = !_isDead;
    if (engine::SpriteRenderer* look = _spriteRenderer.get()) look->color = _furyColor;
    if (engine::GameObject* ghost = _furyGhost.get()) engine::World::Current().Destroy(ghost);
    _furyGhost = nullptr;
    // Searches afresh instead of using the old list, so each fish found in the sea now is
    // released.
    for (const engine::Ref<Fish>& ref : ActiveFish())
        if (Fish* fish = ref.get()) fish->IsStopMoving = false;
    StopSound(AudiosName::SE_FURYSTART);
    if (PlayerEatControl* mouth = GetComponentInChildren<PlayerEatControl>(true)) mouth->gameObject().SetActive(true);
    // Emptied before the early return, so a broken-off fury leaves nothing behind for later.
    const float gained = _furyGained;
    _furyGained = 0.f;
    if (!completed) return;
    PlaySound(AudiosName::SE_FURYEND);
    AddExperience(gained);
}

// ---- hazards ----

void PlayerController::GetJellyFishStun() {
    _shoulUpdate = false;
    IsStun = true;
    // The swimming direction sets the push: a full unit carries the fish 3 units. With no input it
    // stays in place but is stunned for the same 1.5 seconds.
    const glm::vec3 d = GetMoveInput();
    transform().SetLocalEulerZ(0.f);
    const glm::vec3 from = transform().position();
    // Carried along the way it was swimming, but never out of the play area.
    const glm::vec2 to = Limited(glm::vec2(from.x + kStingPush * d.x, from.y + kStingPush * d.y));
    engine::tween::Move(transform(), {to.x, to.y, from.z + kStingPush * d.z}, kStingSeconds)
        .SetEase(engine::tween::Ease::OutSine)
        .OnComplete([this] {
            // The room the fish needs depends on its size, so its place is checked again before
            // control returns.
            StayInside();
            IsStun = false;
            _shoulUpdate = true;
        });
}

void PlayerController::GetPufferFishNeedle(bool isMoveToLeft) {
    CustomVibration::Do(EVibrationType::VibrateSuperLight_Peek, false);
    PlaySound(AudiosName::SE_PUFFER_BOUNCE);
    if (GameManager* gm = Stage()) gm->AddScore(kPufferPenalty);
    _shoulUpdate = false;

    const glm::vec3 pos = transform().position();
    glm::vec3 push(0.f);
    if (ControlType == game::ControlType::Swipe) {
        const glm::vec3 u = UnitOrZero(DesiredPlayerPosition - pos);
        // Only the strength of the sideways push comes from the swimming direction; the side is
        // chosen below. z is tripled here because x and y get their factor of 3 later on.
        push = {std::abs(u.x), u.y, 3.f * u.z};
    } else {
        const glm::vec3 m = GetMoveInput();
        push = {std::abs(m.x), m.y, 0.f};
    }
    // The needle decides the side: at x = 2 with a sideways strength of 0.6, a push to the right
    // aims for 3.8 and one to the left for 0.2.
    const float s = isMoveToLeft ? -1.f : 1.f;
    const float hx = SizeOffset.x * 0.5f * SizeOffsetFactor.x;
    const float hy = SizeOffset.y * 0.5f * SizeOffsetFactor.y;
    // The landing place is kept within the limits and stored as the swipe target, so when steering
    // resumes the fish is already where it wants to be.
    DesiredPlayerPosition.x = std::min(LimitHorizontal.y - hx, std::max(LimitHorizontal.x + hx, pos.x + s * push.x * kPufferPush));
    DesiredPlayerPosition.y = std::min(LimitVertical.y - hy, std::max(LimitVertical.x + hy, pos.y + s * push.y * kPufferPush));
    DesiredPlayerPosition.z = pos.z + push.z;
    engine::tween::Move(transform(), DesiredPlayerPosition, kPufferSeconds)
        .SetEase(engine::tween::Ease::OutSine)
        .OnComplete([this] {
            // Aimed by the size the fish had when it was pricked: a growth since must not leave it out.
            StayInside();
            _shoulUpdate = true;
        });
}

void PlayerController::GetPoision() {
    PlaySound(AudiosName::SE_PLAYER_POISON);
    // A second dose starts the four seconds over; the earlier timer would otherwise cure the fish
    // too soon.
    if (_getPoision.IsRunning()) StopCoroutine(_getPoision);
    // The old shrink is stopped as well, or it would work against the refilled bar.
    if (engine::Transform* bar = _poisionObj.get()) engine::tween::Kill(bar);

    if (engine::SpriteRenderer* sr = _spriteRenderer.get()) sr->color = kPoisonTint;

    if (engine::Transform* holder = PoisonHolder()) {
        holder->gameObject().SetActive(true);
        holder->SetPosition(transform().position() + glm::vec3(0.f, 0.5f, 0.f));
        if (FollowTarget* follow = holder->GetComponent<FollowTarget>()) follow->SetTarget(&transform());
    }
    if (engine::Transform* bar = _poisionObj.get()) {
        // Back to full width, then down to nothing in the same four seconds as the timer, so the
        // bar shows the time left.
        bar->SetLocalScale({1.f, 1.f, 1.f});
        engine::tween::ScaleX(*bar, 0.f, kPoisonSeconds);
    }
    // A factor of -1 turns every steering step around: the fish swims at normal pace, away from
    // where it is led.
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
    // Contacts go on counting down after death, and the test keeps the number from passing the
    // lowest int.
    if (PlayerLive > INT_MIN) --PlayerLive;
    // With a shield the count goes from 2 to 1: the shield is hidden and the fish swims on. The
    // next hit makes it 0 and is deadly.
    if (PlayerLive > 0) {
        if (engine::GameObject* shield = _ShieldObj.get()) shield->SetActive(false);
        return;
    }
    // Later bites on a dying fish end here, so the death and its event happen once for each life.
    if (_isDead) return;

    _isDead = true;
    _isTouchedBegan = false;
    // A fury cut short by the death gives the sea back: the frozen fish swim again, the ghost goes, the
    // mouth is back for the next life; what it ate gives no experience to a dead fish.
    if (_fury.IsRunning()) {
        StopCoroutine(_fury);
        EndFury(false);
    }
    PlayerDead.Raise();
    // Stops tweens that have the controller as target, such as a dash, before the death sequence
    // takes over the transform. That sequence has the transform as its target instead.
    engine::tween::Kill(this);
    CustomVibration::Vibrate();
    // Gathered first and destroyed afterwards, so the list of children is not changed while it is
    // being walked.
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
    // The timer stops here, but _factorSpeed keeps its value until Revive sets it to 1.
    if (_speedUp.IsRunning()) StopCoroutine(_speedUp);
    _speedUp = {};
}

void PlayerController::Revive() {
    CustomVibration::Do(EVibrationType::VibrateLight_Pop, false);
    // Experience falls back to the start of the current stage of growth: with thresholds of 100
    // and 300, 60 becomes 0, 180 becomes 100 and 350 becomes 300.
    _currentExperience = _currentExperience < NormalThreshold ? 0.f
                         : _currentExperience < BigThreshold  ? NormalThreshold
                                                              : BigThreshold;
    if (GameManager* gm = Stage()) gm->UpdateGrownProcess(_currentExperience / _maximumExperience);

    // Death switched the object off, so it is switched on before the rest is set up.
    gameObject().SetActive(true);
    SetJoystickObjectActive(ControlType == game::ControlType::JoySticks);
    if (UIJoyStick* js = JoyStick.get()) {
        js->SetActiveJoyStick(false);
        // A death mid-dash ended the dash before it lit its button again.
        js->SetActiveBtnDash(true);
    }

    // The scale is rebuilt from the start scale and the size reached, because the death shrank it
    // to zero and left nothing to scale up from.
    const float factor = _playerSize == FishSize::Big ? _bigSize : _playerSize == FishSize::Normal ? _normalSize : 1.f;
    transform().SetLocalScale(_startupScale * factor);

    if (engine::SpriteRenderer* sr = _spriteRenderer.get()) sr->color = _startColor;
    // Stopped here because the death hides the poison bar but leaves its timer handle alone; an
    // old timer could otherwise reset the speed in the new life.
    if (_getPoision.IsRunning()) StopCoroutine(_getPoision);
    _getPoision = {};
    if (engine::Transform* holder = PoisonHolder()) holder->gameObject().SetActive(false);
    _factorSpeed = 1.f;

    // No tutorial this time. Steering comes back and the fish counts as alive once it has landed,
    // not here.
    PlayerAppear(false);
}

// Freezes the fish for the end of the stage: no steering, no contacts through its own or its
// children's colliders, and a level pose.
void PlayerController::Clear() {
    _shoulUpdate = false;
    for (engine::Collider2D* c : GetComponentsInChildren<engine::Collider2D>(true)) c->SetEnabled(false);
    transform().SetLocalEulerZ(0.f);
}

// Returns true when a mermaid is there and has been switched on, and false when there is none; in
// that case the clear panel is timed from here, one second later.
bool PlayerController::ShowMermaid() {
    if (MermaidMove* mermaid = _mermaid.get()) {
        mermaid->gameObject().SetActive(true);
        return true;
    }
    _shoulUpdate = false;
    engine::tween::Sequence()
        .AppendInterval(kClearPause)
        .AppendCallback([] {
            // The stage is looked up when the pause is over, so nothing happens if it is gone by
            // then.
            if (GameManager* gm = Stage()) gm->ShowGameClearLayout();
        })
        .SetTarget(this);
    return false;
}


}  // namespace game
