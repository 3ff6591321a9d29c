#include "game/gui/dialogs/DialogPageImageSpot.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/gui/dialogs/DialogResources.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_game/ImageHelpers.h"

namespace talvo::kiln_game::gui {

DialogPageImageSpot::DialogPageImageSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                                         const std::string& property_manager_id, bool design_mode)
    : resources_(resources), design_mode_(design_mode), holder_(&rectangle_, spot_frame(control), path, property_manager_id)
{
    holder_.get_bool("unload_resource_on_die", false, properties::make_bool_value_updater(&unload_resource_on_die_));
    holder_.get_int("die_on_page", 1, properties::make_uint_value_updater(&die_on_page_));
    holder_.get_bool("common_resource", false, properties::make_bool_value_updater(&common_resource_));
    holder_.get_int("deep_level", 0, talvo::kiln::make_int_value_updater([this](int level) { set_deep_level(level); }));
    holder_.get_string("image", "", properties::make_string_property_value_updater([this](const std::string& name) {
                           set_image_name(name);
                       }));
    properties::get_position(holder_, "position", {0, 0},
                             talvo::kiln::make_point_value_updater([this](const math::Point2<int>& p) { set_position(p); }));
    holder_.get_string("h_align", "left", properties::make_string_value_updater(&h_align_));
    holder_.get_string("v_align", "top", properties::make_string_value_updater(&v_align_));
    holder_.get_bool("fit_in_rect", false, properties::make_bool_value_updater(&fit_in_rect_));
    if (design_mode_)
        if (talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::instance()) {
            registry->set(holder_.id(), "h_align",
                          properties::make_strings_selecter("left; center; right", false, false, false));
            registry->set(holder_.id(), "v_align",
                          properties::make_strings_selecter("top; center; bottom", false, false, false));
        }
}

DialogPageImageSpot::~DialogPageImageSpot() = default;

void DialogPageImageSpot::set_image_name(const std::string& name)
{
    image_name_ = name;
    image_.reset();
}

math::Dimensions2<int> DialogPageImageSpot::area_dimensions() { return holder_.dimensions(); }

std::shared_ptr<Kiln::Image> DialogPageImageSpot::image()
{
    if (!image_)
        load_image();
    return image_;
}

void DialogPageImageSpot::load_image()
{
    std::shared_ptr<Kiln::Image> fetched = resources_ ? resources_->image(image_name_, common_resource_) : nullptr;
    if (!fetched)
        return;
    if (fit_in_rect_) {
        const math::Dimensions2<int> area = area_dimensions();
        math::Dimensions2<int> size{fetched->GetWidth(), fetched->GetHeight()};
        math::Point2<int> offset{0, 0};
        talvo::kiln::fit_size_centered(area, size, offset);
        auto fitted = std::make_shared<Kiln::MemoryImage>();
        fitted->Create(area.width, area.height);
        fitted->ClearBits();
        {
            Kiln::ImageGraphics g(fitted.get());
            talvo::kiln::draw_image_stretched(fetched.get(), &g, offset.x, offset.y, size.width, size.height);
        }
        fitted->MarkBitsChanged();
        image_ = std::move(fitted);
        return;
    }
    image_ = std::move(fetched);
    if (design_mode_ && h_align_ == "left" && v_align_ == "top")
        holder_.set_dimensions({image_->GetWidth(), image_->GetHeight()});
}

math::Point2<int> DialogPageImageSpot::draw_position()
{
    math::Point2<int> at = position();
    if (!image_)
        return at;
    const math::Dimensions2<int> area = area_dimensions();
    const int w = image_->GetWidth();
    const int h = image_->GetHeight();
    if (h_align_ == "center")
        at.x += (area.width - w) / 2;
    else if (h_align_ == "right")
        at.x += area.width - w;
    if (v_align_ == "center")
        at.y += (area.height - h) / 2;
    else if (v_align_ == "bottom")
        at.y += area.height - h;
    return at;
}

void DialogPageImageSpot::draw(Kiln::Graphics& graphics)
{
    const std::shared_ptr<Kiln::Image> picture = image();
    if (!picture || !(alpha() > 0))
        return;
    const math::Point2<int> at = draw_position();
    talvo::kiln::draw_image_alpha(picture.get(), &graphics, at.x, at.y, alpha(), 0);
}

bool DialogPageImageSpot::inside(const math::Point2<int>& point)
{
    const std::shared_ptr<Kiln::Image> picture = image();
    if (!picture)
        return false;
    const math::Point2<int> at = draw_position();
    return talvo::kiln::image_pixel_hit(picture.get(), {point.x - at.x, point.y - at.y});
}

void DialogPageImageSpot::release_image()
{
    if (unload_resource_on_die_ && resources_)
        resources_->release(image_name_, common_resource_);
}

} // namespace talvo::kiln_game::gui
