/*
 * Tells the engine's reflection which members scene and prefab JSON may set and under which keys,
 * and registers the enum and the Wave record those members need, so a key renamed here must be
 * renamed in the JSON of the loader tests too.
 */
#include "SceneFixture.h"

namespace scenetest {

void Holder::Reflect(engine::TypeInfo<Holder>& t) {
    t.Base<engine::Behaviour>()
        .Field("count", &Holder::count)
        .Field("speed", &Holder::speed)
        .Field("label", &Holder::label)
        .Field("size", &Holder::size)
        .Field("offset", &Holder::offset)
        .Field("tint", &Holder::tint)
        .Field("target", &Holder::target)
        .Field("peer", &Holder::peer)
        .Field("templ", &Holder::templ)
        .Field("waves", &Holder::waves)
        .Property("awakeCount", [](const Holder& h) { return h.awakeCount; })
        .Method("Add", [](Holder& h, int n) {
            h.count += n;
            return h.count;
        });
}

FINBITE_REGISTER(engine::RegisterEnum<Size>("SceneTestSize", {{"Small", Size::Small}, {"Normal", Size::Normal}, {"Big", Size::Big}}))
FINBITE_REGISTER(engine::RegisterRecord<Wave>("SceneTestWave", [](engine::RecordInfo<Wave>& r) {
    r.Field("count", &Wave::count).Field("every", &Wave::every).Field("spawnAt", &Wave::spawnAt);
}))
FINBITE_REGISTER_COMPONENT(Holder)

void OptionalHolder::Reflect(engine::TypeInfo<OptionalHolder>& t) {
    // Only target is optional: a path that names no object leaves it empty and the scene still
    // loads.
    t.Field("target", &OptionalHolder::target).Field("required", &OptionalHolder::required).Optional("target");
}
FINBITE_REGISTER_COMPONENT(OptionalHolder)

}  // namespace scenetest
