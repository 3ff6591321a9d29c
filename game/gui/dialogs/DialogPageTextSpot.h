#pragma once
// The text spot of a dialog page: a marked-up text of the language texts,
// drawn once centred into a picture of its rectangle's size, then drawn
// each frame with the spot's alpha, optionally turned about its centre.
// Main thread only.

#include <memory>
#include <string>

#include "game/gui/dialogs/DialogPageSpot.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"

namespace Kiln {
class Font;
class MemoryImage;
} // namespace Kiln

namespace talvo::kiln {
class TextSpotProp;
}

namespace talvo::kiln_game::gui {

class DialogPageTextSpot : public DialogPageSpot, public DialogPageTextKeySpot {
public:
    DialogPageTextSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                       const std::string& property_manager_id, bool design_mode);
    ~DialogPageTextSpot() override;

    void draw(Kiln::Graphics& graphics) override;
    unsigned die_on_page() override { return die_on_page_; }
    // On the picture's opaque pixels; the angle is not taken into account.
    bool inside(const math::Point2<int>& point) override;

    void set_text_key(const std::string& key) override;
    // Empty when the rectangle has no area.
    std::shared_ptr<Kiln::MemoryImage> render();
    void drop_picture() { picture_.reset(); }

    const std::string& text_key() const { return text_key_; }
    const std::shared_ptr<Kiln::MemoryImage>& picture() const { return picture_; }
    float angle() const { return angle_; }
    // Design mode only; null otherwise.
    talvo::kiln::TextSpotProp* text_editor() const { return text_editor_.get(); }

private:
    void set_font(const std::string& name);

    DialogResources* resources_;
    talvo::kiln::BasicSpot rect_;
    // Design mode only: the in-place editor of the text.
    std::unique_ptr<talvo::kiln::TextSpotProp> text_editor_;
    std::shared_ptr<Kiln::Font> font_;
    Kiln::Color color_{255, 255, 255, 255};
    int line_offset_ = 0;
    std::string text_key_;
    float angle_ = 0;
    unsigned die_on_page_ = 1;
    bool common_resource_ = true;
    talvo::kiln::PropertySpotHolder spot_holder_;
    talvo::kiln::KilnPropertyHolder language_holder_;
    std::shared_ptr<Kiln::MemoryImage> picture_;
};

} // namespace talvo::kiln_game::gui
