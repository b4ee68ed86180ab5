#pragma once
// SystemLanguage: the player's language, by its English name ("English", "Indonesian", "Thai",
// "Vietnamese", "ChineseSimplified", ...; "Unknown" when the system does not say or the language is not
// one we name). The game picks its text by it.
//
// Current() is never null. The headless default answers "English", so a headless run reads the same
// everywhere; the desktop installs a LocaleSystemLanguage, and tests a FixedSystemLanguage. An
// implementation destroyed while current hands back to the headless one.

#include <atomic>
#include <string>
#include <string_view>

namespace engine {

class SystemLanguage {
public:
    static constexpr std::string_view kUnknown = "Unknown";

    SystemLanguage() = default;
    virtual ~SystemLanguage();
    SystemLanguage(const SystemLanguage&) = delete;
    SystemLanguage& operator=(const SystemLanguage&) = delete;

    static SystemLanguage& Current();
    // Null puts the headless default back.
    static void SetCurrent(SystemLanguage* language);

    // The language of a POSIX locale name ("id_ID.UTF-8", "th_TH", "vi", "en_GB.UTF-8@euro") or a
    // language tag ("pt-BR", "zh-Hant-TW"); "Unknown" for "C", "POSIX", an empty or unknown code.
    static std::string FromLocale(std::string_view locale);

    virtual std::string Name() const = 0;

private:
    static inline std::atomic<SystemLanguage*> s_current = nullptr;
};

}  // namespace engine
