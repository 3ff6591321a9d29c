#pragma once
// The engine's interface helpers: text pictures in the framed tooltip
// style, the scroll-bar and window-button looks, the sound helpers that
// know the engine's sound folders, button sound patterns, a few scene
// queries and path builders, and the name of the item the hint search
// treats as held.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/EngineFaces.h"

namespace Kiln {
class Color;
class Font;
class Image;
} // namespace Kiln

namespace talvo::kiln {
class Control;
class ScrollBarControl;
} // namespace talvo::kiln

namespace talvo::kiln_game {
class GameResources;
}

namespace talvo::kiln_game::kv_engine {

class SpotsButtonFace;

// --- pictures and controls ------------------------------------------------------

// The text drawn in the style of the node at the path: "font" and "color"
// (language manager), and, when "tooltip_base" (common manager) names a
// node, framed by the tooltip of that node. Empty when the resources lack
// the font.
std::shared_ptr<Kiln::Image> create_framed_text_image(const std::string& path, const std::wstring& text,
                                                      GameResources& resources);
// One line of text in the colour, drawn at the font's ascent into a clear
// picture as wide as the text and as high as the font.
std::shared_ptr<Kiln::Image> create_text_image(Kiln::Font& font, const Kiln::Color& color, const std::wstring& text);
// The style "root/gui/cursors/text/" + style and the skin text
// "root/cursor_names/@" + key.
std::shared_ptr<Kiln::Image> create_cursor_text_image(const std::string& style, const std::string& key,
                                                      GameResources& resources);
// Gives a vertical scroll bar the images of "interface/scroll_bar"; without
// all three normal images, its built-in look. Other scroll bars stay as
// they are.
void init_scroll_bar(talvo::kiln::ScrollBarControl& scroll_bar, GameResources& resources);
// A button of the window-button look "root/common/window_buttons/" +
// "skin_id" (default "simple") with the skin text "root/buttons/@" +
// text_name, its rectangle kept at the path, added to the parent.
std::shared_ptr<SpotsButtonFace> create_window_button(const std::string& path, const std::string& text_name,
                                                      const std::shared_ptr<GameResources>& resources,
                                                      talvo::kiln::Control& parent);
// Reads "text(a, b[, c])": the first two parts, trimmed, into first and
// second, a third into third; a fourth and later parts are ignored. False,
// with the outputs untouched, without "text", the brackets after it, or
// with fewer than two parts.
bool parse_text_description(const std::string& description, std::string& first, std::string& second, std::string& third);

// A draw in 0 .. count - 1 (count above 0) from the framework's random
// numbers, or from the source the tests install.
std::size_t random_index(std::size_t count);

// --- sounds (each play gives the sound's handle, 0 when nothing plays) ---------

// The common sound of the name, once.
std::int32_t play_sound(const std::string& name);
namespace testing {
// Takes the names play_sound is asked for, and "variant " + the name for
// play_sound_variant, instead of playing them (empty: play again); returns
// the one before.
std::function<void(const std::string&)> set_play_sound_probe(std::function<void(const std::string&)> probe);
} // namespace testing
// One of the numbered variants of the common sound, chosen at random.
std::int32_t play_sound_variant(const std::string& name);
// The scene's loaded sound "sounds/" + name, else the file of the name in
// the scene's sounds folder.
std::int32_t play_scene_sound(const std::string& name, const KelvaneSceneFace& scene, bool loop);
// The length in seconds of the scene's loaded sound of the name; 0 when the
// scene has none.
float scene_sound_length(const std::string& name, const KelvaneSceneFace& scene);
using SceneSoundPlayer = std::function<void(const std::string&)>;
// Plays the scene's sounds by name, once each, while the scene lives; empty
// when the scene is not its game's current scene.
SceneSoundPlayer make_scene_sound_player(const std::shared_ptr<KelvaneSceneFace>& scene);
// sounds folder + "/" + name + "_button_%state%".
std::string button_sound_pattern(const std::string& name);
const std::string& default_button_sound_pattern();
const std::string& in_game_menu_button_sound_pattern();

// --- paths ------------------------------------------------------------------------

std::string sound_path(const std::string& name);                // data/sounds/{name}
std::string scene_sound_resource_name(const std::string& name); // sounds/{name}
std::string scene_sound_path(const std::string& name, const logic::BaseScene& scene);
std::string intro_sound_path(const std::string& name); // data/intro_sound/{name}
// The object's picture file (its scene's objects folder with the object's
// sub-scene, its resource id, ".png") and its shadow's (the scene's own
// folder, the shadow id, ".png"). Empty for an object outside a scene or
// without a picture resource.
std::string object_image_path(const logic::BaseSceneObject& object);
std::string object_shadow_image_path(const logic::BaseSceneObject& object);
const std::string& default_user_defined_name(); // "user_defined"

// --- scene queries ------------------------------------------------------------------

// An item-by-type object: found by the type it stands for.
class ItemByTypeSceneObjectFace : public virtual RenderableSceneObjectFace {
public:
    virtual const std::string& item_type() const = 0;
    // It can be taken now.
    virtual bool takeable() const = 0;
};

// Every container in the scene's draw order (out cleared first).
void collect_containers(const KelvaneSceneFace& scene, std::list<std::shared_ptr<ContainerSceneObjectFace>>& out);
// Every circles object in the scene's object order.
void collect_circles(const logic::BaseScene& scene, std::list<std::shared_ptr<CirclesSceneObjectFace>>& out);
// The first container in draw order that holds the item; empty when none.
std::shared_ptr<ContainerSceneObjectFace> find_container_with_item(const std::string& item, const KelvaneSceneFace& scene);
// Every item-by-type object in object order.
void collect_items_by_type(const logic::BaseScene& scene, std::vector<std::shared_ptr<ItemByTypeSceneObjectFace>>& out);
// An object of the type the player can take now, drawn at random: a shown
// one first (above an open container's fader while one is open), then,
// while no container is open, one a container holds, then any takeable
// one. Empty when none.
std::shared_ptr<ItemByTypeSceneObjectFace> pick_item_by_type(const KelvaneSceneFace& scene, const std::string& type);

// --- the item the hint search treats as held -------------------------------------

void set_assumed_item_in_hand(const std::string& name);

// Sets the name for its lifetime and empties it at its end, on every way
// out.
class AssumedItemInHand {
public:
    explicit AssumedItemInHand(const std::string& name);
    ~AssumedItemInHand();
    AssumedItemInHand(const AssumedItemInHand&) = delete;
    AssumedItemInHand& operator=(const AssumedItemInHand&) = delete;
};

} // namespace talvo::kiln_game::kv_engine
