#pragma once
// Pose: the animated parameters of one frame of a fish. An animation state is a list of poses;
// the painter turns each into one image.

namespace engine::fishgen {

struct Pose {
    double tailAngle = 0;   // degrees, positive lifts the tail tip
    double bend = 0;        // tail joint shift, of the body height
    double finFlap = 0;     // side fin angle, degrees
    double dorsalSway = 0;  // -1 .. 1: the fin tips lean back or forward
    double bob = 0;         // body shift up or down, of the body height
    double mouth = 0;       // 0 closed .. 1 wide open
    double suck = 0;        // 0 .. 1: round open mouth with pinched cheeks
    double suckPhase = 0;   // 0 .. 1: where the inflowing water streaks are
    double turn = 1;        // horizontal scale: 1 as drawn, -1 mirrored, near 0 edge-on
    double inflate = 0;     // 0 normal .. 1 a round ball (puffer)
    double lunge = 0;       // stretch toward the mouth while biting
};

}  // namespace engine::fishgen
