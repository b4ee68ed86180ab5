/*
 * Shows a message through the current implementation, falling back to a headless one that displays
 * nothing. Show cleans both strings once, records them and passes the same cleaned copies to
 * Present.
 */
#include "engine/platform/MessageBox.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "engine/platform/SafeText.h"

namespace engine {

namespace {

class HeadlessMessageBox final : public MessageBox {
protected:
    void Present(std::string_view, std::string_view) override {}
};

MessageBox& Headless() {
    static HeadlessMessageBox* box = new HeadlessMessageBox;  // never destroyed: usable during shutdown
    return *box;
}

}  // namespace

MessageBox::~MessageBox() {
    MessageBox* self = this;
    // Succeeds only while this box is still current, so destroying an old box does not uninstall
    // its replacement.
    s_current.compare_exchange_strong(self, nullptr);
}

MessageBox& MessageBox::Current() {
    MessageBox* current = s_current.load();
    return current ? *current : Headless();
}

void MessageBox::SetCurrent(MessageBox* messageBox) {
    s_current.store(messageBox);
}

void MessageBox::Show(std::string_view title, std::string_view text) {
    const std::string t = ValidUtf8(title);
    const std::string body = ValidUtf8(text);
    // Recorded before Present, which may block until the player dismisses the box.
    Trace::Record(Trace::kMessages, {{"title", t}, {"text", body}});
    Present(t, body);
}

}  // namespace engine
