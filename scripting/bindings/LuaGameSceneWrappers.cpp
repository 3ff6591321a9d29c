/*
 * Forwards script calls to the game and the scene through weak pointers, locked only for the
 * length of a call, so a wrapper that Lua still holds does not keep either alive. A failed lock
 * gives a default answer or no action instead of an error. Hint and info calls pass through two
 * lookups that cache the object they find. Object indexing works on a snapshot: objects_count
 * fills it and object_at reads it, so a script has to count before it indexes.
 */
#include "scripting/bindings/LuaGameSceneWrappers.h"

#include <cmath>

namespace talvo::kiln_game::kv_engine {

std::shared_ptr<LuaSoundWrapper> LuaSceneFace::sound(const std::string&) { return nullptr; }

LuaControlWrapper LuaGameFace::control(const std::string&) { return {}; }

// Only the exact name "inventory" reaches the game; other names get an empty wrapper.
LuaControlWrapper LuaGameWrapper::control(const std::string& name)
{
    const auto game = game_.lock();
    // An expired game and a game without an inventory control both end as null here, which is why
    // the pointer is tested before it is dereferenced.
    kiln::Control* control = game && name == "inventory" ? game->inventory_control() : nullptr;
    return control ? LuaControlWrapper(*control) : LuaControlWrapper();
}

void LuaGameWrapper::press_hint_button()
{
    if (const auto game = game_.lock())
        game->press_hint_button();
}

bool LuaGameWrapper::item_in_inventory(const std::string& name)
{
    const auto game = game_.lock();
    return game && game->item_in_inventory(name);
}

bool LuaGameWrapper::have_global_mark(const std::string& name)
{
    const auto game = game_.lock();
    return game && game->have_global_mark(name);
}

int LuaGameWrapper::counter_value(const std::string& name)
{
    const auto game = game_.lock();
    return game ? game->counter_value(name) : 0;
}

std::shared_ptr<LuaSceneFace> LuaGameWrapper::current_scene()
{
    const auto game = game_.lock();
    return game ? game->current_scene() : nullptr;
}

std::shared_ptr<LuaHintSource> LuaGameWrapper::hint()
{
    std::shared_ptr<LuaHintSource> found = hint_.lock();
    const auto game = game_.lock();
    // Without a live game the search is skipped and the flag stays untouched, so such a call does
    // not count as a miss.
    if (!found && !hint_searched_ && game) {
        found = game->find_hint_object();
        hint_ = found;
        // A miss is remembered for the wrapper's lifetime and stops further searches. After a hit
        // the flag stays false, so once the found object dies the next call searches the game
        // again.
        hint_searched_ = !found;
    }
    return found;
}

// Follows the same steps as hint() but with its own flag, so a game lacking one of the two objects
// is still searched for the other.
std::shared_ptr<LuaInfoSource> LuaGameWrapper::info()
{
    std::shared_ptr<LuaInfoSource> found = info_.lock();
    const auto game = game_.lock();
    if (!found && !info_searched_ && game) {
        found = game->find_info_object();
        info_ = found;
        info_searched_ = !found;
    }
    return found;
}

void LuaGameWrapper::charge_hint(float amount)
{
    if (const auto object = hint()) {
        // The amount may be negative. A charge of 0.9 plus 0.25 gives 1.15 and is stored as 1; 0.2
        // minus 0.5 gives -0.3 and is stored as 0.
        float charge = object->charge() + amount;
        charge = charge < 0.0f ? 0.0f : (charge > 1.0f ? 1.0f : charge);
        object->set_charge(charge);
    }
}

float LuaGameWrapper::hint_energy()
{
    const auto object = hint();
    return object ? object->charge() : 0.0f;
}

float LuaGameWrapper::hint_charge_time()
{
    const auto object = hint();
    return object ? object->effective_charge_time() : 0.0f;
}

bool LuaGameWrapper::hint_hidden_mode()
{
    const auto object = hint();
    // A missing hint object reads as hidden, while the energy and charge time read as 0.
    return object ? object->hidden_mode() : true;
}

std::string LuaGameWrapper::game_info()
{
    const auto object = info();
    return object ? object->text() : std::string();
}

math::Point2<float> LuaSceneWrapper::cursor_position()
{
    const auto scene = scene_.lock();
    const math::Point2<int> at = scene ? scene->cursor_position() : math::Point2<int>();
    return {static_cast<float>(at.x), static_cast<float>(at.y)};
}

std::shared_ptr<LuaSceneObjectFace> LuaSceneWrapper::overed_object()
{
    const auto scene = scene_.lock();
    return scene ? scene->overed_object() : nullptr;
}

unsigned LuaSceneWrapper::objects_count()
{
    // Cleared before the lock, so repeated counts do not pile up and a scene that is gone counts
    // 0.
    objects_.clear();
    if (const auto scene = scene_.lock()) {
        for (const auto& object : scene->objects())
            objects_.push_back(object);
    }
    return static_cast<unsigned>(objects_.size());
}

std::shared_ptr<LuaSceneObjectFace> LuaSceneWrapper::object_named(const std::string& name)
{
    const auto scene = scene_.lock();
    return scene ? scene->object(name) : nullptr;
}

std::string LuaSceneWrapper::item_in_hand()
{
    const auto scene = scene_.lock();
    return scene ? scene->item_in_hand() : std::string();
}

std::string LuaSceneWrapper::item_in_hand_target()
{
    const auto scene = scene_.lock();
    return scene ? scene->item_in_hand_target() : std::string();
}

void LuaSceneWrapper::reset_item_in_hand(bool flag)
{
    if (const auto scene = scene_.lock())
        scene->reset_item_in_hand(flag);
}

std::shared_ptr<LuaSceneObjectFace> LuaSceneWrapper::object_at(int index)
{
    // Scripts count from 1: with three objects, index 3 reads slot 2, and 0 or 4 gives null. The
    // test for less than 1 comes first because a negative index would turn into a huge one in the
    // cast.
    if (index < 1 || static_cast<std::size_t>(index) > objects_.size())
        return nullptr;
    // The snapshot holds weak references, so an object destroyed since the count keeps its slot
    // but yields null.
    return objects_[static_cast<std::size_t>(index) - 1].lock();
}

std::shared_ptr<LuaSceneObjectFace> LuaSceneWrapper::object_under(const math::Point2<float>& point)
{
    const auto scene = scene_.lock();
    if (!scene)
        return nullptr;
    // Rounds to the nearest whole point, halves away from zero: 10.5 becomes 11 and -0.5 becomes
    // -1.
    const math::Point2<int> at(static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y)));
    const std::vector<std::shared_ptr<LuaSceneObjectFace>> order = scene->draw_order();
    // Walks from front to back, so where shown objects overlap, the one drawn last wins.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (*it && (*it)->shown() && (*it)->hit_test(at))
            return *it;
    }
    return nullptr;
}

