#pragma once
// A clickable object that owns a ring of item circles: its listed items,
// clicked or taken by an action list, fly into their circles, run their
// "on_take" actions and leave the scene; the last one in runs "on_complete"
// and closes the ring for good. The ring itself is a control of the
// interface layer that the object creates and hands to the game screen.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/world/inventory/InventoryPanelFaces.h"
#include "game/world/objects/MaterialSceneObject.h"

namespace talvo::kiln {
class Control;
}

namespace talvo::kiln_game::logic {
class PacketActionRegistrator;
}

namespace talvo::kiln_game::kv_engine {

class CirclesSceneObject;

// The ring control as the object drives it. States: 0 closed, 1 opening,
// 2 closing, 3 open.
class CirclesControlFace {
public:
    virtual ~CirclesControlFace() = default;
    // The control handed to the game screen's layer.
    virtual talvo::kiln::Control* control() = 0;
    virtual int state() const = 0;
    // Ignored while opening or open (closing or closed).
    virtual void open() = 0;
    virtual void close() = 0;
    // Flies the object's picture (or the image from the screen position)
    // into its circle; done runs when it arrives.
    virtual void fly_in(const std::shared_ptr<MaterialSceneObject>& object, std::function<void()> done) = 0;
    virtual void fly_in_from(const std::shared_ptr<MaterialSceneObject>& object, const std::shared_ptr<Kiln::Image>& image,
                             const math::Point2<int>& position, std::function<void()> done) = 0;
    virtual void set_angle(float angle) = 0;
    virtual void set_angle_between_circles(float angle) = 0;
    virtual void set_open_time(float seconds) = 0;
    virtual void set_close_time(float seconds) = 0;
    // Reads its look from the object's circles set.
    virtual void read_look() = 0;
    // Takes the control out of the layer it was attached to.
    virtual void detach_from_layer() = 0;
};

using CirclesControlFactory = std::function<std::shared_ptr<CirclesControlFace>(CirclesSceneObject&)>;
// Installs the maker of ring controls (empty: none) and returns the one
// before. Without one, attaching a circles object throws NotInstalled.
CirclesControlFactory set_circles_control_factory(CirclesControlFactory factory);

class CirclesSceneObject : public MaterialSceneObject, public CirclesSceneObjectFace, public CirclesHandOverInterface {
public:
    static constexpr std::uint32_t body_version = 1;

    struct ItemData {
        ActionPackets on_take_actions;
        std::shared_ptr<kiln::KilnPropertyHolder> on_take_holder;
        ActionPackets on_hint_actions;
        std::shared_ptr<kiln::KilnPropertyHolder> on_hint_holder;
    };

    CirclesSceneObject();
    CirclesSceneObject(const std::string& name, std::int32_t deep_level);
    // The control leaves its layer first.
    ~CirclesSceneObject() override;

    void save(talvo::io::OStream& stream) const override;
    // Versions 0 and 1; stops at the first stream failure.
    void load(talvo::io::IStream& stream) override;

    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;
    void click() override;

    bool is_enabled() const { return enabled_; }
    bool is_completed() const { return completed_; }
    bool is_opened() const override;
    const math::Vector2<int>& position_offset() const { return position_offset_; }
    int items_count() const { return static_cast<int>(items_.size()); }
    // Throws std::out_of_range "invalid vector<T> subscript" outside the list.
    const std::string& item_at(int index) const;
    bool has_item(const std::string& name) const;
    // Empty while not collected.
    std::shared_ptr<MaterialSceneObject> taken_object(const std::string& name) const;
    const std::shared_ptr<kiln::KilnPropertyHolder>& circles_prop_holder() const { return circles_holder_; }
    void open() override;
    void close();
    void take_object(const std::shared_ptr<MaterialSceneObject>& object, bool instantly);
    void fly_object_from(const std::shared_ptr<MaterialSceneObject>& object, const std::shared_ptr<Kiln::Image>& image,
                         const math::Point2<int>& position);
    void hint_item(const std::string& name);

    // The inventory's hand-over.
    bool enabled() const override { return enabled_; }
    bool wants_item(const std::string& name) const override { return has_item(name); }
    void add_item_with_image(const std::shared_ptr<logic::BaseSceneObject>& object,
                             const std::shared_ptr<Kiln::MemoryImage>& image, const math::Point2<int>& start) override;
    void add_item(const std::shared_ptr<logic::BaseSceneObject>& object, bool immediate) override;

    // CirclesSceneObjectFace.
    bool has_circle(const std::string& circle) const override { return has_item(circle); }
    bool circle_taked(const std::string& circle) const override { return taken_object(circle) != nullptr; }
    bool completed() const override { return completed_; }

    const std::shared_ptr<CirclesControlFace>& control() const { return control_; }
    bool collected() const { return collected_; }
    const std::set<std::shared_ptr<MaterialSceneObject>>& in_flight() const { return in_flight_; }
    const std::list<std::shared_ptr<MaterialSceneObject>>& pending_removal() const { return pending_removal_; }
    const std::map<std::string, std::shared_ptr<ItemData>>& items_data() const { return items_data_; }
    const ActionPackets& on_complete_actions() const { return on_complete_actions_; }

protected:
    void on_resources_ready() override;

private:
    void on_action(const logic::BaseAction& action);
    void on_custom_action(const NamedProperties& packet);
    void on_items_changed(const std::string& text);
    std::function<void()> flight_done(const std::shared_ptr<MaterialSceneObject>& object);
    void open_for_take();
    // The object's own list of circles objects names it: an empty list
    // names every one when empty_names_all.
    bool named(const std::string& list, bool empty_names_all) const;

    std::shared_ptr<CirclesControlFace> control_;
    std::vector<std::string> items_;
    std::map<std::string, std::shared_ptr<MaterialSceneObject>> taken_;
    std::list<std::shared_ptr<MaterialSceneObject>> pending_removal_;
    std::set<std::shared_ptr<MaterialSceneObject>> in_flight_;
    math::Vector2<int> position_offset_{0, 0};
    bool enabled_ = true;
    bool collected_ = false;
    bool completed_ = false;
    ActionPackets on_complete_actions_;
    std::shared_ptr<kiln::KilnPropertyHolder> on_complete_holder_;
    std::shared_ptr<kiln::KilnPropertyHolder> circles_holder_;
    std::map<std::string, std::shared_ptr<ItemData>> items_data_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace talvo::kiln_game::kv_engine
