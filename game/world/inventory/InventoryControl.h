#pragma once
// The inventory panel: a control that shows the inventory's slots, from its
// first visible slot on, in a row of places whose rectangles come from the
// property tree (panel coordinates), draws each shown slot's top entry
// through a slot picture kept between frames, and turns the cursor into
// inventory behaviour: it closes the inventory after a delay when the
// cursor leaves, reports the entry under the cursor, runs a clicked entry's
// click actions one update later, uses the item in hand on a clicked entry,
// and gives a clicked entry to a circles object of the scene that wants it.
// The inventory, its show controller and the flights ask it where its
// places are.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "studio/kiln_gui/controls/BasicSpot.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {
class KilnPropertyHolder;
class PropertyControlHolder;
class PropertySpotHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game::logic {
class ActionKey;
}

namespace talvo::kiln_game::kv_engine {

class InventoryGameObject;
class InventorySlotGameObjectFace;
class KelvaneSceneInputHandlerFace;
class InventorySlotGameObject;
class InventorySlotRenderable;

class InventoryControl : public talvo::kiln::Control {
public:
    // One place: its rectangle follows the place's property node.
    class SlotData : public talvo::kiln::BasicSpot {
    public:
        std::shared_ptr<talvo::kiln::PropertySpotHolder> holder;
    };

    using Renderables = std::map<std::shared_ptr<InventorySlotGameObject>, std::shared_ptr<InventorySlotRenderable>,
                                 std::owner_less<std::shared_ptr<InventorySlotGameObject>>>;

    // The inventory is not owned and outlives the panel. Reads the panel's
    // rectangle, its places, the leave delay and the multi slots.
    explicit InventoryControl(InventoryGameObject* inventory);
    ~InventoryControl() override;

    // Every cursor event, also away from the panel.
    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_update(float seconds) override;
    void on_draw(Kiln::Graphics* g) override;

    virtual int places_count() const;
    // Top-left corner of place (index mod places count); (0, 0) without
    // places.
    virtual math::Point2<int> place_position(unsigned index) const;
    // Where a flight lands for the place: its corner.
    virtual math::Point2<int> place_target_position(unsigned index) const { return place_position(index); }
    // Size of place (index mod places count); (0, 0) without places.
    virtual math::Dimensions2<int> place_dimensions(unsigned index) const;
    // Whether the cursor's last position is over the panel: inside the
    // control and on a pixel of the panel picture that is not fully
    // transparent.
    virtual bool is_cursor_inside() const;
    // The entry under the cursor changed (may be empty).
    virtual void on_hovered_item_changed(const std::shared_ptr<InventorySlotGameObject>&) {}
    // Drops the slot pictures kept between frames.
    virtual void reset_renderables();
    // The inventory's slot index under the point (panel coordinates), or -1.
    virtual int place_at(const math::Point2<int>& point) const;

    InventoryGameObject* inventory() const noexcept { return inventory_; }
    const math::Point2<int>& last_cursor_position() const noexcept { return last_cursor_; }
    // Remakes the places, each bound to its node.
    void set_places_count(int count);
    // The ";"-separated slot names whose items show as multi slots.
    void set_multi_slot_names(const std::string& names);
    bool is_multi_slot(const std::string& slot_name) const { return multi_slot_names_.count(slot_name) != 0; }

    float deactivate_delay() const noexcept { return deactivate_delay_; }
    float deactivate_countdown() const noexcept { return deactivate_countdown_; }
    bool cursor_over() const noexcept { return cursor_over_; }
    int hovered_index() const noexcept { return hovered_index_; }
    const std::vector<std::shared_ptr<SlotData>>& places() const noexcept { return places_; }
    const Renderables& renderables() const noexcept { return renderables_; }
    const std::shared_ptr<Kiln::Image>& panel_image() const noexcept { return panel_image_; }

protected:
    // The holder of the panel's node: its rectangle and further keys.
    talvo::kiln::PropertyControlHolder& control_holder() const { return *holder_; }
    // "set_cursor" with the name, through the inventory's game.
    void dispatch_cursor(const std::string& name);
    // The action of the key alone, through the inventory's game.
    void dispatch_key(const logic::ActionKey& key);
    // The input handler of the current scene of the inventory's game; empty
    // when there is none.
    std::shared_ptr<KelvaneSceneInputHandlerFace> scene_input_handler() const;
    // Whether the handler hides the entry: it is the item in hand or the
    // item flying back (each of the two that is set).
    static bool hidden_by_hand(const KelvaneSceneInputHandlerFace* handler, const InventorySlotGameObjectFace* entry);

    // The slot picture made for an entry shown for the first time.
    virtual std::shared_ptr<InventorySlotRenderable> make_renderable(const std::shared_ptr<InventorySlotGameObject>& entry);

private:
    void on_cursor_move(const math::Point2<int>& position, talvo::kiln::EventProcessResult& result);
    // Whether the control lies inside the panel (a child, or deeper).
    bool holds_control(const talvo::kiln::Control* control) const;
    void on_select_press(const math::Point2<int>& position);
    // The clicked entry goes to the first enabled circles object that wants
    // it; true when one took it.
    bool hand_over_to_circles(const std::shared_ptr<InventorySlotGameObject>& entry);
    void dispatch_deactivate();
    void dispatch_normal_cursor();

    InventoryGameObject* inventory_;
    float deactivate_delay_ = 0.0f;
    float deactivate_countdown_ = 0.0f;
    bool multi_slots_changed_ = false;
    std::unique_ptr<talvo::kiln::PropertyControlHolder> holder_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> settings_holder_;
    std::shared_ptr<Kiln::Image> panel_image_;
    std::vector<std::shared_ptr<SlotData>> places_;
    Renderables renderables_;
    bool cursor_over_ = false;
    int hovered_index_ = -1;
    math::Point2<int> last_cursor_{0, 0};
    std::set<std::string> multi_slot_names_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> multi_slot_holder_;
};

} // namespace talvo::kiln_game::kv_engine
