/*
 * Builds drawers for custom mouse cursors, including cursors that show text beside a pointer, and
 * creates the session and game screen of the screen system. A cursor name enters
 * custom_cursor_drawer, which looks up its cached settings; a name beginning with "text" is then
 * split into style, key and pointer, and its image comes from the scene's cache or is made anew.
 * The result is wrapped in a drawer that keeps the text on the screen. Where a cursor needs custom
 * cursors while they are off, forced_ remembers that they were switched on here, and cursor_number
 * or on_calculated switches them off again.
 */
#include "game/engine/screen/KelvaneScreenSystem.h"

#include <algorithm>

#include "framework/core/app/App.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/screen/KelvaneGameScreen.h"
#include "game/engine/session/KelvaneGameSession.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/WebStatistics.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Serves three purposes: it marks text cursor names, is the settings key they share, and begins
// the property names of their pointers. Changing it therefore also moves the property paths that
// pointer_params reads.
const std::string text_prefix = "text";
const std::string custom_cursors_path = std::string("root/gui/cursors") + "/custom/";

// Strips only spaces, tabs, carriage returns and newlines; a text made of nothing else becomes
// empty.
std::string trimmed(const std::string& text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && space(text[begin]))
        ++begin;
    while (end > begin && space(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Without an application the size is 0 by 0, which makes the clamps below fall back to their low
// bound.
math::Dimensions2<int> screen_size()
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    return app ? math::Dimensions2<int>{app->GetWidth(), app->GetHeight()} : math::Dimensions2<int>{0, 0};
}

// The value held to [low, high]; low wins when the range is empty.
int clamp_low(int value, int low, int high) { return std::max(low, std::min(value, high)); }

} // namespace

// Only the first four characters count, so no parenthesis is needed here; a name shorter than the
// prefix compares unequal.
bool is_text_cursor_name(const std::string& name) { return name.compare(0, text_prefix.size(), text_prefix) == 0; }

