#pragma once
// AnimationSet: the animation states a species needs and the poses of their frames.
//
// The game plays states by name with the species' two-digit index: every fish swims ("Move_NN"),
// turns ("Turn_NN") and bites ("Eat_NN"); a puffer also inflates ("Defense_NN", held until it
// deflates) and deflates ("BackToNormal_NN"); a player skin also inhales ("Suck_NN").

#include <optional>
#include <string>
#include <vector>

#include "tools/fishgen/Pose.h"
#include "tools/fishgen/Species.h"

namespace engine::fishgen {

struct AnimationState {
    std::string base;  // "Move": also the frame file prefix
    std::string name;  // "Move_07"
    int fps = 12;
    bool loop = true;
    // For a non-looping state: std::nullopt goes back to the default state; "" holds the last frame.
    std::optional<std::string> next;
    std::vector<Pose> frames;
};

// "Move_07" for ("Move", 7).
std::string StateName(const std::string& base, int index);
// The state bases a kind needs, in the order they are written.
std::vector<std::string> StateBases(Kind kind);
// Every state of the species with its frames; the first is the default.
std::vector<AnimationState> BuildAnimationSet(const Species& species);

}  // namespace engine::fishgen
