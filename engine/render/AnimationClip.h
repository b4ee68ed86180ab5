#pragma once
// AnimationClip: one state of a sprite animation — its frames, their rate, and what follows its end.
//
// Animation data file (JSON) under Resources, one per animated thing, loaded by AnimatorController:
//
//   {
//     "default": "Move_00",                  // the base layer's starting state (default: its first)
//     "states": [                            // the base layer (layer 0)
//       { "name": "Move_00", "fps": 12, "loop": true,
//         "frames": ["Fish/Move_00_0.png", "Fish/Move_00_1.png"] },
//       { "name": "Eat_00", "fps": 20, "loop": false, "next": "Move_00",
//         "frames": ["Fish/Eat_00_0.png", "Fish/Eat_00_1.png", "Fish/Eat_00_2.png"] },
//       { "name": "Dead", "fps": 8, "loop": false, "next": null, "frames": ["Fish/Dead.png"] }
//     ],
//     "layers": [                            // optional extra layers, numbered 1, 2, ...
//       { "name": "Mouth", "default": "Closed",
//         "states": [ { "name": "Closed", "frames": [] },
//                     { "name": "Open", "fps": 10, "loop": false, "frames": ["Mouth/Open.png"] } ] }
//     ]
//   }
//
// - `frames` are sprite paths relative to the folder of the data file ("../Shared/x.png" may step up,
//   but never out of Resources), with or without their extension. An empty list is allowed: the
//   state shows nothing of its own.
// - `fps` (frames per second, > 0) defaults to 12; `loop` defaults to true.
// - A non-looping state holds its last frame until its length (frames / fps) is over, then goes to
//   `next`, a state of the same layer; without `next` it goes to the layer's default state, and a
//   default state with no `next` — or any state with `"next": null` — stays on its last frame.
// - State names are unique across all layers, so Play("Open") finds its layer by name.
// - The sprite shown is the current frame of the highest layer whose current state has frames.
// - Unknown keys, missing names, duplicate names and unknown `next` or `default` states fail the load.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Sprite;

class AnimationClip {
public:
    struct Frame {
        std::string path;                      // the resource path the sprite is loaded by
        std::shared_ptr<const Sprite> sprite;  // null if it failed to load
    };
    // What comes after a non-looping clip's end: its last frame held, or another state.
    enum class Exit { Hold, State };

    AnimationClip(std::string name, std::vector<Frame> frames, float fps, bool loop);

    const std::string& name() const { return _name; }
    const std::vector<Frame>& frames() const { return _frames; }
    float fps() const { return _fps; }
    bool loop() const { return _loop; }
    // Seconds from the first frame to the end of the last.
    double length() const { return _frames.empty() ? 0.0 : static_cast<double>(_frames.size()) / _fps; }

    // The frame index `seconds` into the clip: wrapped when looping, held on the last frame otherwise.
    // Only for a clip with frames.
    std::size_t FrameAt(double seconds) const;
    // Whether a non-looping clip is over `seconds` in (a clip without frames is over at once).
    bool EndedAt(double seconds) const;

    // Loads every frame's sprite (the controller does it once, when it loads the file).
    void LoadSprites();

    // Set by the controller when it resolves `next`.
    Exit exit() const { return _exit; }
    std::size_t nextState() const { return _next; }  // index in the layer, for Exit::State
    void SetExit(Exit exit, std::size_t next = 0) {
        _exit = exit;
        _next = next;
    }

private:
    std::string _name;
    std::vector<Frame> _frames;
    float _fps;
    bool _loop;
    Exit _exit = Exit::Hold;
    std::size_t _next = 0;
};

}  // namespace engine