// Splits "text(title, START, hand)" into style "title", key "START" and pointer "hand". Without
// the prefix, a parenthesis pair or at least two items, all parts stay empty. Items after the
// third are ignored.
TextCursorName parse_text_cursor_name(const std::string& name)
{
    TextCursorName parts;
    const std::size_t text = name.find(text_prefix);
    if (text == std::string::npos)
        return parts;
    const std::size_t open = name.find('(', text + text_prefix.size());
    if (open == std::string::npos)
        return parts;
    // The first closing parenthesis ends the list, so no item can contain one.
    const std::size_t close = name.find(')', open + 1);
    if (close == std::string::npos)
        return parts;
    std::vector<std::string> items;
    const std::string inner = name.substr(open + 1, close - open - 1);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = inner.find(',', start);
        // After a trailing comma, start equals the length of inner, which substr accepts; the last
        // item is then empty but still counts, so "text(title,)" yields a style and an empty key.
        items.push_back(trimmed(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (items.size() < 2)
        return parts;
    parts.style = items[0];
    parts.key = items[1];
    if (items.size() > 2)
        parts.pointer = items[2];
    return parts;
}

// --- drawers ------------------------------------------------------------------------

void TextCursorImageDrawer::draw(Kiln::Graphics& graphics, int x, int y)
{
    const std::shared_ptr<Kiln::Image> image = GetImage();
    if (!image)
        return;
    // The bounds treat x and y as the image's centre. An image 100 wide on a screen 800 wide keeps
    // x within 50 to 750; one 900 wide gets 450, which puts its left edge at 0 and lets the right
    // side run over.
    const math::Dimensions2<int> screen = screen_size();
    const int half_w = image->GetWidth() / 2;
    const int half_h = image->GetHeight() / 2;
    // The text stays whole on the screen.
    Kiln::CursorImageDrawer::draw(graphics, clamp_low(x, half_w, screen.width - half_w),
                                  clamp_low(y, half_h, screen.height - half_h));
}

TextPointerCursorImageDrawer::TextPointerCursorImageDrawer(std::shared_ptr<Kiln::Image> text,
                                                           std::shared_ptr<Kiln::Image> pointer, math::Point2<int> offset,
                                                           std::string h_align, std::string v_align)
    : Kiln::CursorImageDrawer(std::move(text)), pointer_image_(std::move(pointer)), offset_(offset),
      h_align_(std::move(h_align)), v_align_(std::move(v_align))
{
}

// A null animation makes no pointer drawer, so draw then paints the text alone.
TextPointerCursorImageDrawer::TextPointerCursorImageDrawer(std::shared_ptr<Kiln::Image> text,
                                                           std::shared_ptr<talvo::kiln::a3d::Animation> pointer,
                                                           math::Point2<int> offset, std::string h_align,
                                                           std::string v_align)
    : Kiln::CursorImageDrawer(std::move(text)),
      pointer_animation_(pointer ? std::make_shared<talvo::kiln::A3DCursorDrawer>(std::move(pointer)) : nullptr),
      offset_(offset), h_align_(std::move(h_align)), v_align_(std::move(v_align))
{
}

TextPointerCursorImageDrawer::~TextPointerCursorImageDrawer() = default;

// Only an animated pointer needs the elapsed time; a pointer picture and the text stand still.
void TextPointerCursorImageDrawer::update(float seconds)
{
    if (pointer_animation_)
        pointer_animation_->update(seconds);
}

// Gives the text's top left corner: the offset is added first, then the alignment shifts by the
// text's size, then the clamp applies. With x 790, offset 5, width 100 and a screen 800 wide,
// "right" gives 695, while "left" gives 795, held to 700. A word other than those compared here
// shifts nothing, which is how "left" and "top" work.
math::Point2<int> TextPointerCursorImageDrawer::text_position(int x, int y) const
{
    const std::shared_ptr<Kiln::Image> text = GetImage();
    const int width = text ? text->GetWidth() : 0;
    const int height = text ? text->GetHeight() : 0;
    math::Point2<int> p{x + offset_.x, y + offset_.y};
    if (h_align_ == "right")
        p.x -= width;
    else if (h_align_ == "center")
        p.x -= width / 2;
    if (v_align_ == "bottom")
        p.y -= height;
    else if (v_align_ == "center")
        p.y -= height / 2;
    const math::Dimensions2<int> screen = screen_size();
    p.x = clamp_low(p.x, 0, screen.width - width);
    p.y = clamp_low(p.y, 0, screen.height - height);
    return p;
}

// The pointer goes first so that the text lies over it where they overlap. The pointer keeps the
// raw mouse position; only the text is moved to stay on the screen.
void TextPointerCursorImageDrawer::draw(Kiln::Graphics& graphics, int x, int y)
{
    talvo::ProfileBlock block("TextPointerCursorImageDrawer::draw");
    if (pointer_image_)
        Kiln::CursorImageDrawer(pointer_image_).draw(graphics, x, y);
    else if (pointer_animation_)
        pointer_animation_->draw(graphics, x, y);
    const std::shared_ptr<Kiln::Image> text = GetImage();
    if (!text)
        return;
    const math::Point2<int> p = text_position(x, y);
    talvo::kiln::draw_shared_image(text, &graphics, p.x, p.y);
}

// --- the screen system ------------------------------------------------------------------

KelvaneScreenSystem::KelvaneScreenSystem(Kiln::KilnAppBase& application) : gui::GameScreenSystem(application) {}

KelvaneScreenSystem::~KelvaneScreenSystem() = default;

void KelvaneScreenSystem::on_calculated()
{
    gui::GameScreenSystem::on_calculated();
    talvo::kiln::WebStatistics::instance().tick();
    // Catches a cursor change that did not pass through cursor_number. If 3 was recorded when the
    // force began and the application now shows 5, custom cursors go off and 5 becomes the
    // recorded number.
    if (forced_ && current_cursor_number() != forced_cursor_) {
        forced_cursor_ = current_cursor_number();
        forced_ = false;
        switch_custom_cursors(false);
    }
}

// Each call ends a running force, even when the number is the same, and records the number that
// on_calculated compares with. The number itself is returned unchanged.
int KelvaneScreenSystem::cursor_number(int number)
{
    if (forced_) {
        forced_ = false;
        switch_custom_cursors(false);
    }
    forced_cursor_ = number;
    return number;
}

bool KelvaneScreenSystem::custom_cursors_on() const { return custom_cursors_enabled(); }

void KelvaneScreenSystem::switch_custom_cursors(bool on) { enable_custom_cursors(on); }

int KelvaneScreenSystem::current_cursor_number() const { return application().mCursorNum; }

// All text names share one entry, which has no property holder and always forces custom cursors.
// Other names get an entry each, filled from their properties on first use.
std::shared_ptr<KelvaneScreenSystem::CursorParams> KelvaneScreenSystem::params_of(const std::string& name, bool text)
{
    const std::string key = text ? text_prefix : name;
    std::shared_ptr<CursorParams>& entry = params_[key];
    if (entry)
        return entry;
    entry = std::make_shared<CursorParams>();
    if (text) {
        entry->force_custom = true;
        return entry;
    }
    entry->holder = std::make_shared<talvo::kiln::KilnPropertyHolder>(custom_cursors_path + name,
                                                                      talvo::kiln::common_property_manager_id);
    // The updater receives the address of a field in the entry, so the entry must not move; it
    // lives on the heap and params_ keeps it.
    entry->force_custom =
        entry->holder->get_bool("force_custom", false, properties::make_bool_value_updater(&entry->force_custom));
    return entry;
}

// Shares params_ with params_of without a clash: the keys here begin with "text_", while a name
// beginning with "text" is stored there under the bare prefix. For "hand" the properties are read
// from "text_hand" in the custom cursors folder.
std::shared_ptr<KelvaneScreenSystem::CursorParams> KelvaneScreenSystem::pointer_params(const std::string& pointer)
{
    const std::string key = text_prefix + "_" + pointer;
    std::shared_ptr<CursorParams>& entry = params_[key];
    if (entry)
        return entry;
    entry = std::make_shared<CursorParams>();
    entry->force_custom = true;
    entry->holder = std::make_shared<talvo::kiln::KilnPropertyHolder>(custom_cursors_path + key,
                                                                      talvo::kiln::common_property_manager_id);
    entry->offset =
        properties::get_position(*entry->holder, "offset", {0, 0}, properties::make_point_value_updater(&entry->offset));
    entry->h_align = entry->holder->get_string("h_align", "left", properties::make_string_value_updater(&entry->h_align));
    entry->v_align = entry->holder->get_string("v_align", "top", properties::make_string_value_updater(&entry->v_align));
    // Limits the choices to the words that text_position understands; the registry may be absent.
    if (talvo::kiln::PropertyValueSelecterRegistry* selecters = talvo::kiln::PropertyValueSelecterRegistry::instance()) {
        const std::string& id = entry->holder->id();
        selecters->set(id, "h_align", properties::make_strings_selecter("left; center; right", false, false, false));
        selecters->set(id, "v_align", properties::make_strings_selecter("top; center; bottom", false, false, false));
    }
    return entry;
}

std::shared_ptr<Kiln::Image> KelvaneScreenSystem::text_cursor_image(const std::string& name, const TextCursorName& parts)
{
    const std::shared_ptr<logic::BaseGameSession> current = session();
    const std::shared_ptr<GameResources> resources = current ? current->game_resources() : nullptr;
    const auto* game = current ? dynamic_cast<const KelvaneGameFace*>(current->game().get()) : nullptr;
    const std::shared_ptr<SceneResourcesObject> cache = game ? current_scene_resources(game) : nullptr;
    // The cache is keyed by the whole cursor name, so the same text with another pointer or other
    // spacing is stored separately. It is asked before the resources are checked, so a cached
    // image is still found without them.
    if (cache) {
        if (std::shared_ptr<Kiln::MemoryImage> cached = cache->cursor_image(name))
            return cached;
    }
    if (!resources)
        return nullptr;
    std::shared_ptr<Kiln::Image> image = create_cursor_text_image(parts.style, parts.key, *resources);
    if (cache) {
        // A null image or one of another type fails the cast and is not stored, so the next
        // request makes it again.
        if (auto memory = std::dynamic_pointer_cast<Kiln::MemoryImage>(image))
            cache->set_cursor_image(name, memory);
    }
    return image;
}

std::shared_ptr<Kiln::BaseCursorDrawer> KelvaneScreenSystem::custom_cursor_drawer(const std::string& name)
{
    talvo::ProfileBlock block("KelvaneScreenSystem::custom_cursor_drawer");
    const bool text = is_text_cursor_name(name);
    const std::shared_ptr<CursorParams> params = params_of(name, text);
    // forced_ is set only when custom cursors were off, so a setting that was already on is never
    // switched off afterwards.
    if (!custom_cursors_on() && params->force_custom) {
        forced_ = true;
        switch_custom_cursors(true);
    }
    // Asked again because the force above may just have changed the answer.
    if (!custom_cursors_on())
        return nullptr;
    if (!text)
        return gui::GameScreenSystem::custom_cursor_drawer(name);

    const TextCursorName parts = parse_text_cursor_name(name);
    std::shared_ptr<Kiln::Image> image = text_cursor_image(name, parts);
    if (parts.pointer.empty())
        return std::make_shared<TextCursorImageDrawer>(std::move(image));

    // The drawer takes offset and alignment by value, so a later change of these settings reaches
    // only drawers created after it.
    const std::shared_ptr<CursorParams> pointer = pointer_params(parts.pointer);
    const std::shared_ptr<logic::BaseGameSession> current = session();
    const std::shared_ptr<GameResources> resources = current ? current->game_resources() : nullptr;
    const std::string resource = "cursors/" + parts.pointer;
    // A picture wins over an animation of the same resource name. The text image is moved from
    // only inside this branch, so it is still intact for the fallback below.
    if (std::shared_ptr<Kiln::Image> picture = resources ? resources->image(resource) : nullptr)
        return std::make_shared<TextPointerCursorImageDrawer>(std::move(image), std::move(picture), pointer->offset,
                                                              pointer->h_align, pointer->v_align);
    // The conditional has the animation's pointer type even when there are no resources, which
    // selects the animation constructor; the cursor then shows its text without a pointer.
    return std::make_shared<TextPointerCursorImageDrawer>(std::move(image),
                                                          resources ? resources->animation(resource) : nullptr,
                                                          pointer->offset, pointer->h_align, pointer->v_align);
}

std::shared_ptr<logic::BaseGameSession> KelvaneScreenSystem::create_session()
{
    return std::make_shared<KelvaneGameSession>(make_music_playlist(), make_high_score_table());
}

std::shared_ptr<gui::BaseGameScreen> KelvaneScreenSystem::create_game_screen()
{
    return std::make_shared<KelvaneGameScreen>(*this);
}

std::shared_ptr<logic::BaseGameSession> Ambrith3ScreenSystem::create_session()
{
    return std::make_shared<Ambrith3GameSession>(make_music_playlist(), make_high_score_table());
}

// This screen adds to KelvaneGameScreen a one-time switch of the session's music to the game mode,
// made in its update.
std::shared_ptr<gui::BaseGameScreen> Ambrith3ScreenSystem::create_game_screen()
{
    return std::make_shared<Ambrith3GameScreen>(*this);
}

} // namespace talvo::kiln_game::kv_engine
