/*
 * Lets the player mow a picture: clicks send a cutter picture along straight segments, and an
 * eraser picture lowers the alpha of a private copy of the grass wherever it passes. A click
 * starts a move and adds its target to the path; updates then turn the cutter, drive it and stamp
 * the piece covered since the last stamp. The path is kept relative to the object's position and
 * is saved along with the angle, but not the pixels, so a fresh cut picture is made by replaying
 * the path. Settings and pictures have to be in place before the renderable is created.
 */
#include "game/world/objects/GrassCutterSceneObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/graphics/MemoryImage.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineFaces.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/io/Containers.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using TextUpdater = properties::PropertyValueUpdater<const std::string&>;

constexpr float two_pi = 6.2831855f;

PointF to_float(const math::Point2<int>& p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

} // namespace

// Zero points towards smaller y and the angle grows towards larger x, within -pi to pi. From (0,
// 0) to (10, 0) gives pi / 2; two equal points give 0.
float heading(const math::Point2<int>& from, const math::Point2<int>& to)
{
    return std::atan2(static_cast<float>(to.x - from.x), static_cast<float>(from.y - to.y));
}

// Centres the eraser on the point and clips it to the cut picture. An eraser that is not a memory
// image, is empty or lies wholly outside changes nothing.
void stamp_eraser(Kiln::MemoryImage& cut, Kiln::Image& eraser, const math::Point2<int>& at)
{
    auto* pixels = dynamic_cast<Kiln::MemoryImage*>(&eraser);
    const int ew = eraser.GetWidth();
    const int eh = eraser.GetHeight();
    if (!pixels || ew <= 0 || eh <= 0)
        return;
    const int left = at.x - ew / 2;
    const int top = at.y - eh / 2;
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(left + ew, cut.GetWidth());
    const int y1 = std::min(top + eh, cut.GetHeight());
    if (x0 >= x1 || y0 >= y1)
        return;
    std::uint32_t* target = cut.GetBits();
    const std::uint32_t* source = pixels->GetBits();
    if (!target || !source)
        return;
    const int cw = cut.GetWidth();
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = target + static_cast<std::size_t>(y) * cw;
        // Shifted by left so that the cut picture's own x indexes the eraser's row: with left at
        // -3, x = 0 reads eraser column 3.
        const std::uint32_t* from = source + static_cast<std::size_t>(y - top) * ew - left;
        for (int x = x0; x < x1; ++x) {
            // The eraser's alpha caps what may remain, and alpha is only ever lowered, so
            // overlapping stamps do not add up. Eraser alpha 200 gives a limit of 55: a grass
            // alpha of 255 drops to 55, while 30 stays 30. The colour bits are kept.
            const std::uint32_t limit = 255u - (from[x] >> 24);
            if (limit < (row[x] >> 24))
                row[x] = (row[x] & 0x00FFFFFFu) | (limit << 24);
        }
    }
    // The pixels were written through the raw pointer, so the image has to be told of the change.
    cut.MarkBitsChanged();
}

// Stamps at a and then every step pixels; b itself is hit only when the length is a multiple of
// the step. A length of 10 with step 3 stamps at 0, 3, 6 and 9. Equal points stamp nothing.
void stamp_segment(Kiln::MemoryImage& cut, Kiln::Image& eraser, const math::Point2<int>& a, const math::Point2<int>& b,
                   std::uint32_t step)
{
    // A step of 0 would never advance.
    const float s = static_cast<float>(std::max<std::uint32_t>(step, 1));
    const float dx = static_cast<float>(b.x - a.x);
    const float dy = static_cast<float>(b.y - a.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f)
        return;
    for (std::uint32_t k = 0; static_cast<float>(k) * s <= length; ++k) {
        // Worked out from k each time instead of summed, so rounding errors do not build up along
        // a long segment.
        const float part = static_cast<float>(k) * s / length;
        stamp_eraser(cut, eraser, round_point({static_cast<float>(a.x) + dx * part, static_cast<float>(a.y) + dy * part}));
    }
}

GrassCutterSceneObject::GrassCutterSceneObject() = default;

GrassCutterSceneObject::GrassCutterSceneObject(const std::string& name, std::int32_t deep_level)
    : MaterialSceneObject(name, deep_level)
{
}

GrassCutterSceneObject::~GrassCutterSceneObject()
{
    if (cutter_renderable_)
        cutter_renderable_->remove();
}

// The order here must match load. During a move the path already ends in the target and the angle
// is already the final one, so a game saved midway comes back with that segment finished.
void GrassCutterSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    MaterialSceneObject::save(stream);
    stream.write_uint32(static_cast<std::uint32_t>(path_.size()));
    for (const auto& point : path_) {
        stream.write_value(std::int32_t{point.x});
        stream.write_value(std::int32_t{point.y});
    }
    stream.write_value(angle_);
    stream.write_value(static_cast<std::uint8_t>(start_angle_read_ ? 1 : 0));
}

void GrassCutterSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    if (!stream.read_value(version))
        return;
    MaterialSceneObject::load(stream);
    path_.clear();
    std::uint32_t count = 0;
    if (!stream || !stream.read_uint32(count))
        return;
    // A count equal to the escape value is followed by the real count.
    if (count == talvo::io::long_count_escape && !stream.read_uint32(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t x = 0, y = 0;
        if (!stream.read_value(x) || !stream.read_value(y))
            return;
        // Points read before the stream runs short stay in the path.
        path_.push_back({x, y});
    }
    std::uint8_t read_flag = 0;
    if (stream.read_value(angle_) && stream.read_value(read_flag))
        start_angle_read_ = read_flag != 0;
}

std::shared_ptr<Kiln::Image> GrassCutterSceneObject::scene_image(const std::string& name) const
{
    const std::shared_ptr<ScenePictures> pictures = scene_pictures();
    return pictures && !name.empty() ? pictures->image(name) : nullptr;
}

void GrassCutterSceneObject::on_resources_ready()
{
    settings_holder_ = std::make_shared<kiln::KilnPropertyHolder>(property_path() + "/grasscutter", scene_name());
    kiln::KilnPropertyHolder& h = *settings_holder_;
    // The holder is ours and goes before we do.
    h.get_int("dodge_step", 1, std::make_shared<properties::PropertyValueUpdater<int>>([this](int step) {
                  dodge_step_ = static_cast<std::uint32_t>(std::max(step, 1));
              }));
    h.get_float("speed", 100.0f, properties::make_float_value_updater(&speed_));
    h.get_float("rotation_speed", 3.1415927f, properties::make_float_value_updater(&rotation_speed_));
    properties::get_position(h, "rotation_center", {0, 0}, properties::make_point_value_updater(&rotation_center_));
    // The setting counts only until an angle has been taken. Once the flag is set, here or by a
    // loaded record, the setting no longer turns the cutter.
    h.get_float("start_angle", 0.0f, std::make_shared<properties::PropertyValueUpdater<float>>([this](float start) {
                    if (start_angle_read_)
                        return;
                    angle_ = start;
                    start_angle_read_ = true;
                }));
    const math::Point2<int> start = properties::get_position(h, "start_pos", {0, 0});
    // A loaded path wins over the setting. From here on the path has at least one point, the place
    // where the cutter stands.
    if (path_.empty())
        path_.push_back(start);
    h.get_string("dodge_image", "",
                 std::make_shared<TextUpdater>([this](const std::string& name) { set_dodge_image(name); }));
    h.get_string("grass_cutter", "",
                 std::make_shared<TextUpdater>([this](const std::string& name) { set_cutter_image(name); }));
    // The object's own name also names its grass picture. It is fetched before the base class
    // call, as create_renderable can cut nothing without it.
    grass_image_ = scene_image(name_);
    MaterialSceneObject::on_resources_ready();
    if (cutter_renderable_) {
        cutter_renderable_->set_deep_level(deep_level_ + 1);
        cutter_renderable_->set_rotation(angle_, static_cast<float>(rotation_center_.x),
                                         static_cast<float>(rotation_center_.y));
        if (!path_.empty())
            place_cutter(path_.back());
    }
}

// A later change affects only stamps still to come; what has been cut stays cut.
void GrassCutterSceneObject::set_dodge_image(const std::string& name) { dodge_image_ = scene_image(name); }

void GrassCutterSceneObject::set_cutter_image(const std::string& name)
{
    cutter_image_ = scene_image(name);
    if (cutter_renderable_)
        cutter_renderable_->remove();
    // One level above the grass, so that the cutter is drawn over it.
    cutter_renderable_ = std::make_shared<SceneObjectRenderable>(cutter_image_, deep_level_ + 1);
    add_renderable(cutter_renderable_);
}

// Puts the rotation centre, not the picture's corner, on the path point. With the object at (100,
// 50), the point (30, 20) and the centre (8, 8), the corner goes to (122, 62).
void GrassCutterSceneObject::place_cutter(const math::Point2<int>& at)
{
    if (!cutter_renderable_)
        return;
    const Kiln::IntPoint origin = rounded_position();
    cutter_renderable_->set_position(
        Kiln::IntPoint{origin.x + at.x - rotation_center_.x, origin.y + at.y - rotation_center_.y});
}

std::shared_ptr<SceneObjectRenderableInterface> GrassCutterSceneObject::create_renderable(const ScenePictures&)
{
    auto* grass = dynamic_cast<Kiln::MemoryImage*>(grass_image_.get());
    // Made once and then reused, so a renewed renderable shows the same cuts. While either picture
    // is lacking, cut_image_ stays null and the next call tries again.
    if (!cut_image_ && grass && dodge_image_) {
        auto made = std::make_shared<Kiln::MemoryImage>();
        made->Create(grass->GetWidth(), grass->GetHeight());
        made->ClearBits();
        const std::uint32_t* from = grass->GetBits();
        std::uint32_t* to = made->GetBits();
        // A copy, because stamping into the grass picture itself would alter it for its other
        // users.
        if (from && to)
            std::memcpy(to, from, sizeof(std::uint32_t) * static_cast<std::size_t>(grass->GetWidth()) * grass->GetHeight());
        // Replays the saved segments; a path holding just the start point cuts nothing.
        for (std::size_t i = 1; i < path_.size(); ++i)
            stamp_segment(*made, *dodge_image_, path_[i - 1], path_[i], dodge_step_);
        made->MarkBitsChanged();
        cut_image_ = std::move(made);
    }
    return std::make_shared<SceneObjectRenderable>(cut_image_, deep_level_);
}

