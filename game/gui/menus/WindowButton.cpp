#include "game/gui/menus/WindowButton.h"

#include "game/gui/buttons/ButtonSpots.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/gui/menus/MenuEngine.h"
#include "talvo/kiln/gui/controls/ControlPropertyHolder.h"
#include "talvo/kiln/properties/KilnPropertyManager.h"

namespace talvo::kiln_game::gui {

std::shared_ptr<ButtonWithSpots> make_window_button(const std::string& path, const std::string& caption_name,
                                                    std::weak_ptr<GameResources> resources, talvo::kiln::Control* parent)
{
    auto button = std::make_shared<ButtonWithSpots>();
    button->use_hand_cursor();
    button->set_sound(kv_engine::menu_button_sound("in_game_menu"));
    auto holder = std::make_shared<talvo::kiln::PropertyControlHolder>(*button, path,
                                                                       std::string(talvo::kiln::common_property_manager_id));
    const std::string skin_id = holder->get_string("skin_id", "simple");
    button->set_property_holder(holder);
    const std::string skin = "root/common/window_buttons/" + skin_id;
    button->add_spot(make_image_button_spot(skin + "/back", talvo::kiln::common_property_manager_id,
                                            make_game_resources_image_loader(resources)),
                     0);
    auto caption =
        make_text_button_spot(skin_text_of("root/buttons/@" + caption_name), skin + "/text",
                              talvo::kiln::common_property_manager_id, make_game_resources_font_loader(resources));
    button->add_spot(caption, 0);
    if (parent)
        parent->add_control(button.get());
    return button;
}

} // namespace talvo::kiln_game::gui
