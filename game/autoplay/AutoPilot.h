#pragma once
// AutoPilot: a bot that plays a stage through the same input a person gives. Every frame (a late hook
// of the world) it looks at the stage — the player's position, size and state, every fish with its size,
// position and velocity, the play-area limits — and queues the next frame's input on a ScriptedInput:
// swipes of the primary pointer, the Space key for the dash, a double tap for the inhale. It never moves
// anything itself and calls no game operation; the game cannot tell it from a finger.
//
// Steering by swipe: the player fish swims toward a target point that moves six times the finger's world
// travel per frame (at most 3 units). The bot keeps its finger down and drags it so that the target stays a
// little more than 3 units ahead of the fish in the wanted heading (full speed), lifting and pressing again
// elsewhere when the finger would leave the screen. Presses start on empty screen below the HUD's top bar
// and never come within the double-tap window of the previous press unless a double tap is meant.
//
// Strategy: the nearest fish it may eat (size class no bigger than its own, poisonous and puffer fish only
// when nothing else is left), aiming its mouth at the prey; away from bigger fish and monsters inside a
// danger radius that grows with their size and speed, sliding along the walls; a dash to catch close prey
// or to escape; the inhale when several edible fish are in front and the skin can.
//
// The sea: mines, jellyfish and oysters about to snap are dangers like mouths (a mine or a shell kills, a
// sting only carries the fish off); pearls, bubbles and starfish are prizes, each worth what it gives
// this fish now (a pearl its experience, a shield only while none is up). When a bite, a mine or a shell
// can no longer be swum away from, it taps one of the HUD's item buttons as a player would: the fury when
// the meals in view grow the fish past the biter or clear the stage, else the shield.
//
// Goals: on a bonus stage every meal of the stage's kind counts, so it chases what counts — any fish alike,
// starfish, or the pearls of open oysters (keeping out of an oyster's mouth when it is about to snap shut);
// in time attack it goes for starfish when the clock runs low. The goal is read off the HUD's counters.
//
// In joystick mode it drags a finger from its press point the way it wants to go. While the game is
// frozen (the first stage's tutorial, a pause) it taps the button that lets it run again (one bound to
// CloseTutorial or ResumeTouched).
//
// A person's handicaps can be laid on it (Handicap::Person): it then sees the sea as it was a reaction
// time ago, its heading wanders off the one it means by a slowly changing error, and it sees only what the
// camera shows — a fish that swims off screen is remembered where it was heading for a moment and then
// forgotten, a monster off screen is known only for the few seconds after it appeared behind its warning
// mark or was last seen. Everything else (what it wants, how it steers) is the same bot, so the two
// bots side by side show what the handicaps cost.
//
// Main thread only. The world and the input must outlive the bot.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Ref.h"
#include "game/stage/StageEnums.h"

namespace engine {
class Camera;
class UIButton;
class ScriptedInput;
class World;
}  // namespace engine

namespace game {

class Fish;
class GameManager;
class Item;
class PearlController;
class PlayerController;

class AutoPilot {
public:
    // The swim target is kept this far ahead of the fish: a little beyond the 3 units at which the fish
    // reaches full speed.
    static constexpr float Lead = 3.4f;
    // Finger travel (world units) up to which the game sees no reversal of the swipe.
    static constexpr float QuietTravel = 0.038f;
    // Screen pixels kept between the finger and the screen's edges.
    static constexpr float EdgeMargin = 24.f;
    // Presses start below this share of the screen height (the HUD's top bar is above).
    static constexpr float TouchableHeight = 0.81f;
    // Seconds a new press waits after the previous one (the game's double-tap window is 0.2 s).
    static constexpr float PressGap = 0.25f;
    // Share of a full ability bar the bot waits for before inhaling (the game needs a half).
    static constexpr float InhaleCharge = 0.55f;
    // Edible fish in front of the mouth that make an inhale worth it.
    static constexpr int InhaleCrowd = 2;
    // Seconds ahead within which a touch of a mouth, a mine or a shell that no heading avoids calls for
    // an item button (a tap takes two frames to land).
    static constexpr float RescueHorizon = 0.25f;

    // A person's shortcomings; the defaults are none (the perfect bot).
    struct Handicap {
        float reactionSeconds = 0.f;  // decisions use the sea as it was this long ago
        float aimErrorDegrees = 0.f;  // typical error of the heading swum (its standard deviation)
        float aimDriftSeconds = 0.6f; // how long an aim error lasts before it has changed
        bool seesOffScreen = true;    // false: only what the camera shows, and a short memory of it
        float memorySeconds = 1.f;    // how long a fish off screen is remembered
        float monsterNoticeSeconds = 3.f;  // how long a monster off screen is known after its mark
        std::uint64_t seed = 1;       // the handicaps' own draws (the game's random stream is left alone)

