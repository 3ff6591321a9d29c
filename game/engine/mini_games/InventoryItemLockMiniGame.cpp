/*
 * Keeps the lock's progress as two sets of names, the places and those already filled, in a record
 * the scene object shares with its control. create_content takes the places from the animation's
 * parts and loads their pictures; a dropped item goes from use_inventory_item to place_item, which
 * records its name and reports completion once no place is left. A complete game then swaps the
 * fade-out for a renderable that advances the control's own animation, so the lock opens with the
 * placed pictures still drawn on it.
 */
#include "game/engine/mini_games/InventoryItemLockMiniGame.h"

#include <cstdint>

#include "framework/graphics/Image.h"
#include "game/engine/mini_games/MiniGameCallback.h"
#include "game/engine/mini_games/MiniGameResources.h"
#include "game/logic/ActionLists.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationParts.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "talvo/Profiler.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln::mini_games {
namespace {

namespace service_io = kiln_game::kv_engine::service_io;

void write_names(talvo::io::OStream& stream, const std::set<std::string>& names)
{
    stream.write_value(static_cast<std::int32_t>(names.size()));
    for (const std::string& name : names)
        stream.write_string(name);
}

// The set is emptied before the count is read, so a read that fails leaves it empty or partly
// filled, not with its old names. A name that occurs twice in the stream is kept once.
void read_names(talvo::io::IStream& stream, std::set<std::string>& names)
{
    names.clear();
    const std::uint32_t count = service_io::read_count(stream, 4);
    for (std::uint32_t i = 0; i < count; ++i)
        names.insert(service_io::read_string(stream));
}

} // namespace

void InventoryItemLockMiniGameControl::SaveableData::save(io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    write_names(stream, placed);
    write_names(stream, places);
}

void InventoryItemLockMiniGameControl::SaveableData::load(io::IStream& stream)
{
    // Read only to step past it; the value is not checked. The sets follow in the order save
    // writes them, and nothing in the stream tells one from the other.
    service_io::read<std::int32_t>(stream);
    read_names(stream, placed);
    read_names(stream, places);
}

InventoryItemLockMiniGameControl::InventoryItemLockMiniGameControl() = default;

InventoryItemLockMiniGameControl::~InventoryItemLockMiniGameControl() = default;

// The state must be set before this runs, as its places are read without a null test. Places are
// gathered from the animation only while the set is empty, so a rebuilt control or a loaded game
// keeps the list it had.
void InventoryItemLockMiniGameControl::create_content()
{
    const std::shared_ptr<BaseMiniGameResources> resources = fill_screen(saveable_data_);
    // Dropped first so that a rebuild which finds no animation leaves the pointer empty, the state
    // in which place_item refuses and draw does nothing.
    lock_render_.reset();
    if (std::shared_ptr<a3d::Animation> animation = resources ? resources->animation("open_lock") : nullptr) {
        lock_render_ = std::make_shared<a3d::AnimationRender>();
        lock_render_->set_animation(animation);
        // Only named parts are places: an unnamed part could never be
        // filled, and the lock would never open.
        if (saveable_data_->places.empty())
            for (const std::shared_ptr<a3d::Object>& object : animation->objects)
                if (object && !object->name.empty())
                    saveable_data_->places.insert(object->name);
    }
    items_.clear();
    for (const std::string& place : saveable_data_->places) {
        auto item = std::make_shared<ItemData>();
        item->image = resources ? resources->image(place) : nullptr;
        items_[place] = std::move(item);
    }
}

// Both callers check the render and its animation first; nothing here does.
math::Point2<int> InventoryItemLockMiniGameControl::place_position(const std::string& name) const
{
    const a3d::Point2f point = lock_render_->animation()->point_position(name, lock_render_->time());
    return {kiln_game::round_half_away(point.x), kiln_game::round_half_away(point.y)};
}

