#pragma once
// UrlOpener: opens a web page in the player's browser (the store page, the privacy policy).
//
// Only absolute http and https URLs are opened. Anything else — other schemes (file:, javascript:,
// intent:, market:, custom ones), URLs without a host, with credentials, with spaces, control
// characters or raw non-ASCII bytes (international names must come punycoded and paths
// percent-encoded) — is refused with a Debug::Log line and never reaches the system. The check is the
// same for every implementation, the headless default included.
//
// Every Open is recorded in the "urls" trace as {"url", "opened"} (+ "reason" when not opened).
// Headless nothing is launched and an allowed URL counts as opened, as a sound counts as played.
// Current() is never null; an implementation destroyed while current hands back to the headless one.

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {

class UrlOpener {
public:
    static constexpr std::size_t kMaxLength = 4096;

    UrlOpener() = default;
    virtual ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    static UrlOpener& Current();
    // Null puts the headless default back.
    static void SetCurrent(UrlOpener* opener);

    // The URL as it would be opened (the scheme lower-cased: "HTTPS://x" opens as "https://x"), or why
    // it is refused.
    static Result<std::string> Check(std::string_view url);

    // True when the URL passed the check and the system took it.
    bool Open(std::string_view url);

protected:
    // Only URLs that passed Check arrive here. False when the system could not open it (the
    // implementation logs why).
    virtual bool Launch(const std::string& url) = 0;

private:
    static inline std::atomic<UrlOpener*> s_current = nullptr;
};

}  // namespace engine
