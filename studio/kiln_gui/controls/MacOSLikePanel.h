#pragma once

// A dock-like row or column of child controls: the children near the
// cursor grow, the others stay small, and the sizes change smoothly. Every
// child is laid out as a square whose side is the panel's cross size (its
// height for a row, its width for a column) times the child's current
// scale. The look comes from the control's property path: "type_panel"
// ("horiziontal_panel_type" or "vertical_panel_type"), "start_scale",
// "max_scale", "flipped", "centered", "control_offset", "scaled_count",
// "anim_speed_koef" and "content_aligment" ("left", "center", "right").
//
// The panel does not own its children; owners clear it before they drop
// the controls it holds.

#include <string>
#include <vector>

#include "studio/kiln_gui/controls/Control.h"

namespace talvo::kiln {

class MacOSLikePanel : public Control {
 public:
  struct Entry {
    bool changed = false;
    float current_scale = 0;
    bool magnified = false;
    // The current scale is to be derived from the stored size at the next
    // layout.
    bool size_taken = false;
    Control* control = nullptr;
    float target_scale = 0;
    // The entry's square in content coordinates.
    float width = 0;
    float height = 0;
    float x = 0;
    float y = 0;
  };
  struct ItemRect {
    float width = 0;
    float height = 0;
    float x = 0;
    float y = 0;
  };

  // A control of the property path in the manager of the id, with the
  // settings read from its properties.
  MacOSLikePanel(const std::string& name, const std::string& manager_id);
  ~MacOSLikePanel() override;

  // Every cursor position event, wherever the cursor is.
  EventFilterResult filter_event(const events::Event& event) override;
  // Sets the magnification targets from the cursor; never handles.
  EventProcessResult process_event(const events::Event& event) override;
  // Moves the scales towards their targets and lays the children out.
  void on_update(float seconds) override;

  // Makes the control a child and appends an entry at the start scale.
  void add_item(Control* control);
  // Forgets every entry; the controls stay children.
  void clear_items();
  int item_count() const;
  // The square of the control's first entry; all zeros without one.
  ItemRect item_rect(const Control* control) const;
  const std::vector<Entry>& entries() const { return entries_; }

  // 0 row, 1 column.
  int panel_type() const { return panel_type_; }
  void set_panel_type(int type) { panel_type_ = type; }
  math::Dimensions2<int> content_size() const { return content_size_; }
  void set_content_size(const math::Dimensions2<int>& size) { content_size_ = size; }
  math::Point2<float> content_origin() const { return content_origin_; }
  void set_content_origin(const math::Point2<float>& origin) { content_origin_ = origin; }
  float start_scale() const { return start_scale_; }
  void set_start_scale(float scale) { start_scale_ = scale; }
  float max_scale() const { return max_scale_; }
  void set_max_scale(float scale) { max_scale_ = scale; }
  bool cursor_over() const { return cursor_over_; }
  void set_cursor_over(bool over) { cursor_over_ = over; }
  bool flipped() const { return flipped_; }
  void set_flipped(bool flipped) { flipped_ = flipped; }
  bool centered() const { return centered_; }
  void set_centered(bool centered) { centered_ = centered; }
  float control_offset() const { return control_offset_; }
  void set_control_offset(float offset) { control_offset_ = offset; }
  int scaled_count() const { return scaled_count_; }
  void set_scaled_count(int count) { scaled_count_ = count; }
  float anim_speed() const { return anim_speed_; }
  void set_anim_speed(float speed) { anim_speed_ = speed; }
  // 0 left, 1 centre, 2 right.
  int content_alignment() const { return content_alignment_; }
  void set_content_alignment(int alignment) { content_alignment_ = alignment; }

 private:
  void read_properties();

  int panel_type_ = 0;
  math::Dimensions2<int> content_size_{0, 0};
  math::Point2<float> content_origin_{0, 0};
  std::vector<Entry> entries_;
  float start_scale_ = 0.6f;
  float max_scale_ = 1.0f;
  bool cursor_over_ = false;
  bool flipped_ = true;
  bool centered_ = false;
  float control_offset_ = 5.0f;
  int scaled_count_ = 3;
  float anim_speed_ = 1.0f;
  int content_alignment_ = 1;
};

}  // namespace talvo::kiln
