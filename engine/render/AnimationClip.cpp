#include "engine/render/AnimationClip.h"

#include <cmath>
#include <utility>

#include "engine/render/Sprite.h"

namespace engine {

namespace {
// A hair of slack so that a time sitting on a frame boundary (0.25 s at 4 fps) counts as the frame that
// starts there, not the one before it, despite the rounding of a sum of frame steps.
constexpr double kBoundarySlack = 1e-6;  // in frames
}  // namespace

AnimationClip::AnimationClip(std::string name, std::vector<Frame> frames, float fps, bool loop)
    : _name(std::move(name)), _frames(std::move(frames)), _fps(fps > 0.f ? fps : 12.f), _loop(loop) {}

std::size_t AnimationClip::FrameAt(double seconds) const {
    const auto n = static_cast<double>(_frames.size());
    if (n == 0) return 0;
    double index = std::floor(seconds * _fps + kBoundarySlack);
    if (_loop) {
        index = std::fmod(index, n);
        if (index < 0) index += n;
    } else {
        index = index < 0 ? 0 : (index > n - 1 ? n - 1 : index);
    }
    return static_cast<std::size_t>(index);
}

void AnimationClip::LoadSprites() {
    for (Frame& f : _frames) f.sprite = Sprite::Load(f.path);
}

bool AnimationClip::EndedAt(double seconds) const {
    return seconds * _fps + kBoundarySlack >= static_cast<double>(_frames.size());
}

}  // namespace engine
