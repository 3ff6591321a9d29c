#pragma once
// The collect-items panel: one picture per item of the task still missing,
// laid out in the content rectangle: in the name view the item's text
// (with counts when several are missing) in a grid, in the image view the
// item's inventory picture scaled into a square, in centred rows. The
// opaque part of the background takes the cursor. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "framework/core/types/Color.h"
#include "game/logic/RenderLayers.h"
#include "game/world/common/InterfaceParts.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"
#include "talvo/math/Vector2.h"

namespace Kiln {
class Font;
class Image;
} // namespace Kiln

namespace talvo::kiln {
class KilnPropertyHolder;
class PropertyControlHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game {
class ImageRenderable;
}

namespace talvo::kiln_game::gui {
class Arranger;
class SimpleArrangerItem;
} // namespace talvo::kiln_game::gui

namespace talvo::kiln_game::kv_engine {

class InventoryItemTaskGameObject;

class InventoryItemTaskControl : public talvo::kiln::Control, public ItemTaskPanelFace {
public:
    using Item = std::pair<std::shared_ptr<gui::SimpleArrangerItem>, std::shared_ptr<ImageRenderable>>;

    static constexpr const char* properties_path = "root/gui/inventory_item_task";

    // The task is not owned and outlives the panel.
    explicit InventoryItemTaskControl(InventoryItemTaskGameObject& task);
    ~InventoryItemTaskControl() override;

    // Every cursor event, wherever it is.
    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_update(float seconds) override;
    void on_draw(Kiln::Graphics* g) override;

    void mark_dirty() { dirty_ = true; }
    // ItemTaskPanelFace
    talvo::kiln::Control& control() override { return *this; }
    void mark_changed() override { mark_dirty(); }
    void on_item_taken(const std::string&) override { mark_dirty(); }

    const std::map<std::string, Item>& items() const { return items_; }
    bool dirty() const { return dirty_; }
    void set_background(std::shared_ptr<Kiln::Image> image) { background_ = std::move(image); }

protected:
    // Lookups in the game resources of the task's game; empty outside one.
    virtual std::shared_ptr<Kiln::Font> find_font(const std::string& name) const;
    virtual std::shared_ptr<Kiln::Image> find_image(const std::string& name) const;

private:
    void rebuild();
    std::shared_ptr<Kiln::Image> name_picture(std::size_t index, const std::shared_ptr<Kiln::Font>& font) const;
    std::shared_ptr<Kiln::Image> item_picture(const std::string& name) const;

    InventoryItemTaskGameObject& task_;
    bool dirty_ = true;
    std::map<std::string, Item> items_;
    std::shared_ptr<gui::Arranger> arranger_;
    RenderLayerList render_layers_;
    std::shared_ptr<Kiln::Image> background_;
    math::Point2<int> content_position_{0, 0};
    math::Dimensions2<int> content_dimensions_{0, 0};
    math::Vector2<int> items_offset_{0, 0};
    int columns_ = 4;
    int item_image_height_ = 50;
    std::string items_font_;
    Kiln::Color items_font_color_{255, 255, 255, 255};
    std::unique_ptr<talvo::kiln::PropertyControlHolder> control_holder_;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> language_holder_;
};

} // namespace talvo::kiln_game::kv_engine
