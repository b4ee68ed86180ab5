// The layer table: any text is read or refused; a table read answers every question about it.
#include "engine/physics/PhysicsLayers.h"
#include "tests/fuzz/FuzzSetup.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    auto table = PhysicsLayers::Parse(fuzz::Text(data, size));
    if (!table) return 0;
    (void)table->NameList();
    for (int a = -1; a <= PhysicsLayers::kCount; ++a) {
        (void)table->NameOf(a);
        (void)table->Mask(a);
        // The table is symmetric whatever the file said.
        for (int b = -1; b <= PhysicsLayers::kCount; ++b)
            if (table->Touches(a, b) != table->Touches(b, a)) __builtin_trap();
    }
    return 0;
}
