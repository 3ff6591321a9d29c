/*
 * Polls the hovered exit of the attached scene and swaps one fading picture to match it. Scene
 * actions choose the handler to poll, on_update() notices a change of exit name, and
 * create_shine() builds the picture from cached settings, the game's resources and the scene's
 * exit rectangle. Attaching comes first, since its listeners are what supply the handler; without
 * one the update does nothing.
 */
#include "game/engine/interface/SceneExitsShineGameObject.h"

#include <cstdint>

#include "framework/graphics/Image.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/common/InterfaceParts.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/scene/KelvaneScene.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Profiler.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {
namespace {

// The exit rectangle of the name in the game's current scene; (0, 0, 0, 0)
// when the scene does not know it.
Rect exit_rect_of(const logic::BaseGame* game, const std::string& exit)
{
    const std::shared_ptr<KelvaneSceneFace> scene = current_scene(dynamic_cast<const KelvaneGameFace*>(game));
    const auto* kelvane = dynamic_cast<const KelvaneScene*>(scene.get());
    const ExitRectsFace* rects = nullptr;
    // A KelvaneScene hands out its rectangles through a separate object; another kind of scene has
    // to implement ExitRectsFace itself. A null scene fails both casts and ends in the empty
    // rectangle.
    if (kelvane)
        rects = dynamic_cast<const ExitRectsFace*>(&kelvane->exit_rects());
    else
        rects = dynamic_cast<const ExitRectsFace*>(scene.get());
    return rects ? rects->exit_rect(exit) : Rect{};
}

} // namespace

SceneExitsShineGameObject::SceneExitsShineGameObject() = default;

SceneExitsShineGameObject::~SceneExitsShineGameObject() = default;

void SceneExitsShineGameObject::save(talvo::io::OStream& stream) const { stream.write_uint32(0); }

void SceneExitsShineGameObject::load(talvo::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_uint32(version);
}

void SceneExitsShineGameObject::on_attach()
{
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::game_object_dispatcher(*this));
    const auto listener = [this](const logic::BaseAction& action) { on_action(action); };
    registrator_->add(actions::attach_scene, listener);
    registrator_->add(actions::detach_scene, listener);
}

void SceneExitsShineGameObject::on_detach()
{
    drop_shine();
    registrator_.reset();
    settings_.clear();
}

void SceneExitsShineGameObject::on_action(const logic::BaseAction& action)
{
    if (action.key() == actions::attach_scene) {
        const auto& record = static_cast<const logic::ObjectAction&>(action);
        const auto* scene = dynamic_cast<const logic::BaseScene*>(record.object.get());
        // The old handler goes before the search, so a scene without a HoveredExitFace object
        // leaves nothing to poll. With several, the first in object order wins.
        input_handler_.reset();
        if (!scene)
            return;
        for (std::size_t i = 0; i < scene->object_count(); ++i)
            if (auto handler = std::dynamic_pointer_cast<HoveredExitFace>(scene->object_at(i))) {
                input_handler_ = handler;
                return;
            }
    } else if (action.key() == actions::detach_scene) {
        input_handler_.reset();
        drop_shine();
        // Forgetting the name makes an exit of the same name in the next scene count as a change
        // and glow again.
        hovered_exit_.clear();
    }
}

void SceneExitsShineGameObject::on_update(float)
{
    ProfileBlock block("SceneExitsShineGameObject::on_update");
    // The weak pointer does not keep the scene's object alive; the lock holds it for this call,
    // and with it the string referred to below.
    const std::shared_ptr<HoveredExitFace> handler = input_handler_.lock();
    if (!handler)
        return;
    const std::string& hovered = handler->hovered_exit();
    if (hovered == hovered_exit_)
        return;
    // Stored before the picture is looked up, so an exit without one is tried once per hover and
    // not again on each frame.
    hovered_exit_ = hovered;
    drop_shine();
    if (hovered_exit_.empty())
        return;
    shine_ = create_shine(hovered_exit_);
    if (shine_)
        logic::game_object_dispatcher(*this).dispatch(AddRenderableAction(shine_, 0, 3));
}

std::shared_ptr<BaseRenderable> SceneExitsShineGameObject::create_shine(const std::string& exit)
{
    // The updaters below keep addresses of this entry's fields. That works because std::map never
    // moves its elements when others are added, and property_holder, declared last in
    // ShineSettings, is destroyed before the fields it writes to.
    ShineSettings& settings = settings_[is_wide_screen() ? "wide" : "3_4"][exit];
    if (!settings.property_holder) {
        // For exit "cellar" on a wide screen the node is
        // root/common/exit_rects/cellar/shine/mode_wide, and the picture name falls back to
        // "cellar".
        const std::string node = "root/common/exit_rects/" + exit + "/shine/mode_" + (is_wide_screen() ? "wide" : "3_4");
        settings.property_holder = std::make_shared<talvo::kiln::KilnPropertyHolder>(node, true);
        talvo::kiln::KilnPropertyHolder& holder = *settings.property_holder;
        settings.offset = talvo::properties::get_offset(holder, "offset", {0, 0},
                                                        talvo::kiln::make_vector_value_updater(&settings.offset));
        settings.h_align =
            holder.get_string("h_align", "left", talvo::properties::make_string_value_updater(&settings.h_align));
        settings.v_align =
            holder.get_string("v_align", "top", talvo::properties::make_string_value_updater(&settings.v_align));
        settings.name = holder.get_string("name", exit, talvo::properties::make_string_value_updater(&settings.name));
        if (talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::instance()) {
            registry->set(node, "h_align",
                          talvo::properties::make_strings_selecter("left; center; right", false, false, false));
            registry->set(node, "v_align",
                          talvo::properties::make_strings_selecter("top; center; bottom", false, false, false));
        }
    }

    const std::shared_ptr<GameResources> resources = game() ? game_resources(*game()) : nullptr;
    const std::shared_ptr<Kiln::Image> image =
        resources ? resources->image("game/scene_exits_shine/" + settings.name) : nullptr;
    if (!image)
        return nullptr;

    const Rect rect = exit_rect_of(game(), exit);
    // Offset and alignment work from the rectangle's left top corner; its other edges play no
    // part. With left 100, offset 5 and an image 40 wide, x is 105 for left, 85 for center and 65
    // for right. An unknown word acts as left, or as top further down.
    int x = rect.left + settings.offset.x;
    int y = rect.top + settings.offset.y;
    if (settings.h_align == "right")
        x -= image->GetWidth();
    else if (settings.h_align == "center")
        x -= image->GetWidth() / 2;
    if (settings.v_align == "bottom")
        y -= image->GetHeight();
    else if (settings.v_align == "center")
        y -= image->GetHeight() / 2;

    auto shine = std::make_shared<AlphaFaderImageRenderable>(image, 0, 0.0f, 1.0f, 0.25f, false);
    shine->set_position({x, y});
    return shine;
}

void SceneExitsShineGameObject::drop_shine()
{
    if (shine_)
        shine_->remove();
    shine_.reset();
}

} // namespace talvo::kiln_game::kv_engine
