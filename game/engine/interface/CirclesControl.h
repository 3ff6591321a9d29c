#pragma once
// The ring of item circles of a circles scene object: one circle per item of
// its owner, each with the item's icon, grey until the item's object has
// been put in, coloured under the cursor. The ring opens and closes along
// the animation "interface/circle_animation" of the game resources (without
// it the ring never opens); objects put in fly into their circles, and a
// close waits until the last one has landed. Input is taken only while the
// ring is open: a click on a circle asks the owner to run that item's
// actions. The control covers the whole game window.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/world/objects/CirclesSceneObject.h"
#include "game/world/renderables/AddedRenderables.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"
#include "talvo/math/Vector2.h"

namespace Kiln {
class Image;
class MemoryImage;
} // namespace Kiln

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln::a3d {
class Animation;
}

namespace talvo::kiln_game::kv_engine {

class CirclesPositionController;
class MaterialSceneObject;
class SceneResourcesObject;

// States: 0 closed, 1 opening, 2 closing, 3 open.
class BaseCirclesControl : public talvo::kiln::Control {
public:
    using ObjectPtr = std::shared_ptr<MaterialSceneObject>;
    // Called with the object (empty when it no longer exists).
    using Completion = std::function<void(const ObjectPtr&)>;

    // The base versions complete at once.
    virtual void take_object_image(const ObjectPtr& object, const std::shared_ptr<Kiln::Image>& picture,
                                   const math::Point2<int>& start, const Completion& completion);
    virtual void take_object(const ObjectPtr& object, const Completion& completion);
    virtual void load_resources() = 0;
    virtual void do_open() = 0;
    virtual void do_close() = 0;

    int state() const noexcept { return state_; }
    void set_state(int state) noexcept { state_ = state; }
    // Nothing while opening or open.
    void open();
    // Nothing while closed or closing.
    void close();

private:
    int state_ = 0;
};

// A transparent picture of width x height with the resource drawn into it,
// fitted with its shape kept and centred: the scene's picture, or its 3-D
// animation at time 0; a resource the scene does not hold gives a red
// placeholder with the id written on it.
std::shared_ptr<Kiln::MemoryImage> make_circle_icon(const std::shared_ptr<SceneResourcesObject>& resources,
                                                    const std::string& resource_id, int width, int height);

class CirclesControl : public BaseCirclesControl, public CirclesControlFace {
public:
    struct ItemData {
        std::string name;
        std::shared_ptr<Kiln::Image> icon;
        std::shared_ptr<Kiln::Image> hover_icon;
        std::shared_ptr<Kiln::Image> grey_icon;
        std::shared_ptr<talvo::kiln::KilnPropertyHolder> holder;
    };

    // The owner must be in a scene of a game and outlive the control.
    explicit CirclesControl(CirclesSceneObject* owner);
    // Flights still on the screen are removed without completing.
    ~CirclesControl() override;

    // The ring's look from "root/gui/circles" and its motion.
    void load_resources() override;
    void do_open() override;
    void do_close() override;
    void take_object(const ObjectPtr& object, const Completion& completion) override;
    void take_object_image(const ObjectPtr& object, const std::shared_ptr<Kiln::Image>& picture,
                           const math::Point2<int>& start, const Completion& completion) override;

    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_update(float seconds) override;
    void on_draw(Kiln::Graphics* g) override;

    // Where the item's icon stands in the open ring; (0, 0) without a motion
    // or such an item.
    math::Point2<int> item_position(const std::string& name) const;
    // The item whose circle (or icon, without a circle picture) has a
    // visible pixel at the point of the open ring; null when none.
    const ItemData* item_at(const math::Point2<int>& point) const;

    // Value updaters.
    void set_circle_image(const std::string& name);
    void set_circle_shadow_image(const std::string& name);
    void set_item_resource(const std::string& resource_id, const std::weak_ptr<ItemData>& item);
    void set_start_angle(float angle);
    void set_angle_step(float step);
    void set_open_time(float seconds) override;
    void set_close_time(float seconds) override;

    // CirclesControlFace.
    talvo::kiln::Control* control() override { return this; }
    int state() const override { return BaseCirclesControl::state(); }
    void open() override { BaseCirclesControl::open(); }
    void close() override { BaseCirclesControl::close(); }
    void fly_in(const std::shared_ptr<MaterialSceneObject>& object, std::function<void()> done) override;
    void fly_in_from(const std::shared_ptr<MaterialSceneObject>& object, const std::shared_ptr<Kiln::Image>& image,
                     const math::Point2<int>& position, std::function<void()> done) override;
    void set_angle(float angle) override { set_start_angle(angle); }
    void set_angle_between_circles(float angle) override { set_angle_step(angle); }
    void read_look() override { load_resources(); }
    void detach_from_layer() override { detach(); }

    const std::shared_ptr<CirclesPositionController>& controller() const noexcept { return controller_; }
    const std::vector<std::shared_ptr<ItemData>>& items() const noexcept { return items_; }
    const std::string& hovered_item() const noexcept { return hovered_item_; }
    int flights() const noexcept { return flights_; }
    bool close_requested() const noexcept { return close_requested_; }
    const math::Dimensions2<int>& icon_size() const noexcept { return icon_size_; }
    const std::shared_ptr<Kiln::Image>& circle_image() const noexcept { return circle_; }
    const std::shared_ptr<Kiln::Image>& grey_circle_image() const noexcept { return grey_circle_; }
    const std::shared_ptr<Kiln::Image>& shadow_image() const noexcept { return shadow_; }

protected:
    // The ring's motion: "interface/circle_animation" of the owner's game
    // resources.
    virtual std::shared_ptr<talvo::kiln::a3d::Animation> circle_animation();

private:
    // The centre of the ring in control coordinates.
    math::Point2<int> centre() const;
    math::Point2<int> moving_point(unsigned index) const;
    math::Point2<int> open_point(unsigned index) const;
    void on_object_arrived(const std::weak_ptr<MaterialSceneObject>& object, const Completion& completion);

    CirclesSceneObject* owner_;
    std::shared_ptr<CirclesPositionController> controller_;
    math::Dimensions2<int> icon_size_{50, 50};
    math::Vector2<int> icon_offset_{0, 0};
    math::Vector2<int> shadow_offset_{10, 10};
    float start_angle_ = 0.0f;
    float angle_step_ = 0.7853982f;
    float open_time_ = 1.0f;
    float close_time_ = 1.0f;
    std::shared_ptr<Kiln::Image> circle_;
    std::shared_ptr<Kiln::Image> hover_circle_;
    std::shared_ptr<Kiln::Image> grey_circle_;
    std::shared_ptr<Kiln::Image> shadow_;
    int flights_ = 0;
    bool close_requested_ = false;
    std::string hovered_item_;
    std::vector<std::shared_ptr<ItemData>> items_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> style_holder_;
    // Cleared first on destruction: flights removed then do not complete.
    std::shared_ptr<CirclesControl*> alive_;
    AddedRenderables flights_on_screen_;
};

} // namespace talvo::kiln_game::kv_engine
