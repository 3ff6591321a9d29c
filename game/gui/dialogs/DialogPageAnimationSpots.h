#pragma once
// The animation spots of a dialog page: the flip-book animation cut from a
// picture sheet ("animation") and the 3-D animation hit-tested by its own
// pixels ("animation_3d"). Both take their resource from the dialog's
// resources, build it on the first draw or hit test, and build it again
// after an edit of their keys. Main thread only.

#include <memory>
#include <string>

#include "game/gui/dialogs/DialogPageSpot.h"
#include "studio/kiln_gui/controls/AnimationSpot.h"

namespace talvo::kiln::a3d {
class AnimationRender;
}

namespace talvo::kiln_game::gui {

class DialogPageAnimationSpot : public DialogPageSpot {
public:
    DialogPageAnimationSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                            const std::string& property_manager_id);
    ~DialogPageAnimationSpot() override;

    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;
    unsigned die_on_page() override { return die_on_page_; }
    // On the sheet's opaque pixels at the point minus the spot position.
    bool inside(const math::Point2<int>& point) override;

    void build_animation();
    void drop_animation() { animation_.reset(); }
    const std::shared_ptr<talvo::kiln::AnimationSpot>& animation() const { return animation_; }
    int cols() const { return cols_; }
    int rows() const { return rows_; }

private:
    DialogResources* resources_;
    talvo::kiln::BasicSpot rect_;
    unsigned die_on_page_ = 1;
    bool common_resource_ = false;
    std::string image_name_;
    float play_time_ = 1.0f;
    bool loop_ = false;
    int cols_ = 1;
    int rows_ = 1;
    std::shared_ptr<talvo::kiln::AnimationSpot> animation_;
    talvo::kiln::PropertySpotHolder spot_holder_;
};

class DialogPageAnimation3dSpot : public DialogPageSpot {
public:
    DialogPageAnimation3dSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                              const std::string& property_manager_id, bool design_mode);
    ~DialogPageAnimation3dSpot() override;

    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;
    void on_die() override;
    unsigned die_on_page() override { return die_on_page_; }
    // The animation's pixel at the point minus the spot position is not
    // transparent.
    bool inside(const math::Point2<int>& point) override;

    void load_animation();
    const std::shared_ptr<talvo::kiln::a3d::AnimationRender>& render() const { return render_; }

private:
    DialogResources* resources_;
    bool design_mode_;
    talvo::kiln::BasicSpot rect_;
    unsigned die_on_page_ = 1;
    bool common_resource_ = false;
    bool unload_resource_on_die_ = false;
    std::string animation_;
    std::shared_ptr<talvo::kiln::a3d::AnimationRender> render_;
    talvo::kiln::PropertySpotHolder holder_;
};

} // namespace talvo::kiln_game::gui
