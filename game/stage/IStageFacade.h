#pragma once
// IStageFacade: the app-wide ads and analytics service as the stage manager uses it: logging a named
// event with one integer parameter, and the game mode chosen on the title screen. The service
// implements it; the stage manager looks it up among the loaded and kept objects on each use, so a run
// without the service logs nothing and plays in normal mode.

#include <string_view>

#include "game/stage/StageEnums.h"

namespace game {

class IStageFacade {
public:
    virtual ~IStageFacade() = default;

    virtual void LogEvent(std::string_view eValue, std::string_view pValue, int iValue) = 0;
    virtual GameMode CurrentGameMode() const = 0;
};

}  // namespace game
