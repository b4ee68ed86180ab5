#pragma once
// MessageBox: a system dialog with a title, a text and an OK button (errors the player must see,
// such as a save that could not be written).
//
// Every Show is recorded in the "messages" trace as {"title", "text"}, whatever the implementation
// does with it. Current() is never null: until a window backend installs its own, the headless
// default only records. Implementations are not owned by MessageBox; one that is destroyed while
// current hands back to the headless default, so Current() never dangles.

#include <atomic>
#include <string_view>

namespace engine {

class MessageBox {
public:
    MessageBox() = default;
    virtual ~MessageBox();
    MessageBox(const MessageBox&) = delete;
    MessageBox& operator=(const MessageBox&) = delete;

    static MessageBox& Current();
    // Null puts the headless default back.
    static void SetCurrent(MessageBox* messageBox);

    // Records, then presents. A live implementation blocks until the player dismisses the box.
    void Show(std::string_view title, std::string_view text);

protected:
    // `title` and `text` are valid UTF-8.
    virtual void Present(std::string_view title, std::string_view text) = 0;

private:
    static inline std::atomic<MessageBox*> s_current = nullptr;
};

}  // namespace engine
