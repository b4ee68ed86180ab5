// Animation data: parsed and built into a controller, or refused.
#include "engine/core/JsonText.h"
#include "engine/render/AnimatorController.h"
#include "tests/fuzz/FuzzSetup.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    auto j = ParseJsonText(fuzz::Text(data, size));
    if (j) {
        auto controller = AnimatorController::FromJson(*j, "Animations");
        // Text that parses may still be refused as a controller. One that is built has each of its
        // states looked up by name; the results are dropped, as only a crash counts.
        if (controller)
            for (const auto& layer : (*controller)->layers())
                for (const auto& clip : layer.states) (void)(*controller)->Find(clip.name());
    }
    fuzz::Forget();
    return 0;
}
