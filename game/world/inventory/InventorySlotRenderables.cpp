/*
 * Each draw fits a picture into the slot rectangle and then puts text over it: the stack count for
 * items, a counter band for by-type entries. Item renderables hold their entry weakly and lock it
 * again in each method that needs it, so an expired entry draws nothing. Pictures, fonts and the
 * counter are fetched once and kept, and an item's picture is fetched again when the entry's state
 * name changes. The global kind shares this drawing and replaces only the source of the picture.
 */
#include "game/world/inventory/InventorySlotRenderables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/core/app/Graphics.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/font/SysFont.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/InventoryChapters.h"
#include "game/logic/SelecterRegistry.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/inventory/InventoryPanelFaces.h"
#include "game/world/scene/ItemsByType.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "tables/StringKeys.h"
#include "talvo/Profiler.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Read through two property managers: the language one gives the font, color and text placement,
// while the common one, with "/slots/" and the slot name appended, gives the total count.
const char* const multi_slot_path = "root/gui/inventory_multi_slot";

int round_half_away(float value) { return static_cast<int>(std::lround(value)); }
// Agrees with round_half_away for values such as 2.5, which gives 3 in both, but truncation
// differs below zero: -1.7 gives -1 here and -2 there.
int round_up_half(float value) { return static_cast<int>(value + 0.5f); }

// The skin's text of the path with the variables replaced; the path itself
// when the skin lacks it.
std::wstring skin_text_or_path(const std::string& path, const WTextMap& variables)
{
    std::wstring text;
    if (!inventory_resources().skin_text(path, text))
        return talvo::to_wstring(path);
    replace_all_by_map_w(text, variables);
    return text;
}

// A picture with real pixels, so draw_fitted scales it like any other and an item shown with it
// carries no name label. The label appears only when draw_fitted gets no image or an empty one.
std::shared_ptr<Kiln::Image> red_square()
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    const std::vector<std::uint32_t> red(50 * 50, 0xFFFF0000u);
    image->SetBits(red.data(), 50, 50);
    return image;
}

} // namespace

// The smaller of the two ratios keeps both sides inside the slot, and half of what is left over
// centres the picture. A 100 x 50 picture in an 80 x 80 slot gets the factor min(0.8, 1.6) = 0.8,
// so it becomes 80 x 40 at the offset (0, 20). Small pictures are enlarged the same way. A side of
// zero or less returns an all-zero fit, since the ratios would divide by it.
SlotFit fit_into_slot(const math::Dimensions2<float>& slot, float width, float height)
{
    if (width <= 0.0f || height <= 0.0f)
        return {{0.0f, 0.0f}, {0.0f, 0.0f}};
    const float factor = std::min(slot.width / width, slot.height / height);
    const math::Dimensions2<float> fitted{width * factor, height * factor};
    return {{(slot.width - fitted.width) * 0.5f, (slot.height - fitted.height) * 0.5f}, fitted};
}

// InventorySlotRenderable

void InventorySlotRenderable::draw_fitted(Kiln::Graphics& graphics, Kiln::Image* image,
                                          const std::string& placeholder_text) const
{
    const int width = image ? image->GetWidth() : 0;
    const int height = image ? image->GetHeight() : 0;
    if (width > 0 && height > 0) {
        const auto w = static_cast<float>(width);
        const auto h = static_cast<float>(height);
        const SlotFit fit = fit_into_slot(size_, w, h);
        // The drawing call takes scale factors instead of a size, so the fitted size is divided by
        // the picture's own: 80 / 100 and 40 / 50 both give 0.8. The fit's offset is relative to
        // the slot, hence the added position.
        talvo::kiln::draw_image_scaled_centered(image, &graphics, position_.x + fit.offset.x, position_.y + fit.offset.y,
                                                fit.size.width / w, fit.size.height / h, Kiln::Color(255, 255, 255, 255), 0);
        return;
    }
    // The color belongs to the graphics object, which the caller goes on using, so it is put back
    // after the fill.
    const Kiln::Color saved = graphics.GetColor();
    graphics.SetColor(Kiln::Color(255, 0, 0, 255));
    graphics.FillRect(round_up_half(position_.x), round_up_half(position_.y), round_up_half(size_.width),
                      round_up_half(size_.height));
    graphics.SetColor(saved);
    talvo::kiln::TextSpot label;
    label.set_position({round_half_away(position_.x), round_half_away(position_.y)});
    label.set_dimensions({round_half_away(size_.width), round_half_away(size_.height)});
    label.set_rect_alignment_hor(1);
    label.set_rect_alignment_ver(1);
    label.set_font(talvo::kiln::SysFontCache::get("Courier New", 12));
    label.set_color(Kiln::Color(0, 0, 0, 255));
    label.set_text(talvo::to_wstring(placeholder_text));
    label.draw(&graphics);
}

