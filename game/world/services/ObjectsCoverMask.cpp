/*
 * Collects the names of the scene objects that pass the draw-order test, and writes them to and
 * reads them from a stream. Names are kept in a set, so objects sharing a name count as one, and
 * one of them passing is enough.
 */
#include "game/world/services/ObjectsCoverMask.h"

#include <memory>
#include <vector>

#include "game/logic/EngineAccess.h"
#include "game/logic/PictureTests.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/services/ServiceStreams.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game::kv_engine {

void ObjectsCoverMask::make(const KelvaneScene& scene) { make_from(scene); }

void ObjectsCoverMask::make_from(const KelvaneSceneFace& scene)
{
    talvo::ProfileBlock block("ObjectsCoverMask::make");
    names_.clear();
    std::vector<std::shared_ptr<RenderableSceneObjectFace>> live;
    copy_ordered_objects_to_vector(live, scene);
    for (const std::shared_ptr<RenderableSceneObjectFace>& object : live)
        if (is_above_in_draw_order(live, object))
            names_.insert(object->name());
}

void ObjectsCoverMask::save(talvo::io::OStream& stream) const
{
    stream.write_value(record_version);
    stream.write_value(static_cast<std::int32_t>(names_.size()));
    for (const std::string& name : names_)
        stream.write_string(name);
}

void ObjectsCoverMask::load(talvo::io::IStream& stream)
{
    // Cleared before the first read, so a failure in the version or the count also leaves the set
    // empty. The version is read only to move past it.
    names_.clear();
    service_io::read<std::int32_t>(stream);
    const std::uint32_t count = service_io::read_count(stream, sizeof(std::uint32_t));
    try {
        for (std::uint32_t i = 0; i < count; ++i)
            names_.insert(service_io::read_string(stream));
    } catch (...) {
        // Names read before the failure are dropped, so a damaged record never leaves part of a
        // set.
        names_.clear();
        throw;
    }
}

} // namespace talvo::kiln_game::kv_engine
