#pragma once

// The design-mode register of rectangle holders: every rectangle holder made
// while an editor instance exists is listed here until it is destroyed.
// Only the register exists so far: the editor is never shown, so is_shown
// is always false and nothing is drawn or dragged.

#include <list>

namespace talvo::kiln {

class RectanglePropertyHolderBase;

class KilnVisualHoldersManager {
 public:
  KilnVisualHoldersManager() = default;
  KilnVisualHoldersManager(const KilnVisualHoldersManager&) = delete;
  KilnVisualHoldersManager& operator=(const KilnVisualHoldersManager&) = delete;

  // The process-wide editor, or null; the caller keeps ownership.
  static KilnVisualHoldersManager* instance();
  static void set_instance(KilnVisualHoldersManager* editor);
  // Whether an editor exists and is shown.
  static bool is_shown();

  // Appends the holder, taking out an earlier entry of it first.
  void add_holder(RectanglePropertyHolderBase* holder);
  void remove_holder(RectanglePropertyHolderBase* holder);
  // In registration order.
  const std::list<RectanglePropertyHolderBase*>& holders() const { return holders_; }

 private:
  std::list<RectanglePropertyHolderBase*> holders_;
};

}  // namespace talvo::kiln
