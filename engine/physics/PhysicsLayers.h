#pragma once
// PhysicsLayers: the game's named layers (GameObject::layer, 0..31) and which pairs of layers touch.
//
// The table comes from the resource file Physics/Layers.json (assets/Resources/Physics/Layers.json):
//
//   {
//     "layers": { "Default": 0, "FishBody": 1, "FishMouth": 3, "Item": 7 },   // name -> number, 0..31
//     "ignore": [                                                              // pairs that never touch
//       ["FishMouth", "FishMouth"],
//       ["Item", ["FishMouth", "Item"]]                                       // one side may list several
//     ]
//   }
//
// Every pair of layers touches unless an "ignore" entry names it (both orders: the table is symmetric).
// Each entry is [A, B], where A and B are a layer name or a list of names, and stands for every pair of
// A x B. Layer 0 is named "Default" unless the file names it otherwise. Both keys are optional; comments
// are allowed. Scene files may give an object's "layer" by one of these names (docs/scene-format.md).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {

class PhysicsLayers {
public:
    static constexpr int kCount = 32;
    // Where the game's table lives, under a resource root's "Resources" folder (without the extension).
    static constexpr std::string_view kResourcePath = "Physics/Layers";

    // Only "Default" (layer 0) named; every layer touches every layer.
    PhysicsLayers();

    // Reads a table from the text of a layers file; the error says what is wrong and where in the file.
    static Result<PhysicsLayers> Parse(std::string_view text);
    // The game's table, read from the resource roots on first use and again whenever the roots change.
    // No file: the default table. A bad file: one error line naming the file and the reason, then the
    // default table. Safe to call from a loading thread.
    static std::shared_ptr<const PhysicsLayers> Project();
    // Why the game's table was refused ("<file>: <reason>"), or empty when it was read or is absent.
    // Scene data that names a layer reports this rather than an unknown name.
    static std::string ProjectError();

    // The layer with that name, if any.
    std::optional<int> Find(std::string_view name) const;
    // The layer's name, or "" for an unnamed layer or a number outside 0..31.
    std::string_view NameOf(int layer) const;
    // The names given, in layer order, separated by ", " (for messages).
    std::string NameList() const;

    // Whether colliders on the two layers may touch; a number outside 0..31 touches every layer.
    bool Touches(int a, int b) const {
        if (!Valid(a) || !Valid(b)) return true;
        return (_masks[static_cast<std::size_t>(a)] >> b) & 1u;
    }
    void SetTouches(int a, int b, bool touch);
    // Bit b of Mask(a) is set when layers a and b touch; a number outside 0..31 has every bit set.
    std::uint32_t Mask(int layer) const {
        return Valid(layer) ? _masks[static_cast<std::size_t>(layer)] : 0xFFFFFFFFu;
    }

    static bool Valid(int layer) { return layer >= 0 && layer < kCount; }

private:
    std::array<std::string, kCount> _names;
    std::array<std::uint32_t, kCount> _masks;
};

}  // namespace engine
