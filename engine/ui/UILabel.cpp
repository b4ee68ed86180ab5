/*
 * Measures, fits, localizes and draws the text of a label. Text arrives through SetText or from
 * Localize, which looks up the key when it is set, when the label is enabled and when the language
 * changes. printedSize caches the measurement that shrinkFactor and UpdateLayout build on, and
 * Draw turns the result into one text command with its clip rectangle. OnInvalidate drops the
 * cache.
 */
#include "engine/ui/UILabel.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/core/Reflection.h"
#include "engine/ui/Localization.h"

namespace engine {

void UILabel::Reflect(TypeInfo<UILabel>& t) {
    RegisterEnum<TextAlign>(
        "TextAlign", {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}});
    RegisterEnum<UILabelOverflow>("UILabelOverflow", {{"ShrinkContent", UILabelOverflow::ShrinkContent},
                                                      {"ClampContent", UILabelOverflow::ClampContent},
                                                      {"ResizeFreely", UILabelOverflow::ResizeFreely}});
    RegisterEnum<UILabelEffect>("UILabelEffect",
                                {{"None", UILabelEffect::None}, {"Outline", UILabelEffect::Outline}});
    t.Base<UIWidget>()
        .Field("text", &UILabel::text)
        .Field("font", &UILabel::font)
        .Field("fontSize", &UILabel::fontSize)
        .Field("alignment", &UILabel::alignment)
        .Field("overflow", &UILabel::overflow)
        .Field("effectStyle", &UILabel::effectStyle)
        .Field("effectColor", &UILabel::effectColor)
        .Field("key", &UILabel::key)
        .Field("keyArguments", &UILabel::keyArguments)
        .Property("printedSize", &UILabel::printedSize)
        .Method("SetText", [](UILabel& l, const std::string& value) { l.SetText(value); })
        .Method("SetKey", [](UILabel& l, const std::string& value) { l.SetKey(value); })
        .Method("SetKeyOrText", [](UILabel& l, const std::string& value) { l.SetKeyOrText(value); })
        .Method("SetKeyArguments", [](UILabel& l, const std::string& value, const std::vector<std::string>& arguments) {
            l.SetKeyArguments(value, arguments);
        });
}
FINBITE_REGISTER_COMPONENT(UILabel)

void UILabel::SetText(std::string value) {
    // The key is left as it was, so on a label that has one the next Localize replaces this text.
    text = std::move(value);
    if (overflow == UILabelOverflow::ResizeFreely) UpdateLayout();
}

void UILabel::SetKey(std::string value) {
    key = std::move(value);
    // Cleared before Localize, or the new key's text would be formatted with the old key's values.
    keyArguments.clear();
    Localize();
}

void UILabel::SetKeyArguments(std::string value, std::vector<std::string> arguments) {
    key = std::move(value);
    keyArguments = std::move(arguments);
    Localize();
}

void UILabel::SetKeyOrText(std::string value) {
    if (!value.empty() && Localization::Exists(value)) return SetKey(std::move(value));
    // Without a key Localize returns at once, so a language change leaves the plain text alone.
    key.clear();
    keyArguments.clear();
    SetText(std::move(value));
}

glm::vec2 UILabel::printedSize() const {
    const TextMeasure& measure = TextMeasure::Current();
    // The fields are public and can be written directly, so the cache is checked against their
    // values instead of relying on a setter to reset it.
    if (_measuredWith == &measure && _measuredSize == fontSize && _measuredText == text &&
        _measuredFont == font)
        return _measured;
    glm::vec2 size(0.f);
    std::size_t lines = 0, from = 0;
    // The <= lets a trailing newline count as a line: "a\n" has two. Empty text also passes once,
    // but its height is set to 0 below.
    while (from <= text.size()) {
        const std::size_t nl = std::min(text.find('\n', from), text.size());
        // An empty line adds height but no width, so it is not measured.
        if (nl > from)
            size.x = std::max(size.x, measure.Measure(text.substr(from, nl - from), font, fontSize).x);
        ++lines;
        from = nl + 1;
    }
    // Three lines at fontSize 24 give a height of 72, whatever height the measurer reports.
    size.y = text.empty() ? 0.f : fontSize * static_cast<float>(lines);
    _measuredWith = &measure;
    _measuredSize = fontSize;
    _measuredText = text;
    _measuredFont = font;
    _measured = size;
    return size;
}

