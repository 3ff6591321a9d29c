/*
 * Carries the state of lamp switches to the pictures that depend on them, through custom actions
 * and a flag. A lamp flips as soon as a matching action arrives, while a picture hearing the same
 * action only marks itself changed. The picture's next update looks the lamp up in the scene and
 * hands its state to the renderable, so it does not matter which of the two hears the action
 * first. The two picture kinds differ in the lamp they look for and the renderable they build.
 */
#include "game/world/objects/LampSceneObjects.h"

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/GameResources.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Scans in the scene's object order and stops at the first match, so a second lamp of the same
// kind is not consulted. Gives null when there is none.
template <class Lamp>
std::shared_ptr<Lamp> first_of(const logic::BaseScene& scene)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (auto lamp = std::dynamic_pointer_cast<Lamp>(scene.object_at(i)))
            return lamp;
    return {};
}

} // namespace

// Lamps.

LampSceneObject::~LampSceneObject() = default;

// The action names are not written, since the constructor of each lamp kind fixes them.
void LampSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    stream.write_value(static_cast<std::uint8_t>(on_ ? 1 : 0));
}

void LampSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    std::uint8_t on = 0;
    // The state changes only when both reads succeed, so a short record keeps the present one. Any
    // byte other than 0 means on.
    if (stream.read_value(version) && stream.read_value(on))
        on_ = on != 0;
}

void LampSceneObject::on_game_attached()
{
    logic::BaseSceneObject::on_game_attached();
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
    // The handler captures this directly, so the registration must not outlast the object;
    // registrator_ is a member and is let go on detaching.
    registrator_->add(actions::custom_action, [this](const logic::BaseAction& action) { on_action(action); });
}

void LampSceneObject::on_game_detached()
{
    logic::BaseSceneObject::on_game_detached();
    registrator_.reset();
}

void LampSceneObject::on_action(const logic::BaseAction& action)
{
    // The cast is unchecked, so anything dispatched as custom_action has to be an ActionPacket.
    // The packet's name is the kind: for the lantern "lantern_on" sets the state, while
    // "ultra_violet_on" matches neither name and changes nothing.
    const std::string& kind = static_cast<const ActionPacket&>(action).packet.name();
    if (kind == on_kind_)
        on_ = true;
    else if (kind == off_kind_)
        on_ = false;
}

std::shared_ptr<LanternSceneObject> find_lantern(const logic::BaseScene& scene)
{
    return first_of<LanternSceneObject>(scene);
}

std::shared_ptr<UltraVioletLanternSceneObject> find_ultra_violet_lantern(const logic::BaseScene& scene)
{
    return first_of<UltraVioletLanternSceneObject>(scene);
}

// Pictures that follow a lamp.

LampLitSceneObject::~LampLitSceneObject() = default;

void LampLitSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    RenderableSceneObject::save(stream);
}

void LampLitSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    if (stream.read_value(version))
        RenderableSceneObject::load(stream);
}

void LampLitSceneObject::on_game_attached()
{
    RenderableSceneObject::on_game_attached();
    // Makes the first update after attaching ask for the lamp's state, without waiting for a
    // switch action. The flag is not saved, so this also covers a loaded scene.
    lamp_changed_ = true;
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
    registrator_->add(actions::custom_action, [this](const logic::BaseAction& action) { on_action(action); });
}

void LampLitSceneObject::on_game_detached()
{
    RenderableSceneObject::on_game_detached();
    registrator_.reset();
}

void LampLitSceneObject::on_action(const logic::BaseAction& action)
{
    const std::string& kind = static_cast<const ActionPacket&>(action).packet.name();
    // Both kinds raise the same flag and the direction is not kept. An on followed by an off
    // before the next update leads to one hand-over, with the lamp's final state.
    if (kind == on_kind_ || kind == off_kind_)
        lamp_changed_ = true;
}

void LampLitSceneObject::on_update(float elapsed)
{
    RenderableSceneObject::on_update(elapsed);
    if (!lamp_changed_)
        return;
    // Lowered before the hand-over, so a switch action that arrives during it raises the flag
    // again for the next update.
    lamp_changed_ = false;
    pass_lamp_state(lamp_on());
}

std::shared_ptr<Kiln::Image> LampLitSceneObject::state_image(const ScenePictures& pictures) const
{
    return pictures.image(state_resource_id());
}

// Both picture kinds use this one beam picture; null without game resources.
std::shared_ptr<Kiln::Image> LampLitSceneObject::beam_image() const
{
    const std::shared_ptr<GameResources> resources = object_game_resources(this);
    return resources ? resources->image("lantern/lantern_ray") : nullptr;
}

// Held weakly, so a renderable can refer to the input handler without keeping it alive. Empty when
// the scene is not a KelvaneSceneFace.
std::weak_ptr<logic::BaseInputHandler> LampLitSceneObject::light_source() const
{
    const auto* owner = dynamic_cast<const KelvaneSceneFace*>(scene());
    return owner ? owner->input_handler() : nullptr;
}

void DarknessSceneObject::on_game_attached()
{
    LampLitSceneObject::on_game_attached();
    if (design_mode()) {
        kiln::KilnPropertyHolder common("root/common/darkness", kiln::common_property_manager_id);
        common.get_float("lantern_scale", 1.0f);
    }
    if (prop_holder_) {
        // Must come before the read below, which falls back on this base. With no scale of its
        // own, an object takes 1.5 if the common value is 1.5, and 1 if that is missing too.
        kiln::set_prop_base(*prop_holder_, "root/common/darkness", kiln::common_property_manager_id);
        // The holder is ours and goes before we do.
        prop_holder_->get_float("lantern_scale", 1.0f, properties::make_float_value_updater(&lantern_scale_));
    }
}

std::shared_ptr<SceneObjectRenderableInterface> DarknessSceneObject::create_renderable(const ScenePictures& pictures)
{
    // The typed pointer is kept beside the returned one so that pass_lamp_state() can reach
    // set_active() without a cast.
    darkness_renderable_ = std::make_shared<DarknessSceneObjectRenderable>(state_image(pictures), deep_level_);
    darkness_renderable_->set_light_source(light_source());
    // The scale is still its initial 1 unless on_game_attached() has read the property by now.
    darkness_renderable_->set_light(beam_image(), lantern_scale_);
    return darkness_renderable_;
}

// The lamp is looked up on each call and no pointer to it is kept, so one added or removed later
// is taken into account. No scene or no lantern counts as off.
bool DarknessSceneObject::lamp_on() const
{
    const auto lamp = scene() ? find_lantern(*scene()) : nullptr;
    return lamp && lamp->is_on();
}

void DarknessSceneObject::pass_lamp_state(bool on)
{
    if (darkness_renderable_)
        darkness_renderable_->set_active(on);
}

std::shared_ptr<SceneObjectRenderableInterface> UltraVioletSceneObject::create_renderable(const ScenePictures& pictures)
{
    // Wired to the same light source and beam picture as the darkness, but without a scale.
    uv_renderable_ = std::make_shared<UltraVioletSceneObjectRenderable>(state_image(pictures), deep_level_);
    uv_renderable_->set_light_source(light_source());
    uv_renderable_->set_light_image(beam_image());
    return uv_renderable_;
}

bool UltraVioletSceneObject::lamp_on() const
{
    const auto lamp = scene() ? find_ultra_violet_lantern(*scene()) : nullptr;
    return lamp && lamp->is_on();
}

void UltraVioletSceneObject::pass_lamp_state(bool on)
{
    if (uv_renderable_)
        uv_renderable_->set_enabled(on);
}

} // namespace talvo::kiln_game::kv_engine
