#pragma once
// Object: the root of everything that lives in a scene (game objects and their components).
//
// Every object carries a shared life record. Handles (Ref<T>, tweens, routines) keep the record,
// never the object: when the object is freed the record's target is cleared, so a handle to a
// destroyed object reads as empty instead of dangling.

#include <cstdint>
#include <memory>

namespace engine {

class Object;

namespace detail {
struct Life {
    Object* target = nullptr;  // cleared when the object is freed
    bool destroying = false;   // set the moment Destroy is called; the object is freed at the end of the frame
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint64_t GetInstanceID() const { return _id; }

    // True from the moment Destroy was called on this object (or an ancestor) until it is freed.
    bool IsDestroying() const { return _life->destroying; }

    // The shared life record; handles hold it to learn whether this object still exists.
    const std::shared_ptr<detail::Life>& LifeRecord() const { return _life; }

private:
    friend class World;
    void MarkDestroying() { _life->destroying = true; }

    std::shared_ptr<detail::Life> _life;
    std::uint64_t _id;
};

// True if the life record still names a live object that is not being destroyed.
inline bool IsAlive(const std::shared_ptr<detail::Life>& life) {
    return life && life->target && !life->destroying;
}

}  // namespace engine
