#pragma once
// Action records: what a dispatcher hands its listeners. Every record begins
// with its key; the fields after it are fixed per key (the payload column of
// tables/ActionVocabulary.h), so a listener reads the record that belongs to
// the key it was given. Records have no virtual operations; they are built on
// the sender's stack and passed by constant reference for one dispatch, and
// listeners keep no reference to them.

#include <climits>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "game/logic/ActionKey.h"
#include "game/logic/ActionVocabulary.h"

namespace talvo::io {
class Object;
}
namespace talvo::kiln {
class Control;
}
namespace talvo::kiln_game {
class BaseRenderable;
}

namespace talvo::kiln_game::logic {

class BaseObject;
class BaseGame;
class BaseGameObject;
class BaseSceneObject;
class BaseInputHandler;
class User;

// The key alone.
class BaseAction {
public:
    explicit BaseAction(const ActionKey& key) : key_(key) {}

    ActionKey key() const noexcept { return key_; }

private:
    ActionKey key_;
};

// The object an action concerns (may be empty) and a number, 0 unless the
// sender says otherwise.
struct ObjectAction : BaseAction {
    ObjectAction(const ActionKey& key, std::shared_ptr<talvo::io::Object> object, int argument = 0)
        : BaseAction(key), object(std::move(object)), argument(argument)
    {
    }

    std::shared_ptr<talvo::io::Object> object;
    int argument;
};

// "attach_game": the game and whether its screen is shown at once.
struct AttachGameAction : BaseAction {
    AttachGameAction(std::shared_ptr<BaseGame> game, bool show_now)
        : BaseAction(actions::attach_game), object(std::move(game)), show_now(show_now)
    {
    }

    std::shared_ptr<BaseGame> object;
    bool show_now;
};

// "attach_input_handler", "detach_input_handler".
struct InputHandlerAction : BaseAction {
    InputHandlerAction(const ActionKey& key, BaseInputHandler* handler) : BaseAction(key), handler(handler) {}

    BaseInputHandler* handler;
};

// "set_cursor": the name of the cursor to show.
struct SetCursorAction : BaseAction {
    explicit SetCursorAction(std::string cursor) : BaseAction(actions::set_cursor), cursor(std::move(cursor)) {}

    std::string cursor;
};

// A name (a button, a block, a container, an item).
struct TextAction : BaseAction {
    TextAction(const ActionKey& key, std::string text) : BaseAction(key), text(std::move(text)) {}

    std::string text;
};

// A flag (the Ctrl or Alt key held, or the variant of a command).
struct FlagAction : BaseAction {
    FlagAction(const ActionKey& key, bool flag) : BaseAction(key), flag(flag) {}

    bool flag;
};

// "use_inventory_item": the item in hand and the object it is used on (may
// be empty).
struct UseItemAction : BaseAction {
    UseItemAction(std::shared_ptr<BaseGameObject> item, std::shared_ptr<BaseSceneObject> target)
        : BaseAction(actions::use_inventory_item), item(std::move(item)), target(std::move(target))
    {
    }

    std::shared_ptr<BaseGameObject> item;
    std::shared_ptr<BaseSceneObject> target;
};

// "attach_control": a control (not owned), the game screen's control layer
// (0, 1 or 2) and its priority within the layer.
struct AttachControlAction : BaseAction {
    AttachControlAction(talvo::kiln::Control* control, int layer, int priority)
        : BaseAction(actions::attach_control), control(control), layer(layer), priority(priority)
    {
    }

    talvo::kiln::Control* control;
    int layer;
    int priority;
};

// "show_control_layer", "freeze_control_layer": a control layer (0, 1 or 2)
// switched on or off.
struct ControlLayerAction : BaseAction {
    ControlLayerAction(const ActionKey& key, int layer, bool on) : BaseAction(key), layer(layer), on(on) {}

    int layer;
    bool on;
};

// "set_sub_layer_min_priority": the lowest priority drawn in a sub-layer of
// a control layer; no_floor clears it.
struct LayerFloorAction : BaseAction {
    static constexpr int no_floor = INT_MIN;

    LayerFloorAction(int layer, int sub_layer, int min_priority)
        : BaseAction(actions::set_sub_layer_min_priority), layer(layer), sub_layer(sub_layer), min_priority(min_priority)
    {
    }

    int layer;
    int sub_layer;
    int min_priority;
};

// A scene or scene object, not owned.
struct ObjectPointerAction : BaseAction {
    ObjectPointerAction(const ActionKey& key, BaseObject* object) : BaseAction(key), object(object) {}

    BaseObject* object;
};

// "scenario_complete": the game's total play time in seconds, the session's
// user and the game.
struct ScenarioCompleteAction : BaseAction {
    ScenarioCompleteAction(float play_time, std::shared_ptr<User> user, std::shared_ptr<BaseGame> game)
        : BaseAction(actions::scenario_complete), play_time(play_time), user(std::move(user)), game(std::move(game))
    {
    }

    float play_time;
    std::shared_ptr<User> user;
    std::shared_ptr<BaseGame> game;
};

// The record type of a payload; null for the packet of "custom_action",
// whose record comes with the action lists.
const std::type_info* payload_record(tables::ActionPayload payload) noexcept;

} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game {

// "add_renderable": a renderable, the game screen's render-layer control
// (0, 1 or 2) and the layer index within that control's list.
struct AddRenderableAction : logic::BaseAction {
    AddRenderableAction(std::shared_ptr<BaseRenderable> renderable, int layer, int priority)
        : BaseAction(actions::add_renderable), renderable(std::move(renderable)), layer(layer), priority(priority)
    {
    }

    std::shared_ptr<BaseRenderable> renderable;
    int layer;
    int priority;
};

} // namespace talvo::kiln_game
