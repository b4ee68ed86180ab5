/*
 * Builds a store address from two settings and opens it on a tap. StoreAddress does all the
 * checking and answers with an empty string on refusal, so OnClick has just that one case to
 * handle before it calls the opener.
 */
#include "game/ui/menus/CrossPromotionButton.h"

#include <cctype>
#include <cstdio>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/UISprite.h"
#include "game/ui/menus/MenuServices.h"

namespace game {

namespace {

// The unreserved characters of a URI, spelled out as ranges so that the answer does not depend on
// the C locale as isalnum does.
bool IsUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-' || c == '~';
}

// Works byte by byte: "a b&c" becomes "a%20b%26c", and a UTF-8 character becomes one escape for
// each of its bytes.
std::string PercentEncoded(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (IsUnreserved(c)) {
            out += c;
            continue;
        }
        char hex[4];
        // Going through unsigned char keeps a byte such as 0xC3 from being sign-extended, so it
        // prints as %C3 and fits the three characters and terminator of hex.
        std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += hex;
    }
    return out;
}

bool StartsWithHttps(const std::string& address) {
    constexpr std::string_view scheme = "https://";
    // The comparison is <= so that the bare scheme with nothing after it is refused too.
    if (address.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
    return true;
}

}  // namespace

void CrossPromotionButton::Start() {
    if (ImgAndroid.empty()) return;
    if (auto* sprite = GetComponent<engine::UISprite>()) sprite->SetSpriteName(ImgAndroid);
}

std::string CrossPromotionButton::StoreAddress() const {
    // A page that already holds "?" or "#" is refused, because the "?id=" added below has to start
    // the query.
    if (_linkStoreAndroid.empty() || !StartsWithHttps(_storePage) ||
        _storePage.find_first_of("?#") != std::string::npos)
        return {};
    return _storePage + "?id=" + PercentEncoded(_linkStoreAndroid);
}

void CrossPromotionButton::OnClick() {
    menus::PlayButtonSound();
    // Logged before the address is checked, so a tap that opens nothing is counted as well.
    menus::LogEvent("Cross_Clicked_" + gameObject().name);
    const std::string address = StoreAddress();
    if (address.empty()) {
        engine::Debug::Log("CrossPromotionButton '" + gameObject().path() +
                           "': no https store page to open (store page '" + _storePage + "', package '" +
                           _linkStoreAndroid + "')");
        return;
    }
    engine::UrlOpener::Current().Open(address);
}

void CrossPromotionButton::Reflect(engine::TypeInfo<CrossPromotionButton>& t) {
    using T = CrossPromotionButton;
    t.Field("_linkStoreIOS", &T::_linkStoreIOS)
        .Field("_linkStoreAndroid", &T::_linkStoreAndroid)
        .Field("ImgAndroid", &T::ImgAndroid)
        .Field("_storePage", &T::_storePage)
        .Property("StoreAddress", &T::StoreAddress)
        .Method("OnClick", &T::OnClick);
}

FINBITE_REGISTER_COMPONENT(CrossPromotionButton)

}  // namespace game
