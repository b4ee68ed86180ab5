/*
 * Keeps one score per board and stage in Prefs and shows one board at a time as a list of rows.
 * Awake subscribes to the event that announces a new stage manager; each manager then gets an end
 * handler that reports its score under the mode current at that moment. On the display side,
 * Present records the board and shows the panel, and Refresh builds the rows once and rewrites
 * their texts each time. _shownBoard decides what the rows and the mode label read.
 */
#include "game/services/LeaderboardScreen.h"

#include <string>

#include "engine/core/Instantiate.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextFormat.h"
#include "engine/ui/UIGrid.h"
#include "game/services/AdsvertMachine.h"
#include "game/stage/GameManager.h"
#include "game/state/AudiosName.h"
#include "game/state/CommonDefine.h"
#include "game/state/SoundManager.h"

namespace game {

namespace {

// Stage 3 of the normal board gives "Leaderboard_Normal_3". Scores already saved are found by this
// exact text, so changing the format would lose them.
std::string Key(std::string_view board, int stage) {
    return "Leaderboard_" + std::string(board) + "_" + std::to_string(stage);
}

void ButtonSound() {
    if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(AudiosName::SE_BUTTON);
}

GameMode ModePlayed() {
    const IStageFacade* facade = AdsvertMachine::Find();
    return facade ? facade->CurrentGameMode() : GameMode::Normal;
}

}  // namespace

// Every mode other than TimeAttack shares the "Normal" board.
std::string LeaderboardScreen::BoardFor(GameMode mode) {
    return mode == GameMode::TimeAttack ? "TimeAttack" : "Normal";
}

void LeaderboardScreen::Awake() {
    if (_panel.IsAlive()) _panel->SetActive(false);
    if (_rowTemplate.IsAlive()) _rowTemplate->SetActive(false);
    engine::Leaderboard::SetCurrent(this);
    CommonDefine::SpawnGameManager.Add(this, &LeaderboardScreen::OnStageBorn);
}

void LeaderboardScreen::OnDestroy() {
    // Must mirror the Add in Awake, or the event would keep a handler to a destroyed screen.
    CommonDefine::SpawnGameManager.Remove(this, &LeaderboardScreen::OnStageBorn);
    engine::Leaderboard* self = this;
    // The slot is given back only if this screen still holds it, so a later one that replaced it
    // stays current.
    if (&engine::Leaderboard::Current() == self) engine::Leaderboard::SetCurrent(nullptr);
}

void LeaderboardScreen::OnStageBorn(GameManager* stage) {
    if (!stage) return;
    // The handler lives in the stage manager's event and goes with it; this screen is held by reference.
    const engine::Ref<LeaderboardScreen> self(this);
    // The flag passed to the handler is ignored, so the score is reported however the stage ended.
    stage->OnGameEnd.Add([self, stage](bool) {
        if (LeaderboardScreen* screen = self.get(); screen && self.IsAlive())
            screen->ReportScore(BoardFor(ModePlayed()), stage->CurrentStage(), stage->GetScore());
    });
}

std::optional<std::int64_t> LeaderboardScreen::Best(std::string_view board, int entry) const {
    const std::string key = Key(board, entry);
    // A stage with no saved score gives nullopt, which keeps it distinct from a stored score of 0.
    if (!engine::Prefs::HasKey(key)) return std::nullopt;
    return engine::Prefs::GetInt(key);
}

void LeaderboardScreen::Store(std::string_view board, int entry, std::int64_t score) {
    // Prefs holds an int, so larger scores are capped instead of wrapping: 3,000,000,000 is saved
    // as 2,147,483,647.
    engine::Prefs::SetInt(Key(board, entry), static_cast<int>(std::min<std::int64_t>(score, INT32_MAX)));
}

void LeaderboardScreen::ShowLeaderboard() {
    Show(BoardFor(ModePlayed()));
}

void LeaderboardScreen::Present(std::string_view board) {
    // Set before the panel check and before Refresh, which reads it for the label and for every
    // row.
    _shownBoard = std::string(board);
    if (!_panel.IsAlive()) return;
    _panel->SetActive(true);
    Refresh();
}

bool LeaderboardScreen::IsShowing() const {
    return _panel.IsAlive() && _panel->activeSelf();
}

void LeaderboardScreen::SwitchModeTouched() {
    ButtonSound();
    Show(_shownBoard == "TimeAttack" ? "Normal" : "TimeAttack");
}

void LeaderboardScreen::CloseTouched() {
    ButtonSound();
    if (_panel.IsAlive()) _panel->SetActive(false);
}

std::string LeaderboardScreen::RowText(int stage) const {
    const std::optional<std::int64_t> best = Best(_shownBoard, stage);
    return engine::TextFormat::Format(engine::Localization::Get("LeaderboardRow"), stage) + "   " +
           (best ? engine::TextFormat::Thousands(*best) : std::string("-"));
}

void LeaderboardScreen::Refresh() {
    if (_modeLabel.IsAlive())
        _modeLabel->SetKey(_shownBoard == "TimeAttack" ? "LeaderboardTimeAttack" : "LeaderboardNormal");
    // The rows are built at the first showing and reused afterwards; switching boards changes only
    // their texts. While the template or its parent is missing the list stays empty, and the next
    // showing tries again.
    if (_rowLabels.empty() && _rowTemplate.IsAlive() && _rows.IsAlive()) {
        for (int stage = 1; stage <= Stages; ++stage) {
            engine::GameObject* row = engine::Instantiate(*_rowTemplate, &_rows->transform());
            if (!row) break;
            row->name = "Stage_" + std::to_string(stage);
            // Awake switched the template off, so each copy is switched on explicitly.
            row->SetActive(true);
            // An entry is added even when the row has no label, because a row's position in the
            // list stands for its stage.
            _rowLabels.emplace_back(row->GetComponent<engine::UILabel>());
        }
        // Laid out once, after all the rows exist.
        if (auto* grid = _rows->GetComponent<engine::UIGrid>()) grid->Reposition();
    }
    // Index 0 is stage 1, hence the + 1; the last index, 39, is stage 40.
    for (std::size_t i = 0; i < _rowLabels.size(); ++i)
        if (_rowLabels[i].IsAlive()) _rowLabels[i]->SetText(RowText(static_cast<int>(i) + 1));
}

void LeaderboardScreen::Reflect(engine::TypeInfo<LeaderboardScreen>& t) {
    using L = LeaderboardScreen;
    // The reflected Best returns -1 where the C++ one returns nullopt.
    t.Field("_panel", &L::_panel)
        .Field("_modeLabel", &L::_modeLabel)
        .Field("_rowTemplate", &L::_rowTemplate)
        .Field("_rows", &L::_rows)
        .Property("ShownBoard", [](const L& l) { return l.ShownBoard(); })
        .Property("IsShowing", &L::IsShowing)
        .Method("ShowLeaderboard", &L::ShowLeaderboard)
        .Method("SwitchModeTouched", &L::SwitchModeTouched)
        .Method("CloseTouched", &L::CloseTouched)
        .Method("RowText", &L::RowText)
        .Method("Best", [](const L& l, std::string board, int stage) { return l.Best(board, stage).value_or(-1); });
}

FINBITE_REGISTER_COMPONENT(LeaderboardScreen)

}  // namespace game
