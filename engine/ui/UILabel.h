#pragma once
// UILabel: a widget that shows a line (or lines) of text in its rectangle.
//
//   text, font, fontSize   what is shown, in which font asset (empty: the default), how tall a line is in
//                          interface units
//   alignment              Left, Center or Right within the rectangle; vertically the text is centred
//   overflow               ShrinkContent: text wider (or taller) than the rectangle is drawn smaller to fit;
//                          ClampContent: it wraps at the rectangle's width and is cut at its edges;
//                          ResizeFreely: the rectangle takes the text's size (at the layout pass, or at once
//                          through SetText)
//   effectStyle, effectColor  an outline in the effect colour
//   key                    a Localization key: when set, the label shows Localization::Get(key) when it is
//                          enabled and whenever the language changes (leave it empty for labels game code
//                          writes)
//   keyArguments           the values of the key's placeholders, as texts: "StageNumber" ("Stage {0}")
//                          with ["12"] shows "Stage 12", or "ด่าน 12" in Thai. A text that reads as a
//                          number is formatted as one, so "{0:00}" with ["5"] shows "05".
//
// Text is measured with TextMeasure::Current(), as the backend will draw it, at fontSize treated as pixels:
// sizes are interface units. The colour is the widget's colour.

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/RenderList.h"
#include "engine/ui/TextFormat.h"
#include "engine/ui/UIWidget.h"

namespace engine {

template <class T>
class TypeInfo;
class TextMeasure;

enum class UILabelOverflow { ShrinkContent, ClampContent, ResizeFreely };
enum class UILabelEffect { None, Outline };

class UILabel : public UIWidget {
public:
    static void Reflect(TypeInfo<UILabel>& t);

    std::string text;
    std::string font;
    float fontSize = 24.f;
    TextAlign alignment = TextAlign::Center;
    UILabelOverflow overflow = UILabelOverflow::ShrinkContent;
    UILabelEffect effectStyle = UILabelEffect::None;
    Color effectColor = Color::Black();
    std::string key;
    std::vector<std::string> keyArguments;

    void SetText(std::string value);
    // SetText(TextFormat::Format(format, args...)): "x{0}", "{0:00}:{1:00}", "{0:N0}".
    template <class... A>
    void SetFormat(std::string_view format, const A&... args) {
        SetText(TextFormat::Format(format, args...));
    }
    // Sets the key (with no arguments) and shows its text now.
    void SetKey(std::string value);
    // For texts that scene data may give either way: a key of the Localization tables is shown as SetKey
    // shows it (and follows the language); anything else is shown as it is, with no key.
    void SetKeyOrText(std::string value);
    // Sets the key and the values of its placeholders, and shows its text now; the text follows the
    // language like that of any keyed label: SetKeyFormat("NewTimeAdded", 2, 5).
    template <class... A>
    void SetKeyFormat(std::string value, const A&... args) {
        SetKeyArguments(std::move(value), {TextFormat::PlainText(TextFormat::ToArg(args))...});
    }
    void SetKeyArguments(std::string value, std::vector<std::string> arguments);

    // The text's size at fontSize, in interface units (lines split at '\n').
    glm::vec2 printedSize() const;
    // How much the text is shrunk to fit (1 unless ShrinkContent has to).
    float shrinkFactor() const;

    void UpdateLayout() override;
    void Draw(RenderList& out, const DrawContext& context) const override;

    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnInvalidate() override;

private:
    void Localize();

    // The last measurement, reused while the text, font, size and measurer are the same.
    mutable std::string _measuredText, _measuredFont;
    mutable float _measuredSize = -1.f;
    mutable const TextMeasure* _measuredWith = nullptr;
    mutable glm::vec2 _measured{0.f};
};

}  // namespace engine
