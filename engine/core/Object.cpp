/*
 * Gives each object a unique id and the life record whose clearing empties its handles on
 * destruction.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint64_t> g_nextId{1};
}

Object::Object() : _life(std::make_shared<detail::Life>()), _id(g_nextId.fetch_add(1)) { _life->target = this; }

Object::~Object() {
    _life->target = nullptr;
    _life->destroying = true;
}

}  // namespace engine
