#pragma once
// IStageSpawner: a fish spawner placed under the stage manager, as the stage manager's set-up aid
// (FetchSpawnFishs) reaches it.

namespace game {

class IStageSpawner {
public:
    virtual ~IStageSpawner() = default;

    // Takes the spawner's template fish from its own children.
    virtual void Fetch() = 0;
};

}  // namespace game
