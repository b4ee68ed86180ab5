#pragma once
// IStageLeaderboard: the platform's leaderboard screen, as the stage's rank button opens it. A
// leaderboard service implements it; without one the button only plays its sound.

namespace game {

class IStageLeaderboard {
public:
    virtual ~IStageLeaderboard() = default;

    virtual void ShowLeaderboard() = 0;
};

}  // namespace game
