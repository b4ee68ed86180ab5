#pragma once
// Species: everything the painter needs to draw one kind of fish, read from a species file
// (assets/fish/*.fish). The file is plain "key = value" lines; '#' starts a comment. Unknown keys,
// repeated keys and malformed values are errors, so a typo never silently falls back to a default.
//
// Proportions are fractions: body and tail lengths of the canvas width, heights of the body length,
// fin spans of the body (0 = tail joint, 1 = nose).

#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/fishgen/Rgb.h"

namespace engine::fishgen {

// What the animation set of a species holds (see AnimationSet).
enum class Kind { Fish, Puffer, Player };
// The game's size classes, in their order.
enum class SizeClass { Small = 0, Normal = 1, Big = 2, Monster = 3 };
enum class TailShape { Fork, Round, Lunate, Truncate };
enum class Pattern { None, Stripes, Spots, Band };

struct Species {
    std::string name;  // folder and file name of the output: letters, digits and '_'
    Kind kind = Kind::Fish;
    SizeClass size = SizeClass::Small;
    int index = 0;             // the two-digit number in the state names ("Move_07")
    bool facesLeft = false;    // the player's art faces left, every other fish's right
    bool poisonous = false;    // drawn with a warning glow around it
    double aspect = 0.7;       // canvas height over width

    double bodyLength = 0.6;   // of the canvas width
    double bodyHeight = 0.45;  // of the body length
    double hump = 0.1;         // where the back is highest: -1 tail .. 1 nose
    double bellyHump = 0.0;    // the same for the belly
    double belly = 1.0;        // belly depth over back height
    double blunt = 1.0;        // roundness of the nose: 0.3 pointed .. 1.6 bulldog
    double peduncle = 0.12;    // tail stalk height, of the body height
    double mouthY = 0.05;      // mouth below the midline, of the body height

    Rgb top{60, 120, 200}, bottom{200, 230, 250}, outline{20, 40, 80}, fin{90, 160, 230};
    Rgb eyeIris{40, 40, 40};

    Pattern pattern = Pattern::None;
    Rgb patternColor{255, 255, 255};
    int patternCount = 3;
    double patternWidth = 0.08;  // stripe width or spot radius, of the body length
    bool patternEdge = true;     // dark rim around stripes and spots

    TailShape tail = TailShape::Fork;
    double tailLength = 0.2;  // of the canvas width
    double tailSpread = 0.5;  // half the tail's height, of the body height

    double dorsalStart = 0.3, dorsalEnd = 0.7, dorsalHeight = 0.3;  // height of the body height
    bool dorsalSpiky = false;
    double analHeight = 0.15;   // 0: no fin under the rear body
    double pectoral = 0.22;     // side fin length, of the body height

    double eyeSize = 0.13;  // radius, of the body height
    bool angry = false;     // a frowning brow
    bool teeth = false;
    double mouthSize = 1.0;
    int gills = 1;        // gill arcs behind the eye
    bool lure = false;    // a glowing lure on a stalk (anglerfish)
    int spines = 0;       // spines around the body (puffer); they grow when it inflates
};

class SpeciesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a species file; `source` names it in error messages. Throws SpeciesError.
Species ParseSpecies(std::string_view text, std::string_view source);

const char* SizeClassName(SizeClass size);

}  // namespace engine::fishgen