        // A person: a quarter of a second of reaction, aim off by about 14 degrees, no view beyond the screen.
        static Handicap Person(std::uint64_t seed);
        bool any() const { return reactionSeconds > 0.f || aimErrorDegrees > 0.f || !seesOffScreen; }
    };

    // What the bot has done so far.
    struct Stats {
        int presses = 0;
        int dashes = 0;
        int inhales = 0;
        int taps = 0;  // interface taps (the tutorial)
        int shields = 0;  // the HUD's shield button
        int furies = 0;   // the HUD's fury button
    };

    AutoPilot(engine::World& world, engine::ScriptedInput& input);
    AutoPilot(engine::World& world, engine::ScriptedInput& input, Handicap handicap);
    // Removes the hook and lets go of everything held.
    ~AutoPilot();
    AutoPilot(const AutoPilot&) = delete;
    AutoPilot& operator=(const AutoPilot&) = delete;

    // Looks at the stage and queues the next frame's input. The world's late hook calls it every frame.
    void Tick();

    const Stats& stats() const { return _stats; }
    const Handicap& handicap() const { return _handicap; }

private:
    // One fish as the bot sees it this frame.
    struct Seen {
        const Fish* fish = nullptr;
        glm::vec2 position{0.f};
        glm::vec2 velocity{0.f};  // world units per second, as observed
        FishSize size = FishSize::Small;
        float radius = 0.5f;
        bool poisonous = false;
        glm::vec2 mouth{0.f};   // where it bites
        float mouthRadius = 0.2f;
        bool puffer = false;    // puffs up when an equal or bigger player comes near
        float pufferReach = 0.f;
        bool puffedUp = false;  // touching it hurts
    };
    // What the stage's goal makes worth chasing.
    struct Goal {
        bool anyFishCounts = false;  // a bonus stage counting fish: a minnow is worth a grouper
        float starfishWeight = 0.f;  // a starfish against a small meal; 0: not worth a detour
        float pearlWeight = 0.f;
    };
    // A starfish or pearl to take.
    struct Pickup {
        const Item* item = nullptr;
        glm::vec2 position{0.f};
        glm::vec2 velocity{0.f};
        float weight = 0.f;
        float takeableFor = 1.0e9f;  // seconds left (an open oyster's pearl goes when it shuts)
    };
    // An oyster as watched over time: when it opened, and the least time it stays open.
    struct Oyster {
        glm::vec2 position{0.f};
        float biteRadius = 0.5f;
        bool open = false;
        bool biting = false;
        double openSince = -1.0;
        double shutSince = -1.0;
        float leastOpen = 1.f;
        std::uint64_t frame = 0;
    };
    // Somewhere a bite waits: nearer than `core` is a bite (or a puff); the bot keeps `soft` more room.
    struct Danger {
        glm::vec2 position, velocity;
        float core;
        float soft;
        bool lethal = true;  // a sure bite, a mine, a shell; not a turn that may come, spines or a sting
        FishSize size = FishSize::Monster;  // what bites (a fish's size class; a mine or shell bites any size)
        float margin = 0.f;  // room `core` keeps beyond the touch itself
    };
    // A mine or a jellyfish as the bot sees it this frame.
    struct Hazard {
        glm::vec2 position{0.f};
        glm::vec2 velocity{0.f};
        float radius = 0.4f;
        bool mine = false;
    };
    // An item button of the HUD the bot may tap.
    enum class ItemButton { None, Shield, Fury };
    struct Plan {
        glm::vec2 heading{0.f};  // unit vector, or zero to stay
        const Fish* prey = nullptr;
        const Item* pickup = nullptr;
        glm::vec2 aim{0.f};
        float threatCloseness = 0.f;  // 0 far .. 1 touching
        bool dash = false;
        bool inhale = false;
        ItemButton use = ItemButton::None;  // a button to tap now: nothing else saves the fish
    };
    // Steps of a double tap still to send, one a frame.
    enum class TapStep { None, Lift, FirstDown, FirstUp, SecondDown };

