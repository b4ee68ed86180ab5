/*
 * Plays short stage feedback by copying a template, placing the copy and handing the rest of its
 * life to a tween sequence or a coroutine. Texts are copies of one label, placed by converting
 * world points into the interface; the ones that fly to the score also carry the total read at
 * launch and show it on landing. Warning marks blink in a routine of this component and are
 * tracked so that they can be removed with it. Templates arrive through the setters or the
 * reflected fields, and a missing one just means that its visual is skipped.
 */
#include "game/sea/EffectManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Instantiate.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/tween/Ease.h"
#include "engine/tween/SequenceHandle.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UICamera.h"
#include "game/stage/GameManager.h"
#include "game/stage/IStagePlayer.h"
#include "game/state/AudiosName.h"
#include "game/state/SoundManager.h"

namespace game {

namespace {

constexpr engine::Color kNegativeScoreRed{1.f, 0.f, 0.f, 1.f};
constexpr float kStartScale = 0.1f;
constexpr float kPopDuration = 0.3f;
constexpr float kScoreRise = 50.f;
constexpr float kWordRise = 100.f;
// The flying score lands a little to the right of the label's origin.
constexpr float kScoreLandingOffsetX = 40.f;
// Times in seconds from launch: the pop ends at 0.3, the number rests until 0.5, flies for 0.9 and
// lands at 0.5 + 0.9 = 1.4, which is kScoreEnd. These must change together, or the copy vanishes
// in mid-flight or lingers after landing.
constexpr float kFlyStart = 0.5f;
constexpr float kScoreFlyDuration = 0.9f;
constexpr float kScoreEnd = 1.4f;
// The same rule holds for flying words: 0.5 start + 0.5 flight = 1.0, the moment of removal.
constexpr float kToFlyDuration = 0.5f;
constexpr float kToEnd = 1.f;
constexpr float kWordEnd = 0.5f;
constexpr float kFadeMoveDuration = 0.75f;
constexpr float kFadeInDuration = 0.75f * 0.65f;
// Warning arrow: its distance from the mark in mark widths, and its rise.
constexpr float kArrowSideFactor = 0.65f;
constexpr float kArrowRise = 30.f;
// 180 / pi, needed because atan2 answers in radians while the arrow's turn is set in degrees.
constexpr float kRadToDeg = 57.29578f;
// Pop-ups after a meal.
constexpr float kPopupGrowDuration = 0.15f;
constexpr float kPopupLife = 0.9f;

// Null when the scene has no stage manager, so callers check the result before using it.
GameManager* Stage() { return SceneSingleton<GameManager>::Instance(); }

int CapturedScore() {
    const GameManager* manager = Stage();
    return manager ? manager->GetScore() : 0;
}

// The label the flying number lands on is the stage manager's: it may be gone by then.
void UpdateStageLabel(int score) {
    if (GameManager* manager = Stage()) manager->UpdateLabelScore(score);
}

// Callbacks and routines come here some time after launch, when the copy may already be gone;
// holding a Ref instead of a plain pointer lets this detect it and do nothing.
void Remove(const engine::Ref<engine::GameObject>& copy) {
    if (copy.IsAlive()) engine::Destroy(copy.get());
}

}  // namespace

// Negative numbers bring their own sign from to_string, so only positive ones get a prefix: 5
// gives "+5", -3 gives "-3" and 0 gives "0".
std::string EffectManager::ScoreText(int score) {
    return score > 0 ? "+" + std::to_string(score) : std::to_string(score);
}

// Converts the world point to interface units, drops the depth, and goes back through the
// interface camera to a point that the parent can turn into its own local space. Without an
// interface camera the input comes back unchanged; without a parent the result is not made local.
glm::vec3 EffectManager::UIPointOf(glm::vec3 world, const engine::Transform* parent) {
    const engine::UICamera* camera = engine::UICamera::current();
    if (!camera) return world;
    const glm::vec3 ui = camera->WorldToUI(world);
    const glm::vec3 interfaceWorld = camera->UIToWorld({ui.x, ui.y, 0.f});
    return parent ? parent->InverseTransformPoint(interfaceWorld) : interfaceWorld;
}

void EffectManager::SetScoreText(engine::UILabel* text) { _scoreText = text; }

void EffectManager::SetWarningText(engine::UISprite* img, engine::GameObject* arrow) {
    _monsterWaningMark = img;
    ArrowObj = arrow;
    // The mark's template stays hidden because only copies of it are shown. The arrow is not
    // copied: AddWarningMark switches this very object on and the blink routine switches it off.
    if (img) img->gameObject().SetActive(false);
    if (arrow) arrow->SetActive(false);
    OffsetY = WarningOffsetY;
}

engine::UILabel* EffectManager::CopyScoreText() {
    if (!_scoreText.IsAlive()) return nullptr;
    // Sharing the template's parent puts the copy in the same local space, which the callers rely
    // on when they set local positions.
    engine::GameObject* copy = engine::Instantiate(_scoreText->gameObject(), _scoreText->transform().parent());
    if (!copy) return nullptr;
    copy->SetActive(true);
    return copy->GetComponent<engine::UILabel>();
}

// The two points are in different spaces: from is a world position and is converted, while to is
// used directly as a local position under the label's parent.
void EffectManager::AddEffectScoreFrom(glm::vec3 from, glm::vec3 to, int score, FishSize sizeofFish) {
    if (engine::UILabel* label = CopyScoreText()) {
        // The total is read at launch, not on landing, so overlapping numbers step the label in
        // order: if the score reads 100 at the first launch and 120 at the second, the label shows
        // 100 and then 120.
        const int captured = CapturedScore();
        label->SetText(ScoreText(score));
        if (score < 0) label->color = kNegativeScoreRed;

        engine::Transform& t = label->transform();
        glm::vec3 start = UIPointOf(from, t.parent());
        start.z = 0.f;
        t.SetLocalPosition(start);
        t.SetLocalScale(glm::vec3(kStartScale));

        const engine::Ref<engine::GameObject> copy(&label->gameObject());
        // Append and Join both start at 0, while Insert uses absolute times. The rise and the
        // flight both drive y, and they do not compete because the rise is over at 0.3 and the
        // flight begins at 0.5.
        engine::tween::Sequence()
            .Append(engine::tween::Scale(t, 1.f, kPopDuration))
            .Join(engine::tween::LocalMoveY(t, start.y + kScoreRise, kPopDuration))
            .Insert(kFlyStart,
                    engine::tween::LocalMove(t, {to.x + kScoreLandingOffsetX, to.y, to.z}, kScoreFlyDuration))
            .InsertCallback(kScoreEnd,
                            [copy, captured] {
                                UpdateStageLabel(captured);
                                Remove(copy);
                            })
            .SetTarget(copy.get());
    }
    // Outside the label check on purpose of order: the pop-up after a meal does not depend on a
    // score template being present.
    AddRandomEffect(sizeofFish);
}

// Like the flying score, it takes a world start and a local goal, but it lands exactly on the
// goal, grows to the caller's scale and brings no meal pop-up.
void EffectManager::AddTextEffectTo(glm::vec3 from, glm::vec3 to, const std::string& text, float factorScale) {
    engine::UILabel* label = CopyScoreText();
    if (!label) return;
    const int captured = CapturedScore();
    label->SetText(text);

    engine::Transform& t = label->transform();
    const glm::vec3 start = UIPointOf(from, t.parent());
    t.SetLocalPosition(start);
    t.SetLocalScale(glm::vec3(kStartScale));

    const engine::Ref<engine::GameObject> copy(&label->gameObject());
    engine::tween::Sequence()
        .Append(engine::tween::Scale(t, factorScale, kPopDuration))
        .Join(engine::tween::LocalMoveY(t, start.y + kScoreRise, kPopDuration))
        .Insert(kFlyStart, engine::tween::LocalMove(t, to, kToFlyDuration).SetEase(engine::tween::Ease::OutSine))
        .InsertCallback(kToEnd,
                        [copy, captured] {
                            UpdateStageLabel(captured);
                            Remove(copy);
                        })
        .SetTarget(copy.get());
}

// Stays near its start: it rises 100 units while growing for 0.3 s, holds for another 0.2 s and is
// removed at 0.5 s. The stage's score label is left alone.
void EffectManager::AddTextEffect(glm::vec3 from, const std::string& text, engine::Color color, float scale) {
    engine::UILabel* label = CopyScoreText();
    if (!label) return;
    label->SetText(text);
    label->color = color;

    engine::Transform& t = label->transform();
    const glm::vec3 start = UIPointOf(from, t.parent());
    t.SetLocalPosition(start);
    t.SetLocalScale(glm::vec3(kStartScale));

    const engine::Ref<engine::GameObject> copy(&label->gameObject());
    engine::tween::Sequence()
        .Append(engine::tween::Scale(t, scale, kPopDuration))
        .Join(engine::tween::LocalMoveY(t, start.y + kWordRise, kPopDuration))
        .InsertCallback(kWordEnd, [copy] { Remove(copy); })
        .SetTarget(copy.get());
}

void EffectManager::AddTextEffectFadeTo(glm::vec3 from, glm::vec3 to, const std::string& text,
                                        engine::Color color, float factorScale) {
    engine::UILabel* label = CopyScoreText();
    if (!label) return;
    label->SetText(text);
    label->color = color;
    // Size the label to its text before scaling it.
    const glm::vec2 printed = label->printedSize();
    label->width = printed.x;
    label->height = printed.y;
    // The fade reads this value back as its starting point, so the word comes in from fully
    // transparent.
    label->SetAlpha(0.f);

    engine::Transform& t = label->transform();
    t.SetLocalPosition(UIPointOf(from, t.parent()));
    t.SetLocalScale(glm::vec3(factorScale));
    // Here the goal is a world point too. It is converted once at launch, so a camera move during
    // the flight does not shift the landing place.
    const glm::vec3 end = UIPointOf(to, t.parent());

    const engine::Ref<engine::GameObject> copy(&label->gameObject());
    // The fade touches the label on every step, so it guards the label itself. A dead label
    // reports 1, the fade's own goal.
    const engine::Ref<engine::UILabel> fading(label);
    engine::tween::Sequence()
        .Append(engine::tween::To([fading] { return fading.IsAlive() ? fading->alpha() : 1.f; },
                                  [fading](float a) {
                                      if (fading.IsAlive()) fading->SetAlpha(a);
                                  },
                                  1.f, kFadeInDuration))
        .Join(engine::tween::LocalMove(t, end, kFadeMoveDuration))
        .InsertCallback(kFadeMoveDuration, [copy] { Remove(copy); })
        .SetTarget(copy.get());
}

// Sizes other than the three listed, such as Monster, get no pop-up.
void EffectManager::AddRandomEffect(FishSize sizeofFish) {
    const std::vector<engine::Ref<engine::GameObject>>* list = nullptr;
    switch (sizeofFish) {
        case FishSize::Small: list = &_listSmall; break;
        case FishSize::Normal: list = &_listNormal; break;
        case FishSize::Big: list = &_listBig; break;
        default: return;
    }
    if (list->empty()) return;
    // The integer draw excludes 100, so the values 51..99 pass: 49 cases out of 100.
    if (engine::Random::Range(0, 100) < PopupThreshold) return;

    for (const auto& templ : *list)
        if (templ.IsAlive()) templ->SetActive(false);
    // The upper bound is excluded, so a list of three gives index 0, 1 or 2. Dead entries stay in
    // the draw, and picking one simply shows nothing this time.
    const auto& chosen = (*list)[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list->size())))];
    if (!chosen.IsAlive()) return;
    engine::GameObject* copy = engine::Instantiate(*chosen, &transform());
    if (!copy) return;
    copy->SetActive(true);

    // This object's own position is the fallback when the stage manager, the player or the
    // player's transform is missing.
    glm::vec3 at = transform().position();
    if (const GameManager* manager = Stage())
        if (const IStagePlayer* player = manager->Player())
            if (const engine::Transform* body = player->PlayerTransform()) at = body->position();
    at += glm::vec3(engine::Random::Range(-0.2f, 0.2f), engine::Random::Range(0.1f, 0.3f), 0.f);

    engine::Transform& t = copy->transform();
    t.SetPosition(at);
    // Must be read before the scale is zeroed, because it is the size the growth tween ends at.
    const glm::vec3 rememberedScale = t.localScale();
    t.SetLocalScale(glm::vec3(0.f));

    const engine::Ref<engine::GameObject> popup(copy);
    // The steps run one after another: 0.15 s of growth and 0.9 s of rest, so removal comes at
    // 1.05 s.
    engine::tween::Sequence()
        .Append(engine::tween::Scale(t, rememberedScale, kPopupGrowDuration))
        .AppendInterval(kPopupLife)
        .AppendCallback([popup] { Remove(popup); })
        .SetTarget(copy);
}

