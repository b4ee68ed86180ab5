/*
 * Checks a URL and only then hands it to the installed opener, tracing the outcome either way.
 * Open calls Check, which tests length and characters, then the scheme, then passes the authority
 * to CheckHost for host and port; the first failure ends the check with its reason. What reaches
 * Launch is the string Check returns, not the caller's text.
 */
#include "engine/platform/UrlOpener.h"

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Trace.h"
#include "engine/platform/SafeText.h"

namespace engine {

namespace {

class HeadlessUrlOpener final : public UrlOpener {
protected:
    bool Launch(const std::string&) override { return true; }
};

UrlOpener& Headless() {
    static HeadlessUrlOpener* opener = new HeadlessUrlOpener;  // never destroyed: usable during shutdown
    return *opener;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool Alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool Digit(char c) {
    return c >= '0' && c <= '9';
}
bool Hex(char c) {
    return Digit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f');
}

// Takes "host", "host:port" or "[v6]:port". An empty port passes, as in "example.com:", since the
// length and digit checks find nothing to reject.
Result<void> CheckHost(std::string_view hostPort) {
    std::string_view host = hostPort;
    std::string_view port;
    // Brackets are handled first because an IPv6 address contains colons, which the other branch
    // would take for the start of the port.
    if (!hostPort.empty() && hostPort.front() == '[') {
        // An IPv6 literal: "[" hex digits, colons and dots "]" then an optional port.
        const std::size_t close = hostPort.find(']');
        if (close == std::string_view::npos) return Fail("unterminated IPv6 address");
        host = hostPort.substr(1, close - 1);
        if (host.empty()) return Fail("no host");
        for (char c : host)
            if (!Hex(c) && c != ':' && c != '.') return Fail("malformed IPv6 address");
        const std::string_view rest = hostPort.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return Fail("malformed host");
            port = rest.substr(1);
        }
    } else {
        const std::size_t colon = hostPort.find(':');
        if (colon != std::string_view::npos) {
            host = hostPort.substr(0, colon);
            port = hostPort.substr(colon + 1);
        }
        if (host.empty()) return Fail("no host");
        // At least one letter or digit is required, so a host of only dots or dashes, such as
        // "..", is refused.
        bool alphanumeric = false;
        for (char c : host) {
            if (Alpha(c) || Digit(c)) {
                alphanumeric = true;
            } else if (c != '.' && c != '-' && c != '_') {
                return Fail("malformed host");
            }
        }
        if (!alphanumeric) return Fail("malformed host");
    }
    // Five digits keep number at 99999 at most, so the int cannot overflow before the range check.
    if (port.size() > 5) return Fail("malformed port");
    int number = 0;
    for (char c : port) {
        if (!Digit(c)) return Fail("malformed port");
        number = number * 10 + (c - '0');
    }
    if (number > 65535) return Fail("malformed port");
    return {};
}

}  // namespace

UrlOpener::~UrlOpener() {
    UrlOpener* self = this;
    s_current.compare_exchange_strong(self, nullptr);
}

UrlOpener& UrlOpener::Current() {
    UrlOpener* current = s_current.load();
    return current ? *current : Headless();
}

void UrlOpener::SetCurrent(UrlOpener* opener) {
    s_current.store(opener);
}

Result<std::string> UrlOpener::Check(std::string_view url) {
    if (url.empty()) return Fail("empty URL");
    if (url.size() > kMaxLength) return Fail("longer than " + std::to_string(kMaxLength) + " characters");
    // Browsers quietly trim or rewrite spaces, backslashes and the like; a URL that needs that is not
    // one the game meant to send, so it is refused instead of guessed at.
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return Fail("contains a space, a control character or a non-ASCII byte");
        if (c == '\\') return Fail("contains a backslash");
    }
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return Fail("not an absolute URL");
    std::string scheme;
    for (char c : url.substr(0, colon)) scheme += Lower(c);
    if (scheme != "http" && scheme != "https") return Fail("scheme '" + scheme + "' is not allowed");
    // substr cannot throw here, since colon + 1 is at most url.size(); a URL ending at the colon
    // yields an empty piece and is refused.
    if (url.substr(colon + 1, 2) != "//") return Fail("no '//' after the scheme");

    const std::string_view afterSlashes = url.substr(colon + 3);
    const std::string_view authority = afterSlashes.substr(0, afterSlashes.find_first_of("/?#"));
    // "https://store.example@evil.example" shows one site and opens another.
    if (authority.find('@') != std::string_view::npos) return Fail("credentials in a URL are not allowed");
    if (Result<void> host = CheckHost(authority); !host) return host.error();
    return scheme + std::string(url.substr(colon));
}

bool UrlOpener::Open(std::string_view url) {
    // A refused URL may hold control characters or broken bytes, so the log and the trace get the
    // escaped form.
    const std::string shown = PrintableText(url);
    Result<std::string> checked = Check(url);
    if (!checked) {
        Debug::Log("UrlOpener: refused '" + shown + "': " + checked.message());
        Trace::Record(Trace::kUrls, {{"url", shown}, {"opened", false}, {"reason", checked.message()}});
        return false;
    }
    const bool opened = Launch(*checked);
    nlohmann::json entry = {{"url", *checked}, {"opened", opened}};
    if (!opened) entry["reason"] = "the system could not open it";
    Trace::Record(Trace::kUrls, std::move(entry));
    return opened;
}

}  // namespace engine
