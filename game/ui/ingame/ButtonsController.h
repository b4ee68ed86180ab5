#pragma once
// ButtonsController: the HUD's three item buttons (stun every fish, fury, shield). A tap gives the item
// to the player at once; each button gives it eight times per loading of the stage and then goes away
// until the stage is loaded again. While the stage runs, one button now and then pulses to draw the
// eye.
//
// The rewarded-video route (AdRewardVideo, for a control the scene may bind to it) asks the ads facade
// for a video; while it plays the game is paused and a RewardVideoListener on this object, holding the
// item asked for, waits for the facade's answer. A watched video gives that item (Reward); it does not
// count toward the eight. When no video can be shown the player is told so in a message box.
//
// The three stage thresholds are declared for the record only: the buttons show on every stage.
// Main thread only.

#include <array>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "game/services/RewardVideoListener.h"
#include "game/stage/StageEnums.h"

namespace game {

class ButtonsController : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<ButtonsController>& t);

    // ---- fields, in declaration order ----
    engine::Ref<engine::GameObject> _btnStun;
    engine::Ref<engine::GameObject> _btnFurry;
    engine::Ref<engine::GameObject> _btnShield;
    static constexpr int LevelStunRequired = 11;
    static constexpr int LevelFurryRequired = 17;
    static constexpr int LevelShieldRequired = 23;
    static constexpr int TotalUsedFree = 8;
    int TimeUsedStun = 0;
    int TimeUsedFurry = 0;
    int TimeUsedShield = 0;

    // The effect templates a stun loads by path.
    static constexpr std::string_view ParticleStunPath = "Prefaps/ParticleStun";
    static constexpr std::string_view ExplosionPath = "Prefaps/Explosion";

    // The attention pulse: a whole number of seconds in [3, 8) between pulses, six pulses of 0.2 s each
    // way to 1.1 times the button's scale, then 1.5 s more.
    static constexpr int PulseWaitMin = 3;
    static constexpr int PulseWaitEnd = 8;
    static constexpr float PulseScale = 1.1f;
    static constexpr float PulseLegSeconds = 0.2f;
    static constexpr int PulseLegs = 12;
    static constexpr float AfterPulseSeconds = 1.5f;

    // What the player is told when no video can be shown (the table's texts when it has them).
    static constexpr std::string_view NoticeTitle = "Notice";
    static constexpr std::string_view VideoUnavailableText = "Video unavailable! Please check your connection!";

    // ---- taps ----
    void ItemStunTouched();
    void ItemFurryTouched();
    void ItemShieldTouched();

    // ---- video route ----
    // Asks for a video that grants the item `type` (ItemStun, ItemFurry or ItemShield).
    void AdRewardVideo(RewardType type);
    // The video's result, through the listener: a watched video gives the item it was asked for.
    void Reward(bool isComplete);

protected:
    void Start() override;

private:
    engine::Routine ShowAndDrawAttention();
    // Gives the item to the player at once (the third step of a tap, and a granted video).
    void ApplyItem(RewardType item);
    // Counts a tap's use; the eighth hides the button for the rest of the stage.
    void CountUse(int& used, const engine::Ref<engine::GameObject>& button);
    static void LogEvent(std::string_view eValue, std::string_view pValue = {}, int iValue = 0);
    // The listener of the request in flight, if any (at most one: a later request takes it over).
    RewardVideoListener* Listener() const;
    void DropListener(RewardVideoListener& listener);

    // The buttons in the order the attention pulse picks from: stun, shield, fury.
    std::array<engine::Ref<engine::GameObject>, 3> Listed() const { return {_btnStun, _btnShield, _btnFurry}; }
};

}  // namespace game
