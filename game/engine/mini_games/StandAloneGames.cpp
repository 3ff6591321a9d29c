/*
 * Free helpers that mini-game code uses to reach the scene's hint, input-lock and resource objects
 * and to build hint markers and fade pictures. The finders cast what they look up to the interface
 * wanted, so a missing object or one of another type gives null or no action. The marker maker is
 * the only state kept between calls.
 */
#include "game/engine/mini_games/StandAloneGames.h"

#include <utility>

#include "framework/graphics/MemoryImage.h"
#include "game/engine/interface/HintRenderables.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineFaces.h"
#include "game/world/objects/SceneObjectEffects.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "studio/kiln_gui/controls/Control.h"

namespace talvo::kiln_game::kv_engine {
namespace {

HintMarkerMaker& marker_maker()
{
    // Built empty at the first call, so it can be set even during static initialisation of another
    // source.
    static HintMarkerMaker maker;
    return maker;
}

} // namespace

void set_quad_corners(ImageRenderable& picture, const Position (&corners)[4])
{
    // Corner i becomes quad point i, so the caller's order decides the shape.
    PointF quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = {corners[i].x, corners[i].y};
    picture.set_quad(quad);
}

// Returns the former maker so that the caller can put it back; an empty one restores the
// HintRenderable default.
HintMarkerMaker set_hint_marker_maker(HintMarkerMaker maker) { return std::exchange(marker_maker(), std::move(maker)); }

std::shared_ptr<HintMarkerFace> make_hint_marker()
{
    if (!marker_maker())
        return std::make_shared<HintRenderable>();
    return marker_maker()();
}

// The raw pointer does not keep the object alive.
HintHandlerFace* find_hint_handler_holder(const logic::BaseGame* game)
{
    if (!game)
        return nullptr;
    return dynamic_cast<HintHandlerFace*>(find_hint_game_object(*game).get());
}

void enable_scene_input(const logic::BaseScene* scene, bool enable)
{
    if (!scene)
        return;
    if (auto* lock = dynamic_cast<SceneInputLockFace*>(find_scene_input_handler(*scene).get()))
        lock->enable_input(enable, 0);
}

KelvaneSceneFace* engine_scene(const logic::BaseSceneObject& object)
{
    return dynamic_cast<KelvaneSceneFace*>(object.scene());
}

std::shared_ptr<SceneResourcesObject> stand_alone_resources(const logic::BaseSceneObject& object)
{
    return object_scene_resources(&object);
}

bool resources_ready(const logic::BaseSceneObject& object)
{
    const std::shared_ptr<SceneResourcesObject> resources = stand_alone_resources(object);
    // Equal counts mean ready, so 0 of 0 passes, while no resources object gives false.
    return resources && resources->loaded_count() == resources->resources_count();
}

std::shared_ptr<AlphaFaderImageRenderable> make_control_fader(talvo::kiln::Control& control, float from, float to,
                                                              float seconds, std::function<void()> on_end)
{
    // Taken once, here: later changes to the control do not show in the fade.
    std::shared_ptr<Kiln::Image> snapshot = talvo::kiln::create_control_image(control);
    auto fader = std::make_shared<AlphaFaderImageRenderable>(std::move(snapshot), 0, from, to, seconds, true);
    // The snapshot is drawn in a render layer, which lies where the control's
    // own layer does: the control's place in its layer, not on the screen.
    fader->set_position(control.position());
    fader->on_complete = std::move(on_end);
    return fader;
}

} // namespace talvo::kiln_game::kv_engine