// The copy becomes a child of this object. Unlike the texts and pop-ups, it gets no timed removal
// here.
engine::GameObject* EffectManager::CopyParticle(const engine::Ref<engine::GameObject>& templ, glm::vec3 atPos) {
    if (!templ.IsAlive()) return nullptr;
    engine::GameObject* copy = engine::Instantiate(*templ, &transform());
    if (!copy) return nullptr;
    // Placed before it wakes, so that nothing is emitted at the template's spot.
    copy->transform().SetPosition(atPos);
    copy->SetActive(true);
    return copy;
}

void EffectManager::AddParticleEat(glm::vec3 atPos) { CopyParticle(_particleEat, atPos); }

void EffectManager::AddParticlePearl(glm::vec3 atPos) { CopyParticle(_particlePearl, atPos); }

void EffectManager::AddWarningMark(engine::Transform* target) {
    // Played before the checks, so the warning is heard even when there is no target or no mark to
    // show.
    if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(AudiosName::SE_MONSTERFISH, false);
    if (!target || !_monsterWaningMark.IsAlive()) return;

    engine::Transform& templ = _monsterWaningMark->transform();
    engine::Transform* parent = templ.parent();
    // The target's place in the mark's own space; its height positions the mark and the whole
    // point aims the arrow.
    const glm::vec3 u = UIPointOf(target->position(), parent);

    engine::GameObject* copy = engine::Instantiate(_monsterWaningMark->gameObject(), parent);
    if (!copy) return;
    // The mark starts hidden because the blink routine's first toggle is the one that shows it.
    copy->SetActive(false);
    engine::Transform& mark = copy->transform();
    mark.SetLocalScale(templ.localScale());
    const auto* sprite = copy->GetComponent<engine::UISprite>();
    const float w = sprite ? sprite->width : 0.f;
    // The height also limits where the mark may sit: with h = 100 and OffsetY = 3.5, y is kept
    // between -375 + 100 = -275 and 375 - 350 = 25. Without a sprite both sizes are 0 and the
    // limits are the bare screen edges.
    const float h = sprite ? sprite->height : 0.f;

    const bool fromRight = target->localPosition().x > 0.f;
    // The template's x serves targets on the left and its mirror serves those on the right: -500
    // becomes 500.
    float x = templ.localPosition().x;
    if (fromRight) x = -x;
    // The lower bound wins when a tall mark makes the two cross.
    const float y = std::max(h + ScreenBottom, std::min(u.y, ScreenTop - OffsetY * h));
    const float z = mark.localPosition().z;
    mark.SetLocalPosition({x, y, z});
    // Marks that have blinked out are gone already; only the ones on screen are kept for the clean-up.
    std::erase_if(_marks, [](const engine::Ref<engine::GameObject>& m) { return !m.IsAlive(); });
    _marks.emplace_back(copy);
    StartCoroutine(BlinkMarkThenRemove(copy));

    if (ArrowObj.IsAlive()) {
        engine::Transform& arrow = ArrowObj->transform();
        ArrowObj->SetActive(true);
        // The offset goes towards the target's side: for a target on the right with x = 500 and w
        // = 100 the arrow sits at 565. These are coordinates of the mark's parent, so the arrow
        // must share that space to line up.
        const glm::vec3 a{fromRight ? x + kArrowSideFactor * w : x - kArrowSideFactor * w, y + kArrowRise, z};
        arrow.SetLocalPosition(a);
        // Absolute, not added to the last warning's turn: the one arrow serves every mark.
        arrow.SetLocalEulerZ(std::atan2(u.y - a.y, u.x - a.x) * kRadToDeg);
    }
}

