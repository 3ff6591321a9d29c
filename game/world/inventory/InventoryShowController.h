#pragma once
// Counted requests to show the inventory panel. The panel slides out along a
// straight path with growing speed while something asks for it (a take
// flying towards it, a scripted showing, the cursor over it, a hold) and
// slides back, one pixel above its laid-out place, when the last request is
// released. Release timers release one request each when they run out.

#include <list>
#include <memory>
#include <string>

#include "talvo/math/Point2.h"

namespace talvo::kiln {
class KilnPropertyHolder;
class PositionsPath;
class PositionsPathMover;
} // namespace talvo::kiln

namespace talvo::kiln_game::kv_engine {

class InventoryControl;

class InventoryShowController {
public:
    enum State { closed = 0, opening = 1, open_state = 2, closing = 3 };

    virtual ~InventoryShowController() = default;
    virtual void update(float elapsed) = 0;
    // Opens for the shown slots without adding a request.
    virtual void activate() = 0;
    // Closes unless something asks for the panel.
    virtual void deactivate() = 0;
    // One more request, opening for the count of places; a time above 0
    // releases the request after that many seconds.
    virtual void open(unsigned count, float time) = 0;
    virtual void release() = 0;
    // Where the panel stands when open for the count of places.
    virtual math::Point2<int> opened_position(unsigned count) = 0;
    virtual int state() const = 0;
    virtual bool is_requested() const = 0;
};

class KVInventoryShowController : public InventoryShowController {
public:
    // Speeds of the slides in pixels per second, and the growth of the speed
    // per 0.032 seconds.
    static constexpr float opening_speed = 500.0f;
    static constexpr float speed_step = 150.0f;
    static constexpr float speed_step_seconds = 0.032f;

    // The panel is not owned and outlives the controller. The closing slide
    // starts at once.
    explicit KVInventoryShowController(InventoryControl* panel);
    ~KVInventoryShowController() override;

    void update(float elapsed) override;
    void activate() override;
    void deactivate() override;
    void open(unsigned count, float time) override;
    // A release without a request is logged and ignored.
    void release() override;
    // The panel's x; y such that the place count - 1 ends at the closed
    // base. A panel without places answers its closed position.
    math::Point2<int> opened_position(unsigned count) override;
    int state() const override { return state_; }
    bool is_requested() const override { return requests_ != 0; }

    int requests() const noexcept { return requests_; }
    unsigned shown_count() const noexcept { return shown_count_; }
    int closed_base() const noexcept { return closed_base_; }
    const std::list<float>& release_timers() const noexcept { return release_timers_; }
    // The slide's speed; 0 when no slide runs.
    float speed() const;

protected:
    InventoryControl* panel() const noexcept { return panel_; }
    // One pixel above the panel's place at construction.
    math::Point2<int> closed_position() const;

private:
    void open_to(unsigned count);
    void slide_to(const math::Point2<int>& target, float speed);

    InventoryControl* panel_;
    std::list<float> release_timers_;
    int closed_base_ = 0;
    int state_ = closed;
    int requests_ = 0;
    unsigned shown_count_ = 0;
    std::unique_ptr<talvo::kiln::PositionsPath> path_;
    std::unique_ptr<talvo::kiln::PositionsPathMover> walker_;
};

// The property node of the inventory panel: "root/gui/interface/inventory",
// with "_wide" on a wide screen, in the common property manager.
std::string inventory_panel_path();

// Opens by a configured offset from where the panel was laid out: the
// panel's "opened_offset" (default 0 -100), followed when edited.
class Ambrith3InventoryShowController : public KVInventoryShowController {
public:
    explicit Ambrith3InventoryShowController(InventoryControl* panel);
    ~Ambrith3InventoryShowController() override;

    // The panel's x plus the offset's x; its y at construction plus the
    // offset's y, whatever the count.
    math::Point2<int> opened_position(unsigned count) override;
    const math::Point2<int>& opened_offset() const noexcept { return opened_offset_; }

private:
    math::Point2<int> opened_offset_{0, -100};
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> properties_;
};

} // namespace talvo::kiln_game::kv_engine
