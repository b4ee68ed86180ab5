#pragma once
// Ref<T>: a non-owning handle to a GameObject or a component.
//
// It reads as empty once its target has been freed (at the end of the frame in which it was
// destroyed), so game code can hold references to other objects without ever touching freed memory.

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: implicit, like a pointer
    Ref(T* target) : _life(target ? target->LifeRecord() : nullptr) {}  // NOLINT: implicit on purpose
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT

    // The target, or nullptr once it has been freed.
    T* get() const {
        if (!_life || !_life->target) return nullptr;
        return static_cast<T*>(_life->target);
    }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferenced an empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }

    // Live and not marked for destruction.
    bool IsAlive() const { return engine::IsAlive(_life); }

    void reset() { _life.reset(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    std::shared_ptr<detail::Life> _life;
};

}  // namespace engine
