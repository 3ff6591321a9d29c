#include "game/logic/BaseObjects.h"

#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "talvo/Exception.h"

namespace talvo::kiln_game::logic {

void BaseGameObject::on_update(float) {}
void BaseGameObject::on_attached() {}
void BaseGameObject::on_detached() {}
void BaseGameObject::on_game_attached() {}
void BaseGameObject::on_game_detached() {}

void BaseSceneObject::on_update(float) {}
void BaseSceneObject::on_attached() {}
void BaseSceneObject::on_detached() {}
void BaseSceneObject::on_game_attached() {}
void BaseSceneObject::on_game_detached() {}

void BaseInputHandler::on_game_attached()
{
    scene_object_dispatcher(*this).dispatch(InputHandlerAction(actions::attach_input_handler, this));
}

void BaseInputHandler::on_game_detached()
{
    scene_object_dispatcher(*this).dispatch(InputHandlerAction(actions::detach_input_handler, this));
}

void BaseInputHandler::mouse_move(std::int32_t x, std::int32_t y, bool handled)
{
    x_ = x;
    y_ = y;
    on_mouse_move(handled);
}

ActionDispatcher& game_dispatcher(const BaseGame& game)
{
    if (!game.session())
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "The game is not attached to a session");
    return game.session()->dispatcher();
}

ActionDispatcher& game_object_dispatcher(const BaseGameObject& object)
{
    if (!object.game())
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "The game object is not in a game");
    return game_dispatcher(*object.game());
}

ActionDispatcher& scene_object_dispatcher(const BaseSceneObject& object)
{
    if (!object.scene())
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "The scene object is not in a scene");
    return game_object_dispatcher(*object.scene());
}

} // namespace talvo::kiln_game::logic
