/*
 * Builds a species' animation states by sampling one swim cycle and overriding the pose fields an
 * action needs. BuildAnimationSet walks the bases that StateBases gives for the kind; the matching
 * branch sets frame rate, looping and follow-up, then adds one pose per frame. The puffer's two
 * states start from a default Pose, the others from Swim. A base without a branch yields no state,
 * so a new one has to be added in both functions.
 */
#include "tools/fishgen/AnimationSet.h"

#include <cmath>
#include <cstdio>

namespace engine::fishgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Bigger fish beat their tails slower and less far.
double TailSwing(SizeClass size) {
    switch (size) {
        case SizeClass::Small: return 16;
        case SizeClass::Normal: return 13;
        case SizeClass::Big: return 11;
        case SizeClass::Monster: return 9;
    }
    return 12;
}

// Every part follows the same angle with its own offset: the bend trails the tail by 0.7 radians
// and the dorsal fin by 0.9, while the side fin leads by 1.3. Phases 0 and 1 give the same pose;
// phase 0.25 is full tail swing.
Pose Swim(const Species& s, double phase) {
    const double a = 2 * kPi * phase;
    Pose p;
    p.tailAngle = TailSwing(s.size) * std::sin(a);
    p.bend = 0.035 * std::sin(a - 0.7);
    p.finFlap = 16 * std::sin(a + 1.3);
    p.dorsalSway = std::sin(a - 0.9);
    p.bob = 0.015 * std::sin(a);
    return p;
}

AnimationState Make(const Species& s, const std::string& base, int fps, bool loop, std::optional<std::string> next) {
    AnimationState st;
    st.base = base;
    st.name = StateName(base, s.index);
    st.fps = fps;
    st.loop = loop;
    st.next = std::move(next);
    return st;
}

}  // namespace

std::string StateName(const std::string& base, int index) {
    char digits[16];
    // Two digits is a minimum width, so index 123 gives "_123"; the buffer has room for any 32-bit
    // value.
    std::snprintf(digits, sizeof digits, "%02d", index);
    return base + "_" + digits;
}

std::vector<std::string> StateBases(Kind kind) {
    std::vector<std::string> bases{"Move", "Turn", "Eat"};
    if (kind == Kind::Puffer) bases.insert(bases.end(), {"Defense", "BackToNormal"});
    if (kind == Kind::Player) bases.push_back("Suck");
    return bases;
}

std::vector<AnimationState> BuildAnimationSet(const Species& s) {
    std::vector<AnimationState> states;
    for (const std::string& base : StateBases(s.kind)) {
        if (base == "Move") {
            // One full tail beat, looping.
            AnimationState st = Make(s, base, 12, true, std::nullopt);
            // Stops at phase 7/8, since phase 1 would show the first pose twice in a row when
            // looping.
            for (int i = 0; i < 8; ++i) st.frames.push_back(Swim(s, i / 8.0));
            states.push_back(std::move(st));
        } else if (base == "Turn") {
            // The game mirrors the fish as the turn starts, so the frames swing it from the old
            // facing through edge-on to the new one.
            AnimationState st = Make(s, base, 20, false, std::nullopt);
            // The painter uses turn as its horizontal scale, so the values step over 0, where the
            // fish would have no width.
            for (double t : {-0.8, -0.45, -0.12, 0.25, 0.6, 0.88}) {
                Pose p = Swim(s, 0.25);
                p.turn = t;
                p.tailAngle *= 0.4;
                st.frames.push_back(p);
            }
            states.push_back(std::move(st));
        } else if (base == "Eat") {
            AnimationState st = Make(s, base, 18, false, std::nullopt);
            // Ends at 0 so that the mouth is shut when the state gives way.
            const double open[] = {0.45, 0.85, 1.0, 0.8, 0.4, 0.0};
            for (int i = 0; i < 6; ++i) {
                Pose p = Swim(s, i / 6.0);
                p.mouth = open[i];
                p.lunge = open[i];
                st.frames.push_back(p);
            }
            states.push_back(std::move(st));
        } else if (base == "Defense") {
            // Inflates with a small overshoot and then holds the ball until the game deflates it.
            AnimationState st = Make(s, base, 20, false, std::string());
            for (double k : {0.2, 0.45, 0.7, 0.9, 1.06, 1.0}) {
                Pose p;
                p.inflate = k;
                p.finFlap = 10 * k;
                st.frames.push_back(p);
            }
            states.push_back(std::move(st));
        } else if (base == "BackToNormal") {
            AnimationState st = Make(s, base, 20, false, std::nullopt);
            for (double k : {0.8, 0.6, 0.4, 0.2, 0.05}) {
                Pose p;
                p.inflate = k;
                st.frames.push_back(p);
            }
            states.push_back(std::move(st));
        } else if (base == "Suck") {
            // Loops for as long as the ability drains.
            AnimationState st = Make(s, base, 12, true, std::nullopt);
            // The phase drives both the half-strength swim and the water streaks, so both close
            // their cycle after four frames.
            const double pulse[] = {0.9, 1.0, 0.95, 0.85};
            for (int i = 0; i < 4; ++i) {
                Pose p = Swim(s, i / 4.0);
                p.tailAngle *= 0.5;
                p.suck = pulse[i];
                p.suckPhase = i / 4.0;
                st.frames.push_back(p);
            }
            states.push_back(std::move(st));
        }
    }
    return states;
}

}  // namespace engine::fishgen
