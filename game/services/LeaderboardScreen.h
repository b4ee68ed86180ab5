#pragma once
// LeaderboardScreen: the desktop's leaderboard: each stage's best score in normal play and in time
// attack, kept in the saved store ("Leaderboard_<board>_<stage>"), and a screen that lists the forty
// stages of one board. It lives in the global interface object. It records a stage's score whenever a
// stage ends (the stage manager announces itself; its end event carries the moment), under the board of
// the game mode being played. The stage's rank button and the title's leaderboard button open it
// (IStageLeaderboard); its mode button switches boards, its close button hides it. Main thread.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/platform/Leaderboard.h"
#include "engine/ui/UILabel.h"
#include "game/stage/IStageLeaderboard.h"
#include "game/stage/StageEnums.h"

namespace game {

class GameManager;

class LeaderboardScreen : public engine::Behaviour, public engine::Leaderboard, public IStageLeaderboard {
public:
    static void Reflect(engine::TypeInfo<LeaderboardScreen>& t);

    static constexpr int Stages = 40;
    static std::string BoardFor(GameMode mode);

    // ---- fields (scene data) ----
    engine::Ref<engine::GameObject> _panel;
    engine::Ref<engine::UILabel> _modeLabel;
    // Copied once per stage under _rows (a grid), at the first showing.
    engine::Ref<engine::GameObject> _rowTemplate;
    engine::Ref<engine::GameObject> _rows;

    // ---- IStageLeaderboard: the board of the mode being played ----
    void ShowLeaderboard() override;
    // Bound to the screen's buttons.
    void SwitchModeTouched();
    void CloseTouched();

    std::optional<std::int64_t> Best(std::string_view board, int entry) const override;
    const std::string& ShownBoard() const { return _shownBoard; }
    bool IsShowing() const;
    // The text of a stage's row as shown ("Stage 3   1,250", "Stage 4   -").
    std::string RowText(int stage) const;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Store(std::string_view board, int entry, std::int64_t score) override;
    void Present(std::string_view board) override;

private:
    void OnStageBorn(GameManager* stage);
    void Refresh();

    std::string _shownBoard;
    std::vector<engine::Ref<engine::UILabel>> _rowLabels;
};

}  // namespace game
