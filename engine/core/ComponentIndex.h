#pragma once
// ComponentIndex: every component of a world, listed by its exact type, so that finding objects by
// type visits the components of the types asked for instead of every object and every component.
//
// A component joins when it is added to an object and leaves when it is freed (its destructor takes
// it out). Each exact type has one list in creation order; a query for a type T is answered from the
// lists of the exact types that are T or derive from it, decided once per pair of types with a
// dynamic_cast on one member. Lists keep holes where components went and close them up when holes
// are more than half, so adding and removing cost a constant on average.

#include <cstddef>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;

namespace detail {
struct ComponentList {
    std::vector<Component*> items;  // creation order; null where a component has gone
    std::size_t holes = 0;
};
}  // namespace detail

class ComponentIndex {
public:
    using TypeTest = bool (*)(const Component&);

    ComponentIndex() = default;
    ComponentIndex(const ComponentIndex&) = delete;
    ComponentIndex& operator=(const ComponentIndex&) = delete;
    // Every component still listed is let go (it no longer points at a list).
    ~ComponentIndex();

    void Add(Component& component);
    // Called by the component's destructor.
    static void Remove(Component& component);

    // The lists whose exact type passes `is` (the query type's own test), for the query `type`.
    const std::vector<detail::ComponentList*>& ListsFor(const std::type_info& type, TypeTest is);

    // Components listed, for tests.
    std::size_t size() const;

private:
    struct Query {
        std::vector<detail::ComponentList*> matches;
        std::vector<detail::ComponentList*> undecided;  // empty when last looked at: no member to test
        std::size_t examined = 0;                        // lists of _lists looked at so far
    };

    std::vector<std::unique_ptr<detail::ComponentList>> _lists;
    std::unordered_map<std::type_index, detail::ComponentList*> _byType;
    std::unordered_map<std::type_index, Query> _queries;
};

}  // namespace engine
