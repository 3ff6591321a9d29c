/*
 * Builds a popup button in one pass: the node at the given path supplies the skin name, the skin
 * supplies the face and the caption style, and the finished button is attached to the parent and
 * returned.
 */
#include "game/gui/menus/WindowButton.h"

#include "game/gui/buttons/ButtonSpots.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/gui/menus/MenuEngine.h"
#include "game/logic/GameResources.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "talvo/Exception.h"

namespace talvo::kiln_game::gui {

std::shared_ptr<ButtonWithSpots> make_window_button(const std::string& path, const std::string& caption_name,
                                                    std::weak_ptr<GameResources> resources, talvo::kiln::Control* parent)
{
    auto button = std::make_shared<ButtonWithSpots>();
    button->use_hand_cursor();
    button->set_sound(kv_engine::menu_button_sound("in_game_menu"));
    auto holder = std::make_shared<talvo::kiln::PropertyControlHolder>(*button, path,
                                                                       std::string(talvo::kiln::common_property_manager_id));
    // With "simple", the face is read from "root/common/window_buttons/simple/back" and the
    // caption style from ".../simple/text".
    const std::string skin_id = holder->get_string("skin_id", "simple");
    button->set_property_holder(holder);
    const std::string skin = "root/common/window_buttons/" + skin_id;
    const auto face = make_image_button_spot(skin + "/back", talvo::kiln::common_property_manager_id,
                                             make_game_resources_image_loader(resources));
    // Without its picture the button has no size and takes no click: the
    // player could not leave the popup.
    const std::string face_name = face->holder().get_string("normal_image", "");
    // Throws when a picture is named but did not load. An empty picture name, or resources that
    // are already gone, passes without an exception.
    if (const std::shared_ptr<GameResources> shared = resources.lock(); shared && !face_name.empty() && !face->image(0))
        TALVO_THROW(shared->unusable_gui_picture(face_name));
    button->add_spot(face, 0);
    auto caption =
        make_text_button_spot(skin_text_of("root/buttons/@" + caption_name), skin + "/text",
                              talvo::kiln::common_property_manager_id, make_game_resources_font_loader(resources));
    button->add_spot(caption, 0);
    // The parent receives a raw pointer and the caller the owning one, so the caller has to keep
    // the result while the button is in use. A null parent leaves the button unattached.
    if (parent)
        parent->add_control(button.get());
    return button;
}

} // namespace talvo::kiln_game::gui
