/*
 * Looks up the locale name in the environment, without caching it, and lets FromLocale turn it
 * into the language name.
 */
#include "engine/platform/LocaleSystemLanguage.h"

#include <cstdlib>

namespace engine {

std::string LocaleSystemLanguage::LocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) return value;
    return {};
}

std::string LocaleSystemLanguage::Name() const {
    return FromLocale(LocaleName());
}

}  // namespace engine
