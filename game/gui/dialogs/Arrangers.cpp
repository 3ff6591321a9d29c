/*
 * Computes positions for items from their sizes and hands them over through set_position. Both
 * arrangers first read every size, then group the items into rows, place the block of rows
 * vertically, and finally place each item within its row. Sums are made in 64 bits and narrowed
 * only when handed out. Where an item glides, arrange() merely sets its target, and repeated
 * update() calls bring it there.
 */
#include "game/gui/dialogs/Arrangers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace talvo::kiln_game::gui {

namespace {

using Wide = std::int64_t;

// Rounds down for negative values too: -3 gives -2, where plain division would give -1.
Wide floor_half(Wide value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// A value beyond the int range stops at the nearest limit instead of wrapping round.
int clamp_int(Wide value) { return static_cast<int>(std::clamp<Wide>(value, INT_MIN, INT_MAX)); }

} // namespace

// SimpleArrangerItem ----------------------------------------------------------

SimpleArrangerItem::SimpleArrangerItem(SetPosition set_position_fn, Position position_fn, Dimensions dimensions_fn)
    : set_position_fn_(std::move(set_position_fn)), position_fn_(std::move(position_fn)),
      dimensions_fn_(std::move(dimensions_fn))
{
}

void SimpleArrangerItem::set_position(const math::Point2<int>& position)
{
    // Once an update has run, only the target changes here and update() does the moving.
    target_ = position;
    if (first_placement_ && set_position_fn_)
        set_position_fn_(position);
}

math::Point2<int> SimpleArrangerItem::position() { return position_fn_ ? position_fn_() : math::Point2<int>{0, 0}; }

std::pair<int, int> SimpleArrangerItem::dimensions() { return dimensions_fn_ ? dimensions_fn_() : std::pair{0, 0}; }

void SimpleArrangerItem::update(float)
{
    first_placement_ = false;
    const math::Point2<int> p = position();
    if (p == target_)
        return;
    float dx = static_cast<float>(target_.x - p.x) * 0.1f;
    float dy = static_cast<float>(target_.y - p.y) * 0.1f;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A short step is stretched to length 1, or rounding could swallow it: 4 pixels away the step
    // is 0.4, which would round back to the same place for good. For a remaining (3, 4) the step
    // (0.3, 0.4) becomes (0.6, 0.8) and moves one pixel on each axis. The length is not 0 here, as
    // equal positions returned above.
    if (length < 1) {
        dx /= length;
        dy /= length;
    }
    // Halves away from zero.
    const math::Point2<int> next{static_cast<int>(std::lround(static_cast<float>(p.x) + dx)),
                                 static_cast<int>(std::lround(static_cast<float>(p.y) + dy))};
    if (set_position_fn_)
        set_position_fn_(next);
}

// Arranger ----------------------------------------------------------------------

void Arranger::update(float seconds)
{
    for (const std::shared_ptr<ArrangerItem>& item : items_)
        item->update(seconds);
}

// ColumnArranger ----------------------------------------------------------------

void ColumnArranger::set_params(const ArrangerArea& area, const math::Point2<int>& spacing, unsigned int columns,
                                bool center_last_row, int v_align)
{
    area_ = area;
    spacing_ = spacing;
    columns_ = columns;
    center_last_row_ = center_last_row;
    v_align_ = v_align;
}

int ColumnArranger::column_width() const
{
    if (columns_ == 0)
        return 0;
    // An area 320 wide with 3 columns and gaps of 10 leaves 300, so 100 for each column. A
    // remainder of the division stays unused at the right.
    const Wide free = Wide{area_.width()} - (Wide{columns_} - 1) * spacing_.x;
    return clamp_int(std::max<Wide>(0, free / Wide{columns_}));
}

void ColumnArranger::arrange()
{
    // Set before the early return, so an empty arranger reports an empty rectangle at the area's
    // corner and not its previous bounds.
    bounds_ = {area_.left, area_.top, 0, 0};
    if (columns_ == 0 || items_.empty())
        return;

    struct Row {
        std::size_t first;
        std::size_t count;
        Wide height;
    };
    std::vector<Row> rows;
    std::vector<std::pair<int, int>> sizes;
    sizes.reserve(items_.size());
    for (const std::shared_ptr<ArrangerItem>& item : items_)
        sizes.push_back(item->dimensions());
    // Seven items in three columns give rows of 3, 3 and 1; each row is as high as its tallest
    // item.
    for (std::size_t first = 0; first < items_.size(); first += columns_) {
        const std::size_t count = std::min<std::size_t>(columns_, items_.size() - first);
        Wide height = 0;
        for (std::size_t i = first; i < first + count; ++i)
            height = std::max<Wide>(height, sizes[i].second);
        rows.push_back({first, count, height});
    }
    Wide total = 0;
    for (const Row& row : rows)
        total += row.height;
    // There is at least one row here, so the unsigned subtraction cannot wrap.
    total += Wide{spacing_.y} * static_cast<Wide>(rows.size() - 1);

    const Wide column = column_width();
    const Wide height = area_.height();
    Wide y = area_.top;
    // Rows higher than the area make the difference negative: a total of 140 in a height of 100
    // starts 20 above the top when centred.
    if (v_align_ == 1)
        y += (height - total) / 2;
    else if (v_align_ == 2)
        y += height - total;

    Wide min_x = LLONG_MAX, min_y = LLONG_MAX, max_x = LLONG_MIN, max_y = LLONG_MIN;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        Wide shift = 0;
        // Each missing item moves the last row by half a column and gap. With columns of 100 and
        // gaps of 10, one item out of three shifts by 110, into the middle column. A negative gap
        // can make the product negative, hence floor_half.
        if (r + 1 == rows.size() && center_last_row_ && row.count < columns_)
            shift = floor_half((spacing_.x + column) * static_cast<Wide>(columns_ - row.count));
        for (std::size_t k = 0; k < row.count; ++k) {
            const std::pair<int, int>& size = sizes[row.first + k];
            // Centres the item in its column, with the column's half rounded up: in a column of
            // 101 an item 40 wide starts at 51 - 20 = 31. An item wider than the column sticks out
            // on both sides.
            const Wide x =
                area_.left + static_cast<Wide>(k) * (column + spacing_.x) + (column - column / 2) - size.first / 2 + shift;
            items_[row.first + k]->set_position({clamp_int(x), clamp_int(y)});
            min_x = std::min(min_x, x);
            min_y = std::min(min_y, y);
            max_x = std::max(max_x, x + size.first);
            max_y = std::max(max_y, y + size.second);
        }
        y += row.height + spacing_.y;
    }
    bounds_ = {clamp_int(min_x), clamp_int(min_y), clamp_int(max_x - min_x), clamp_int(max_y - min_y)};
}

