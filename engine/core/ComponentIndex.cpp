/*
 * Files components under their exact type and answers type queries with whole lists. Add and
 * Remove keep a component's list pointer and slot in step with its list, while ListsFor caches
 * verdicts per query type and examines just the lists created since that query last ran.
 */
#include "engine/core/ComponentIndex.h"

#include <algorithm>

#include "engine/core/Component.h"

namespace engine {

ComponentIndex::~ComponentIndex() {
    // A component may outlive the index; its null list pointer then makes Remove return at once.
    for (auto& list : _lists)
        for (Component* c : list->items)
            if (c) c->_indexList = nullptr;
}

void ComponentIndex::Add(Component& component) {
    if (component._indexList) return;
    detail::ComponentList*& list = _byType[std::type_index(typeid(component))];
    if (!list) {
        _lists.push_back(std::make_unique<detail::ComponentList>());
        list = _lists.back().get();
    }
    component._indexList = list;
    component._indexSlot = list->items.size();
    list->items.push_back(&component);
}

void ComponentIndex::Remove(Component& component) {
    detail::ComponentList* list = component._indexList;
    if (!list) return;
    // Nulling instead of erasing keeps the slots of the other members valid.
    list->items[component._indexSlot] = nullptr;
    component._indexList = nullptr;
    ++list->holes;
    // With 40 entries, 20 holes are not enough (40 > 40 fails); the 21st compacts the list to 19.
    if (list->holes > 16 && list->holes * 2 > list->items.size()) {
        // Closes the holes, keeping the order, and renumbers what is left.
        std::erase(list->items, nullptr);
        for (std::size_t i = 0; i < list->items.size(); ++i) list->items[i]->_indexSlot = i;
        list->holes = 0;
    }
}

const std::vector<detail::ComponentList*>& ComponentIndex::ListsFor(const std::type_info& type, TypeTest is) {
    Query& q = _queries[std::type_index(type)];
    for (; q.examined < _lists.size(); ++q.examined) q.undecided.push_back(_lists[q.examined].get());
    // A list is decided by any one member: every member has the same exact type.
    std::erase_if(q.undecided, [&](detail::ComponentList* list) {
        const auto member = std::find_if(list->items.begin(), list->items.end(), [](Component* c) { return c != nullptr; });
        // A list holding only holes stays undecided until a later query finds a member in it.
        if (member == list->items.end()) return false;
        if (is(**member)) q.matches.push_back(list);
        return true;
    });
    return q.matches;
}

std::size_t ComponentIndex::size() const {
    std::size_t n = 0;
    for (const auto& list : _lists) n += list->items.size() - list->holes;
    return n;
}

}  // namespace engine
