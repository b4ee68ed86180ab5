#include "game/sea/FrameByFrame.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/time/Time.h"
#include "engine/ui/TextFormat.h"

namespace game {

void FrameByFrame::Start() {
    _countTime = _interval;
    // One given in scene data stays when the object carries none itself.
    if (auto* renderer = GetComponent<engine::SpriteRenderer>()) _spriteRenderer = renderer;
    _currentIndex = _from;
    if (!_isUsingIndex) {
        _currentIndex = 0;
        _from = 0;
        _to = static_cast<int>(_listSprite.size()) - 1;
    }
}

void FrameByFrame::FixedUpdate() {
    _countTime -= engine::Time::deltaTime();
    if (_countTime > 0.f) return;
    _countTime = _interval;
    if (_isUsingIndex)
        NextFromResources();
    else
        NextFromList();
}

void FrameByFrame::NextFromList() {
    // An empty list has no frame to show (and none to index).
    if (_listSprite.empty()) return;
    ++_currentIndex;
    if (_currentIndex > _to) {
        // Held on the last frame; the index stays there rather than counting on for ever.
        if (!_loop) {
            _currentIndex = _to;
            return;
        }
        _currentIndex = _from;
    }
    // The list may have been changed since the start step; a stale range wraps to the first frame.
    if (_currentIndex < 0 || _currentIndex >= static_cast<int>(_listSprite.size())) _currentIndex = 0;
    Show(_listSprite[static_cast<std::size_t>(_currentIndex)]);
}

void FrameByFrame::NextFromResources() {
    ++_currentIndex;
    // A missing frame, or a file that is no picture, leaves the current one on show.
    if (auto sprite = engine::Resources::Load<engine::Sprite>(engine::TextFormat::Format(_stringFormat, _currentIndex)))
        Show(std::move(sprite));
    _currentIndex += _stepIndex;
    // A step of zero or less would leave the range from below and never come back.
    if (_currentIndex > _to || _currentIndex < _from) _currentIndex = _from;
}

void FrameByFrame::Show(std::shared_ptr<const engine::Sprite> sprite) {
    if (_spriteRenderer.IsAlive()) _spriteRenderer->sprite = std::move(sprite);
}

void FrameByFrame::Reflect(engine::TypeInfo<FrameByFrame>& t) {
    t.Field("_stringFormat", &FrameByFrame::_stringFormat)
        .Field("_from", &FrameByFrame::_from)
        .Field("_to", &FrameByFrame::_to)
        .Field("_stepIndex", &FrameByFrame::_stepIndex)
        .Field("_currentIndex", &FrameByFrame::_currentIndex)
        .Field("_interval", &FrameByFrame::_interval)
        .Field("_countTime", &FrameByFrame::_countTime)
        .Field("_spriteRenderer", &FrameByFrame::_spriteRenderer)
        .Field("_listSprite", &FrameByFrame::_listSprite)
        .Field("_isUsingIndex", &FrameByFrame::_isUsingIndex)
        .Field("_loop", &FrameByFrame::_loop)
        .Optional("_spriteRenderer");
}

FINBITE_REGISTER_COMPONENT(FrameByFrame)

}  // namespace game
