#pragma once
// The open journal: a full-screen book of two sides showing the records of
// the journal game object, side i the record at current + i. The previous
// and next buttons turn whole spreads; the close button or a press in the
// exit rectangle (a strip along the bottom by default) asks the game object
// to drop it. A record's side is built from the spots its node lists only
// when it is first drawn. While shown it takes every input event.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln_gui/controls/BasicSpot.h"
#include "studio/kiln_gui/controls/Control.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {
class PropertySpotHolder;
}

namespace talvo::kiln_game::gui {
class ButtonWithSpots;
class GameResourcesFontLoader;
} // namespace talvo::kiln_game::gui

namespace talvo::kiln_game::kv_engine {

class DiaryGameObject;
class DiarySpot;
class ImageDiarySpot;

class DiaryControl : public talvo::kiln::Control {
public:
    // One spot of a record: what it draws and where on the side.
    struct SpotData {
        std::shared_ptr<DiarySpot> spot;
        talvo::kiln::BasicSpot rectangle;
        // On the spot's node in the common manager.
        std::shared_ptr<talvo::kiln::KilnPropertyHolder> holder;
        // The same node in the language manager, bound to the rectangle.
        std::shared_ptr<talvo::kiln::PropertySpotHolder> rectangle_holder;
    };
    using SpotList = std::list<std::shared_ptr<SpotData>>;

    // One record's page.
    struct SideData {
        std::string name;
        std::shared_ptr<SpotList> spots;
        std::shared_ptr<talvo::kiln::KilnPropertyHolder> holder;
    };

    // One of the two sides; draws the record it shows and takes no input.
    class SideControl : public talvo::kiln::Control {
    public:
        SideControl(DiaryControl& owner, const std::string& path);
        ~SideControl() override;

        void set_record_index(int index) { record_index_ = index; }
        int record_index() const { return record_index_; }

        // Builds the record's side on its first draw, then draws its spots
        // at their rectangles' top-left corners.
        void on_draw(Kiln::Graphics* g) override;

    private:
        talvo::kiln::PropertyControlHolder holder_;
        DiaryControl& owner_;
        int record_index_ = -1;
    };

    static constexpr const char* path = "root/gui/diary";

    // Opens on the spread the owner's reading position chooses and updates
    // that position; the owner outlives the control.
    explicit DiaryControl(DiaryGameObject& owner);
    // Puts the normal cursor back when the exit cursor is shown.
    ~DiaryControl() override;

    bool closed() const { return closed_ != 0; }
    // Asks the owner to drop the journal; the exit cursor is put back.
    void close();
    void prev_spread();
    void next_spread();
    // Builds the side data of the record at the index; an index outside the
    // owner's records raises std::out_of_range.
    void create_side(int index);
    // Replaces the record's spots by those the list names.
    void build_spots(const std::string& list, int index);

    // Every event.
    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    // Takes every event no other control handled: the exit cursor follows
    // the cursor across the exit rectangle, a press inside it closes.
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_update(float seconds) override;
    void on_draw(Kiln::Graphics* g) override;

    int current() const { return current_; }
    const std::vector<std::shared_ptr<SideData>>& side_data() const { return side_data_; }
    const std::vector<std::shared_ptr<SideControl>>& sides() const { return sides_; }
    gui::ButtonWithSpots& prev_button() { return *prev_button_; }
    gui::ButtonWithSpots& next_button() { return *next_button_; }
    gui::ButtonWithSpots& close_button() { return *close_button_; }
    bool cursor_inside() const { return inside_ != 0; }

private:
    void update_side_indices();
    std::shared_ptr<gui::ButtonWithSpots> make_button(const std::string& node, void (DiaryControl::*handler)());
    // The game resources' image of the name; none for an empty name.
    void set_spot_image(ImageDiarySpot* spot, const std::string& name);
    void set_cursor(const std::string& name);
    void reset_cursor();

    DiaryGameObject& owner_;
    int current_ = 0;
    std::shared_ptr<Kiln::Image> background_;
    std::shared_ptr<gui::ButtonWithSpots> close_button_;
    math::Point2<int> exit_position_{0, 618};
    math::Dimensions2<int> exit_dimensions_{1024, 150};
    std::string exit_cursor_;
    std::uint8_t inside_ = 0;
    std::vector<std::shared_ptr<SideData>> side_data_;
    std::uint8_t closed_ = 0;
    std::vector<std::shared_ptr<SideControl>> sides_;
    std::shared_ptr<gui::GameResourcesFontLoader> font_loader_;
    std::shared_ptr<gui::ButtonWithSpots> prev_button_;
    std::shared_ptr<gui::ButtonWithSpots> next_button_;
    // Last, so that its updaters go first.
    talvo::kiln::KilnPropertyHolder holder_;
};

} // namespace talvo::kiln_game::kv_engine
