#pragma once
// Input: this frame's pointer, touch and keyboard state, as game code reads it.
//
// The state changes only in BeginFrame (hooked at the very start of each frame), so every behaviour
// sees the same answers for the whole frame. BeginFrame takes every event queued since the previous
// frame, in order:
//   - buttons and keys: Down is true in the frame a press arrives, Up in the frame a release arrives;
//     a press and a release in the same frame give both, and the button is not held afterwards.
//     Back is also reported as Escape (Escape is held while either is).
//   - touches are listed in the order the fingers went down. A finger is Began in its first frame,
//     then Moved (its position changed during the frame) or Stationary, and Ended or Canceled in the
//     frame it lifts; it is gone the frame after. deltaPosition is the change since the previous frame
//     (in the Began frame, since the press).
//     Each phase is seen for a whole frame: a finger that goes down and up within one frame is Began
//     in that frame and Ended in the next (the same for a lift and a new press of the same finger id).
//   - the primary pointer (mouse button 0) is also listed as touch 0 (fingerId 0) while no real finger
//     is listed, so touch-driven code works with a mouse. A pointer press made while real fingers
//     were listed shows up as touch 0 without a Began. A touch-screen backend may also report the
//     system's mouse emulation as the pointer: the rule keeps that from appearing twice.
// Mouse coordinates are screen pixels from the bottom-left; the position follows the last pointer
// event (hovering included).
//
// Main thread only, apart from pushing events (see InputSource).

#include <functional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/input/InputSource.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    glm::vec2 position{0.f};
    glm::vec2 deltaPosition{0.f};
    TouchPhase phase = TouchPhase::Canceled;
};

class Input {
public:
    static constexpr int kMouseButtons = 3;

    // Polls every source and builds this frame's state from the events queued since the last frame.
    static void BeginFrame();
    // Forgets all state and every queued event (tests). Registered sources stay registered.
    static void Reset();
    // Queues an event for the next BeginFrame. Safe from any thread.
    static void Push(const InputEvent& event);
    // Called on the main thread with every event a frame takes, in the order it takes them, after the
    // sources have polled (a play recorder listens here); an empty function removes it.
    static void SetEventTap(std::function<void(const InputEvent&)> tap);

    // Mouse buttons: 0 left (the primary pointer), 1 right, 2 middle; any other button reads false.
    static bool GetMouseButtonDown(int button);  // pressed this frame
    static bool GetMouseButtonUp(int button);    // released this frame
    static bool GetMouseButton(int button);      // held at the end of this frame's events
    static glm::vec3 mousePosition();            // z is always 0

    static int touchCount();
    // A touch of this frame; outside [0, touchCount()) a Touch with fingerId -1.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static bool GetKey(Key key);
    // "Horizontal" or "Vertical": a stick's value in [-1, 1] (right and up positive) as last reported,
    // or while the stick rests the arrow keys (-1, 0 or 1). 0 for any other name.
    static float GetAxis(std::string_view name);

    // Any key or mouse button held / pressed this frame.
    static bool anyKey();
    static bool anyKeyDown();

private:
    friend class InputSource;
    static void AddSource(InputSource& source);
    static void RemoveSource(InputSource& source);
};

}  // namespace engine