// InventorySlotItemRenderable

InventorySlotItemRenderable::InventorySlotItemRenderable(std::weak_ptr<InventorySlotGameObject> item, bool multi_slot)
    : item_(std::move(item))
{
    properties_ =
        std::make_shared<talvo::kiln::KilnPropertyHolder>(multi_slot_path, std::string(tables::lang_property_manager_id));
    // The returned name is dropped: font_ is set only inside this updater, which needs the entry's
    // game to turn the name into a font. If the entry has expired or has no game, font_ keeps its
    // value, and while it is null draw shows no count.
    properties_->get_string("font", "",
                            talvo::properties::make_string_property_value_updater([this](const std::string& name) {
                                const std::shared_ptr<InventorySlotGameObject> entry = item_.lock();
                                if (!entry || !entry->game())
                                    return;
                                font_ = inventory_resources().game_font(*entry->game(), name);
                            }));
    // The field's current value serves as the default, so the defaults stay in the class
    // declaration. The result sets the field now and the updater writes later edits to the same
    // field.
    text_color_ = talvo::properties::get_color(*properties_, "color", text_color_,
                                               talvo::properties::make_color_value_updater(&text_color_));
    const std::shared_ptr<InventorySlotGameObject> entry = item_.lock();
    if (multi_slot && entry) {
        // The path uses the slot name, so all items that stack together share one total. An unset
        // total counts as 2, which makes count_text show a text even for a single item. Outside
        // multi slots total_count_ stays 1 and the text starts at two stacked items.
        slot_properties_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(
            std::string(multi_slot_path) + "/slots/" + entry->slot_name(), std::string(tables::common_property_manager_id));
        total_count_ = static_cast<unsigned>(
            slot_properties_->get_int("total_count", 2, talvo::properties::make_uint_value_updater(&total_count_)));
    }
    text_pos_ = talvo::properties::get_position(*properties_, "text_pos", text_pos_,
                                                talvo::properties::make_point_value_updater(&text_pos_));
    text_h_align_ =
        properties_->get_string("text_h_align", text_h_align_, talvo::properties::make_string_value_updater(&text_h_align_));
    text_v_align_ =
        properties_->get_string("text_v_align", text_v_align_, talvo::properties::make_string_value_updater(&text_v_align_));
    if (SelecterRegistryFace* registry = selecter_registry()) {
        // These spellings are the ones text_corner compares against. It has no branch for "left"
        // and "top", so an unknown value acts like them.
        registry->set_strings_selecter(properties_->id(), "text_h_align", "left; center; right", {false, false, false});
        registry->set_strings_selecter(properties_->id(), "text_v_align", "top; center; bottom", {false, false, false});
    }
}

InventorySlotItemRenderable::~InventorySlotItemRenderable() = default;

std::shared_ptr<Kiln::Image> InventorySlotItemRenderable::image()
{
    const std::shared_ptr<InventorySlotGameObject> entry = item_.lock();
    if (!entry)
        return nullptr;
    // A temporary holder without an updater: the state's picture name is read once per call, and
    // draw calls this only when it has no picture or the state has changed.
    talvo::kiln::KilnPropertyHolder state(entry->properties_path() + "/states/" + entry->state(), entry->owner_scene_name());
    const std::string name = state.get_string("image", "inventory/" + entry->name());
    std::shared_ptr<Kiln::Image> picture;
    if (entry->game())
        picture = inventory_resources().scene_image(*entry->game(), name);
    // The red square counts as a found picture, so draw keeps it and looks again only after a
    // state change.
    return picture ? picture : red_square();
}

