#pragma once
// The shyup game: a drag-and-drop puzzle of item pictures on a playing
// field. An item dropped near a free target place snaps onto it and is done
// only on its own place; an item laid on the meter's place shows its value
// in the meter text; an item dropped inside the box stays where it was
// dropped; any other drop sends it back. Every item on its own place
// completes the game; a press outside the field leaves it.
//
// Fault built soundly: a negative "items_count" counts as no items, with a
// warning, instead of failing inside its value updater.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/engine/mini_games/BaseMiniGameSceneObject.h"
#include "game/engine/mini_games/DelayLoadSimpleImageRenderable.h"
#include "game/logic/RenderLayers.h"
#include "game/world/renderables/DelayLoadImageRenderable.h"
#include "studio/kiln_gui/controls/BasicSpot.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln {
class KilnPropertyHolder;
class PropertyControlHolder;
class PropertySpotHolder;
class TextSpotProp;
} // namespace talvo::kiln

namespace talvo::kiln_game::kv_engine {

class AlphaFaderImageRenderable;
class ShyupMiniGameSceneObject;

struct ShyupItem {
    ShyupItem() = default;
    explicit ShyupItem(std::string item_path) : path(std::move(item_path)) {}

    void set_position(const math::Point2<int>& p) { position = p; }
    void set_dimensions(const math::Dimensions2<int>& d) { dimensions = d; }
    void set_value(std::uint32_t v) { value_ = v; }
    std::uint32_t value() const { return value_; }
    void set_image_id(const std::string& id) { image_id = id; }
    bool done() const { return done_; }
    void set_done(bool d) { done_ = d; }
    // left <= x < left + width and top <= y < top + height.
    bool contains(const math::Point2<int>& point) const;

    std::string path;
    std::string image_id;
    std::uint32_t value_ = 0;
    bool done_ = false;
    math::Point2<int> position{0, 0};
    math::Dimensions2<int> dimensions{50, 50};
};

class ShyupMiniGameControl : public talvo::kiln::Control {
public:
    // The snap distance of item targets (at most) and of the meter (less).
    static constexpr float snap_distance = 30.0f;

    struct ItemData {
        ShyupItem* item = nullptr;
        std::shared_ptr<DelayLoadSimpleImageRenderable> picture;
        std::shared_ptr<talvo::kiln::BasicSpot> target;
        std::shared_ptr<talvo::kiln::PropertySpotHolder> target_holder;
        std::shared_ptr<talvo::kiln::BasicSpot> item_spot;
        std::shared_ptr<talvo::kiln::PropertySpotHolder> item_holder;
    };

    // The playing field: its rectangle is the field, its coordinates those
    // of the items and places; it draws the meter text.
    class GameControl : public talvo::kiln::Control {
    public:
        explicit GameControl(ShyupMiniGameControl& owner);
        ~GameControl() override;

        talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
        // Never handled.
        talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
        void on_draw(Kiln::Graphics* g) override;

        // The meter text, then the item pictures.
        void update(float seconds);

        RenderLayerList& render_list() { return render_list_; }
        const std::shared_ptr<DelayLoadSimpleImageRenderable>& background() const { return background_; }
        std::wstring meter_text() const;

    private:
        ShyupMiniGameControl& owner_;
        RenderLayerList render_list_;
        std::unique_ptr<talvo::kiln::PropertyControlHolder> holder_;
        std::unique_ptr<talvo::kiln::TextSpotProp> meter_text_;
        std::shared_ptr<DelayLoadSimpleImageRenderable> background_;
    };

    explicit ShyupMiniGameControl(ShyupMiniGameSceneObject& game);
    ~ShyupMiniGameControl() override;

    // Cursor events only.
    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    // Drags, drops and the press outside; never handled.
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_draw(Kiln::Graphics* g) override;

    void update(float seconds);
    // The records made anew from the game's items; with read the item
    // properties are bound to them.
    void rebuild(bool read);
    bool leave_requested() const noexcept { return leave_requested_; }

    // The last record (in order) whose target centre lies within the
    // distance of the point and is free; empty when none.
    std::shared_ptr<ItemData> find_free_target(const math::Point2<int>& point, float distance) const;
    // Free when its picture is not loaded yet or no item stands on it.
    bool target_free(const ItemData& record) const;
    bool meter_target_free() const;
    int top_deep_level() const;

