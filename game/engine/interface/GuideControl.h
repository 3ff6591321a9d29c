#pragma once
// The guide book: a full-screen page of scene thumbnails, one for every
// picture the game resources hold under "guide/", in columns inside a
// scrolled panel. Scenes the player has not entered show the lock picture.
// A click on an unlocked thumbnail zooms it out of the panel onto the
// overlay and shows the scene's description; the next press zooms it back.
// The guide fades in and out, takes every input event while shown and
// closes through its back button or a press on an empty part of the page;
// the guide game object polls its closed flag.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/gui/dialogs/Arrangers.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln_gui/controls/Control.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/ScrollBarControl.h"
#include "talvo/math/Vector2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {
class ImageLoader;
}

namespace talvo::kiln_game::logic {
class BaseGameSession;
}

namespace talvo::kiln_game::gui {
class SpotsPanelTextSpot;
}

namespace talvo::kiln_game::kv_engine {

class SpotsButtonFace;
class GuideUnlockedScenesProfileObject;

// The scene a guide picture stands for: the name after its leading
// characters that are not ASCII letters ("01_bridge" gives "bridge"); empty
// when it has no letter. Bytes above 127 are never letters, whatever the
// process locale.
std::string guide_scene_name(const std::string& rest);

class BaseGuideControl : public talvo::kiln::Control {
public:
    bool closed() const { return closed_ != 0; }
    void set_closed() { closed_ = 1; }

private:
    std::uint8_t closed_ = 0;
};

class KVGuideControl : public BaseGuideControl {
public:
    static constexpr const char* path = "root/gui/interface/guide/screen";

    // Answers the scroll bar about the panel; the panel keeps still while
    // a thumbnail is not closed.
    class GuideScrollCallback : public talvo::kiln::ScrollBarControl::ScrollCallback {
    public:
        GuideScrollCallback(talvo::kiln::Control& panel, talvo::kiln::Control& scroll_area)
            : panel_(panel), scroll_area_(scroll_area)
        {
        }

        void offset(math::Point2<int>& out) override;
        void content_dimensions(math::Dimensions2<int>& out) override;
        void view_dimensions(math::Dimensions2<int>& out) override;
        // Nothing while the open counter is above 0.
        void set_offset(const math::Point2<int>& offset) override;
        bool inside(const math::Point2<int>& point) override;

        int open_counter() const { return open_counter_; }
        void add_open(int change) { open_counter_ += change; }

    private:
        talvo::kiln::Control& panel_;
        talvo::kiln::Control& scroll_area_;
        int open_counter_ = 0;
    };

    // One scene thumbnail: closed in the panel, zooming on the overlay.
    class SmallSceneItem : public talvo::kiln::Control {
    public:
        enum State : int { closed = 0, opening = 1, open_state = 2, closing = 3 };
        using Callback = std::function<void(SmallSceneItem&)>;

        // Adds itself to home; the picture is "guide/common/locked" when
        // locked, else the image name.
        SmallSceneItem(std::string text_name, const std::string& image_name, bool locked,
                       const std::shared_ptr<talvo::kiln::ImageLoader>& images, talvo::kiln::Control* home,
                       talvo::kiln::Control* overlay, float open_time, float close_time,
                       const math::Point2<int>& opened_position, const math::Dimensions2<int>& opened_dimensions,
                       Callback on_open, Callback on_close, GuideScrollCallback* open_counter);
        ~SmallSceneItem() override;

        // Leaves the panel for the overlay where it stands and starts to
        // grow; instant: fully open at once.
        void open(bool instant);
        // Moves t by the elapsed time and places the thumbnail between its
        // closed and opened rectangles. A time of 0 or less (or not a
        // number) moves it all the way at once.
        void animate(float seconds);

        // Cursor moves and left presses, wherever they are.
        talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
        talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
        void on_update(float seconds) override;
        void on_draw(Kiln::Graphics* g) override;

