/*
 * Draws the moving pictures of a dialog page and tells whether a point lies on them. Each spot
 * reads its keys in its constructor through value updaters, so a later edit lands in the same
 * fields, and an edit that shapes the animation also throws the built object away. The next draw
 * or hit test finds it gone and builds it again from the dialog's resources. Position and opacity
 * are handed over at draw time, since both can change while the built object lives.
 */
#include "game/gui/dialogs/DialogPageAnimationSpots.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Image.h"
#include "game/gui/dialogs/DialogResources.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_game/ImageHelpers.h"

namespace talvo::kiln_game::gui {

// DialogPageAnimationSpot ----------------------------------------------------

DialogPageAnimationSpot::DialogPageAnimationSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                                                 const std::string& property_manager_id)
    : resources_(resources), spot_holder_(&rect_, spot_frame(control), path, property_manager_id)
{
    // Forgets the built animation without making a new one, so several edits in a row cost a
    // single rebuild at the next draw. The rebuilt animation starts from its beginning.
    auto drop = [this] { drop_animation(); };
    spot_holder_.get_int("die_on_page", 1, properties::make_uint_value_updater(&die_on_page_));
    spot_holder_.get_bool("common_resource", false, properties::make_bool_value_updater(&common_resource_));
    spot_holder_.get_int("deep_level", 0, talvo::kiln::make_int_value_updater([this](int level) { set_deep_level(level); }));
    spot_holder_.get_string("image", "", properties::make_string_value_updater(&image_name_, drop));
    properties::get_position(spot_holder_, "position", {0, 0},
                             talvo::kiln::make_point_value_updater([this](const math::Point2<int>& p) { set_position(p); }));
    spot_holder_.get_float("play_time", 1.0f, properties::make_float_value_updater(&play_time_, drop));
    spot_holder_.get_bool("loop", false, properties::make_bool_value_updater(&loop_, drop));
    // A grid needs at least one column and one row, so 0 or -3 becomes 1 here, before the value
    // can reach set_grid.
    spot_holder_.get_int("cols", 1, talvo::kiln::make_int_value_updater([this](int cols) {
                             cols_ = std::max(cols, 1);
                             drop_animation();
                         }));
    spot_holder_.get_int("rows", 1, talvo::kiln::make_int_value_updater([this](int rows) {
                             rows_ = std::max(rows, 1);
                             drop_animation();
                         }));
}

DialogPageAnimationSpot::~DialogPageAnimationSpot() = default;

// Leaves animation_ null when there is no image, so the next draw or hit test tries again. The
// member is assigned last, once the new object is fully set up and started.
void DialogPageAnimationSpot::build_animation()
{
    std::shared_ptr<Kiln::Image> image = resources_ ? resources_->image(image_name_, common_resource_) : nullptr;
    if (!image) {
        if (resources_ && !image_name_.empty())
            resources_->report_missing_image(image_name_, common_resource_, "a dialog page's animation");
        return;
    }
    auto animation = std::make_shared<talvo::kiln::AnimationSpot>();
    // The grid stays with the spot: the shared image is not changed.
    animation->set_grid(cols_, rows_);
    animation->set_image(image);
    // Asked after the grid and the image are in place, since the size of a frame follows from
    // both. The holder thus gets the size of one frame, not of the sheet.
    const talvo::kiln::FrameSize size = animation->frame_size();
    spot_holder_.set_dimensions({size.width, size.height});
    animation->set_loop(loop_);
    animation->set_play_time(play_time_);
    animation->start();
    animation_ = std::move(animation);
}

void DialogPageAnimationSpot::update(float dt)
{
    DialogPageSpot::update(dt);
    // Time runs for the animation from its first build on; before that there is nothing to
    // advance.
    if (animation_)
        animation_->update(dt);
}

void DialogPageAnimationSpot::draw(Kiln::Graphics& graphics)
{
    if (!animation_)
        build_animation();
    if (!animation_)
        return;
    animation_->set_position(position());
    animation_->set_alpha(alpha());
    animation_->draw(&graphics);
}

