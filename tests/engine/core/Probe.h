#pragma once
// A behaviour that writes every callback it receives into a shared log, with hooks to act inside them.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace enginetest {

struct Log {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    void Clear() { lines.clear(); }
};

class Probe : public engine::Behaviour {
public:
    std::string id = "?";
    Log* log = nullptr;
    std::function<void(Probe&)> onAwake, onEnable, onStart, onUpdate, onFixedUpdate, onLateUpdate, onDisable, onDestroy;

    void Awake() override { Note("Awake", onAwake); }
    void OnEnable() override { Note("OnEnable", onEnable); }
    void Start() override { Note("Start", onStart); }
    void FixedUpdate() override { Note("FixedUpdate", onFixedUpdate); }
    void Update() override { Note("Update", onUpdate); }
    void LateUpdate() override { Note("LateUpdate", onLateUpdate); }
    void OnDisable() override { Note("OnDisable", onDisable); }
    void OnDestroy() override { Note("OnDestroy", onDestroy); }

private:
    void Note(const char* what, const std::function<void(Probe&)>& hook) {
        if (log) log->Add(id + ":" + what);
        if (hook) hook(*this);
    }
};

// Adds a probe with the given id to an object.
inline Probe* AddProbe(engine::GameObject& g, const std::string& id, Log& log) {
    // The log and id must be in place before Awake, which AddComponent may deliver at once.
    auto p = std::make_unique<Probe>();
    p->id = id;
    p->log = &log;
    return static_cast<Probe*>(g.AddComponent(std::move(p)));
}

}  // namespace enginetest
