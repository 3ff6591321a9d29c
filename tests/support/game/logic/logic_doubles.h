/*
 * Gives tests owners whose linking calls they can make by hand, and objects that show what those
 * calls set off. TestGame, TestScene and TestSession expose set_owner and set_session, and the
 * logging objects append one word for each hook that runs, so a test compares the whole sequence.
 * Input handlers take another path: they are announced through the dispatcher, and
 * GameScreenDouble, listening there, lists them and sends each new one its cursor.
 */
#pragma once
// Doubles of the object tree: owners that link their objects the way the
// game, scenes and sessions do, objects that log their hooks, and a game
// screen that keeps the announced input handlers.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/BaseObjects.h"

namespace logictest {

namespace logic = talvo::kiln_game::logic;

class LoggingGameObject : public logic::BaseGameObject {
public:
    // Grows in call order and is not cleared here, so a test that looks at one step alone clears
    // it first.
    std::vector<std::string> hooks;

    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    void on_update(float) override { hooks.push_back("update"); }
    void on_attached() override { hooks.push_back("attached"); }
    void on_detached() override { hooks.push_back("detached"); }
    void on_game_attached() override { hooks.push_back("game_attached"); }
    void on_game_detached() override { hooks.push_back("game_detached"); }
};

class LoggingSceneObject : public logic::BaseSceneObject {
public:
    std::vector<std::string> hooks;

    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    void on_update(float) override { hooks.push_back("update"); }
    void on_attached() override { hooks.push_back("attached"); }
    void on_detached() override { hooks.push_back("detached"); }
    void on_game_attached() override { hooks.push_back("game_attached"); }
    void on_game_detached() override { hooks.push_back("game_detached"); }
};

// Sees the position that mouse_move stored before its hook ran.
class RecordingInputHandler : public logic::BaseInputHandler {
public:
    struct Move {
        int x;
        int y;
        bool handled;
    };
    std::vector<Move> moves;

    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    // Reads x() and y() inside the hook, so each entry keeps the position of its own call and
    // later moves do not alter it.
    void on_mouse_move(bool handled) override { moves.push_back({x(), y(), handled}); }
    void on_lb_down(bool) override {}
    void on_lb_up(bool) override {}
};

class TestGame : public logic::BaseGame {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    void add(const std::shared_ptr<logic::BaseGameObject>& object)
    {
        // The list holds the object before its owner is set, so it is already among the game's
        // objects when the link is made.
        objects_.push_back(object);
        set_owner(*object, this);
    }
};

class TestScene : public logic::BaseScene {
public:
    using BaseScene::BaseScene;
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    // Sets the owner only, with no push into a list as in TestGame::add; the caller keeps the
    // object alive while it is linked.
    void add(logic::BaseSceneObject& object) { set_owner(object, this); }
    void remove(logic::BaseSceneObject& object) { set_owner(object, nullptr); }
};

class TestSession : public logic::BaseGameSession {
public:
    void attach(logic::BaseGame& game) { set_session(game, this); }
    void detach(logic::BaseGame& game) { set_session(game, nullptr); }
};

// The game screen's side of the input-handler announcement: a handler list
// of plain pointers, and the current cursor handed to a new handler.
class GameScreenDouble {
public:
    std::vector<logic::BaseInputHandler*> handlers;
    // Read only when a handler is attached: a later change is not sent to the handlers already
    // listed.
    int cursor_x = 0;
    int cursor_y = 0;

    explicit GameScreenDouble(talvo::kiln_game::ActionDispatcher& dispatcher) : registrator_(&dispatcher)
    {
        // Captures this, so the double must stay at the address where it was built.
        auto listener = [this](const logic::BaseAction& action) { on_action(action); };
        registrator_.add(talvo::kiln_game::actions::attach_input_handler, listener);
        registrator_.add(talvo::kiln_game::actions::detach_input_handler, listener);
    }

private:
    void on_action(const logic::BaseAction& action)
    {
        // The unchecked cast relies on the constructor registering just the two input-handler
        // keys; a listener for another kind of action must not share this method.
        const auto& record = static_cast<const logic::InputHandlerAction&>(action);
        if (action.key() == talvo::kiln_game::actions::attach_input_handler) {
            handlers.push_back(record.handler);
            // With the cursor at 30, 40 the new handler gets mouse_move(30, 40, true), after it
            // has joined the list.
            record.handler->mouse_move(cursor_x, cursor_y, true);
        } else {
            // Removes each entry equal to the pointer, so one detach undoes a double attach, and
            // an unknown handler changes nothing.
            handlers.erase(std::remove(handlers.begin(), handlers.end(), record.handler), handlers.end());
        }
    }

    logic::PacketActionRegistrator registrator_;
};

} // namespace logictest