    const std::vector<std::shared_ptr<ItemData>>& records() const noexcept { return records_; }
    std::shared_ptr<ItemData> dragged() const { return dragged_.lock(); }
    const talvo::kiln::BasicSpot& meter_target() const noexcept { return meter_target_; }
    const talvo::kiln::BasicSpot& box() const noexcept { return box_; }
    const std::shared_ptr<GameControl>& game_control() const noexcept { return game_control_; }
    const std::shared_ptr<DelayLoadSimpleImageRenderable>& fader_picture() const noexcept { return fader_picture_; }
    ShyupMiniGameSceneObject& game() const noexcept { return *game_; }
    // "root/scenes/" + scene + "/mini_games/" + game.
    const std::string& node() const noexcept { return node_; }
    const std::string& manager() const noexcept { return manager_; }
    std::weak_ptr<SceneResourcesObjectFace> scene_resources() const;

private:
    void on_press(const math::Point2<int>& position);
    void on_release();
    // The item (and its picture) moves to the point.
    void place(ItemData& record, const math::Point2<int>& position);

    ShyupMiniGameSceneObject* game_;
    std::string node_;
    std::string manager_;
    bool leave_requested_ = false;
    std::vector<std::shared_ptr<ItemData>> records_;
    std::weak_ptr<ItemData> dragged_;
    math::Point2<int> press_cursor_{0, 0};
    math::Point2<int> drag_start_{0, 0};
    talvo::kiln::BasicSpot meter_target_;
    std::shared_ptr<talvo::kiln::PropertySpotHolder> meter_target_holder_;
    talvo::kiln::BasicSpot box_;
    std::shared_ptr<talvo::kiln::PropertySpotHolder> box_holder_;
    std::shared_ptr<GameControl> game_control_;
    RenderLayerList render_list_;
    std::unique_ptr<talvo::kiln::PropertyControlHolder> holder_;
    std::shared_ptr<DelayLoadSimpleImageRenderable> fader_picture_;
};

class ShyupMiniGameSceneObject : public BaseMiniGameSceneObject {
public:
    ShyupMiniGameSceneObject();
    explicit ShyupMiniGameSceneObject(const std::string& name);
    ~ShyupMiniGameSceneObject() override;

    // int32 0, the base record, initialised, leaving, the items (uint32
    // count; each int32 0, path, value, done, image id, position, size),
    // the completion fade done (true also while that fade runs).
    void save(talvo::io::OStream& stream) const override;
    // The same; then the object counts as loaded.
    void load(talvo::io::IStream& stream) override;
    // The fades, the leave request and the completion.
    void on_update(float elapsed) override;
    // Makes and attaches the control, the items once, the fade-in, the
    // input lock and a hint that costs nothing.
    void on_game_attached() override;
    // Drops the control and the fades; the input and the hint come back.
    void on_game_detached() override;

    // false without items.
    bool all_items_done() const;
    // The updater of "items_count": n fresh items; a negative count is 0.
    void read_items(int count);

    std::vector<ShyupItem>& items() noexcept { return items_; }
    const std::vector<ShyupItem>& items() const noexcept { return items_; }
    const std::shared_ptr<ShyupMiniGameControl>& control() const noexcept { return control_; }
    bool completion_fade_done() const noexcept { return completion_fade_done_; }
    bool is_loaded() const noexcept { return loaded_; }
    bool initialised() const noexcept { return initialised_; }
    bool leaving() const noexcept { return leaving_; }
    const std::shared_ptr<AlphaFaderImageRenderable>& fade_in_fader() const noexcept { return fade_in_fader_; }
    const std::shared_ptr<AlphaFaderImageRenderable>& completion_fader() const noexcept { return completion_fader_; }
    const std::shared_ptr<AlphaFaderImageRenderable>& leave_fader() const noexcept { return leave_fader_; }
    // The node of the items: the game's node + "/game".
    std::string game_node() const;
    std::string manager_id() const;

private:
    std::shared_ptr<AlphaFaderImageRenderable> start_fader(float from, float to, float seconds,
                                                           std::function<void()> on_end);
    static void drop_fader(std::shared_ptr<AlphaFaderImageRenderable>& fader);

    std::vector<ShyupItem> items_;
    bool completion_fade_done_ = false;
    std::shared_ptr<AlphaFaderImageRenderable> fade_in_fader_;
    std::shared_ptr<AlphaFaderImageRenderable> completion_fader_;
    std::shared_ptr<AlphaFaderImageRenderable> leave_fader_;
    std::shared_ptr<ShyupMiniGameControl> control_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> game_holder_;
    bool loaded_ = false;
    bool initialised_ = false;
    bool leaving_ = false;
};

} // namespace talvo::kiln_game::kv_engine