void GrassCutterSceneObject::click()
{
    const auto* owner = dynamic_cast<const KelvaneSceneFace*>(scene());
    const std::shared_ptr<logic::BaseInputHandler> handler = owner ? owner->input_handler() : nullptr;
    if (handler)
        click_at({handler->x(), handler->y()});
}

void GrassCutterSceneObject::click_at(const math::Point2<int>& cursor)
{
    // One move at a time: clicks during a turn or a drive are dropped, not queued.
    if (move_)
        return;
    const Kiln::IntPoint origin = rounded_position();
    const math::Point2<int> target{cursor.x - origin.x, cursor.y - origin.y};
    auto made = std::make_shared<GrassCutterMoveData>();
    made->from = path_.empty() ? math::Point2<int>{0, 0} : path_.back();
    made->to = target;
    made->start_angle = made->current_angle = angle_;
    made->last_stamp = made->position = made->from;
    path_.push_back(target);
    // angle_ takes the final heading at once, while current_angle starts from the old one and
    // catches up in on_update.
    angle_ = heading(made->from, made->to);
    move_ = std::move(made);
}

void GrassCutterSceneObject::on_update(float elapsed)
{
    MaterialSceneObject::on_update(elapsed);
    if (!move_)
        return;
    GrassCutterMoveData& m = *move_;
    // An exact comparison works because each branch below ends by assigning the target angle
    // itself.
    if (m.current_angle != angle_) {
        const float t = angle_;
        const float s = m.start_angle;
        const float step = rotation_speed_ * elapsed;
        if (t > s) {
            // Takes the shorter way round, judged from the start angle so that the direction
            // cannot flip midway. From -3 to 3 the direct way is 6 and the way across the wrap
            // about 0.28, so the angle falls until it passes 3 - two_pi, about -3.28, and is then
            // set to 3.
            if (t - s < s + two_pi - t) {
                m.current_angle = std::min(m.current_angle + step, t);
            } else {
                m.current_angle -= step;
                if (m.current_angle + two_pi < t)
                    m.current_angle = t;
            }
        } else {
            // The mirrored case: from 3 to -3 the angle rises past about 3.28 and is then set to
            // -3.
            if (s - t > t + two_pi - s) {
                m.current_angle += step;
                if (m.current_angle > t + two_pi)
                    m.current_angle = t;
            } else {
                m.current_angle = std::max(m.current_angle - step, t);
            }
        }
        if (cutter_renderable_)
            cutter_renderable_->set_rotation(m.current_angle, static_cast<float>(rotation_center_.x),
                                             static_cast<float>(rotation_center_.y));
        // Driving waits for the turn: the cutter stays in place until an update finds the angle
        // already reached.
        return;
    }
    const float dx = static_cast<float>(m.to.x - m.from.x);
    const float dy = static_cast<float>(m.to.y - m.from.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    m.travelled += speed_ * elapsed;
    // A zero length fails this test, so a click on the cutter's own spot never divides by zero and
    // ends the move below.
    if (length > m.travelled) {
        const float part = m.travelled / length;
        // Measured from the segment's start, so rounding to whole pixels does not add up. From (0,
        // 0) to (30, 40), 25 travelled of 50 gives (15, 20).
        m.position = round_point({to_float(m.from).x + dx * part, to_float(m.from).y + dy * part});
        // A slow cutter may stay on the same pixel for several updates; nothing is stamped until
        // it leaves it.
        if (m.position != m.last_stamp) {
            if (cut_image_ && dodge_image_)
                stamp_segment(*cut_image_, *dodge_image_, m.last_stamp, m.position, dodge_step_);
            m.last_stamp = m.position;
        }
        place_cutter(m.position);
        return;
    }
    // The segment's rest up to the target.
    if (cut_image_ && dodge_image_ && m.last_stamp != m.to)
        stamp_segment(*cut_image_, *dodge_image_, m.last_stamp, m.to, dodge_step_);
    place_cutter(m.to);
    // Ending the move lets the next click in; any distance travelled beyond the target is dropped.
    move_.reset();
}

// The path, the angle and the cut picture stay; the cutter's renderable and the settings holder
// are made anew by on_resources_ready.
void GrassCutterSceneObject::on_game_detached()
{
    MaterialSceneObject::on_game_detached();
    if (cutter_renderable_) {
        cutter_renderable_->remove();
        cutter_renderable_.reset();
    }
    settings_holder_.reset();
}

} // namespace talvo::kiln_game::kv_engine
