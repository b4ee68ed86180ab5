/*
 * Keeps launched URLs in memory and answers with a preset result, opening nothing.
 */
#include "engine/platform/RecordingUrlOpener.h"

namespace engine {

RecordingUrlOpener::RecordingUrlOpener() {
    SetCurrent(this);
}

bool RecordingUrlOpener::Launch(const std::string& url) {
    _launched.push_back(url);
    return _succeeds;
}

}  // namespace engine
