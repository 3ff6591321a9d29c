#pragma once
// A button whose look is an ordered list of spots: small drawable pieces
// (an image, a text) that each keep their own look per button state. The
// button keeps the ordinary button behaviour (hover, press, click, sounds,
// tooltip) and hands drawing, updating and hit testing to its shown spots,
// each time with its current state. A point hits the button only when it is
// inside the button's rectangle and on a shown spot.
//
// The key of a spot decides when it is shown: 0 always, 1 while checked,
// 2 while not checked, any other value never.

#include <memory>
#include <vector>

#include "studio/kiln_gui/controls/BasicButton.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Graphics;
}

namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::kiln_game::gui {

class ButtonWithSpots : public talvo::kiln::BasicButton {
public:
    using State = talvo::kiln::BasicButton::State;

    class BaseSpot {
    public:
        using State = talvo::kiln::BasicButton::State;

        BaseSpot() = default;
        BaseSpot(const BaseSpot&) = delete;
        BaseSpot& operator=(const BaseSpot&) = delete;
        virtual ~BaseSpot() = default;

        virtual void update(float seconds, State state) = 0;
        // The graphics is translated to the button's top-left corner.
        virtual void draw(Kiln::Graphics* g, State state) = 0;
        // Relative to the button's top-left corner.
        virtual math::Point2<int> position(State state) = 0;
        virtual math::Dimensions2<int> dimensions(State state) = 0;
        virtual bool inside(const math::Point2<int>& local, State state) = 0;

        // A changed level makes the owner sort its spots at its next update.
        void set_deep_level(int level);
        int deep_level() const { return deep_level_; }
        ButtonWithSpots* owner() const { return owner_; }

    private:
        friend class ButtonWithSpots;
        ButtonWithSpots* owner_ = nullptr;
        int deep_level_ = 0;
    };

    struct Entry {
        std::shared_ptr<BaseSpot> spot;
        int key = 0;
    };

    // No spots, not checked, the hand cursor while hovered, drawing not
    // clipped to the button's rectangle.
    ButtonWithSpots();
    explicit ButtonWithSpots(talvo::kiln::Control* parent);
    // The spots lose their owner.
    ~ButtonWithSpots() override;

    // A null spot is ignored.
    void add_spot(std::shared_ptr<BaseSpot> spot, int key = 0);
    void clear_spots();
    const std::vector<Entry>& spots() const { return spots_; }
    bool needs_sort() const { return needs_sort_; }

    void set_checked(bool checked) { checked_ = checked; }
    bool checked() const { return checked_; }
    void set_property_holder(std::shared_ptr<properties::PropertyHolder> holder);
    const std::shared_ptr<properties::PropertyHolder>& property_holder() const { return property_holder_; }

    // Over every spot, whatever its key, for the current state; a button
    // without spots gives (INT_MAX, INT_MAX) and (INT_MIN, INT_MIN).
    math::Point2<int> spots_top_left();
    math::Point2<int> spots_bottom_right();

    bool inside(const math::Point2<int>& point) override;
    void on_update(float seconds) override;
    void on_draw(Kiln::Graphics* g) override;

private:
    bool shown(const Entry& entry) const;
    void setup();

    std::vector<Entry> spots_;
    bool needs_sort_ = false;
    bool checked_ = false;
    std::shared_ptr<properties::PropertyHolder> property_holder_;
};

} // namespace talvo::kiln_game::gui
