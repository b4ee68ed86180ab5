// The title as the game loads it, beside the global interface the services fill.

#include "game/ui/menus/TitleManager.h"
#include "tests/game/ui/menus/MenuSceneFixture.h"

namespace {

using TitleSceneTest = finbite_test::MenuSceneFixture;

TEST_F(TitleSceneTest, TheRankingButtonOpensTheLeaderboard) {
    Load("Title");
    engine::Transform* board = global->transform().Find("Leaderboard/Panel");
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->gameObject().activeSelf());
    _rt->world.FindObjectOfType<game::TitleManager>()->RankingTouched();
    Frames(1);
    EXPECT_TRUE(board->gameObject().activeSelf());
}

}  // namespace
