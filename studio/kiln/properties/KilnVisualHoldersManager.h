#pragma once

// The visual holders editor: a design-mode overlay over the running game
// that shows the rectangles of every rectangle property holder, moves them
// with the mouse or the arrow keys, aligns them, undoes and redoes moves,
// and selects their sets in the property window. Every move is written back
// through the holder into its "position" property. While shown the overlay
// covers the screen, has the focus and receives all input; hiding it
// discards the undo and redo history.

#include <list>
#include <memory>
#include <string>

#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Graphics;
class Widget;
}  // namespace Kiln

namespace talvo::kiln {

class RectanglePropertyHolderBase;

// Told about the editor's keys and selection for one holder; the scene
// layers change their own properties from the keyboard through it.
class KilnVisualHoldersEventListener {
 public:
  virtual ~KilnVisualHoldersEventListener() = default;
  virtual void on_key_down(RectanglePropertyHolderBase* /*holder*/, int /*key*/) {}
  virtual void on_key_char(RectanglePropertyHolderBase* /*holder*/, wchar_t /*character*/) {}
  virtual void on_selected(RectanglePropertyHolderBase* /*holder*/) {}
  virtual void on_deselected(RectanglePropertyHolderBase* /*holder*/) {}

  bool control_pressed() const { return control_; }
  bool shift_pressed() const { return shift_; }
  void set_control_pressed(bool pressed) { control_ = pressed; }
  void set_shift_pressed(bool pressed) { shift_ = pressed; }

 private:
  bool control_ = false;
  bool shift_ = false;
};

class KilnVisualHoldersManager {
 public:
  class Impl;

  KilnVisualHoldersManager();
  // Takes a shown overlay out of the widget tree first.
  ~KilnVisualHoldersManager();
  KilnVisualHoldersManager(const KilnVisualHoldersManager&) = delete;
  KilnVisualHoldersManager& operator=(const KilnVisualHoldersManager&) = delete;

  // The process-wide editor, or null; the caller keeps ownership.
  static KilnVisualHoldersManager* instance();
  static void set_instance(KilnVisualHoldersManager* editor);
  // Whether an editor exists and is shown.
  static bool is_shown();

  // Whether the overlay is in the widget tree.
  bool visible() const;
  // Covers the application's screen with the overlay and gives it the
  // focus; nothing without an application or when shown.
  void show();
  void hide();

  // Appends the holder, taking out an earlier entry of it first.
  void add_holder(RectanglePropertyHolderBase* holder);
  // Forgets the holder everywhere (hover, grab, history, listeners).
  void remove_holder(RectanglePropertyHolderBase* holder);
  // In registration order.
  const std::list<RectanglePropertyHolderBase*>& holders() const;
  // The listener hears the holder's keys and selection until the holder is
  // removed; it gets the present Ctrl state at once.
  void add_listener(RectanglePropertyHolderBase* holder, KilnVisualHoldersEventListener* listener);

  // The topmost editable holder whose screen rectangle holds the point.
  RectanglePropertyHolderBase* holder_at(int x, int y) const;
  RectanglePropertyHolderBase* hovered() const;
  RectanglePropertyHolderBase* grabbed() const;
  std::size_t undo_count() const;
  std::size_t redo_count() const;

  // The overlay widget, whose input operations drive the editor.
  Kiln::Widget* widget() const;

 private:
  std::unique_ptr<Impl> impl_;
};

// The position, name and size labels of a holder at its screen position,
// in the system font "Courier New" of size 8, kept inside the screen of
// the given height.
void draw_holder_labels(Kiln::Graphics& g, const math::Point2<int>& position,
                        const math::Dimensions2<int>& dimensions, const std::string& id,
                        int screen_width, int screen_height);

}  // namespace talvo::kiln
