/*
 * Renders each distinct text once, premultiplied and with its row runs, and hands out the cached
 * entry until it has gone unused long enough for EndFrame to drop it.
 */
#include "engine/backend/web/WebText.h"

#include <cmath>
#include <cstring>

#include "engine/backend/web/WebFonts.h"

namespace engine {

namespace {

std::string KeyOf(const DrawText& t) {
    std::string key = t.text;
    key += '\x1f';
    key += t.font;
    // The numbers enter the key as raw bytes. The separate 1 or 0 tells a missing outline from a
    // black, fully transparent one.
    const float numbers[] = {t.size, t.color.r, t.color.g, t.color.b, t.outline ? 1.f : 0.f,
                             t.outline ? t.outline->r : 0.f, t.outline ? t.outline->g : 0.f,
                             t.outline ? t.outline->b : 0.f, t.outline ? t.outline->a : 0.f, t.maxWidth,
                             static_cast<float>(t.align)};
    key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    return key;
}

}  // namespace

const WebTextCache::Entry& WebTextCache::Get(const DrawText& text) {
    auto [it, inserted] = _entries.try_emplace(KeyOf(text));
    Entry& e = it->second;
    e.lastUse = _frame;
    if (!inserted) return e;
    ++_renders;
    WebFonts::Image image = _fonts.Render(text);
    // The empty entry stays cached, so a text with no picture isn't rendered again on each Get.
    if (image.pixels.empty()) return e;
    e.width = image.width;
    e.height = image.height;
    e.margin = image.margin;
    e.pixels = SoftwareRaster::Premultiply(image.pixels.data(), image.width, image.height, image.width * 4);
    e.runs = SoftwareRaster::FindRuns(e.pixels.data(), e.width, e.height);
    return e;
}

void WebTextCache::EndFrame() {
    ++_frame;
    // An entry last used in frame 10 goes when the counter reaches 131.
    std::erase_if(_entries, [&](const auto& kv) { return _frame - kv.second.lastUse > kEvictAfterFrames; });
}

glm::vec2 WebTextMeasure::Measure(const std::string& text, const std::string&, float size) const {
    return _fonts.Measure(text, size);
}

}  // namespace engine
