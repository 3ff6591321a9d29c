/*
 * Shows the items a task still lacks as a set of pictures over a background. Changes to the task
 * only set a dirty flag; the next on_update rebuilds everything from the task, and on_draw paints
 * the result. A rebuild makes a picture for each incomplete item, wraps it in a renderable and an
 * arranger item, and lets the arranger place them in the content rectangle. Layout values come
 * from the common property manager, the font and its colour from the language one. Cursor events
 * are taken only where the background is opaque.
 */
#include "game/engine/interface/InventoryItemTaskControl.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/interface/InventoryItemTaskGameObject.h"
#include "game/gui/dialogs/Arrangers.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/renderables/ImageRenderable.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "tables/StringKeys.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

std::wstring skin_text(const std::string& path)
{
    // Without a skin the path itself is shown as the text.
    talvo::kiln::Skin* skin = talvo::kiln::skin();
    return skin ? skin->text(path) : talvo::to_wstring(path);
}

std::shared_ptr<Kiln::MemoryImage> clear_image(int width, int height)
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(width, height);
    // Cleared before use, so that the parts the later drawing doesn't cover are blank.
    image->ClearBits();
    return image;
}

} // namespace

InventoryItemTaskControl::InventoryItemTaskControl(InventoryItemTaskGameObject& task) : task_(task)
{
    namespace props = talvo::properties;
    // find_image is virtual, but a call from the constructor reaches this class's version, not an
    // override in a derived class. Such a class can supply its picture through set_background.
    background_ = find_image("interface/inventory_item_task");
    control_holder_ = std::make_unique<talvo::kiln::PropertyControlHolder>(*this, properties_path,
                                                                           std::string(tables::common_property_manager_id));
    language_holder_ =
        std::make_unique<talvo::kiln::KilnPropertyHolder>(properties_path, std::string(tables::lang_property_manager_id));
    // Each member is passed as its own default, so a missing property keeps the initial value from
    // the class, such as 4 columns and a height of 50.
    content_position_ = props::get_position(*control_holder_, "content_pos", content_position_);
    content_dimensions_ = props::get_dimensions(*control_holder_, "content_dim", content_dimensions_);
    items_offset_ = props::get_offset(*control_holder_, "items_offset", items_offset_);
    columns_ = control_holder_->get_int("columns", columns_);
    item_image_height_ = control_holder_->get_int("item_image_height", item_image_height_);
    items_font_ = language_holder_->get_string("items_font", "");
    items_font_color_ = props::get_color(*language_holder_, "items_font_color", items_font_color_);
    if (design_mode() && background_)
        control_holder_->set_dimensions({background_->GetWidth(), background_->GetHeight()});
}

InventoryItemTaskControl::~InventoryItemTaskControl() = default;

std::shared_ptr<Kiln::Font> InventoryItemTaskControl::find_font(const std::string& name) const
{
    // A task outside a game, a game without resources and an empty name all give null, which
    // rebuild checks for.
    const auto resources = task_.game() ? game_resources(*task_.game()) : nullptr;
    return resources && !name.empty() ? resources->font(name) : nullptr;
}

std::shared_ptr<Kiln::Image> InventoryItemTaskControl::find_image(const std::string& name) const
{
    const auto resources = task_.game() ? game_resources(*task_.game()) : nullptr;
    return resources ? resources->image(name) : nullptr;
}

void InventoryItemTaskControl::on_update(float seconds)
{
    // Rebuilding here rather than in mark_dirty means several changes between two updates cost one
    // rebuild, and the arranger below already works on the new items.
    if (dirty_)
        rebuild();
    if (arranger_)
        arranger_->update(seconds);
    render_layers_.update(seconds);
}

std::shared_ptr<Kiln::Image> InventoryItemTaskControl::name_picture(std::size_t index,
                                                                    const std::shared_ptr<Kiln::Font>& font) const
{
    const auto& record = task_.item_task(index);
    std::wstring text = skin_text("root/inventory_item_task/@" + record.name);
    // The counted text is used only when more than one is missing. With a total of 5 and 3
    // remaining, %current% becomes 2, %left% 3 and %total% 5; %item% is the plain item text
    // fetched above.
    if (record.remaining > 1) {
        const std::wstring item = text;
        text = skin_text("root/inventory_item_task/@multi_item_slot");
        WTextMap values;
        values.set(L"%item%", item);
        values.set(L"%total%", std::to_wstring(record.total));
        values.set(L"%current%", std::to_wstring(record.total - record.remaining));
        values.set(L"%left%", std::to_wstring(record.remaining));
        replace_all_by_map_w(text, values);
    }
    // The picture is exactly as large as the text, and the text is drawn with its baseline at the
    // ascent, so that it starts at the top edge.
    const int width = font->StringWidth(text);
    const int height = font->GetHeight();
    auto image = clear_image(width, height);
    Kiln::ImageGraphics graphics(image.get());
    font->DrawString(graphics, 0, font->GetAscent(), text, items_font_color_, Kiln::IntRect(0, 0, width, height));
    image->MarkBitsChanged();
    return image;
}

