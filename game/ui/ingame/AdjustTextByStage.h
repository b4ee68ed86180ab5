#pragma once
// AdjustTextByStage: gives the label on its own object the text of the stage being played, from a list
// with one entry per stage (entry i for stage i + 1). An entry that is a key of the localisation table
// shows in the language being played; any other entry is shown as written. A stage beyond the list keeps
// the label's scene text. Runs once, when its object starts.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/ui/UILabel.h"

namespace game {

class AdjustTextByStage : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<AdjustTextByStage>& t);

    // ---- fields, in declaration order ----
    std::vector<std::string> _listTexts;
    engine::Ref<engine::UILabel> _label;

protected:
    void Start() override;
};

}  // namespace game
