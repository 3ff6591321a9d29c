#pragma once
// The inventory item lock: a 3-D animation "open_lock" whose named objects
// are places; an item fits the place of its name when it is dropped inside
// its picture's rectangle centred on the place. With every place filled the
// lock's animation plays to its end in place of the fade-out and the game
// is complete.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/engine/mini_games/ControlMiniGameSceneObject.h"
#include "game/engine/mini_games/ScreenMiniGameControl.h"

namespace Kiln {
class Graphics;
class Image;
} // namespace Kiln

namespace talvo::kiln::a3d {
class AnimationRender;
}

namespace talvo::kiln::mini_games {

class InventoryItemLockMiniGameControl : public ScreenMiniGameControl {
public:
    // The game's state, owned by the scene object and shared with its
    // control: a control built again keeps the places and what is placed.
    struct SaveableData {
        std::set<std::string> placed;
        std::set<std::string> places;

        // int32 0, the placed names and the places, each as an int32 count
        // and strings.
        void save(io::OStream& stream) const;
        // Replaces both; a count the bytes left cannot hold fails the stream
        // with talvo::io::Failure.
        void load(io::IStream& stream);
    };

    struct ItemData {
        std::shared_ptr<Kiln::Image> image;
    };

    InventoryItemLockMiniGameControl();
    ~InventoryItemLockMiniGameControl() override;

    void set_saveable_data(std::shared_ptr<SaveableData> data) { saveable_data_ = std::move(data); }
    const std::shared_ptr<SaveableData>& saveable_data() const noexcept { return saveable_data_; }
    // Empty without the lock animation.
    const std::shared_ptr<a3d::AnimationRender>& lock_render() const noexcept { return lock_render_; }
    const std::map<std::string, std::shared_ptr<ItemData>>& items() const noexcept { return items_; }

    // Puts the item into its place when the press lies inside the item's
    // picture centred on the place; the last one completes the game.
    bool place_item(const std::string& name, const math::Point2<int>& cursor);
    // The lock at its current time and the placed items on their places.
    void draw(Kiln::Graphics& graphics);
    void on_draw(Kiln::Graphics* g) override;

protected:
    // Screen-sized; the lock animation, its places (named parts only) and
    // the pictures of the items.
    void create_content() override;

private:
    // The place's position at the render's time, rounded half away from
    // zero.
    math::Point2<int> place_position(const std::string& name) const;

    std::shared_ptr<a3d::AnimationRender> lock_render_;
    std::shared_ptr<SaveableData> saveable_data_;
    std::map<std::string, std::shared_ptr<ItemData>> items_;
};

} // namespace talvo::kiln::mini_games

namespace talvo::kiln_game::kv_engine {

// The record: uint32 0, the base record, the state.
class InventoryItemLockMiniGameSceneObject
    : public ControlMiniGameSceneObject<talvo::kiln::mini_games::InventoryItemLockMiniGameControl> {
public:
    using ControlMiniGameSceneObject::ControlMiniGameSceneObject;

    // Places the item; a placed item leaves the inventory and runs the
    // "/on_place_item/" + name actions. Always true: the item flies back.
    bool use_inventory_item(const std::shared_ptr<InventorySlotGameObjectFace>& item,
                            const math::Point2<int>& cursor) override;
    // A complete game opens the lock in place of the fade.
    std::shared_ptr<BaseRenderable> create_fade_out_renderable(talvo::kiln::Control& control) override;
};

} // namespace talvo::kiln_game::kv_engine