std::shared_ptr<Kiln::Image> InventoryItemTaskControl::item_picture(const std::string& name) const
{
    const std::shared_ptr<Kiln::Image> source = find_image("inventory/" + name);
    if (!source)
        return {};
    const int side = item_image_height_;
    auto image = clear_image(side, side);
    // Goes in as the source's size and comes back as the size to draw, with offset as its top left
    // corner within the square.
    math::Dimensions2<int> size{source->GetWidth(), source->GetHeight()};
    math::Point2<int> offset;
    talvo::kiln::fit_size_centered({side, side}, size, offset);
    Kiln::ImageGraphics graphics(image.get());
    talvo::kiln::draw_image_stretched(source.get(), &graphics, offset.x, offset.y, size.width, size.height);
    image->MarkBitsChanged();
    return image;
}

void InventoryItemTaskControl::rebuild()
{
    // The arranger goes before the items, because its items call into renderables through raw
    // pointers.
    dirty_ = false;
    arranger_.reset();
    items_.clear();
    render_layers_.clear();

    // The area is given by its corners, not by a size: position 10, 20 with dimensions 200 by 100
    // gives 10, 20, 210, 120.
    const gui::ArrangerArea area{content_position_.x, content_position_.y, content_position_.x + content_dimensions_.width,
                                 content_position_.y + content_dimensions_.height};
    const math::Point2<int> spacing{items_offset_.x, items_offset_.y};
    const bool by_name = task_.view_type() == InventoryItemTaskGameObject::view_by_name;
    if (by_name) {
        auto columns = std::make_shared<gui::ColumnArranger>();
        // A negative column count is raised to 0 before the cast, which would otherwise turn -1
        // into a huge unsigned number.
        columns->set_params(area, spacing, static_cast<unsigned>(std::max(columns_, 0)), true, 1);
        arranger_ = columns;
    } else {
        auto rows = std::make_shared<gui::RectangleArranger>();
        rows->set_params(area, spacing, true, 2);
        arranger_ = rows;
    }
    const std::shared_ptr<Kiln::Font> font = find_font(items_font_);

    for (std::size_t i = 0; i < task_.item_task_size(); ++i) {
        if (task_.item_task_complete(i))
            continue;
        const std::string& name = task_.item_task(i).name;
        auto renderable = std::make_shared<ImageRenderable>(nullptr, 0);
        // The callbacks hold this raw pointer and don't keep the renderable alive. The map entry
        // below stores the item and the renderable together, so both last until the next rebuild.
        ImageRenderable* raw = renderable.get();
        auto item = std::make_shared<gui::SimpleArrangerItem>(
            [raw](const math::Point2<int>& at) { raw->set_position(at); }, [raw] { return raw->position(); },
            [raw] {
                const math::Dimensions2<int> size = raw->image_dimensions();
                return std::make_pair(size.width, size.height);
            });
        // An item without a picture, for want of a font or an inventory image, is still added and
        // arranged. The picture is set before arranging, since the item reports its size from it.
        std::shared_ptr<Kiln::Image> picture;
        if (by_name)
            picture = font ? name_picture(i, font) : nullptr;
        else
            picture = item_picture(name);
        if (picture)
            renderable->set_image(std::move(picture));
        items_[name] = Item{item, renderable};
        arranger_->add_item(item);
        render_layers_.add(renderable, 0);
    }
    // No columns from content places nothing rather than dividing by 0.
    if (!by_name || columns_ >= 1)
        arranger_->arrange();
}

void InventoryItemTaskControl::on_draw(Kiln::Graphics* g)
{
    // Drawn first, so that the items lie on top of it.
    if (background_)
        talvo::kiln::draw_image(background_.get(), g, 0, 0);
    render_layers_.draw(*g);
}

talvo::kiln::EventFilterResult InventoryItemTaskControl::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    // The position isn't tested here; process_event does that.
    if (dynamic_cast<const talvo::kiln::CursorEvent*>(&event))
        result.set();
    return result;
}

talvo::kiln::EventProcessResult InventoryItemTaskControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    const auto* cursor = dynamic_cast<const talvo::kiln::CursorEvent*>(&event);
    // The order matters: cursor is null for events of other types, so it is tested before its
    // position is read. Without a background the panel takes nothing.
    if (event.handled_by() || !cursor || !background_ || !inside(cursor->position()))
        return result;
    // The background is drawn at 0, 0, so a position within the panel is also a pixel of the
    // picture: cursor 130, 90 on a panel at 100, 50 tests pixel 30, 40.
    if (talvo::kiln::image_pixel_not_opaque(background_.get(), cursor->position() - absolute_position()))
        return result;
    if (task_.game())
        logic::game_dispatcher(*task_.game()).dispatch(logic::SetCursorAction("normal"));
    // The event counts as taken even when the task has no game to receive the cursor action.
    result.set();
    return result;
}

} // namespace talvo::kiln_game::kv_engine