// The Ref is taken by value so that it lives in the routine's own frame across the waits; a
// reference to the caller's variable could dangle.
engine::Routine EffectManager::BlinkMarkThenRemove(engine::Ref<engine::GameObject> mark) {
    // The toggle count must be odd for a mark that starts hidden to end up visible: on at 0.2 s,
    // off at 0.4, on at 0.6, off at 0.8, on at 1.0. It then holds for 1.2 s and goes at 2.2 s.
    for (int i = 0; i < BlinkToggles; ++i) {
        co_await engine::WaitForSeconds(BlinkInterval);
        if (mark.IsAlive()) mark->SetActive(!mark->activeSelf());
    }
    co_await engine::WaitForSeconds(BlinkHold);
    Remove(mark);
    if (ArrowObj.IsAlive()) ArrowObj->SetActive(false);
}

void EffectManager::OnDestroy() {
    // Marks live under the HUD; their routines end with this manager, so they would stay on screen.
    for (const auto& mark : _marks) Remove(mark);
    _marks.clear();
}

void EffectManager::Reflect(engine::TypeInfo<EffectManager>& t) {
    using E = EffectManager;
    // The entries marked Optional may stay unset; the code tests each of them with IsAlive before
    // use.
    t.Field("_listSmall", &E::_listSmall)
        .Field("_listNormal", &E::_listNormal)
        .Field("_listBig", &E::_listBig)
        .Field("_scoreText", &E::_scoreText)
        .Field("_monsterWaningMark", &E::_monsterWaningMark)
        .Field("ArrowObj", &E::ArrowObj)
        .Field("_particleEat", &E::_particleEat)
        .Field("_particlePearl", &E::_particlePearl)
        .Field("OffsetY", &E::OffsetY)
        .Optional("_scoreText")
        .Optional("_monsterWaningMark")
        .Optional("ArrowObj")
        .Optional("_particleEat")
        .Optional("_particlePearl");

    t.Method("SetScoreText", &E::SetScoreText)
        .Method("SetWarningText", &E::SetWarningText)
        .Method("AddWarningMark", &E::AddWarningMark)
        .Method("AddParticleEat", &E::AddParticleEat)
        .Method("AddParticlePearl", &E::AddParticlePearl)
        .Method("AddEffectScoreFrom", &E::AddEffectScoreFrom)
        .Method("AddTextEffect", &E::AddTextEffect)
        .Method("AddTextEffectTo", &E::AddTextEffectTo)
        .Method("AddTextEffectFadeTo", &E::AddTextEffectFadeTo)
        .Method("AddRandomEffect", &E::AddRandomEffect)
        .Method("BlinkMarkThenRemove", [](E& e, engine::GameObject* mark) {
            // The method returns a routine, so the reflected entry starts it on this manager
            // instead of just calling it.
            if (mark) e.StartCoroutine(e.BlinkMarkThenRemove(mark));
        });
}

FINBITE_REGISTER_COMPONENT(EffectManager)

}  // namespace game
