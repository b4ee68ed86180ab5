/*
 * Works out each wait from a stored deadline, not from the last frame's length.
 */
#include "engine/backend/sdl/FramePacer.h"

namespace engine {

double FramePacer::Delay(double now, int framesPerSecond) {
    if (framesPerSecond <= 0) {
        _next = -1.0;
        return 0.0;
    }
    const double period = 1.0 / framesPerSecond;
    if (_next < 0.0 || framesPerSecond != _rate) {
        _rate = framesPerSecond;
        _next = now + period;
        return period;
    }
    _next += period;
    // With a period of 0.02, being 0.03 behind restarts the beat; 0.01 behind keeps it.
    if (_next < now - period) _next = now;  // far behind: no burst of catch-up frames
    return _next > now ? _next - now : 0.0;
}

}  // namespace engine