        const std::string& text_name() const { return text_name_; }
        bool locked() const { return locked_; }
        int state() const { return state_; }
        float t() const { return t_; }
        const std::shared_ptr<Kiln::Image>& image() const { return image_; }

    private:
        std::string text_name_;
        bool locked_;
        talvo::kiln::Control* home_;
        talvo::kiln::Control* overlay_;
        float open_time_;
        float close_time_;
        Callback on_open_;
        Callback on_close_;
        GuideScrollCallback* open_counter_;
        int state_ = closed;
        float t_ = 0;
        std::shared_ptr<Kiln::Image> image_;
        math::Point2<int> closed_position_{0, 0};
        math::Point2<int> opened_position_;
        math::Dimensions2<int> closed_dimensions_{0, 0};
        math::Dimensions2<int> opened_dimensions_;
    };

    // Builds the page for the session's game and player; hidden until the
    // game screen attaches it.
    explicit KVGuideControl(logic::BaseGameSession& session);
    ~KVGuideControl() override;

    // Zooms the current scene's thumbnail at once (unless locked), then
    // fades the guide in.
    void on_attached() override;
    // Re-arranges after a live edit of the layout.
    void on_update(float seconds) override;
    void on_draw(Kiln::Graphics* g) override;
    // Every event.
    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    // A press nobody took fades the guide out; every event is taken.
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;

    void hide_guide() { hide(); }
    // Scrolls the thumbnail fully into view and shows its description.
    void on_item_opened(SmallSceneItem& item);
    void on_item_closed(SmallSceneItem& item);
    // One thumbnail per scene picture; the current scene's one, if any.
    std::weak_ptr<SmallSceneItem> create_items();
    void arrange_items();

    talvo::kiln::ScrollBarControl& scroll_bar() { return scroll_bar_; }
    talvo::kiln::Control& scroll_area() { return scroll_area_; }
    talvo::kiln::Control& panel() { return panel_; }
    talvo::kiln::Control& overlay() { return overlay_; }
    GuideScrollCallback& scroll_callback() { return *scroll_callback_; }
    const gui::ColumnArranger& arranger() const { return arranger_; }
    // The thumbnails in arranger order.
    std::shared_ptr<SmallSceneItem> item(std::size_t index) const;
    const std::shared_ptr<gui::SpotsPanelTextSpot>& description_spot() const { return description_spot_; }
    const std::shared_ptr<SpotsButtonFace>& back_button() const { return back_button_; }
    bool layout_dirty() const { return layout_dirty_; }

private:
    void mark_dirty() { layout_dirty_ = true; }

    logic::BaseGameSession& session_;
    std::shared_ptr<Kiln::Image> background_;
    math::Vector2<int> item_gap_{0, 0};
    unsigned int columns_ = 3;
    bool center_last_line_ = true;
    bool layout_dirty_ = false;
    math::Point2<int> opened_position_{0, 0};
    math::Dimensions2<int> opened_dimensions_{0, 0};
    math::Dimensions2<int> closed_dimensions_{133, 100};
    float open_time_ = 0.5f;
    float close_time_ = 0.25f;
    std::weak_ptr<SmallSceneItem> open_at_attach_;
    talvo::kiln::KilnPropertyHolder holder_;
    talvo::kiln::Control scroll_area_;
    talvo::kiln::Control panel_;
    talvo::kiln::ScrollBarControl scroll_bar_;
    talvo::kiln::Control overlay_;
    // After the controls, so the thumbnails go before their parents.
    gui::ColumnArranger arranger_;
    std::shared_ptr<SpotsButtonFace> back_button_;
    std::unique_ptr<talvo::kiln::PropertyControlHolder> panel_holder_;
    std::unique_ptr<talvo::kiln::PropertyControlHolder> scroll_holder_;
    std::shared_ptr<gui::SpotsPanelTextSpot> title_spot_;
    std::shared_ptr<gui::SpotsPanelTextSpot> description_spot_;
    std::shared_ptr<GuideScrollCallback> scroll_callback_;
};

} // namespace talvo::kiln_game::kv_engine
