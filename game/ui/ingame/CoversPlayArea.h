#pragma once
// CoversPlayArea: marks a piece of the in-game interface that hides the sea under it: a piece of the top
// bar (the growth and ability bars, the score, the pause button), the bonus goal panel, the dash button,
// an item button. The player fish is kept out from under every piece that is shown, so that the player
// always sees it, at every screen shape (the pieces are measured where their anchors put them).
//
// A piece of the top bar (`AcrossTheTop`) hides the whole width of the screen down to its lowest edge:
// the gaps between the bar's pieces are too narrow to show a fish, and a bar the fish could slip into
// between two pieces would only catch it.

#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UICamera.h"

namespace engine {
class World;
}

namespace game {

class CoversPlayArea : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<CoversPlayArea>& t);

    bool AcrossTheTop = false;

    // What the shown pieces of the world's interfaces hide, as rectangles of the screen (min x, min y,
    // max x, max y; 0 to 1 from the bottom-left): one band across the top for the top bar's pieces, then
    // one rectangle for each other piece.
    static std::vector<glm::vec4> CoveredViewport(engine::World& world);

    // This piece's rectangle of the screen (its shown widgets and theirs below it), if any is shown.
    bool ViewportRect(glm::vec4& rect) const;

private:
    const engine::UICamera* Camera() const;

    mutable engine::Ref<engine::UICamera> _camera;
};

}  // namespace game
