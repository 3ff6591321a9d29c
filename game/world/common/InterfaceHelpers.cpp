/*
 * Builds small interface pieces (text pictures, scroll bar looks, window buttons), plays sounds,
 * forms resource paths and searches a scene's objects. The state kept here is a random source and
 * a sound probe, both replaceable by tests, and a few strings built on first use. Searches look at
 * objects through their faces by dynamic cast, so an object without the wanted face is passed
 * over. A missing font or scene gives an empty result (null pointer, empty path or empty
 * function), which callers have to test.
 */
#include "game/world/common/InterfaceHelpers.h"

#include <algorithm>
#include <utility>

#include "framework/core/util/Random.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineSelecters.h"
#include "game/logic/EngineTexts.h"
#include "game/logic/FileLayout.h"
#include "game/logic/GameResources.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/common/InterfaceHelpersTesting.h"
#include "game/world/common/InterfaceParts.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/scene/SceneServices.h"
#include "studio/kiln/Sounds.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "studio/kiln_gui/controls/ScrollBarControl.h"
#include "studio/kiln_gui/controls/StaticText.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "studio/kiln_gui/controls/Tooltip.h"
#include "talvo/Profiler.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {
namespace {

// Handed out by reference so that set_random_source can exchange it in place. It starts empty, and
// while it is empty draw takes its numbers from the framework.
interface_testing::RandomSource& random_source()
{
    static interface_testing::RandomSource source;
    return source;
}

// A draw in 0 .. count - 1.
std::size_t draw(std::size_t count)
{
    // The count must not be 0, since it is the divisor below. The cast to unsigned 32 bits comes
    // before the remainder so that a negative draw still gives a valid index: -1 becomes
    // 4294967295, and with a count of 10 the result is 5.
    const std::int32_t value = random_source() ? random_source()() : Kiln::NextRandomInt();
    return static_cast<std::size_t>(static_cast<std::uint32_t>(value)) % count;
}

// Takes a random element out of the list.
template <class T>
T take_random(std::vector<T>& list)
{
    // The list must not be empty. The element is moved out before its slot is erased, and the
    // others keep their order. Each call shortens the list by one, which is what ends the loops of
    // pick_item_by_type.
    const std::size_t index = draw(list.size());
    T element = std::move(list[index]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return element;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks has to leave here: substr with npos as its start would throw.
    // Past this point a last non-blank character exists too, so " a b " becomes "a b" with its
    // inner blank kept.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The order is relied on by init_scroll_bar: entries 0 to 3 are the up arrow, 4 to 7 the down
// arrow and 8 to 11 the thumb, each in the states normal, active, selected, disabled.
const char* const scroll_bar_images[12] = {
    "/scroll_up_normal",   "/scroll_up_active",   "/scroll_up_selected",   "/scroll_up_disabled",
    "/scroll_down_normal", "/scroll_down_active", "/scroll_down_selected", "/scroll_down_disabled",
    "/scroll_normal",      "/scroll_active",      "/scroll_selected",      "/scroll_disabled",
};

} // namespace

// --- pictures and controls ------------------------------------------------------

std::shared_ptr<Kiln::Image> create_framed_text_image(const std::string& path, const std::wstring& text,
                                                      GameResources& resources)
{
    ProfileBlock block("create_framed_text_image");
    // Two holders read the same path: the frame's base comes from the common one, the font and
    // colour from the other. The colour falls back to opaque white.
    talvo::kiln::KilnPropertyHolder common(path, true);
    talvo::kiln::KilnPropertyHolder lang(path, false);
    const std::string tooltip_base = common.get_string("tooltip_base", "");
    const std::string font_name = lang.get_string("font", "");
    const Kiln::Color color = talvo::properties::get_color(lang, "color", Kiln::Color(255, 255, 255, 255));
    if (talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::instance())
        registry->set(path, "font", FontsPropertyValueSelecter::instance());

    const std::shared_ptr<Kiln::Font> font = resources.font(font_name);
    if (!font)
        return nullptr;

    // With a base named, the text is laid out inside a tooltip whose frame picture comes from that
    // base, and the whole control is turned into one picture. Without one, the bare text is drawn.
    if (!tooltip_base.empty()) {
        ProfileBlock frame("create_frame");
        auto tooltip = std::make_shared<talvo::kiln::Tooltip>(tooltip_base, talvo::kiln::common_property_manager_id);
        talvo::kiln::KilnPropertyHolder base(tooltip_base, true);
        tooltip->set_content_image(resources.image(base.get_string("frame_image", "")));
        auto content = std::make_shared<talvo::kiln::StaticText>();
        content->text_spot().set_rect_alignment_hor(1);
        content->text_spot().set_rect_alignment_ver(1);
        content->set_dimensions({1024, 0});
        content->set_font(font);
        content->set_color(color);
        content->set_text(text);
        // Fitting comes after the font and the text are set because the size depends on both; the
        // width of 1024 given earlier is only the starting size.
        content->fit_to_text();
        tooltip->set_content_control(content);
        return talvo::kiln::create_control_image(*tooltip);
    }

    return create_text_image(*font, color, text);
}

std::shared_ptr<Kiln::Image> create_text_image(Kiln::Font& font, const Kiln::Color& color, const std::wstring& text)
{
    const int width = font.StringWidth(text);
    const int height = font.GetHeight();
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(width, height);
    // Blanked before drawing, so that pixels the letters do not cover hold no leftovers.
    image->ClearBits();
    Kiln::ImageGraphics graphics(image.get());
    // DrawString takes the baseline, not the top edge, as its y. With an ascent of 12 the letters
    // stand on row 12, and the rest of the font's height is left for descenders.
    font.DrawString(graphics, 0, font.GetAscent(), text, color, Kiln::IntRect(0, 0, width, height));
    return image;
}

std::shared_ptr<Kiln::Image> create_cursor_text_image(const std::string& style, const std::string& key,
                                                      GameResources& resources)
{
    talvo::kiln::Skin* skin = talvo::kiln::skin();
    const std::string text_path = "root/cursor_names/@" + key;
    // Without a skin the path itself becomes the text, so a key "key" shows as
    // "root/cursor_names/@key".
    const std::wstring text = skin ? skin->text(text_path) : talvo::to_wstring(text_path);
    return create_framed_text_image("root/gui/cursors/text/" + style, text, resources);
}

void init_scroll_bar(talvo::kiln::ScrollBarControl& scroll_bar, GameResources& resources)
{
    ProfileBlock block("init_scroll_bar");
    if (scroll_bar.orientation() != 1)
        return;
    std::shared_ptr<Kiln::Image> images[12];
    for (int i = 0; i < 12; ++i)
        images[i] = resources.image(std::string("interface/scroll_bar") + scroll_bar_images[i]);
    // The three normal pictures decide for the whole set: if one is missing, the bar takes its
    // default images and none of the loaded ones. The other states are not tested and are handed
    // on as they came.
    if (!images[0] || !images[4] || !images[8]) {
        scroll_bar.use_default_images();
        return;
    }
    // One pass sets one state on all three parts: state 2 takes pictures 2, 6 and 10.
    for (int state = 0; state < 4; ++state) {
        scroll_bar.set_arrow_image(images[state], 0, state);
        scroll_bar.set_arrow_image(images[4 + state], 1, state);
        scroll_bar.set_thumb_image(images[8 + state], state);
    }
}

std::shared_ptr<SpotsButtonFace> create_window_button(const std::string& path, const std::string& text_name,
                                                      const std::shared_ptr<GameResources>& resources,
                                                      talvo::kiln::Control& parent)
{
    std::shared_ptr<SpotsButtonFace> button =
        require_interface_parts("ButtonWithSpots (the window button)").make_spots_button(resources);
    button->use_hand_cursor();
    button->set_sound(in_game_menu_button_sound_pattern());
    button->set_property_holder(std::make_shared<talvo::kiln::PropertyControlHolder>(
        button->control(), path, talvo::kiln::common_property_manager_id));
    talvo::kiln::KilnPropertyHolder holder(path, true);
    // The button's own properties choose the look. With no skin_id the back is read from
    // "root/common/window_buttons/simple/back" and the caption's style from the "text" entry
    // beside it.
    const std::string look = "root/common/window_buttons/" + holder.get_string("skin_id", "simple");
    button->add_image_spot(look + "/back", talvo::kiln::common_property_manager_id);
    talvo::kiln::Skin* skin = talvo::kiln::skin();
    const std::string text_path = "root/buttons/@" + text_name;
    button->add_text_spot(skin ? skin->text(text_path) : talvo::to_wstring(text_path), look + "/text",
                          talvo::kiln::common_property_manager_id);
    // The parent gets a plain pointer, while the shared pointer goes to the caller.
    parent.add_control(&button->control());
    return button;
}

// Reads "text(a, b)" or "text(a, b, c)". For "text(big, lamp, 3)" the results are "big", "lamp"
// and "3". The outputs are written only on success, and with two parts the third keeps what the
// caller put there, so a default can be set beforehand. Parts after the third are ignored.
bool parse_text_description(const std::string& description, std::string& first, std::string& second, std::string& third)
{
    const auto word = description.find("text");
    if (word == std::string::npos)
        return false;
    const auto open = description.find('(', word + 4);
    if (open == std::string::npos)
        return false;
    // The first closing bracket ends the list, so a part cannot contain one.
    const auto close = description.find(')', open + 1);
    if (close == std::string::npos)
        return false;
    std::vector<std::string> parts;
    const std::string inside = description.substr(open + 1, close - open - 1);
    std::size_t start = 0;
    for (;;) {
        const auto comma = inside.find(',', start);
        // The piece after the last comma is stored before the loop ends, so empty pieces count:
        // "a," gives two parts, the second empty.
        parts.push_back(inside.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (parts.size() < 2)
        return false;
    first = trimmed(parts[0]);
    second = trimmed(parts[1]);
    if (parts.size() > 2)
        third = trimmed(parts[2]);
    return true;
}

// --- sounds -------------------------------------------------------------------

namespace {
std::function<void(const std::string&)>& play_sound_probe()
{
    static std::function<void(const std::string&)> probe;
    return probe;
}
} // namespace

std::function<void(const std::string&)> testing::set_play_sound_probe(std::function<void(const std::string&)> probe)
{
    // The former probe is returned so that a test can put it back afterwards.
    return std::exchange(play_sound_probe(), std::move(probe));
}

std::int32_t play_sound(const std::string& name)
{
    // With a probe set, the name is reported, nothing is played and the result is 0.
    if (const auto& probe = play_sound_probe()) {
        probe(name);
        return 0;
    }
    return talvo::kiln::play_sound_by_name(sound_path(name), false, false);
}

std::int32_t play_sound_variant(const std::string& name)
{
    if (const auto& probe = play_sound_probe()) {
        // The prefix lets a probe tell a request for a random variant from a plain one of the same
        // name.
        probe("variant " + name);
        return 0;
    }
    return talvo::kiln::play_random_sound_variant(sound_path(name), false);
}

std::int32_t play_scene_sound(const std::string& name, const KelvaneSceneFace& scene, bool loop)
{
    // The scene's loaded resources are asked first; an id of -1 means the sound is not among them,
    // and it is then played by its path in the scene's sound folder. The probe is not consulted
    // here.
    if (const std::shared_ptr<SceneResourcesObject> resources = scene.resources_object()) {
        const std::int32_t id = resources->sound_id(scene_sound_resource_name(name));
        if (id != -1)
            return talvo::kiln::play_sound(id, loop);
    }
    return talvo::kiln::play_sound_by_name(scene_sound_path(name, scene), loop, false);
}

// Knows only sounds held by the scene's resources object. One that play_scene_sound would play by
// path has length 0 here.
float scene_sound_length(const std::string& name, const KelvaneSceneFace& scene)
{
    const std::shared_ptr<SceneResourcesObject> resources = scene.resources_object();
    if (!resources)
        return 0.0f;
    const std::int32_t id = resources->sound_id(scene_sound_resource_name(name));
    return id == -1 ? 0.0f : talvo::kiln::sound_length_seconds(id);
}

SceneSoundPlayer make_scene_sound_player(const std::shared_ptr<KelvaneSceneFace>& scene)
{
    if (!scene)
        return {};
    const auto* game = dynamic_cast<const KelvaneGameFace*>(scene->game());
    // Only the game's current scene gets a player. This is checked once, when the player is made,
    // and not at each sound. The other cases return an empty function, which must be tested before
    // it is called.
    if (!game || game->current_scene() != scene)
        return {};
    // A weak pointer keeps the player from prolonging the scene's life; once the scene is gone,
    // calls do nothing.
    std::weak_ptr<KelvaneSceneFace> weak = scene;
    return [weak](const std::string& name) {
        if (const std::shared_ptr<KelvaneSceneFace> alive = weak.lock())
            play_scene_sound(name, *alive, false);
    };
}

std::string button_sound_pattern(const std::string& name) { return sounds_folder() + "/" + name + "_button_%state%"; }

const std::string& default_button_sound_pattern()
{
    // Built on the first call, so the sounds folder is read once and a later change to it would
    // not show here. The "%state%" mark stays in the string as a placeholder.
    static const std::string pattern = button_sound_pattern("default");
    return pattern;
}

const std::string& in_game_menu_button_sound_pattern()
{
    static const std::string pattern = button_sound_pattern("in_game_menu");
    return pattern;
}

// --- paths ------------------------------------------------------------------------

std::string sound_path(const std::string& name) { return sounds_folder() + "/" + name; }

std::string scene_sound_resource_name(const std::string& name) { return "sounds/" + name; }

std::string scene_sound_path(const std::string& name, const logic::BaseScene& scene)
{
    return scene_sounds_folder(scene.name()) + "/" + name;
}

std::string intro_sound_path(const std::string& name) { return "data/intro_sound/" + name; }

std::string object_image_path(const logic::BaseSceneObject& object)
{
    // An object that has no resource face, or belongs to no scene, has no picture path and gives
    // an empty string.
    const auto* resource = dynamic_cast<const SceneObjectResourceFace*>(&object);
    if (!resource || !object.scene())
        return {};
    return scene_objects_folder(object.scene()->name(), resource->sub_scene()) + "/" + resource->resource_id() + ".png";
}

std::string object_shadow_image_path(const logic::BaseSceneObject& object)
{
    const auto* resource = dynamic_cast<const SceneObjectResourceFace*>(&object);
    const auto* renderable = dynamic_cast<const RenderableSceneObjectFace*>(&object);
    if (!resource || !renderable || !object.scene())
        return {};
    // Unlike the object's own picture, the shadow lies in the scene's main folder: the sub-scene
    // goes into the file name, together with the renderable name instead of the resource id.
    return scene_objects_folder(object.scene()->name()) + "/" + shadow_image_id(resource->sub_scene(), renderable->name()) +
           ".png";
}

const std::string& default_user_defined_name()
{
    static const std::string name = "user_defined";
    return name;
}

// --- scene queries ------------------------------------------------------------------

void collect_containers(const KelvaneSceneFace& scene, std::list<std::shared_ptr<ContainerSceneObjectFace>>& out)
{
    out.clear();
    // Ordered objects are held weakly. An expired one locks to null, the cast of null is null, and
    // it is skipped like an object of another class.
    for (std::size_t i = 0; i < scene.ordered_objects_count(); ++i)
        if (auto container = std::dynamic_pointer_cast<ContainerSceneObjectFace>(scene.ordered_object(i).lock()))
            out.push_back(std::move(container));
}

void collect_circles(const logic::BaseScene& scene, std::list<std::shared_ptr<CirclesSceneObjectFace>>& out)
{
    out.clear();
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (auto circles = std::dynamic_pointer_cast<CirclesSceneObjectFace>(scene.object_at(i)))
            out.push_back(std::move(circles));
}

std::shared_ptr<ContainerSceneObjectFace> find_container_with_item(const std::string& item, const KelvaneSceneFace& scene)
{
    // The first match in the scene's order wins if several containers hold the item.
    for (std::size_t i = 0; i < scene.ordered_objects_count(); ++i) {
        auto container = std::dynamic_pointer_cast<ContainerSceneObjectFace>(scene.ordered_object(i).lock());
        if (container && container->contains_item(item))
            return container;
    }
    return nullptr;
}

void collect_items_by_type(const logic::BaseScene& scene, std::vector<std::shared_ptr<ItemByTypeSceneObjectFace>>& out)
{
    out.clear();
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (auto item = std::dynamic_pointer_cast<ItemByTypeSceneObjectFace>(scene.object_at(i)))
            out.push_back(std::move(item));
}

// Picks at random in three rounds, best choice first: an item that can be taken right now, then a
// takeable one inside a container, then any takeable one. Null means that no round found one.
std::shared_ptr<ItemByTypeSceneObjectFace> pick_item_by_type(const KelvaneSceneFace& scene, const std::string& type)
{
    using Item = std::shared_ptr<ItemByTypeSceneObjectFace>;
    std::vector<Item> candidates;
    collect_items_by_type(scene, candidates);
    const std::shared_ptr<ContainerFaderSceneObjectFace> fader = find_default_container_fader(scene);
    const bool fader_shown = fader && fader->shown();

    std::vector<Item> hidden;
    while (!candidates.empty()) {
        Item candidate = take_random(candidates);
        if (candidate->item_type() != type)
            continue;
        // While the fader is shown, only items deeper than it count: with the fader at level 2, an
        // item at level 3 qualifies and one at level 2 does not.
        if (candidate->shown() && candidate->takeable() && (!fader_shown || fader->deep_level() < candidate->deep_level()))
            return candidate;
        // Holds every item of the right type that failed the test, including those that cannot be
        // taken, so the later rounds check takeable again.
        hidden.push_back(std::move(candidate));
    }
    // With the fader up there is no fallback to items out of reach.
    if (fader_shown || hidden.empty())
        return nullptr;

    std::vector<Item> rest;
    while (!hidden.empty()) {
        Item candidate = take_random(hidden);
        if (candidate->takeable() && find_container_with_item(candidate->name(), scene))
            return candidate;
        // Kept for the last round, because a container has to be ruled out for all of the hidden
        // items first.
        rest.push_back(std::move(candidate));
    }
    while (!rest.empty()) {
        Item candidate = take_random(rest);
        if (candidate->takeable())
            return candidate;
    }
    return nullptr;
}

// --- the item the hint search treats as held -------------------------------------

void set_assumed_item_in_hand(const std::string& name) { assumed_item_in_hand() = name; }

AssumedItemInHand::AssumedItemInHand(const std::string& name) { set_assumed_item_in_hand(name); }

// Clears the name instead of restoring an earlier one, so after an inner guard ends, an outer
// guard's name is gone too.
AssumedItemInHand::~AssumedItemInHand() { assumed_item_in_hand().clear(); }

// Shares draw with the item picking, so a test's random source steers both; the count must be
// above 0.
std::size_t random_index(std::size_t count) { return draw(count); }

namespace interface_testing {

// Returns the former source for restoring; passing an empty one brings back the framework's
// numbers.
RandomSource set_random_source(RandomSource source) { return std::exchange(random_source(), std::move(source)); }

} // namespace interface_testing

} // namespace talvo::kiln_game::kv_engine
