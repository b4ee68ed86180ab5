#pragma once
// RecordingUrlOpener: a UrlOpener for tests that keeps every URL that got past the check, and can
// play a system that fails to open them. It makes itself current for its lifetime; when it goes the
// headless default is current again.

#include <string>
#include <vector>

#include "engine/platform/UrlOpener.h"

namespace engine {

class RecordingUrlOpener final : public UrlOpener {
public:
    RecordingUrlOpener();

    // The URLs handed to the system, as it received them.
    const std::vector<std::string>& launched() const { return _launched; }
    // False: the system takes the URL but reports that it could not open it.
    void SetSucceeds(bool succeeds) { _succeeds = succeeds; }

protected:
    bool Launch(const std::string& url) override;

private:
    std::vector<std::string> _launched;
    bool _succeeds = true;
};

}  // namespace engine
