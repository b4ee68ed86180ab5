#pragma once
// TitleLetters: the title of an end panel, one sprite per letter. The letters pop in one after the other
// and then bob, odd letters up and even letters down, until the title bursts into bubbles and the
// panel's content takes its place. The stage-clear tally and the game-over panel play it alike.
//
// Each letter's scale and position are taken the first time the letters are collected, so a panel shown
// again starts its letters from the same places. Interface tweens on the letters run on real time.

#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace game {

class TitleLetters {
public:
    // Seconds before letter i starts to grow: Step + Step * i; it grows back to its scale in Step.
    static constexpr float Step = 0.25f;
    // The bob: this far up or down, one way in this many seconds.
    static constexpr float BobHeight = 20.f;
    static constexpr float BobSeconds = 1.5f;

    // Every UI sprite under `container`, in hierarchy order (once; later calls keep the first list).
    void Collect(engine::GameObject& container);
    std::size_t count() const { return _letters.size(); }

    // Shrinks every letter to nothing and plays the pop-in and the bob from the letters' own places.
    void PlayWave() const;
    // A copy of `particle` (a world object, switched on) at each letter: the letter's point on the
    // screen taken into the game world through the main camera, at the particle's own depth.
    void SpawnAtLetters(const engine::GameObject& particle) const;
    void SetVisible(bool value) const;

private:
    struct Letter {
        engine::Ref<engine::GameObject> object;
        glm::vec3 scale{1.f};
        glm::vec3 position{0.f};
    };
    std::vector<Letter> _letters;
    bool _collected = false;
};

}  // namespace game
