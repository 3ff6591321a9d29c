#pragma once

// Value selecters of the design-mode property editor for the GUI layer: one
// edits a text of the main skin's language document in place, the other
// picks a position by clicking on the game window while a full-window
// control captures all input, follows the cursor and, given the edited
// object's property path, moves the object live.

#include <functional>
#include <memory>
#include <string>

#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln_gui/controls/Control.h"

namespace talvo::kiln {

class KilnPropertyHolder;

class SkinTextPropertyValueSelecter : public properties::TextPropertyValueSelecter {
 public:
  using Callback = std::function<void(const std::wstring&)>;

  static std::shared_ptr<SkinTextPropertyValueSelecter> create(Callback callback);
  explicit SkinTextPropertyValueSelecter(Callback callback);

  // The main skin's text of the path in 8-bit text. Throws
  // std::logic_error without a main skin.
  const char* text(const std::string& path) override;
  // Line breaks (carriage return + line feed) become backslash + n; the
  // text is written into the language document and the document saved
  // unless keep_document; then the callback hears the wide text.
  void set_text(const std::string& path, const std::string& text, bool keep_document) override;

 private:
  Callback callback_;
  std::string current_;
};

class PositionOnWindowPropertyValueSelecter : public properties::CustomPropertyValueSelecter {
 public:
  using Origin = std::function<math::Point2<int>()>;

  // Captures all input while a selection runs: a move updates the cursor
  // (and the edited object's "position"), a click chooses, Escape cancels.
  class ObjectSelecterControl : public Control {
   public:
    // A value text with fewer than two integers starts from (0, 0).
    ObjectSelecterControl(const std::string& value, Origin origin, const std::string& property_path,
                          bool use_common_manager);
    ~ObjectSelecterControl() override;

    EventFilterResult filter_event(const events::Event& event) override;
    EventProcessResult process_event(const events::Event& event) override;
    void on_draw(Kiln::Graphics* g) override;

    math::Point2<int> cursor;
    math::Point2<int> initial;
    Origin origin;
    std::string value;
    bool selected = false;
    bool cancelled = false;
    std::shared_ptr<KilnPropertyHolder> property_holder;

   private:
    math::Point2<int> origin_point() const;
  };

  static std::shared_ptr<PositionOnWindowPropertyValueSelecter> create(
      Origin origin, const std::string& property_path, bool use_common_manager);
  static std::shared_ptr<PositionOnWindowPropertyValueSelecter> create_at(
      const math::Point2<int>& origin, const std::string& property_path, bool use_common_manager);

  PositionOnWindowPropertyValueSelecter(Origin origin, const math::Point2<int>& origin_point,
                                        const std::string& property_path, bool use_common_manager);
  ~PositionOnWindowPropertyValueSelecter() override;

  // Puts a full-window selecting control in front of everything and turns
  // custom cursors off. Throws std::logic_error without an application.
  void start_selection(const std::string& value) override;
  // Removes the control and restores the custom-cursor setting.
  void end_selection() override;
  bool selected() override;
  std::string selected_value() override;
  // Gives the keyboard focus back to the main window first.
  bool cancelled() override;

  const std::shared_ptr<ObjectSelecterControl>& control() const { return control_; }

 private:
  std::shared_ptr<ObjectSelecterControl> control_;
  math::Point2<int> origin_point_;
  Origin origin_;
  std::string property_path_;
  bool saved_custom_cursors_ = true;
  bool use_common_manager_;
};

}  // namespace talvo::kiln