bool InventoryItemLockMiniGameControl::place_item(const std::string& name, const math::Point2<int>& cursor)
{
    if (!lock_render_ || !lock_render_->animation() || !saveable_data_)
        return false;
    const auto item = items_.find(name);
    if (item == items_.end() || !item->second || !item->second->image)
        return false;
    if (saveable_data_->placed.count(name))
        return false;
    std::vector<std::shared_ptr<a3d::Object>> parts;
    lock_render_->animation()->find_objects(name, parts);
    if (parts.empty())
        return false;
    const math::Point2<int> place = place_position(name);
    const int w = item->second->image->GetWidth();
    const int h = item->second->image->GetHeight();
    // Inside the picture as it is drawn on the place, top-left edges
    // included, bottom-right excluded.
    const int dx = cursor.x - (place.x - w / 2);
    const int dy = cursor.y - (place.y - h / 2);
    // With the place at y 100 and a picture 41 high the top edge is 100 - 20 = 80, so presses at y
    // 80 to 120 count and 121 does not.
    if (dx < 0 || dx >= w || dy < 0 || dy >= h)
        return false;
    saveable_data_->placed.insert(name);
    bool all = true;
    // Each place is looked up by name instead of comparing the two sizes, so a loaded name that is
    // no place cannot stand in for an empty one.
    for (const std::string& place_name : saveable_data_->places)
        all = all && saveable_data_->placed.count(place_name) != 0;
    if (all && callback())
        callback()->set_complete(true);
    return true;
}

void InventoryItemLockMiniGameControl::draw(Kiln::Graphics& graphics)
{
    talvo::ProfileBlock profile("InventoryItemLockMiniGameControl::draw");
    if (!lock_render_)
        return;
    lock_render_->render(graphics);
    if (!lock_render_->animation() || !saveable_data_)
        return;
    for (const std::string& name : saveable_data_->placed) {
        const auto item = items_.find(name);
        if (item == items_.end() || !item->second || !item->second->image)
            continue;
        Kiln::Image* image = item->second->image.get();
        const math::Point2<int> place = place_position(name);
        draw_image(image, &graphics, place.x - image->GetWidth() / 2, place.y - image->GetHeight() / 2);
    }
}

void InventoryItemLockMiniGameControl::on_draw(Kiln::Graphics* g)
{
    if (g)
        draw(*g);
}

} // namespace talvo::kiln::mini_games

namespace talvo::kiln_game::kv_engine {
namespace {

using LockControl = talvo::kiln::mini_games::InventoryItemLockMiniGameControl;

// Plays the lock's opening in place of the fade-out, then goes.
class CompleteRenderable : public BaseRenderable {
public:
    explicit CompleteRenderable(std::weak_ptr<LockControl> control) : control_(std::move(control)) {}

    void update(float dt) override
    {
        const std::shared_ptr<LockControl> control = control_.lock();
        // The conditional makes a temporary shared_ptr whose life the reference extends, so the
        // render stays alive through this call. A control that is gone, or has no lock, ends the
        // effect at once.
        const auto& render = control ? control->lock_render() : nullptr;
        if (!render) {
            remove();
            return;
        }
        render->update(dt);
        if (render->time() >= render->play_time())
            remove();
    }

    void draw(Kiln::Graphics& graphics) override
    {
        const std::shared_ptr<LockControl> control = control_.lock();
        if (control && control->lock_render())
            control->draw(graphics);
    }

private:
    std::weak_ptr<LockControl> control_;
};

} // namespace

bool InventoryItemLockMiniGameSceneObject::use_inventory_item(const std::shared_ptr<InventorySlotGameObjectFace>& item,
                                                              const math::Point2<int>& cursor)
{
    if (!control() || !item)
        return true;
    const std::string item_name = item->item_name();
    if (!control()->place_item(item_name, cursor))
        return true;
    // Reached only for an item that was really placed; a refused one stays in the inventory. For
    // the last item, completion has already been reported by now, before the removal and the
    // actions.
    remove_from_inventory(item_name);
    run_node_actions("/on_place_item/" + item_name);
    return true;
}

std::shared_ptr<BaseRenderable>
InventoryItemLockMiniGameSceneObject::create_fade_out_renderable(talvo::kiln::Control& control)
{
    // Leaving an unfinished game falls through to the ordinary fade.
    if (is_complete() && this->control())
        return std::make_shared<CompleteRenderable>(this->control());
    return BaseMiniGameSceneObject::create_fade_out_renderable(control);
}

} // namespace talvo::kiln_game::kv_engine
