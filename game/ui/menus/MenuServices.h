#pragma once
// What every menu screen asks of the app-wide services, each looked up on every use so nothing is held
// across a scene load: the button sound, analytics events, the game mode, the scene change, and the
// network check with its message. Without a facade nothing is logged and the mode reads Normal; without a
// sound service nothing is heard.

#include <functional>
#include <string>
#include <string_view>

#include "game/stage/StageEnums.h"

namespace engine {
class Object;
}

namespace game {

class IStageFacade;

namespace menus {

// The "Connection error" message's title and text: keys of the localisation table, with the English
// text for a build without the table.
inline constexpr std::string_view ConnectionErrorTitleKey = "ConnectionError";
inline constexpr std::string_view ConnectionErrorTitle = "Connection error";
inline constexpr std::string_view ConnectionErrorTextKey = "CheckNetwork";
inline constexpr std::string_view ConnectionErrorText = "Please check your network connection.";

void PlaySound(std::string_view name);
void PlayButtonSound();
IStageFacade* Facade();
void LogEvent(std::string_view name);
void LogEvent(std::string_view name, std::string_view parameter, int value);
GameMode CurrentGameMode();
void SetGameMode(GameMode mode);
// A scene change behind the black fade. When the scene cannot be loaded the screen stays as it was and
// `onFailed` runs (unless `caller` is gone by then), so the screen can take taps again.
void FadeTo(std::string_view scene, float duration);
void FadeTo(std::string_view scene, float duration, const engine::Object* caller, std::function<void()> onFailed);
// True when the network is reachable; otherwise shows the "Connection error" message, in the language
// being played, and answers false.
bool CheckNetwork();
// The text of a key in the language being played, or `fallback` when the table does not have the key.
std::string Text(std::string_view key, std::string_view fallback);

}  // namespace menus
}  // namespace game