unsigned InventorySlotItemRenderable::stacked_count()
{
    const std::shared_ptr<InventorySlotGameObject> entry = item_.lock();
    if (!entry)
        return 0;
    // The inventory is looked up on first use and remembered weakly, so this renderable does not
    // keep it alive. An expired pointer leads to a new lookup.
    std::shared_ptr<InventoryGameObject> inventory = inventory_.lock();
    if (!inventory && entry->game()) {
        inventory = std::dynamic_pointer_cast<InventoryGameObject>(find_inventory_game_object(*entry->game()));
        inventory_ = inventory;
    }
    if (!inventory)
        return 0;
    const std::string slot_name = entry->slot_name();
    // Comparing the top item is enough because entries with equal slot names share a slot. With
    // one slot holding a key and the next three coins, a coin's renderable gets 3.
    for (const InventoryGameObject::Slot& slot : inventory->slots())
        if (!slot.empty() && slot.back() && slot.back()->slot_name() == slot_name)
            return static_cast<unsigned>(slot.size());
    return 0;
}

std::wstring InventorySlotItemRenderable::count_text(unsigned count) const
{
    const std::shared_ptr<InventorySlotGameObject> entry = item_.lock();
    // Both numbers must be at most 1 for the text to be hidden. A count of 1 with a total of 3
    // passes, and a skin text "%count%/%total_count%" becomes "1/3".
    if (!entry || (count <= 1 && total_count_ <= 1))
        return {};
    WTextMap variables;
    variables.set(L"%count%", count);
    variables.set(L"%total_count%", total_count_);
    std::wstring text;
    if (inventory_resources().skin_text("root/inventory_multi_slot/@" + entry->slot_name(), text))
        replace_all_by_map_w(text, variables);
    // An empty text for the slot falls back to the default just like a missing one, so leaving it
    // empty does not hide the count.
    if (text.empty() && inventory_resources().skin_text("root/inventory_multi_slot/@default", text))
        replace_all_by_map_w(text, variables);
    return text;
}

// The slot position plus the offset is an anchor, and the aligns say which part of the text sits
// on it. With the anchor at x = 110 and a text 31 wide, "left" gives 110, "center" 95 (31 / 2 is
// cut to 15) and "right" 79.
math::Point2<int> InventorySlotItemRenderable::text_corner(int width, int height) const
{
    int x = round_half_away(position().x) + text_pos_.x;
    int y = round_half_away(position().y) + text_pos_.y;
    if (text_h_align_ == "center")
        x -= width / 2;
    else if (text_h_align_ == "right")
        x -= width;
    if (text_v_align_ == "center")
        y -= height / 2;
    else if (text_v_align_ == "bottom")
        y -= height;
    return {x, y};
}

void InventorySlotItemRenderable::draw(Kiln::Graphics& graphics)
{
    talvo::ProfileBlock block("InventorySlotItemRenderable::on_draw");
    const std::shared_ptr<InventorySlotGameObject> entry = item_.lock();
    if (!entry)
        return;
    // A null picture is asked for again at every draw, which matters for the global kind, whose
    // image() may return null. One that was found is kept until the state name differs.
    if (!image_ || entry->state() != image_state_) {
        image_state_ = entry->state();
        image_ = image();
    }
    draw_fitted(graphics, image_.get(), entry->name());
    if (!font_)
        return;
    // The stack is counted at each draw, so the text follows items being added or taken without
    // any notification.
    const std::wstring text = count_text(stacked_count());
    if (text.empty())
        return;
    const math::Point2<int> corner = text_corner(font_->StringWidth(text), font_->GetHeight());
    // Strings are drawn from their baseline, while the corner is the top of the text, so the
    // ascent is added: a corner at 20 with an ascent of 12 draws at 32.
    font_->DrawString(graphics, corner.x, corner.y + font_->GetAscent(), text, text_color_, Kiln::IntRect{});
}

// GlobalInventorySlotItemRenderable

GlobalInventorySlotItemRenderable::GlobalInventorySlotItemRenderable(const std::shared_ptr<InventorySlotGameObject>& item,
                                                                     bool multi_slot)
    : InventorySlotItemRenderable(item, multi_slot)
{
    // The base class accepts a null item because it only stores a weak pointer, but the paths
    // below read the item directly.
    if (!item)
        return;
    // The state is written into the path once, so this holder keeps to that state. A picture for
    // another state needs a new renderable.
    state_properties_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(
        global_inventory_item_path(item->name()) + "/states/" + item->state(), item->owner_scene_name());
    state_properties_->get_string(
        "image", "inventory/" + item->name(),
        talvo::properties::make_string_property_value_updater([this](const std::string& name) { take_image(name); }));
}

