/*
 * Unlists a dying component so its index list drops the pointer.
 */
#include "engine/core/Component.h"

#include "engine/core/ComponentIndex.h"

namespace engine {

Component::~Component() { ComponentIndex::Remove(*this); }

}  // namespace engine
