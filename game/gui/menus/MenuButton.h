#pragma once
// The text buttons of the menu popups: a string push button whose layout
// rectangle and text key live in a button node and whose fonts, colours,
// pressed scale and sound live in a shared style node named by the button
// node's "button_style" (language property set). The button is centred in
// its layout rectangle whatever the size of its label.

#include <memory>
#include <string>

#include "studio/kiln_gui/controls/StringPushButton.h"

namespace talvo::kiln {
class ControlPropertyHolder;
class FontLoader;
class KilnPropertyHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game::gui {

class StringPushButtonProp : public talvo::kiln::StringPushButton {
public:
    // A child of the parent; the layout rectangle is a plain child control
    // of the parent bound to the node in the set of the manager id.
    StringPushButtonProp(talvo::kiln::Control* parent, const std::string& path, const std::string& default_style,
                         const std::string& manager_id);
    ~StringPushButtonProp() override;

    // Stores the loader and applies the four stored font names through it.
    void set_font_loader(std::shared_ptr<talvo::kiln::FontLoader> loader);

    // Updaters of the style and button keys.
    void set_normal_font(const std::string& name);
    void set_active_font(const std::string& name);
    void set_selected_font(const std::string& name);
    void set_disabled_font(const std::string& name);
    void set_text_key(const std::string& key);
    void on_layout_changed();
    // Per axis: layout position + (layout size - button size) / 2.
    void center();

    talvo::kiln::Control& layout_control() { return *layout_; }
    const std::string& font_name(int state) const { return font_names_[state]; }
    // The style node's set id.
    const std::string& style_id() const;

private:
    void apply_font(int state);

    std::shared_ptr<talvo::kiln::FontLoader> font_loader_;
    std::string font_names_[4];
    std::unique_ptr<talvo::kiln::Control> layout_;
    std::unique_ptr<talvo::kiln::ControlPropertyHolder> layout_holder_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> button_holder_;
    // Kept so that edits of the style reach the button while it lives.
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> style_holder_;
};

// Builds a menu button under the parent from the node of the path; the
// default style path serves when the node names none.
std::unique_ptr<StringPushButtonProp> make_menu_button(talvo::kiln::Control* parent, const std::string& path,
                                                       const std::string& default_style, const std::string& manager_id);

} // namespace talvo::kiln_game::gui
