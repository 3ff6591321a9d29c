#pragma once
// The buttons of the small window-like popups: a button made of a picture
// and a caption from the window-button skin named by the node's "skin_id"
// ("simple" by default), with the hand cursor and the in-game menu's
// button sound; its rectangle is kept in the node.

#include <memory>
#include <string>

#include "game/gui/buttons/ButtonWithSpots.h"

namespace talvo::kiln_game {
class GameResources;
}

namespace talvo::kiln_game::gui {

// The caption is the skin text "root/buttons/@" + caption name; the button
// is added to the parent.
std::shared_ptr<ButtonWithSpots> make_window_button(const std::string& path, const std::string& caption_name,
                                                    std::weak_ptr<GameResources> resources, talvo::kiln::Control* parent);

} // namespace talvo::kiln_game::gui
