#pragma once
// The button spot of a dialog page: a button made of spots, placed as a
// child of the dialog control, whose click runs the spot's action list
// through the dialog's dispatcher. Its look is the spot's own list of text
// and image button spots ("button_spots"). While the spot fades, the live
// button leaves the control tree and the spot draws a picture of it at the
// fading opacity. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "game/gui/buttons/ButtonWithSpots.h"
#include "game/gui/dialogs/DialogPageSpot.h"

namespace Kiln {
class MemoryImage;
}

namespace talvo::kiln {
class PropertyControlHolder;
}

namespace talvo::kiln_game::gui {

class DialogPageButtonSpot : public DialogPageSpot {
public:
    DialogPageButtonSpot(DialogResources* resources, DialogPageActionDispatcher* dispatcher,
                         const DialogActionListReader& action_reader, DialogControl* control, const std::string& path,
                         const std::string& property_manager_id);
    ~DialogPageButtonSpot() override;

    // The fade, then the button joins the control tree at alpha 1 and
    // leaves it below.
    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;
    unsigned die_on_page() override { return die_on_page_; }
    // The button's own hit test at the point plus the control's position.
    bool inside(const math::Point2<int>& point) override;

    void set_position(const math::Point2<int>& point);
    // Rebuilds the button's spots from a ";" list of child node names.
    void set_button_spots(const std::string& list);
    void set_actions(const std::string& value);
    void on_click();
    void render_button_image();

    ButtonWithSpots& button() { return *button_; }
    const kv_engine::ActionPackets& actions() const { return actions_; }
    const std::shared_ptr<Kiln::MemoryImage>& button_picture() const { return button_picture_; }

private:
    DialogResources* resources_;
    DialogPageActionDispatcher* dispatcher_;
    DialogActionListReader action_reader_;
    talvo::kiln::Control* dialog_control_;
    std::shared_ptr<ButtonWithSpots> button_;
    std::shared_ptr<talvo::kiln::PropertyControlHolder> button_holder_;
    unsigned die_on_page_ = 1;
    kv_engine::ActionPackets actions_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> actions_holder_;
    std::shared_ptr<Kiln::MemoryImage> button_picture_;
};

} // namespace talvo::kiln_game::gui
