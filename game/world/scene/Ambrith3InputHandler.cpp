#include "game/world/scene/Ambrith3InputHandler.h"

#include <algorithm>

#include "framework/graphics/MemoryImage.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionQueries.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/PictureTests.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/inventory/InventorySlotGameObject.h"
#include "game/world/objects/ContainerSceneObjects.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/renderables/ImageEffects.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

const std::string item_in_hand_node = "root/common/item_in_hand";

} // namespace

Ambrith3InputHandler::Ambrith3InputHandler()
{
    if (design_mode()) {
        // Lists both keys in the property editor.
        kiln::KilnPropertyHolder common(item_in_hand_node, kiln::common_property_manager_id);
        common.get_string("cursor", "normal");
        common.get_string("over_container_cursor", "normal");
    }
}

Ambrith3InputHandler::~Ambrith3InputHandler() = default;

void Ambrith3InputHandler::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    KelvaneSceneInputHandler::save(stream);
}

void Ambrith3InputHandler::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    if (stream.read_value(version))
        KelvaneSceneInputHandler::load(stream);
}

void Ambrith3InputHandler::on_game_attached() { KelvaneSceneInputHandler::on_game_attached(); }

void Ambrith3InputHandler::on_game_detached()
{
    KelvaneSceneInputHandler::on_game_detached();
    if (target_contour_)
        target_contour_->remove();
    target_contour_.reset();
}

void Ambrith3InputHandler::on_update(float elapsed)
{
    KelvaneSceneInputHandler::on_update(elapsed);
    if (!target_contour_)
        return;
    const auto target = contoured_target_.lock();
    if (!item_in_hand() || !target || !target->shown()) {
        target_contour_->remove();
        target_contour_.reset();
    }
}

void Ambrith3InputHandler::on_miss_click()
{
    if (by_name_list() || by_type_list() || by_contour_list())
        play_sound_variant("miss_click");
}

void Ambrith3InputHandler::drop_contour()
{
    contoured_target_.reset();
    if (!target_contour_)
        return;
    target_contour_->remove();
    if (const auto& image = target_contour_->image()) {
        const float alpha = target_contour_->alpha();
        auto fading = std::make_shared<AlphaFaderImageRenderable>(image, target_contour_->deep_level(), alpha, 0.0f,
                                                                  alpha * contour_fade_time, true);
        fading->set_position(target_contour_->position());
        logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(fading, 0, 0));
    }
    target_contour_.reset();
}

void Ambrith3InputHandler::make_contour(MaterialSceneObject& target)
{
    const auto renderable = target.renderable();
    const std::shared_ptr<Kiln::Image> picture = renderable ? object_renderable_image(renderable.get()) : nullptr;
    if (!picture)
        return;
    // The editor is offered the contour kinds with the keys.
    const ContourStyle look = read_contour_style("item_in_hand_over_object");
    IntPoint offset{0, 0};
    const auto outline = make_outline_image(picture.get(), look.color, look.kind,
                                            static_cast<std::uint8_t>(std::clamp(look.min_alpha, 0, 255)), look.depth,
                                            look.colorize_min_alpha, &offset);
    if (!outline)
        return;
    target_contour_ =
        std::make_shared<AlphaFaderImageRenderable>(outline, target.deep_level() + 1, 0.0f, 1.0f, contour_fade_time, false);
    const Kiln::IntPoint at = target.rounded_position();
    target_contour_->set_position({at.x + offset.x, at.y + offset.y});
    logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(target_contour_, 0, 0));
}

void Ambrith3InputHandler::show_target_hint(bool remove)
{
    const std::shared_ptr<MaterialSceneObject> target = remove ? nullptr : item_target();
    std::string cursor = "normal";
    bool need_contour = false;
    const auto item = std::dynamic_pointer_cast<InventorySlotGameObject>(item_in_hand());
    if (item) {
        kiln::KilnPropertyHolder own(scene_object_path(item->owner_scene_name(), item->sub_scene_name(), item->name()),
                                     item->owner_scene_name());
        kiln::set_prop_base(own, item_in_hand_node, kiln::common_property_manager_id);
        auto* scene_face = dynamic_cast<KelvaneSceneFace*>(scene());
        if (target &&
            (dynamic_cast<const ContainerSceneObject*>(target.get()) || any_change_scene_action(*target, scene_face))) {
            cursor = own.get_string("over_container_cursor", "normal");
        } else if (!target) {
            cursor = own.get_string("cursor", "normal");
        } else {
            cursor = item->over_object_cursor(target->name());
        }
        if (target)
            if (const auto entry = item->target_properties(target->name()))
                need_contour = entry->get_bool("need_contour", false);
    }
    logic::scene_object_dispatcher(*this).dispatch(logic::SetCursorAction(cursor));
    if (!need_contour) {
        drop_contour();
        return;
    }
    if (target == contoured_target_.lock())
        return;
    contoured_target_ = target;
    if (target_contour_)
        target_contour_->remove();
    target_contour_.reset();
    make_contour(*target);
}

} // namespace talvo::kiln_game::kv_engine
