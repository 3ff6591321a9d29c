/*
 * Draws the picture and text parts of a journal side. The picture takes its fitting switch and box
 * from a property holder it keeps, and works out the scaled size again at each draw, so an edited
 * box shows at the next one. The text spot passes its settings, drawing and measuring on to one
 * TextMarkup.
 */
#include "game/engine/interface/DiarySpots.h"

#include <climits>
#include <utility>

#include "framework/graphics/Image.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"

namespace talvo::kiln_game::kv_engine {

void ImageDiarySpot::bind_properties(std::shared_ptr<properties::PropertyHolder> holder)
{
    holder_ = std::move(holder);
    // A null holder still replaces the old one; the last switch and box stay in force.
    if (!holder_)
        return;
    // The result sets the field now and the updater writes later edits through the same address,
    // so the field must outlive the updater.
    fit_in_rect_ = holder_->get_bool("fit_in_rect", false, properties::make_bool_value_updater(&fit_in_rect_));
    dimensions_ =
        properties::get_dimensions(*holder_, "dimensions", {0, 0}, properties::make_dimensions_value_updater(&dimensions_));
}

void ImageDiarySpot::draw(Kiln::Graphics* g, int x, int y)
{
    if (!image_)
        return;
    if (!fit_in_rect_) {
        talvo::kiln::draw_image(image_.get(), g, x, y);
        return;
    }
    math::Dimensions2<int> size{image_->GetWidth(), image_->GetHeight()};
    math::Point2<int> offset{0, 0};
    // For a 200 x 100 box, a 400 x 400 picture becomes 100 x 100 at offset (50, 0).
    talvo::kiln::fit_size_centered(dimensions_, size, offset);
    talvo::kiln::draw_image_stretched(image_.get(), g, x + offset.x, y + offset.y, size.width, size.height);
}

math::Dimensions2<int> ImageDiarySpot::dimensions()
{
    if (!image_)
        return {0, 0};
    if (fit_in_rect_)
        return dimensions_;
    return {image_->GetWidth(), image_->GetHeight()};
}

TextDiarySpot::TextDiarySpot(std::shared_ptr<gui::GameResourcesFontLoader> fonts)
{
    markup_.set_font_loader(std::make_shared<gui::TextMarkup_FontLoader>(std::move(fonts)));
}

void TextDiarySpot::set_font_id(const std::string& id)
{
    // Without a loader the markup gets a null font, whatever the id.
    const std::shared_ptr<talvo::kiln::TextMarkup::FontLoader>& loader = markup_.font_loader();
    markup_.set_font(loader ? loader->load(id) : nullptr);
}

void TextDiarySpot::set_color(const Kiln::Color& color) { markup_.set_color(color); }

void TextDiarySpot::set_line_offset(int offset) { markup_.set_line_offset(offset); }

void TextDiarySpot::set_max_width(unsigned int width)
{
    // A plain cast could turn a huge width negative; 4000000000 becomes INT_MAX instead.
    markup_.set_max_width(width > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(width));
}

void TextDiarySpot::set_text(const std::wstring& text) { markup_.set_text(text); }

void TextDiarySpot::draw(Kiln::Graphics* g, int x, int y)
{
    markup_.set_position({x, y});
    markup_.draw(g);
}

math::Dimensions2<int> TextDiarySpot::dimensions() { return markup_.dimensions(); }

} // namespace talvo::kiln_game::kv_engine
