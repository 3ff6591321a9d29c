#pragma once
// The owners of the object tree, as far as the objects reach them: a game
// holds its game objects and points to the session it is attached to, a
// scene (a game object) holds its scene objects, and a session holds the
// action dispatcher. Adding and removing objects with their hooks, updating,
// attaching and saving the owners are not built yet; an owner class sets its
// objects' owner links through set_owner.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/BaseObjects.h"

namespace talvo::kiln_game::logic {

class BaseGameSession;
}

namespace talvo::kiln_game {
// The game's named resources (the application layer's class).
class GameResources;
} // namespace talvo::kiln_game

namespace talvo::kiln_game::logic {

class BaseGame : public talvo::io::Object {
public:
    BaseGame() = default;
    BaseGame(const BaseGame&) = delete;
    BaseGame& operator=(const BaseGame&) = delete;

    // The session the game is attached to; null while detached.
    BaseGameSession* session() const noexcept { return session_; }

    std::size_t object_count() const noexcept { return objects_.size(); }
    // Throws std::out_of_range ("invalid vector<T> subscript") past the end.
    const std::shared_ptr<BaseGameObject>& object_at(std::size_t index) const;

protected:
    static void set_owner(BaseGameObject& object, BaseGame* game) noexcept { object.game_ = game; }

    std::vector<std::shared_ptr<BaseGameObject>> objects_;

private:
    friend class BaseGameSession;
    BaseGameSession* session_ = nullptr;
};

// The first game object, from index 0, whose dynamic type is T or derives
// from it; empty when there is none.
template <class T>
std::shared_ptr<T> find_game_object_of(const BaseGame& game)
{
    for (std::size_t i = 0; i < game.object_count(); ++i)
        if (auto typed = std::dynamic_pointer_cast<T>(game.object_at(i)))
            return typed;
    return {};
}

class BaseScene : public BaseGameObject {
public:
    BaseScene() = default;
    explicit BaseScene(std::string name) : name_(std::move(name)) {}

    // The scene's name, also the name of its resource group.
    const std::string& name() const noexcept { return name_; }

    std::size_t object_count() const noexcept { return objects_.size(); }
    // Throws std::out_of_range ("invalid vector<T> subscript") past the end.
    const std::shared_ptr<BaseSceneObject>& object_at(std::size_t index) const;

protected:
    static void set_owner(BaseSceneObject& object, BaseScene* scene) noexcept { object.scene_ = scene; }

    std::vector<std::shared_ptr<BaseSceneObject>> objects_;

private:
    std::string name_;
};

class BaseGameSession {
public:
    BaseGameSession() = default;
    BaseGameSession(const BaseGameSession&) = delete;
    BaseGameSession& operator=(const BaseGameSession&) = delete;
    virtual ~BaseGameSession() = default;

    ActionDispatcher& dispatcher() noexcept { return dispatcher_; }
    // The game the session holds; may be empty.
    const std::shared_ptr<BaseGame>& game() const noexcept { return game_; }
    const std::shared_ptr<GameResources>& game_resources() const noexcept { return game_resources_; }

protected:
    static void set_session(BaseGame& game, BaseGameSession* session) noexcept { game.session_ = session; }

    std::shared_ptr<BaseGame> game_;
    std::shared_ptr<GameResources> game_resources_;

private:
    ActionDispatcher dispatcher_;
};

} // namespace talvo::kiln_game::logic
