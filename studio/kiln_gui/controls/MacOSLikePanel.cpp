/*
 * Lays children out as squares that grow near the cursor, in two separate steps. process_event()
 * only sets target scales and flags; on_update() moves the current scales towards the targets,
 * shrinks resting entries when the line is too long, and writes positions and sizes to the
 * controls. The steps feed each other, since the next cursor event measures distances from the
 * layout of the last update. Both reach the controls through the raw pointers in entries_, so a
 * control must stay alive until clear_items() has dropped its entry.
 */
#include "studio/kiln_gui/controls/MacOSLikePanel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"

namespace talvo::kiln {

namespace {

constexpr float snap_distance = 0.085f;

}  // namespace

MacOSLikePanel::MacOSLikePanel(const std::string& name, const std::string& manager_id)
    : Control(name, manager_id) {
  read_properties();
  set_editable(true);
}

MacOSLikePanel::~MacOSLikePanel() = default;

void MacOSLikePanel::read_properties() {
  properties::PropertyHolder* holder = property_holder();
  // Without a holder the defaults of the members stay in force.
  if (!holder) return;
  // The updaters here are given member addresses or this, so they must not run once the panel is
  // gone.
  holder->get_float("control_offset", control_offset_,
                    properties::make_float_value_updater(&control_offset_));
  holder->get_int("scaled_count", scaled_count_,
                  properties::make_int_value_updater(&scaled_count_));
  holder->get_float("start_scale", start_scale_,
                    properties::make_float_value_updater(&start_scale_));
  holder->get_float("max_scale", max_scale_, properties::make_float_value_updater(&max_scale_));
  holder->get_float("anim_speed_koef", anim_speed_,
                    properties::make_float_value_updater(&anim_speed_));
  holder->get_bool("flipped", flipped_, properties::make_bool_value_updater(&flipped_));
  holder->get_bool("centered", centered_, properties::make_bool_value_updater(&centered_));
  holder->get_string("type_panel", "horiziontal_panel_type",
                     properties::make_string_property_value_updater([this](const std::string& v) {
                       // The match is exact, and text other than this one value chooses a row. The
                       // spellings of keys and values are what is looked up, so they must stay as
                       // they are.
                       panel_type_ = v == "vertical_panel_type" ? 1 : 0;
                     }));
  holder->get_string("content_aligment", "center",
                     properties::make_string_property_value_updater([this](const std::string& v) {
                       // Text that is neither "left" nor "right" means centre.
                       content_alignment_ = v == "left" ? 0 : v == "right" ? 2 : 1;
                     }));
  if (PropertyValueSelecterRegistry* registry = PropertyValueSelecterRegistry::instance()) {
    registry->set(holder->id(), "type_panel",
                  properties::make_strings_selecter("horiziontal_panel_type; vertical_panel_type",
                                                    false, false, false));
    registry->set(holder->id(), "content_aligment",
                  properties::make_strings_selecter("left; center; right", false, false, false));
  }
}

EventFilterResult MacOSLikePanel::filter_event(const events::Event& event) {
  EventFilterResult result;
  // Positions outside the panel are wanted too: they let process_event() relax the entries once
  // the cursor has left.
  if (dynamic_cast<const PositionEvent*>(&event)) result.set();
  return result;
}

EventProcessResult MacOSLikePanel::process_event(const events::Event& event) {
  const auto* moved = dynamic_cast<const PositionEvent*>(&event);
  if (event.handled_by() || !moved) return {};
  const math::Point2<int> p = moved->position();
  // Flags a change only when the target really moves, so entries already at rest are not disturbed
  // by further cursor events.
  auto relax = [this](Entry& entry) {
    entry.magnified = false;
    if (entry.target_scale != start_scale_) {
      entry.target_scale = start_scale_;
      entry.changed = true;
    }
  };
  cursor_over_ = false;
  if (!inside(p)) {
    for (Entry& entry : entries_) relax(entry);
    return {};
  }
  cursor_over_ = true;
  const bool row = panel_type_ == 0;
  const math::Dimensions2<int> size = dimensions();
  const int s = row ? size.height : size.width;
  // With 3 scaled entries, an offset of 5 and a cross size of 100 the zone is 2 * 5 + 3 * 100 =
  // 310 pixels.
  const float zone = static_cast<float>(scaled_count_ - 1) * control_offset_ +
                     static_cast<float>(scaled_count_) * static_cast<float>(s);
  for (Entry& entry : entries_) {
    const math::Point2<int> at = entry.control->absolute_position();
    const math::Dimensions2<int> dims = entry.control->dimensions();
    const int d = row ? at.x + dims.width / 2 - p.x : at.y + dims.height / 2 - p.y;
    // Falls evenly from 1 at the entry's centre to 0 at the end of the zone. In a zone of 310, a
    // distance of 62 gives 0.8; with a start scale of 0.6 and a maximum of 1 that is also the
    // target, and beyond 124 pixels the entry relaxes.
    const float f = 1.0f - static_cast<float>(std::abs(d)) / zone;
    if (f > 0 && f * max_scale_ > start_scale_) {
      if (!entry.magnified) {
        entry.magnified = true;
        // Growth starts from the control's real size, which shrinking may have made smaller than
        // its scale says: 48 pixels in 100 give 0.48. With the flag cleared, the next layout does
        // not derive the scale again.
        entry.size_taken = false;
        // A panel without a cross size has no scale to derive.
        entry.current_scale =
            s > 0 ? static_cast<float>(row ? dims.height : dims.width) / static_cast<float>(s) : 0;
      }
      entry.target_scale = f * max_scale_;
      entry.changed = true;
    } else {
      relax(entry);
    }
  }
  return {};
}

void MacOSLikePanel::on_update(float dt) {
  const bool row = panel_type_ == 0;
  const math::Dimensions2<int> size = dimensions();
  const float s = static_cast<float>(row ? size.height : size.width);
  const float l = static_cast<float>(row ? size.width : size.height);
  const float row_extra = row ? 0.5f : 0.0f;

  for (Entry& entry : entries_) {
    // Larger targets are approached faster: a target of 0.6, a maximum of 1 and an animation speed
    // of 1 give 1.6 per second.
    const float speed = entry.target_scale / max_scale_ + anim_speed_;
    if (entry.changed && std::fabs(entry.current_scale - entry.target_scale) <= snap_distance) {
      entry.current_scale = entry.target_scale;
      entry.changed = false;
      // An entry that has finished relaxing goes on from the size it was last laid out with, which
      // the layout below turns back into a scale.
      if (!entry.magnified) entry.size_taken = true;
    }
    // A long step stops at the target instead of passing it, so that the
    // scale cannot swing around the target for ever.
    if (entry.current_scale < entry.target_scale)
      entry.current_scale = std::min(entry.current_scale + speed * dt, entry.target_scale);
    else if (entry.current_scale > entry.target_scale)
      entry.current_scale = std::max(entry.current_scale - speed * dt, entry.target_scale);
    // Closes the last small gap at once: 0.92 on the way to 1 becomes 1. The changed flag stays
    // set until the next update finds the scale at its target.
    if (std::fabs(entry.current_scale - entry.target_scale) <= snap_distance)
      entry.current_scale = entry.target_scale;
  }

  auto stored_cross = [row](const Entry& entry) { return row ? entry.height : entry.width; };
  float magnified_length = 0;
  float total_length = 0;
  for (const Entry& entry : entries_) {
    const float scaled = s * entry.current_scale + row_extra;
    if (entry.magnified) magnified_length += scaled;
    // Entries marked size_taken count with their last laid-out size, because their scale is
    // replaced further down.
    total_length += entry.size_taken ? stored_cross(entry) : scaled;
  }
  const std::size_t count = entries_.size();
  const float gaps = count > 0 ? static_cast<float>(count - 1) * control_offset_ : 0.0f;
  const float needed = count >= 2 ? total_length + gaps : total_length;
  float k = 1;
  if (needed > l) {
    // Only the length outside the magnified entries is to shrink. With a panel length of 400, gaps
    // of 10, a magnified length of 100 and a total of 500, k is 290 / 400 = 0.725.
    k = (l - gaps - magnified_length) / (total_length - magnified_length);
    // Nothing left to shrink, or no room at all: keep the sizes.
    if (!std::isfinite(k) || k <= 0) k = 1;
  }

  for (Entry& entry : entries_) {
    if (!entry.size_taken) continue;
    entry.size_taken = false;
    // Divides by k because the next loop multiplies a resting side by it, so the entry does not
    // jump: 58 / 0.725 / 100 = 0.8, and 100 * 0.725 * 0.8 is 58 again. Later updates move this
    // scale to the target. It needs the final k, so it must stay between the two.
    if (stored_cross(entry) > 0 && s > 0) entry.current_scale = stored_cross(entry) / k / s;
  }

  float running = 0;
  float cross = 0;
  float end = 0;
  for (Entry& entry : entries_) {
    const bool resting = !entry.changed && !entry.magnified;
    // Entries that are magnified or still changing keep their full side; k applies to resting ones
    // alone.
    const float side = resting ? s * k * entry.current_scale : s * entry.current_scale;
    entry.width = side;
    entry.height = side + (row && resting ? 0.5f : 0.0f);
    if (row) {
      entry.x = running;
      entry.y = 0;
    } else {
      entry.x = 0;
      entry.y = running;
    }
    // Leaves out the gap after the last entry: sides of 60 and 100 with an offset of 5 end at 165,
    // while running goes on to 170.
    end = running + side;
    running += side + control_offset_;
    cross = std::max(cross, row ? entry.height : entry.width);
  }

  for (Entry& entry : entries_) {
    float& at = row ? entry.y : entry.x;
    const float own = row ? entry.height : entry.width;
    // Centring wins over flipping. Within a cross extent of 100, an entry of 60 starts at 20 when
    // centred, at 40 when flipped and otherwise at 0.
    if (centered_)
      at = (at + cross - own) * 0.5f;
    else if (flipped_)
      at = cross - own + at;
    else
      at = 0;
  }

  content_size_ = row ? math::Dimensions2<int>{static_cast<int>(end), static_cast<int>(cross)}
                      : math::Dimensions2<int>{static_cast<int>(cross), static_cast<int>(end)};
  // Content 165 long in a panel of 400 starts at 117.5 when centred and at 235 when aligned right;
  // content longer than the panel gets a negative start.
  float along = 0;
  if (content_alignment_ == 1)
    along = (l - end) * 0.5f;
  else if (content_alignment_ == 2)
    along = l - end;
  float across = 0;
  if (centered_)
    across = (s - cross) * 0.5f;
  else if (flipped_)
    across = s - cross;
  content_origin_ = row ? math::Point2<float>{along, across} : math::Point2<float>{across, along};

  for (Entry& entry : entries_) {
    // Positions and sizes are rounded only on their way to the control. The entries keep their
    // fractions, so errors do not add up along the line: 117.5 + 65 becomes 183.
    entry.control->set_position({static_cast<int>(std::lround(content_origin_.x + entry.x)),
                                 static_cast<int>(std::lround(content_origin_.y + entry.y))});
    entry.control->set_dimensions(
        {static_cast<int>(std::lround(entry.width)), static_cast<int>(std::lround(entry.height))});
  }
}

void MacOSLikePanel::add_item(Control* control) {
  if (!control) return;
  add_control(control);
  // A control added twice gets two entries, and at each update the later one decides its place and
  // size.
  Entry entry;
  entry.current_scale = entry.target_scale = start_scale_;
  entry.control = control;
  const math::Dimensions2<int> dims = control->dimensions();
  const math::Point2<int> at = control->position();
  // The control's present size and place fill the entry, and item_rect() reports them until the
  // first update.
  entry.width = static_cast<float>(dims.width);
  entry.height = static_cast<float>(dims.height);
  entry.x = static_cast<float>(at.x);
  entry.y = static_cast<float>(at.y);
  entries_.push_back(entry);
}

void MacOSLikePanel::clear_items() { entries_.clear(); }

int MacOSLikePanel::item_count() const { return static_cast<int>(entries_.size()); }

MacOSLikePanel::ItemRect MacOSLikePanel::item_rect(const Control* control) const {
  // After an update the result is in content coordinates and unrounded; adding content_origin()
  // gives the position that the control received, before rounding.
  for (const Entry& entry : entries_)
    if (entry.control == control) return {entry.width, entry.height, entry.x, entry.y};
  return {};
}

}  // namespace talvo::kiln
