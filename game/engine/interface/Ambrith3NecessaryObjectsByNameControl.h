#pragma once
// The grid form of the word list: every name of the task context keeps a
// cell of a grid (so many per row, rows below each other) for as long as
// the context lasts, found names stay in their cells in the taken colour,
// names of hidden objects take the hidden colour and font, and a title
// text sits in a child panel. A click on a name asks for no hint. Main
// thread only.

#include <map>
#include <memory>
#include <string>

#include "game/engine/interface/NecessaryObjectsByNameControl.h"
#include "game/world/services/NecessaryObjectByNameSlot.h"
#include "talvo/math/Vector2.h"

namespace talvo::kiln_game::gui {
class StaticSpotsPanel;
}

namespace talvo::kiln_game::kv_engine {

class Ambrith3NecessaryObjectsByNameSceneObject;

class Ambrith3NecessaryObjectsByNameControl : public NecessaryObjectsByNameControl {
public:
    explicit Ambrith3NecessaryObjectsByNameControl(Ambrith3NecessaryObjectsByNameSceneObject& list);
    ~Ambrith3NecessaryObjectsByNameControl() override;

    // The plain drawing, then the found names of the context in their cells.
    void on_draw(Kiln::Graphics* g) override;
    Slot make_slot(const Object& object) override;
    void adjust_slot_size(const Slot& slot, math::Dimensions2<int>& size) override;
    void place_new_slot(const Slot& slot, math::Point2<int>& start) override { grid_position(slot, start); }
    void place_slot_target(const Slot& slot, SlotTarget& target) override;
    bool on_name_clicked(const Object&) override { return false; }

    // The slot's cell from its name's place in its task context; with no
    // cells per row nothing is placed.
    void grid_position(const Slot& slot, math::Point2<int>& point);
    // The top left of cell index for a name of the width.
    math::Point2<int> cell_position(std::size_t index, int width) const;
    void set_hidden_font(const std::string& name);
    void set_hidden_font(std::shared_ptr<Kiln::Font> font) { hidden_font_ = std::move(font); }
    GridSlotSettings slot_settings() const;

    const math::Vector2<int>& first_pos_offset() const { return first_pos_offset_; }
    const math::Vector2<int>& slot_offset() const { return slot_offset_; }
    unsigned max_in_row() const { return max_in_row_; }
    int col_width() const { return col_width_; }
    int row_height() const { return row_height_; }
    const Kiln::Color& taken_color() const { return taken_color_; }
    const Kiln::Color& hidden_color() const { return hidden_color_; }
    const std::map<std::string, std::shared_ptr<Ambrith3NecessaryObjectByNameSlot>>& taken_slots() const
    {
        return taken_slots_;
    }
    const std::shared_ptr<gui::StaticSpotsPanel>& title_panel() const { return title_panel_; }
    // A scene's own grid layout, over the common node: root/scenes/{scene}/gui/
    // necessary_objects_by_name, with "_wide" on a wide screen.
    static std::string scene_grid_path(const std::string& scene);

private:
    void make_title();

    Ambrith3NecessaryObjectsByNameSceneObject& entries_list_;
    math::Vector2<int> first_pos_offset_{0, 0};
    math::Vector2<int> slot_offset_{0, 0};
    unsigned max_in_row_ = 4;
    int col_width_ = 200;
    int row_height_ = 25;
    bool name_multiline_ = false;
    int name_lines_y_offset_ = 0;
    Kiln::Color taken_color_{255, 255, 255, 255};
    Kiln::Color hidden_color_{255, 255, 255, 255};
    std::shared_ptr<Kiln::Font> hidden_font_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> grid_language_holder_;
    std::map<std::string, std::shared_ptr<Ambrith3NecessaryObjectByNameSlot>> taken_slots_;
    std::shared_ptr<gui::StaticSpotsPanel> title_panel_;
};

} // namespace talvo::kiln_game::kv_engine
