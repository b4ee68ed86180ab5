#pragma once
// FramePacer: how long the window loop waits after a frame so frames start 1/targetFrameRate apart.
// Deadlines follow a steady beat (a frame that ends a little late does not shift every later one),
// but after a stall of more than a frame (a dragged window, a breakpoint) the beat restarts from now
// instead of rushing to catch up. A rate of 0 or less does not wait.

namespace engine {

class FramePacer {
public:
    // `now` in seconds on any steady clock; the answer is seconds to wait (0 when late or unpaced).
    double Delay(double now, int framesPerSecond);
    void Reset() { _next = -1.0; }

private:
    double _next = -1.0;  // when the next frame should start
    int _rate = 0;
};

}  // namespace engine
