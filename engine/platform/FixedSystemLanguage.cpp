/*
 * Stores the name by moving it in and returns a copy on request.
 */
#include "engine/platform/FixedSystemLanguage.h"

#include <utility>

namespace engine {

FixedSystemLanguage::FixedSystemLanguage(std::string name) : _name(std::move(name)) {}

std::string FixedSystemLanguage::Name() const {
    return _name;
}

}  // namespace engine
