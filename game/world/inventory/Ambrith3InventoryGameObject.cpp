/*
 * Supplies the parts by which this inventory differs from its base: the panel, the show
 * controller, the registration of the panel and the flight of a taken item. The title panel built
 * with the dock-like panel is kept as a member, because the panel itself is given only a raw
 * pointer to it. The flight gets its end point and size computed once, when it is created, from
 * the show controller and the panel. Saving and loading wrap the base record in a leading word, so
 * both sides must keep the same order.
 */
#include "game/world/inventory/Ambrith3InventoryGameObject.h"

#include <string>

#include "framework/graphics/Image.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/gui/dialogs/SpotsPanel.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/logic/ObjectRefs.h"
#include "game/world/inventory/FlyRenderables.h"
#include "game/world/inventory/InventoryShowController.h"
#include "game/world/inventory/MacOSLikeInventoryControl.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "tables/StringKeys.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

Ambrith3InventoryGameObject::Ambrith3InventoryGameObject() = default;

Ambrith3InventoryGameObject::~Ambrith3InventoryGameObject() = default;

void Ambrith3InventoryGameObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    InventoryGameObject::save(stream);
}

void Ambrith3InventoryGameObject::load(talvo::io::IStream& stream)
{
    // The word has to be consumed even though its value is unused: it stands before the base
    // record, and skipping the read would shift every field that follows by four bytes.
    std::int32_t word = 0;
    stream.read_value(word);
    // A failed read ends the load here, so the base does not go on to parse a stream that has
    // already broken off.
    if (logic::detail::failed(stream))
        return;
    InventoryGameObject::load(stream);
}

std::shared_ptr<InventoryControl> Ambrith3InventoryGameObject::create_control()
{
    // The panel receives this object as a raw pointer and reads slots and the game through it.
    auto panel = std::make_shared<MacOSLikeInventoryControl>(this);
    const std::string common(tables::common_property_manager_id);
    const std::string path = inventory_panel_path() + "/title";
    title_panel_ = std::make_shared<gui::StaticSpotsPanel>();
    // Only the raw pointer goes to the panel; title_panel_ holds the shared reference. A further
    // call of this method puts a new title into the member and drops this object's reference to
    // the previous one.
    panel->add_control(title_panel_.get());
    title_panel_->set_property_holder(std::make_shared<talvo::kiln::PropertyControlHolder>(*title_panel_, path, common));
    std::shared_ptr<GameResources> resources;
    // Without a game or a session the resources stay empty, and the font loader is made from that
    // empty pointer.
    if (game() && game()->session())
        resources = game_resources(*game());
    auto text =
        std::make_shared<gui::SpotsPanelTextSpot>(path + "/text", common, gui::make_game_resources_font_loader(resources));
    text->bind();
    title_panel_->add_spot(std::move(text));
    return panel;
}

std::shared_ptr<InventoryShowController> Ambrith3InventoryGameObject::create_show_controller(InventoryControl* panel)
{
    return std::make_shared<Ambrith3InventoryShowController>(panel);
}

void Ambrith3InventoryGameObject::attach_control(ActionDispatcher& dispatcher, InventoryControl* panel)
{
    dispatcher.dispatch(logic::AttachControlAction(panel, 1, 1));
}

std::shared_ptr<BaseRenderable>
Ambrith3InventoryGameObject::create_take_flight(const std::shared_ptr<Kiln::Image>& image, const math::Point2<int>& start,
                                                const std::shared_ptr<InventoryControl>& panel, int place)
{
    // Without an image the size stays (0, 0), yet a flight is still returned, so the caller has
    // something to attach its completion to.
    math::Dimensions2<int> size{0, 0};
    if (image)
        size = {image->GetWidth(), image->GetHeight()};
    // The start doubles as the fallback target: with no panel or no show controller the picture
    // whirls on the spot and still completes.
    math::Point2<int> target = start;
    // The call also rewrites size, from the image's own size to the size fitted into the place, so
    // it has to come before the flight is built.
    if (panel && show_controller())
        target = inventory_place_target(*show_controller(), *panel, place, size);
    return std::make_shared<WhirlFlyToInventorySlotRenderable>(image, start, target, size);
}

} // namespace talvo::kiln_game::kv_engine