// RectangleArranger -------------------------------------------------------------

void RectangleArranger::set_params(const ArrangerArea& area, const math::Point2<int>& spacing, bool wrap, int h_align)
{
    area_ = area;
    spacing_ = spacing;
    wrap_ = wrap;
    h_align_ = h_align;
}

void RectangleArranger::arrange()
{
    struct Row {
        std::vector<std::size_t> items;
        Wide width = 0;
        Wide height = 0;
    };
    const Wide width = area_.width();
    std::vector<std::pair<int, int>> sizes;
    sizes.reserve(items_.size());
    for (const std::shared_ptr<ArrangerItem>& item : items_)
        sizes.push_back(item->dimensions());

    std::vector<Row> rows;
    Row row;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto [w, h] = sizes[i];
        // In a width of 100 with gaps of 10, items of 40, 40 and 30 fill 90 and then would need
        // 130, so the third starts a new row. The test for a non-empty row lets an item wider than
        // the area have a row to itself without leaving an empty row before it.
        if (wrap_ && !row.items.empty() && row.width + spacing_.x + w > width) {
            rows.push_back(std::move(row));
            // Moving the row out leaves its width and height numbers in place; the fresh Row
            // resets them.
            row = Row{};
        }
        if (!row.items.empty())
            row.width += spacing_.x;
        row.items.push_back(i);
        row.width += w;
        row.height = std::max<Wide>(row.height, h);
    }
    if (!row.items.empty())
        rows.push_back(std::move(row));
    if (rows.empty())
        return;

    Wide total = 0;
    for (const Row& r : rows)
        total += r.height;
    total += Wide{spacing_.y} * static_cast<Wide>(rows.size() - 1);
    // The block is always centred vertically; only the horizontal alignment can be chosen.
    Wide y = area_.top + (Wide{area_.height()} - total) / 2;
    for (const Row& r : rows) {
        Wide x = area_.left;
        if (h_align_ == 2)
            x += (width - r.width) / 2;
        else if (h_align_ == 1)
            x += width - r.width;
        for (std::size_t i : r.items) {
            items_[i]->set_position({clamp_int(x), clamp_int(y)});
            x += sizes[i].first + spacing_.x;
        }
        y += r.height + spacing_.y;
    }
}

} // namespace talvo::kiln_game::gui
