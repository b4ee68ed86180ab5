#pragma once
// FrameByFrame: animates a sprite by swapping its picture on a timer of fixed steps (so it holds still
// while the game is paused). The frames come either from resources, by number through a path pattern
// with a {0} ("Effects/Bubble_{0}"), or from a list of sprites given in scene data.
//
// Resource mode always loops; after each shown frame the number moves on by _stepIndex more, so with
// the default step of 1 it shows _from + 1, _from + 3, _from + 5 and so on. List mode shows the list in
// order and, without _loop, stays on its last sprite.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class FrameByFrame : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<FrameByFrame>& t);

    static constexpr float DefaultInterval = 0.1f;

    // The index of the frame shown last (list mode) or of the next frame number to build on (resource mode).
    int CurrentIndex() const { return _currentIndex; }

private:
    std::string _stringFormat;
    int _from = 0;
    int _to = 0;
    int _stepIndex = 1;
    int _currentIndex = 0;
    float _interval = DefaultInterval;
    float _countTime = 0.f;
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;
    std::vector<std::shared_ptr<const engine::Sprite>> _listSprite;
    bool _isUsingIndex = true;
    bool _loop = true;

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    void NextFromList();
    void NextFromResources();
    void Show(std::shared_ptr<const engine::Sprite> sprite);
};

}  // namespace game
