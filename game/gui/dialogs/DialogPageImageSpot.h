#pragma once
// The image spot of a dialog page: one picture of the dialog's resources,
// fetched at its first use, aligned in the spot's area or scaled to fit it,
// drawn with the spot's alpha. Main thread only.

#include <memory>
#include <string>

#include "game/gui/dialogs/DialogPageSpot.h"
#include "talvo/math/Dimensions2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln_game::gui {

class DialogPageImageSpot : public DialogPageSpot {
public:
    DialogPageImageSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                        const std::string& property_manager_id, bool design_mode);
    ~DialogPageImageSpot() override;

    void draw(Kiln::Graphics& graphics) override;
    unsigned die_on_page() override { return die_on_page_; }
    bool inside(const math::Point2<int>& point) override;
    void on_die() override { release_image(); }

    // Fetched when missing; a name the resources lack stays empty and is
    // asked again at the next use.
    std::shared_ptr<Kiln::Image> image();
    math::Point2<int> draw_position();
    math::Dimensions2<int> area_dimensions();
    void set_image_name(const std::string& name);
    void set_image(std::shared_ptr<Kiln::Image> image) { image_ = std::move(image); }
    // Releases the image from the resources when "unload_resource_on_die".
    void release_image();

    const std::string& image_name() const { return image_name_; }

private:
    void load_image();

    DialogResources* resources_;
    bool design_mode_;
    talvo::kiln::BasicSpot rectangle_;
    unsigned die_on_page_ = 1;
    bool common_resource_ = false;
    bool unload_resource_on_die_ = false;
    std::string h_align_ = "left";
    std::string v_align_ = "top";
    bool fit_in_rect_ = false;
    talvo::kiln::PropertySpotHolder holder_;
    std::string image_name_;
    std::shared_ptr<Kiln::Image> image_;
};

} // namespace talvo::kiln_game::gui