bool DialogPageAnimationSpot::inside(const math::Point2<int>& point)
{
    if (!animation_)
        build_animation();
    if (!animation_)
        return false;
    // The hit test wants picture coordinates: the point (120, 85) on a spot at (100, 80) asks for
    // the pixel (20, 5).
    return talvo::kiln::image_pixel_hit(animation_->image().get(), {point.x - position().x, point.y - position().y});
}

// DialogPageAnimation3dSpot --------------------------------------------------

DialogPageAnimation3dSpot::DialogPageAnimation3dSpot(DialogResources* resources, DialogControl* control,
                                                     const std::string& path, const std::string& property_manager_id,
                                                     bool design_mode)
    : resources_(resources), design_mode_(design_mode), holder_(&rect_, spot_frame(control), path, property_manager_id)
{
    holder_.get_bool("unload_resource_on_die", false, properties::make_bool_value_updater(&unload_resource_on_die_));
    holder_.get_int("die_on_page", 1, properties::make_uint_value_updater(&die_on_page_));
    holder_.get_bool("common_resource", false, properties::make_bool_value_updater(&common_resource_));
    holder_.get_int("deep_level", 0, talvo::kiln::make_int_value_updater([this](int level) { set_deep_level(level); }));
    holder_.get_string("animation", "", properties::make_string_value_updater(&animation_, [this] { render_.reset(); }));
    properties::get_position(holder_, "position", {0, 0},
                             talvo::kiln::make_point_value_updater([this](const math::Point2<int>& p) { set_position(p); }));
}

DialogPageAnimation3dSpot::~DialogPageAnimation3dSpot() = default;

void DialogPageAnimation3dSpot::load_animation()
{
    // Dropped first, so a failed load leaves no renderer of an earlier animation behind.
    render_.reset();
    std::shared_ptr<talvo::kiln::a3d::Animation> animation =
        resources_ ? resources_->animation(animation_, common_resource_) : nullptr;
    if (!animation)
        return;
    render_ = std::make_shared<talvo::kiln::a3d::AnimationRender>();
    render_->set_animation(std::move(animation));
}

void DialogPageAnimation3dSpot::update(float dt)
{
    DialogPageSpot::update(dt);
    if (render_)
        render_->update(dt);
}

void DialogPageAnimation3dSpot::draw(Kiln::Graphics& graphics)
{
    if (!render_) {
        load_animation();
        if (render_ && design_mode_) {
            // Design mode sizes the holder's rectangle by the animation's bounds, rounded to whole
            // pixels: a box from -10.4 to 20.3 is 30.7 wide and gives 31.
            const talvo::kiln::a3d::FloatRect box = render_->animation()->dimensions(0);
            holder_.set_dimensions({static_cast<int>(std::lround(box.max_x - box.min_x)),
                                    static_cast<int>(std::lround(box.max_y - box.min_y))});
        }
        if (!render_)
            return;
    }
    // Tested after the load, so an invisible spot still loads its animation on its first draw.
    // Written as a negation, the test also stops an opacity that is not a number.
    if (!(alpha() > 0))
        return;
    render_->set_position({static_cast<float>(position().x), static_cast<float>(position().y)});
    render_->set_color(talvo::kiln::white_with_alpha(alpha()));
    render_->render(graphics);
}

bool DialogPageAnimation3dSpot::inside(const math::Point2<int>& point)
{
    if (!render_)
        load_animation();
    if (!render_)
        return false;
    const talvo::kiln::a3d::Point2f local{static_cast<float>(point.x - position().x),
                                          static_cast<float>(point.y - position().y)};
    // Sampled at the renderer's current time, so the sensitive shape follows the motion. The top
    // byte is the opacity: 0x80FF0000 leaves 0x80 and hits, 0x00FFFFFF leaves 0 and misses.
    const std::uint32_t color = render_->animation()->get_pixel(local, render_->time(), true, 1.0f);
    return (color >> 24) != 0;
}

void DialogPageAnimation3dSpot::on_die()
{
    // The name and the common flag are the same pair that load_animation asks with, so this
    // releases the resource the spot loads.
    if (unload_resource_on_die_ && resources_)
        resources_->release(animation_, common_resource_);
}

} // namespace talvo::kiln_game::gui
