/*
 * Builds the interface parts that game layers ask for through the InterfaceParts base, so those
 * layers deal with face types and not with the concrete controls. The button is an adapter: it
 * forwards calls to a ButtonWithSpots and turns image and text requests into spots, using loaders
 * made once from the game resources. Both task panels are constructed directly over the game
 * object passed in by reference.
 */
#include "game/product/ProductInterfaceParts.h"

#include "game/engine/interface/InventoryItemTaskControl.h"
#include "game/engine/interface/TasksControl.h"
#include "game/gui/buttons/ButtonSpots.h"
#include "game/gui/buttons/ButtonWithSpots.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"

namespace talvo::kiln_game::orvelle {
namespace {

class SpotsButton : public kv_engine::SpotsButtonFace {
public:
    explicit SpotsButton(const std::shared_ptr<GameResources>& resources)
        : images_(gui::make_game_resources_image_loader(resources)), fonts_(gui::make_game_resources_font_loader(resources))
    {
    }

    // The reference is to a member, so it is valid only while this SpotsButton lives; code that
    // hands the control to a parent must keep the shared face as well.
    talvo::kiln::Control& control() override { return button_; }
    void set_click_handler(std::function<void()> handler) override { button_.set_click_handler(std::move(handler)); }
    void use_hand_cursor() override { button_.use_hand_cursor(); }
    void set_sound(const std::string& pattern) override { button_.set_sound(pattern); }
    void set_property_holder(std::shared_ptr<talvo::kiln::RectanglePropertyHolderBase> holder) override
    {
        button_.set_property_holder(std::move(holder));
    }
    void add_image_spot(const std::string& node, const std::string& manager_id) override
    {
        button_.add_spot(gui::make_image_button_spot(node, manager_id, images_), 0);
    }
    void add_text_spot(const std::wstring& text, const std::string& node, const std::string& manager_id) override
    {
        // An empty text selects the key spot, which receives the node, manager and fonts but no
        // text; a text such as L"Play" goes to the text spot as it stands. Both are added with 0,
        // as image spots are.
        if (text.empty())
            button_.add_spot(gui::make_text_key_button_spot(node, manager_id, fonts_), 0);
        else
            button_.add_spot(gui::make_text_button_spot(text, node, manager_id, fonts_), 0);
    }
    talvo::math::Point2<int> spots_top_left() const override { return button_.spots_top_left(); }
    talvo::math::Point2<int> spots_bottom_right() const override { return button_.spots_bottom_right(); }

private:
    // Mutable so that the const corner queries can call it as a non-const object.
    mutable gui::ButtonWithSpots button_;
    std::shared_ptr<gui::GameResourcesImageLoader> images_;
    std::shared_ptr<gui::GameResourcesFontLoader> fonts_;
};

} // namespace

std::shared_ptr<kv_engine::SpotsButtonFace>
ProductInterfaceParts::make_spots_button(const std::shared_ptr<GameResources>& resources)
{
    return std::make_shared<SpotsButton>(resources);
}

std::shared_ptr<kv_engine::TaskPanelFace> ProductInterfaceParts::make_tasks_panel(kv_engine::TasksGameObject& owner)
{
    return std::make_shared<kv_engine::TasksControl>(owner);
}

std::shared_ptr<kv_engine::ItemTaskPanelFace>
ProductInterfaceParts::make_inventory_item_task_panel(kv_engine::InventoryItemTaskGameObject& owner)
{
    return std::make_shared<kv_engine::InventoryItemTaskControl>(owner);
}

} // namespace talvo::kiln_game::orvelle
