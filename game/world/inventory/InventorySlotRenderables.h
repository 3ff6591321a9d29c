#pragma once
// The pictures of the inventory panel's slots, one kind per entry kind: a
// taken item (its state's picture and, on multi slots, a count text), a
// global item (its picture from the game resources) and an items-by-type
// entry (the type's picture and a counter band). The panel keeps them
// between frames and sets their rectangle (panel coordinates) before every
// draw; they are never put into a render layer.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "game/logic/RenderLayers.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Font;
class Image;
} // namespace Kiln

namespace talvo::kiln {
class KilnPropertyHolder;
class TextSpot;
} // namespace talvo::kiln

namespace talvo::kiln_game::kv_engine {

class InventoryGameObject;
class InventoryItemsByTypeGameObject;
class InventorySlotGameObject;

// Where a picture of w x h lands in a slot of the size: the largest size
// of its shape that fits, centred; unrounded.
struct SlotFit {
    math::Point2<float> offset;
    math::Dimensions2<float> size;
};
SlotFit fit_into_slot(const math::Dimensions2<float>& slot, float width, float height);

class InventorySlotRenderable : public BaseRenderable {
public:
    void set_position(const math::Point2<float>& position) { position_ = position; }
    void set_size(const math::Dimensions2<float>& size) { size_ = size; }
    const math::Point2<float>& position() const noexcept { return position_; }
    const math::Dimensions2<float>& size() const noexcept { return size_; }

protected:
    // The picture fitted into the slot, opaque; the red placeholder with the
    // text when there is no picture (or one without pixels).
    void draw_fitted(Kiln::Graphics& graphics, Kiln::Image* image, const std::string& placeholder_text) const;

private:
    math::Point2<float> position_{0.0f, 0.0f};
    math::Dimensions2<float> size_{0.0f, 0.0f};
};

class InventorySlotItemRenderable : public InventorySlotRenderable {
public:
    // multi_slot: the item's slot name is one of the panel's multi slots.
    InventorySlotItemRenderable(std::weak_ptr<InventorySlotGameObject> item, bool multi_slot);
    ~InventorySlotItemRenderable() override;

    void draw(Kiln::Graphics& graphics) override;
    // The picture of the item's current state; a red 50 x 50 square when the
    // scene has none; empty when the item is gone.
    virtual std::shared_ptr<Kiln::Image> image();

    // The count text for the count of stacked items; empty when none shows.
    std::wstring count_text(unsigned count) const;
    // The stacked items of the first slot whose top item has this item's
    // slot name; 0 when none.
    unsigned stacked_count();

    unsigned total_count() const noexcept { return total_count_; }
    const std::shared_ptr<Kiln::Font>& font() const noexcept { return font_; }
    const math::Point2<int>& text_position() const noexcept { return text_pos_; }
    const std::string& text_h_align() const noexcept { return text_h_align_; }
    const std::string& text_v_align() const noexcept { return text_v_align_; }
    // The corner of a text of the size, by the offset and the aligns.
    math::Point2<int> text_corner(int width, int height) const;

protected:
    std::shared_ptr<InventorySlotGameObject> item() const { return item_.lock(); }

private:
    std::weak_ptr<InventorySlotGameObject> item_;
    std::shared_ptr<Kiln::Image> image_;
    std::string image_state_;
    std::shared_ptr<Kiln::Font> font_;
    Kiln::Color text_color_{0, 0, 0, 255};
    math::Point2<int> text_pos_{0, 0};
    std::string text_h_align_ = "left";
    std::string text_v_align_ = "top";
    std::weak_ptr<InventoryGameObject> inventory_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> slot_properties_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> properties_;
    unsigned total_count_ = 1;
};

class GlobalInventorySlotItemRenderable : public InventorySlotItemRenderable {
public:
    GlobalInventorySlotItemRenderable(const std::shared_ptr<InventorySlotGameObject>& item, bool multi_slot);
    ~GlobalInventorySlotItemRenderable() override;

    // Stops following the picture's property.
    void on_remove() override;
    // The picture of the state current when the renderable was made.
    std::shared_ptr<Kiln::Image> image() override { return global_image_; }

private:
    void take_image(const std::string& name);

    std::shared_ptr<Kiln::Image> global_image_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> state_properties_;
};

class InventorySlotItemsByTypeRenderable : public InventorySlotRenderable {
public:
    explicit InventorySlotItemsByTypeRenderable(std::shared_ptr<InventoryItemsByTypeGameObject> item);
    ~InventorySlotItemsByTypeRenderable() override;

    void draw(Kiln::Graphics& graphics) override;

    const std::shared_ptr<talvo::kiln::TextSpot>& counter() const noexcept { return counter_; }
    int shown_remaining() const noexcept { return shown_remaining_; }

private:
    std::shared_ptr<InventoryItemsByTypeGameObject> item_;
    std::shared_ptr<Kiln::Image> image_;
    std::shared_ptr<talvo::kiln::TextSpot> counter_;
    int shown_remaining_ = -1;
    Kiln::Color back_color_{255, 255, 255, 255};
};

} // namespace talvo::kiln_game::kv_engine
