#pragma once
// Event<Args...>: a multicast callback list, the engine's equivalent of a C# event.
//
//     Event<int> scored;
//     auto id = scored.Add([](int points) { ... });
//     scored.Add(this, &Hud::OnScored);      // later: scored.Remove(this, &Hud::OnScored);
//     scored.Raise(10);                     // or scored(10)
//
// Handlers run in the order they were added. Changing the list from inside a handler is safe: a handler
// removed during a raise is not called later in that raise, and one added during a raise waits for the
// next. A handler may raise the same event again, and may even destroy the event. A handler added as
// (object, method) whose object is an engine Object is skipped once that object has been freed, so a
// component that forgets to unsubscribe is never called on freed memory.
// Main thread only: there is no lock.

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class... Args>
class Event {
    static_assert((!std::is_rvalue_reference_v<Args> && ...),
                  "an argument can be handed to several handlers only if it is not moved into them");

public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;  // 0 is never a valid id

    Event() = default;
    ~Event() { Release(); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&& other) noexcept : _state(std::move(other._state)) {}
    Event& operator=(Event&& other) noexcept {
        if (this != &other) {
            Release();
            _state = std::move(other._state);
        }
        return *this;
    }

    // Returns the id to remove it with; an empty function adds nothing and returns 0.
    Id Add(Handler handler) {
        if (!handler) return 0;
        return Push(std::move(handler), nullptr, {}, nullptr);
    }

    // Calls obj->method(args...). The same pair may be added more than once; each Add needs a Remove.
    // A null object or method adds nothing and returns 0.
    template <class T, class C>
    requires std::is_convertible_v<T*, C*> Id Add(T* obj, void (C::*method)(Args...)) {
        if (!obj || !method) return 0;
        C* target = obj;
        return Push([target, method](Args... args) { (target->*method)(std::forward<Args>(args)...); },
                    target, std::any(method), LifeOf(obj));
    }
    template <class T, class C>
    requires std::is_convertible_v<T*, const C*> Id Add(T* obj, void (C::*method)(Args...) const) {
        if (!obj || !method) return 0;
        const C* target = obj;
        return Push([target, method](Args... args) { (target->*method)(std::forward<Args>(args)...); },
                    target, std::any(method), LifeOf(obj));
    }

    // True if a handler was removed.
    bool Remove(Id id) {
        if (!_state || id == 0) return false;
        for (auto& e : _state->entries)
            if (e->live && e->id == id) return Drop(*e);
        return false;
    }

    // Removes the most recently added handler with this object and method, like removing from a C# delegate.
    template <class T, class C>
    requires std::is_convertible_v<T*, C*>
    bool Remove(T* obj, void (C::*method)(Args...)) {
        C* target = obj;
        return RemovePair(target, method);
    }
    template <class T, class C>
    requires std::is_convertible_v<T*, const C*>
    bool Remove(T* obj, void (C::*method)(Args...) const) {
        const C* target = obj;
        return RemovePair(target, method);
    }

    void Raise(Args... args) {
        if (!_state) return;
        // Our own hold on the list: a handler may destroy or move this event while it runs.
        std::shared_ptr<State> state = _state;
        const std::size_t count =
            state->entries.size();  // handlers added from here on wait for the next raise
        ++state->raising;
        struct Done {
            State& s;
            ~Done() {
                if (--s.raising == 0) s.Compact();
            }
        } done{*state};
        for (std::size_t i = 0; i < count && !state->dead; ++i) {
            // Entries are never freed while raising (removal only marks them), so this stays valid
            // even if a handler's Add makes the vector grow.
            Entry* e = state->entries[i].get();
            if (!e->live) continue;
            if (e->life && !e->life->target) {
                state->Drop(*e);
                continue;
            }
            e->handler(args...);
        }
    }
    void operator()(Args... args) { Raise(args...); }

    void Clear() {
        if (!_state) return;
        for (auto& e : _state->entries) e->live = false;
        _state->dirty = true;
        if (_state->raising == 0) _state->Compact();
    }

    // Handlers that would be called by a raise now.
    std::size_t Count() const {
        if (!_state) return 0;
        std::size_t n = 0;
        for (const auto& e : _state->entries)
            if (e->live && !(e->life && !e->life->target)) ++n;
        return n;
    }

private:
    struct Entry {
        Id id = 0;
        Handler handler;
        const void* owner = nullptr;  // the object of an (object, method) pair
        std::any method;              // its member pointer, kept to find the pair again on Remove
        std::shared_ptr<detail::Life> life;
        bool live = true;
    };

    struct State {
        std::vector<std::unique_ptr<Entry>> entries;
        Id nextId = 1;
        int raising = 0;
        bool dead = false;  // the event was destroyed or overwritten during a raise
        bool dirty = false;

        bool Drop(Entry& e) {
            e.live = false;
            dirty = true;
            if (raising == 0) Compact();
            return true;
        }
        void Compact() {
            if (!dirty) return;
            std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return !e->live; });
            dirty = false;
        }
    };

    template <class T>
    static std::shared_ptr<detail::Life> LifeOf(T* obj) {
        if constexpr (std::is_base_of_v<Object, std::remove_cv_t<T>>)
            return obj->LifeRecord();
        else
            return nullptr;
    }

    Id Push(Handler handler, const void* owner, std::any method, std::shared_ptr<detail::Life> life) {
        if (!_state) _state = std::make_shared<State>();
        auto e = std::make_unique<Entry>();
        e->id = _state->nextId++;
        e->handler = std::move(handler);
        e->owner = owner;
        e->method = std::move(method);
        e->life = std::move(life);
        const Id id = e->id;
        _state->entries.push_back(std::move(e));
        return id;
    }

    template <class Owner, class Method>
    bool RemovePair(Owner* target, Method method) {
        if (!_state || !target || !method) return false;
        auto& entries = _state->entries;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            Entry& e = **it;
            if (!e.live || e.owner != static_cast<const void*>(target)) continue;
            const Method* stored = std::any_cast<Method>(&e.method);
            if (stored && *stored == method) return Drop(e);
        }
        return false;
    }

    bool Drop(Entry& e) { return _state->Drop(e); }

    void Release() {
        if (_state) _state->dead = true;
        _state.reset();
    }

    std::shared_ptr<State> _state;
};

}  // namespace engine