    void Observe(const PlayerController& player);
    // The goal counters, the starfish and pearls in play, and the oysters.
    void ObserveGoals();
    // Oysters whose bite is on or about to be.
    void AddOysterDangers(std::vector<Danger>& dangers, float bodyRadius) const;
    // Mines and jellyfish in play, with their drift.
    void ObserveSea();
    void AddItemDangers(std::vector<Danger>& dangers, float bodyRadius) const;
    // The least gap, at `pos` `t` seconds from now, to touching a lethal danger of `list` (negative: touching).
    static float LethalGap(const std::vector<Danger>& list, glm::vec2 pos, float t);
    // What an item the goal does not count is worth to this fish now, against a small meal (0: nothing).
    float PrizeWeight(const Item& item) const;
    // The button that saves the fish from the lethal dangers it cannot swim away from along `heading`,
    // or None. `edibleInView` is the experience a fury would bring.
    ItemButton RescueButton(const PlayerController& player, const std::vector<Danger>& dangers, glm::vec2 heading,
                            float speed, float edibleInView) const;
    // The HUD's button bound to `method`, shown and enabled, or null.
    const engine::UIButton* FindItemButton(ItemButton which) const;
    // Taps a button: lifts the steering finger first (a frame), then clicks. True while it is busy.
    bool DriveItemButton(ItemButton wanted);
    float FishWeight(FishSize fish, FishSize player) const;
    // Where to wait when nothing worth chasing is in reach: above the oyster likeliest to open next when
    // pearls count; nowhere in particular otherwise.
    std::optional<glm::vec2> GoalWaitPoint() const;
    Plan Decide(const PlayerController& player, const GameManager& gm) const;
    void DriveSwipe(const PlayerController& player, const engine::Camera& camera, const Plan& plan);
    void DriveJoystick(const PlayerController& player, const engine::Camera& camera, const Plan& plan);
    bool DriveDoubleTap(const PlayerController& player, const Plan& plan);
    void HandleFrozenGame();
    // The handicaps: what a person would see of this frame's sea (AutoPilotHandicap.cpp), and the error
    // of the heading a person would swim.
    void Perceive(const engine::Camera& camera);
    glm::vec2 Misaim(glm::vec2 heading);

    // Pointer helpers; each sends at most one event.
    void Press(glm::vec2 at, const PlayerController& player);
    void Lift();
    bool CanPress(const PlayerController& player) const;
    // A free point of the touchable screen with room to drag along `screenDir`.
    glm::vec2 PressPoint(glm::vec2 screenDir) const;
    bool OnWidget(glm::vec2 screen) const;
    bool InsideScreen(glm::vec2 screen) const;

    engine::World& _world;
    engine::ScriptedInput& _input;
    int _hook = 0;
    Stats _stats;
    Handicap _handicap;

    bool _down = false;
    glm::vec2 _pointer{0.f};
    glm::vec2 _pressPoint{0.f};  // joystick mode: where the finger went down
    double _lastPressTime = -1.0e9;
    // The game's reference headings of the swipe, mirrored: a finger move against them turns the fish.
    float _lastX = 0.f;
    float _lastY = 1.f;
    TapStep _tap = TapStep::None;
    int _idleFrames = 0;

    // Steering sign: -1 while the fish swims away from its target (poison inverts the controls).
    float _steerSign = 1.f;
    float _speedFactor = 1.f;  // the fish's speed factor: 1, 1.3 sped up, -1 poisoned
    int _steerVotes = 0;
    glm::vec2 _lastPlayerPos{0.f};
    glm::vec2 _lastTargetDir{0.f};
    bool _havePlayerPos = false;

    const Fish* _prey = nullptr;
    glm::vec2 _lastHeading{0.f};
    std::vector<Seen> _seen;
    struct Track {
        glm::vec2 position{0.f};
        glm::vec2 velocity{0.f};
        std::uint64_t frame = 0;
    };
    std::map<const Fish*, Track> _tracks;
    std::map<const Fish*, float> _puffers;  // each fish's puffer reach (0: not a puffer)
    int _frozenFrames = 0;  // frames the game has been frozen

    Goal _goal;
    std::vector<Pickup> _pickups;
    std::map<const Item*, Track> _pickupTracks;
    std::map<const PearlController*, Oyster> _oysters;
    const Item* _pickup = nullptr;

    // What the prizes are worth depends on the fish: its stage's experience factor, its shield.
    float _experienceFactor = 1.f;
    bool _shielded = false;
    std::vector<Hazard> _hazards;
    std::map<const Item*, Track> _hazardTracks;
    ItemButton _pendingButton = ItemButton::None;  // lifted the finger; clicks next frame
    double _lastButtonTime = -1.0e9;

    // What a handicapped bot has seen: snapshots of the sea by time, each fish's last sight on screen.
    struct Snapshot {
        double time = 0.0;
        std::vector<Seen> seen;
        std::vector<Pickup> pickups;
    };
    struct Sighting {
        Seen seen;
        double lastOnScreen = -1.0e9;
        double firstSeen = 0.0;
        std::uint64_t frame = 0;
    };
    std::deque<Snapshot> _history;
    std::map<const Fish*, Sighting> _sightings;
    std::mt19937_64 _handicapRandom;
    float _aimError = 0.f;  // radians, now
};

}  // namespace game
