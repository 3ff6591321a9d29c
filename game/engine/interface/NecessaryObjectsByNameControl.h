#pragma once
// The word list of a hidden-object scene: a strip that shows, centred, the
// names its find-by-name list asks for. Names that stay keep their slots and
// slide to their new places; new names queue up past the right edge and
// slide in. The panel gives the take effects the place and size of a name,
// highlights the name under the cursor, asks for a hint when a name is
// clicked and, with cheats on, takes the object of a right-clicked name.
// The grid form changes the layout through the five virtual operations
// after the control's own. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/types/Color.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Font;
class Image;
} // namespace Kiln

namespace talvo::kiln {
class KilnPropertyHolder;
class PropertyControlHolder;
class TextSpotProp;
} // namespace talvo::kiln

namespace talvo::kiln_game::kv_engine {

class NecessaryObjectByNameSlot;

class NecessaryObjectsByNameControl : public talvo::kiln::Control, public NecessaryObjectsByNameControlFace {
public:
    using Slot = std::shared_ptr<NecessaryObjectByNameSlot>;
    using Object = std::shared_ptr<logic::BaseSceneObject>;
    // The scene's object to hint for a name (the by-type lookup of the
    // hint search); the take cheat asks it first.
    using HintObjectFinder = std::function<Object(logic::BaseScene& scene, const std::string& name)>;

    // The list is not owned and outlives the panel.
    explicit NecessaryObjectsByNameControl(NecessaryObjectsByNameSceneObject& list);
    ~NecessaryObjectsByNameControl() override;

    static std::string properties_path();
    static HintObjectFinder set_hint_object_finder(HintObjectFinder finder);

    // Every cursor event, wherever it is.
    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_draw(Kiln::Graphics* g) override;
    void on_dimensions_changed() override;

    virtual Slot make_slot(const Object& object);
    virtual void adjust_slot_size(const Slot& slot, math::Dimensions2<int>& size);
    virtual void place_new_slot(const Slot& slot, math::Point2<int>& start);
    virtual void place_slot_target(const Slot& slot, SlotTarget& target);
    // A left click on a name; true when it is consumed.
    virtual bool on_name_clicked(const Object& object);

    // What the list drives.
    talvo::kiln::Control* control() override { return this; }
    void invalidate() override { dirty_ = true; }
    void update_slots(float elapsed) override;
    std::uint32_t slot_index(const logic::BaseSceneObject* entry) const override;
    std::uint32_t slot_count() const override { return static_cast<std::uint32_t>(slots_.size()); }
    Slot slot(std::uint32_t index) const override { return slots_.at(index); }
    SlotTarget slot_target(std::uint32_t index) const override { return targets_.at(index); }
    IntSize slot_size(std::uint32_t index) const override;
    void refresh_title(const std::string& name) override;
    Kiln::IntPoint absolute_position() const override;
    void detach() override;

    // Setters of the properties; names are looked up in the scene's game
    // resources, and an unknown name gives none.
    void set_background(const std::string& name);
    void set_slot_distance(int distance);
    void set_delimeter_image(const std::string& name);
    void set_font(const std::string& name);
    void set_small_font(const std::string& name);
    void set_color(const Kiln::Color& color);
    void set_background(std::shared_ptr<Kiln::Image> image) { background_ = std::move(image); }
    void set_delimeter_image(std::shared_ptr<Kiln::Image> image) { delimiter_ = std::move(image); }
    void set_font(std::shared_ptr<Kiln::Font> font);
    void set_small_font(std::shared_ptr<Kiln::Font> font);
    void set_active_color(const Kiln::Color& color) { active_color_ = color; }

    void rebuild_slots();
    // The first slot whose box holds the point (panel coordinates).
    Slot slot_at(const math::Point2<int>& point) const;
    // One of a multi-item's parts, drawn at random; none when it expired.
    static Object pick_sub_object(const Object& object);
    bool list_contains(const logic::BaseSceneObject* object) const;
    // Takeable, with a picture larger than one pixel.
    static bool can_take_instantly(const logic::BaseSceneObject& object);

    const std::vector<Slot>& slots() const { return slots_; }
    const std::vector<SlotTarget>& targets() const { return targets_; }
    const Slot& hovered() const { return hovered_; }
    bool dirty() const { return dirty_; }
    int slot_distance() const { return slot_distance_; }
    const Kiln::Color& color() const { return color_; }
    const Kiln::Color& active_color() const { return active_color_; }
    const math::Point2<int>& delimiter_offset() const { return delimiter_offset_; }
    const std::shared_ptr<Kiln::Font>& font() const { return font_; }
    const std::shared_ptr<Kiln::Font>& small_font() const { return small_font_; }
    NecessaryObjectsByNameSceneObject& list() const { return list_; }

protected:
    std::shared_ptr<Kiln::Font> resource_font(const std::string& name) const;
    std::shared_ptr<Kiln::Image> resource_image(const std::string& name) const;
    talvo::kiln::PropertyControlHolder* control_holder() const { return control_holder_.get(); }

private:
    void on_cursor_move(const math::Point2<int>& position, talvo::kiln::EventProcessResult& result);
    void take_cheat(const math::Point2<int>& position);
    std::wstring measured_text(const Object& item) const;
    void refresh_design_editors();

    NecessaryObjectsByNameSceneObject& list_;
    std::shared_ptr<Kiln::Image> background_;
    std::vector<Slot> slots_;
    std::vector<std::shared_ptr<talvo::kiln::TextSpotProp>> design_editors_;
    std::shared_ptr<Kiln::Font> font_;
    std::shared_ptr<Kiln::Font> small_font_;
    Kiln::Color color_{0, 0, 0, 255};
    Kiln::Color active_color_{255, 255, 255, 255};
    std::shared_ptr<Kiln::Image> delimiter_;
    math::Point2<int> delimiter_offset_{0, 0};
    int slot_distance_ = 0;
    Slot hovered_;
    std::vector<SlotTarget> targets_;
    std::unique_ptr<talvo::kiln::PropertyControlHolder> control_holder_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> language_holder_;
    bool dirty_ = true;
};

// Installs the real task panels as the lists' panel makers.
void install_task_panels();

} // namespace talvo::kiln_game::kv_engine