float UILabel::shrinkFactor() const {
    if (overflow != UILabelOverflow::ShrinkContent) return 1.f;
    const glm::vec2 p = printedSize();
    float k = 1.f;
    // The smaller ratio wins so that both sides fit: text of 300 x 48 in a 200 x 24 rectangle gets
    // min(0.67, 0.5) = 0.5. A negative width counts as 0, and testing p.x first avoids dividing by
    // zero.
    if (p.x > width && p.x > 0.f) k = std::min(k, std::max(width, 0.f) / p.x);
    if (p.y > height && p.y > 0.f) k = std::min(k, std::max(height, 0.f) / p.y);
    return k;
}

void UILabel::UpdateLayout() {
    if (overflow != UILabelOverflow::ResizeFreely) return;
    const glm::vec2 p = printedSize();
    width = p.x;
    // Empty text measures 0 high, so the rectangle keeps the height of one line.
    height = std::max(p.y, fontSize);
}

void UILabel::OnInvalidate() {
    // A null measurer never matches the current one, which forces a new measurement even if text,
    // font and size are unchanged.
    _measuredWith = nullptr;
    UpdateLayout();
}

void UILabel::Draw(RenderList& out, const DrawContext& ctx) const {
    if (text.empty()) return;
    const glm::vec4 r = localRect();
    const float midY = (r.y + r.w) * 0.5f;
    // The anchor follows the alignment: left edge, right edge or middle of the rectangle.
    const float x = alignment == TextAlign::Left    ? r.x
                    : alignment == TextAlign::Right ? r.z
                                                    : (r.x + r.z) * 0.5f;
    DrawText d;
    d.text = text;
    d.font = font;
    // The shrink factor is applied to the font size here, so the fontSize field keeps its set
    // value.
    d.size = fontSize * shrinkFactor() * ctx.pixelScale;
    d.position = glm::vec2(ctx.toScreen.Apply({x, midY, 0.f}));
    d.align = alignment;
    d.middle = true;
    d.color = {color.r, color.g, color.b, ctx.alpha};
    if (effectStyle == UILabelEffect::Outline)
        d.outline = Color{effectColor.r, effectColor.g, effectColor.b, effectColor.a * ctx.alpha};
    d.clip = ctx.clip;
    if (overflow == UILabelOverflow::ClampContent) {
        d.maxWidth = width * std::hypot(ctx.toScreen.a, ctx.toScreen.b);
        // Cut at the label's own rectangle too (inside whatever its panels cut).
        glm::vec2 lo(1e30f), hi(-1e30f);
        // All corners are transformed and bounded, so a rotated label is cut at the upright box
        // around it, not at its slanted edges.
        for (const glm::vec3& c : localCorners()) {
            const glm::vec2 q(ctx.toScreen.Apply(c));
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
        if (d.clip) {
            // Intersects with the panels' clip: the larger of the lower bounds and the smaller of
            // the upper ones.
            lo = glm::max(lo, glm::vec2(d.clip->x, d.clip->y));
            hi = glm::min(hi, glm::vec2(d.clip->x + d.clip->width, d.clip->y + d.clip->height));
        }
        // Rectangles that do not overlap leave hi below lo; with lo.x 120 and hi.x 100 the width
        // becomes 0 instead of -20.
        d.clip = ClipRect{lo.x, lo.y, std::max(0.f, hi.x - lo.x), std::max(0.f, hi.y - lo.y)};
    }
    out.Text(std::move(d));
}

void UILabel::Localize() {
    if (key.empty()) return;
    if (keyArguments.empty()) {
        // With no arguments the text skips formatting, so its braces stay as Localization returned
        // them.
        text = Localization::Get(key);
    } else {
        std::vector<TextFormat::Arg> args;
        args.reserve(keyArguments.size());
        for (const std::string& a : keyArguments) args.push_back(TextFormat::ParseArg(a));
        text = TextFormat::FormatArgs(Localization::Get(key), args);
    }
    // Only this overflow mode derives the rectangle from the text, so only it needs a new layout.
    if (overflow == UILabelOverflow::ResizeFreely) UpdateLayout();
}

void UILabel::OnEnable() {
    Localization::onLocalize().Add(this, &UILabel::Localize);
    // Catches up with a language change that came while the label was disabled and not subscribed.
    Localize();
}

void UILabel::OnDisable() {
    Localization::onLocalize().Remove(this, &UILabel::Localize);
}

}  // namespace engine
