#pragma once
// FixedSystemLanguage: a SystemLanguage that always answers the name it was given (the headless
// default's "English", or a test playing an Indonesian device).

#include <string>

#include "engine/platform/SystemLanguage.h"

namespace engine {

class FixedSystemLanguage final : public SystemLanguage {
public:
    explicit FixedSystemLanguage(std::string name);

    std::string Name() const override;

private:
    std::string _name;
};

}  // namespace engine