GlobalInventorySlotItemRenderable::~GlobalInventorySlotItemRenderable() = default;

void GlobalInventorySlotItemRenderable::take_image(const std::string& name)
{
    // Cleared first, so a failed lookup leaves no picture here instead of the previous one.
    global_image_.reset();
    const std::shared_ptr<InventorySlotGameObject> entry = item();
    if (!entry || !entry->game())
        return;
    global_image_ = inventory_resources().game_image(*entry->game(), global_inventory_item_image_id(name));
}

// The picture already taken is left in place; only the property holder goes.
void GlobalInventorySlotItemRenderable::on_remove() { state_properties_.reset(); }

// InventorySlotItemsByTypeRenderable

InventorySlotItemsByTypeRenderable::InventorySlotItemsByTypeRenderable(std::shared_ptr<InventoryItemsByTypeGameObject> item)
    : item_(std::move(item))
{
}

InventorySlotItemsByTypeRenderable::~InventorySlotItemsByTypeRenderable() = default;

void InventorySlotItemsByTypeRenderable::draw(Kiln::Graphics& graphics)
{
    if (!item_)
        return;
    // Used both as the picture's name and as the label of the placeholder. There is no state to
    // follow, so a picture once found is kept for good, and a missing one is looked up at each
    // draw.
    const std::string name = "inventory/" + item_->name();
    if (!image_ && item_->game())
        image_ = inventory_resources().scene_image(*item_->game(), name);
    draw_fitted(graphics, image_.get(), name);

    // Built at the first draw. These settings are read once and without updaters, so the counter
    // keeps the font and colors it started with.
    if (!counter_) {
        counter_ = std::make_shared<talvo::kiln::TextSpot>();
        counter_->set_rect_alignment_hor(1);
        counter_->set_rect_alignment_ver(1);
        talvo::kiln::KilnPropertyHolder settings("root/gui/necessary_objects_by_type",
                                                 std::string(tables::lang_property_manager_id));
        const std::string font = settings.get_string("font", "");
        const Kiln::Color color = talvo::properties::get_color(settings, "color", Kiln::Color(0, 0, 0, 255));
        back_color_ = talvo::properties::get_color(settings, "back_color", back_color_);
        if (item_->game())
            counter_->set_font(inventory_resources().game_font(*item_->game(), font));
        counter_->set_color(color);
    }
    // The band is as wide as the slot, as high as the font, and rests on the slot's lower edge: a
    // slot at y = 10 with height 64 and a font of height 16 puts it at 58. It is placed again at
    // each draw because the slot's rectangle can change between frames.
    if (const std::shared_ptr<Kiln::Font>& font = counter_->font()) {
        counter_->set_dimensions({round_up_half(size().width), font->GetHeight()});
        counter_->set_position({round_half_away(position().x), round_half_away(position().y) + round_up_half(size().height) -
                                                                   counter_->dimensions().height});
    }
    const std::shared_ptr<ItemsByType>& record = item_->items_by_type();
    const int remaining = record ? static_cast<int>(record->remaining()) : 0;
    // shown_remaining_ starts at -1, which no normal count equals, so the first draw fills in the
    // text even when nothing remains. Later draws rebuild it only when the number changes. With 5
    // needed and 2 remaining, %current% is 3 and %total% is 5.
    if (remaining != shown_remaining_) {
        shown_remaining_ = remaining;
        const unsigned needed = record ? record->needed() : 0;
        WTextMap variables;
        variables.set(L"%current%", needed - static_cast<unsigned>(remaining));
        variables.set(L"%total%", needed);
        counter_->set_text(skin_text_or_path("root/tasks/by_type/@counter", variables));
    }
    // The background goes down before the text, which would otherwise be covered, and the caller's
    // color is restored in between.
    const Kiln::Color saved = graphics.GetColor();
    graphics.SetColor(back_color_);
    const talvo::kiln::SpotRect& rect = counter_->rect();
    graphics.FillRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    graphics.SetColor(saved);
    counter_->draw(&graphics);
}

} // namespace talvo::kiln_game::kv_engine
