#pragma once
// Arrangers lay a list of items out inside a rectangle: each item is asked
// for its size and told where to go. The column arranger makes a grid of a
// fixed number of columns; the rectangle arranger makes rows that flow left
// to right and may wrap at the area's width. A simple item adapts any
// object through three functions and glides to each new place, a tenth of
// the remaining distance (at least a pixel) per update.
//
// Coordinates and sizes are ints in the owner's coordinate system.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "talvo/math/Point2.h"

namespace talvo::kiln_game::gui {

class ArrangerItem {
public:
    virtual ~ArrangerItem() = default;
    virtual void set_position(const math::Point2<int>& position) = 0;
    virtual math::Point2<int> position() = 0;
    // Width and height.
    virtual std::pair<int, int> dimensions() = 0;
    virtual void update(float) {}
};

class SimpleArrangerItem : public ArrangerItem {
public:
    using SetPosition = std::function<void(const math::Point2<int>&)>;
    using Position = std::function<math::Point2<int>()>;
    using Dimensions = std::function<std::pair<int, int>()>;

    // Each function may be empty.
    SimpleArrangerItem(SetPosition set_position_fn, Position position_fn, Dimensions dimensions_fn);

    // The new target; before the first update the object goes there at once.
    void set_position(const math::Point2<int>& position) override;
    // (0, 0) without its function.
    math::Point2<int> position() override;
    std::pair<int, int> dimensions() override;
    // One glide step towards the target.
    void update(float seconds) override;

    const math::Point2<int>& target() const { return target_; }

private:
    SetPosition set_position_fn_;
    Position position_fn_;
    Dimensions dimensions_fn_;
    math::Point2<int> target_{0, 0};
    bool first_placement_ = true;
};

// Adapts an object with the control's position and size members (a
// control, say) to the arranger; it places the object at once and keeps it
// alive.
template <class T>
class SameInterfaceArrangerItem : public ArrangerItem {
public:
    explicit SameInterfaceArrangerItem(std::shared_ptr<T> object) : object_(std::move(object)) {}

    void set_position(const math::Point2<int>& position) override { object_->set_position(position); }
    math::Point2<int> position() override { return object_->position(); }
    std::pair<int, int> dimensions() override
    {
        const auto size = object_->dimensions();
        return {size.width, size.height};
    }

    const std::shared_ptr<T>& object() const { return object_; }

private:
    std::shared_ptr<T> object_;
};

struct ArrangerArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct ArrangerBounds {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const ArrangerBounds&, const ArrangerBounds&) = default;
};

class Arranger {
public:
    virtual ~Arranger() = default;

    void add_item(std::shared_ptr<ArrangerItem> item) { items_.push_back(std::move(item)); }
    void clear() { items_.clear(); }
    std::size_t size() const { return items_.size(); }
    // std::out_of_range past the end.
    const std::shared_ptr<ArrangerItem>& item(std::size_t index) const { return items_.at(index); }
    virtual void arrange() = 0;
    // Every item's update, in order.
    void update(float seconds);

protected:
    std::vector<std::shared_ptr<ArrangerItem>> items_;
};

class ColumnArranger : public Arranger {
public:
    // v_align: 1 centre, 2 bottom, anything else top. Arranges nothing.
    void set_params(const ArrangerArea& area, const math::Point2<int>& spacing, unsigned int columns, bool center_last_row,
                    int v_align);
    // The rectangle the items covered after the last arrange.
    const ArrangerBounds& bounds() const { return bounds_; }
    // The width of a column; never below 0, so an area narrower than its
    // gaps puts the items at its left edge instead of far away.
    int column_width() const;

    void arrange() override;

private:
    ArrangerArea area_;
    math::Point2<int> spacing_{0, 0};
    unsigned int columns_ = 1;
    bool center_last_row_ = true;
    int v_align_ = 1;
    ArrangerBounds bounds_;
};

class RectangleArranger : public Arranger {
public:
    // h_align: 2 centre, 1 right, anything else left. Arranges nothing.
    void set_params(const ArrangerArea& area, const math::Point2<int>& spacing, bool wrap, int h_align);

    void arrange() override;

private:
    ArrangerArea area_;
    math::Point2<int> spacing_{0, 0};
    bool wrap_ = false;
    int h_align_ = 2;
};

} // namespace talvo::kiln_game::gui
