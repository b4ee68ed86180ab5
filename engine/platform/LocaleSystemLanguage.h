#pragma once
// LocaleSystemLanguage: the language of the process's locale, as POSIX picks the locale for messages:
// the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty. Read on every call, so a
// change of the environment shows at once.

#include <string>

#include "engine/platform/SystemLanguage.h"

namespace engine {

class LocaleSystemLanguage final : public SystemLanguage {
public:
    // The locale name in effect for messages, or empty when none of the variables is set.
    static std::string LocaleName();

    std::string Name() const override;
};

}  // namespace engine
