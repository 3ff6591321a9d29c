#include "game/world/scene/CameraInputHandler.h"

#include <algorithm>
#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/EngineAccess.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/scene/KelvaneScene.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

CameraInputHandler::CameraInputHandler() = default;

CameraInputHandler::~CameraInputHandler() = default;

void CameraInputHandler::save(talvo::io::OStream& stream) const { stream.write_value(std::int32_t{0}); }

void CameraInputHandler::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    stream.read_value(version);
}

void CameraInputHandler::on_lb_down(bool handled)
{
    const auto* owner = dynamic_cast<const KelvaneSceneFace*>(scene());
    if (handled || !owner)
        return;
    std::vector<std::shared_ptr<RenderableSceneObjectFace>> objects;
    copy_ordered_objects_to_vector(objects, *owner);
    std::vector<std::shared_ptr<MaterialSceneObject>> materials;
    for (const auto& object : objects)
        if (auto material = std::dynamic_pointer_cast<MaterialSceneObject>(object))
            materials.push_back(std::move(material));
    // By the scenes' order, then deep level; equal ones keep the draw order.
    std::stable_sort(materials.begin(), materials.end(),
                     [](const auto& a, const auto& b) { return scene_object_order_less(true, *a, *b); });
    const math::Point2<int> point{x(), y()};
    for (auto it = materials.rbegin(); it != materials.rend(); ++it)
        if ((*it)->shown() && (*it)->inside(point)) {
            logic::scene_object_dispatcher(*this).dispatch(
                logic::ObjectAction(actions::find_camera_mode_click_material_object, *it));
            return;
        }
}

} // namespace talvo::kiln_game::kv_engine
