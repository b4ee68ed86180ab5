/*
 * Animates a group of sprites as letters, working from a list captured once. Collect has to run
 * first, because the other methods walk that list and do nothing while it is empty. PlayWave
 * restarts from the captured scale and position, while SpawnAtLetters uses where the letters are
 * at that moment. Letters whose object is gone are skipped.
 */
#include "game/ui/ingame/TitleLetters.h"

#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UISprite.h"

namespace game {

void TitleLetters::Collect(engine::GameObject& container) {
    if (_collected) return;
    _collected = true;
    for (engine::UISprite* sprite : container.transform().GetComponentsInChildren<engine::UISprite>(true)) {
        // A sprite on the container itself is left out, or it would be animated and hidden as if
        // it were a letter.
        if (&sprite->gameObject() == &container) continue;
        engine::Transform& t = sprite->transform();
        _letters.push_back({&sprite->gameObject(), t.localScale(), t.localPosition()});
    }
}

void TitleLetters::PlayWave() const {
    for (std::size_t i = 0; i < _letters.size(); ++i) {
        engine::GameObject* letter = _letters[i].object.get();
        if (!letter) continue;
        const float start = Step + Step * static_cast<float>(i);

        letter->transform().SetLocalScale(glm::vec3(0.f));
        engine::TweenScale* grow = engine::TweenScale::Begin(*letter, Step, _letters[i].scale);
        grow->from = glm::vec3(0.f);
        grow->to = _letters[i].scale;
        grow->delay = start;
        grow->ResetToBeginning();
        grow->PlayForward();

        const glm::vec3 home = _letters[i].position;
        // A replay can catch a letter in mid-bob, so it goes back to the captured place and
        // offsets do not add up.
        letter->transform().SetLocalPosition(home);
        const float rise = i % 2 == 1 ? BobHeight : -BobHeight;
        engine::TweenPosition* bob = engine::TweenPosition::Begin(*letter, BobSeconds, home + glm::vec3(0.f, rise, 0.f));
        bob->from = home;
        bob->to = home + glm::vec3(0.f, rise, 0.f);
        bob->style = engine::UITweenStyle::PingPong;
        // The bob waits for the growth to end: letter 2 grows from 0.75 s to 1.0 s and bobs from
        // 1.0 s.
        bob->delay = start + Step;
        bob->ResetToBeginning();
        bob->PlayForward();
    }
}

void TitleLetters::SpawnAtLetters(const engine::GameObject& particle) const {
    const engine::UICamera* camera = engine::UICamera::current();
    for (const Letter& l : _letters) {
        const engine::GameObject* letter = l.object.get();
        if (!letter) continue;
        glm::vec3 at = letter->transform().position();
        // With no current interface camera, the copy keeps the letter's own x and y unconverted.
        if (camera) {
            const glm::vec3 screen = camera->UIToScreen(camera->InterfaceWorldToUI(at));
            at = camera->ScreenToWorld(screen);
        }
        at.z = particle.transform().position().z;
        if (engine::GameObject* copy = engine::Instantiate(particle, at, particle.transform().eulerZ()))
            copy->SetActive(true);
    }
}

void TitleLetters::SetVisible(bool value) const {
    for (const Letter& l : _letters)
        if (engine::GameObject* letter = l.object.get()) letter->SetActive(value);
}

}  // namespace game