std::shared_ptr<LuaSoundWrapper> LuaSceneWrapper::sound(const std::string& name)
{
    return sounds_.sound(std::weak_ptr<LuaSoundScene>(scene_), name);
}

} // namespace talvo::kiln_game::kv_engine

namespace talvo::kiln_game::kv_engine {

std::shared_ptr<LuaGameFace> LuaSceneWrapper::game()
{
    const auto scene = scene_.lock();
    return scene ? scene->game() : nullptr;
}

std::string LuaSceneWrapper::name()
{
    const auto scene = scene_.lock();
    return scene ? scene->name() : std::string();
}

bool LuaSceneWrapper::is_hos()
{
    const auto scene = scene_.lock();
    return scene && scene->has_necessary_objects_by_name();
}

void LuaSceneWrapper::cancel_input_event()
{
    if (const auto scene = scene_.lock())
        scene->cancel_input_event();
}

void LuaSceneWrapper::set_cursor(const std::string& cursor)
{
    if (const auto scene = scene_.lock())
        scene->set_cursor(cursor);
}

bool LuaSceneWrapper::have_mark(const std::string& name)
{
    const auto scene = scene_.lock();
    return scene && scene->have_mark(name);
}

bool LuaSceneWrapper::have_global_mark(const std::string& name)
{
    const auto scene = scene_.lock();
    return scene && scene->have_global_mark(name);
}

} // namespace talvo::kiln_game::kv_engine
