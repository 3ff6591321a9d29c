#pragma once
// The owners of the object tree: the game session holds the dispatcher, the
// current player, the game resources and the game; the game holds its game
// objects and updates them while it is enabled; a scene (a game object
// itself) holds its scene objects and is live while its game is attached.
//
// Every change of ownership or liveness calls the objects' hooks in a fixed
// order (see each operation). Owners walk a copy of their list when they
// update or attach, so hooks may add and remove objects meanwhile.
//
// Threads: everything runs on the main thread, except that the game's
// scene-change worker changes the game's objects and scenes while the game
// is disabled. The main thread disables the game before it starts the
// worker and neither updates it nor passes it input until the worker has
// enabled it again as its last step; the enable level is atomic, so what the
// worker did is seen by the main thread once it sees the game enabled.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/BaseObjects.h"

namespace talvo::kiln_game {
// The game's named resources (the application layer's class).
class GameResources;
} // namespace talvo::kiln_game

namespace talvo::kiln_game::logic {

class BaseGameSession;
class User;

class BaseGame : public talvo::io::Object {
public:
    BaseGame() = default;
    BaseGame(const BaseGame&) = delete;
    BaseGame& operator=(const BaseGame&) = delete;
    // Removes every game object with the hooks of remove_game_object.
    ~BaseGame() override;

    // The session the game is attached to; null while detached.
    BaseGameSession* session() const noexcept { return session_; }

    std::size_t object_count() const noexcept { return objects_.size(); }
    // Throws std::out_of_range ("invalid vector<T> subscript") past the end.
    const std::shared_ptr<BaseGameObject>& object_at(std::size_t index) const;

    // Appends the object (first removing it from the game that holds it):
    // owner set, on_attached, on_game_attached when the game has a session,
    // then on_game_object_added.
    void add_game_object(const std::shared_ptr<BaseGameObject>& object);
    // on_game_object_removed, the object's on_game_detached when the game has
    // a session, its on_detached, then the owner is cleared and the element
    // erased. Empty when the object is not in the list.
    std::shared_ptr<BaseGameObject> remove_game_object(BaseGameObject* object);

    // While enabled: each game object's on_update (with no elapsed time
    // while time_held) and on_objects_updated (unless objects_held), then the
    // game's own.
    void update(float elapsed);
    // Disablings nest; the game runs while the level is 0 or more.
    void disable_update() noexcept;
    // true raises the level by one, false lowers it.
    void enable_update(bool enable) noexcept;
    bool update_enabled() const noexcept;
    std::int32_t enable_level() const noexcept { return enable_level_.load(std::memory_order_acquire); }

    // uint32 0, then the objects by reference.
    void save(talvo::io::OStream& stream) const override;
    // Removes the objects it holds (with their hooks), reads the list and
    // links each object; a live game makes them live. Objects that could
    // not be read, and a second mention of one object, are left out.
    void load(talvo::io::IStream& stream) override;

    // After the objects' updates.
    virtual void on_update(float elapsed);
    // Whether the objects' updates wait (the game's own runs): false here.
    virtual bool objects_held() const;
    // Whether the game's time stands still: its objects update with no
    // elapsed time and the screen's scene and interface layers wait. False
    // here.
    virtual bool time_held() const;
    // After the objects' updates, when they ran: nothing here.
    virtual void on_objects_updated();
    virtual void on_game_object_added(const std::shared_ptr<BaseGameObject>& object);
    virtual void on_game_object_removed(const std::shared_ptr<BaseGameObject>& object);
    // The objects become live (on_game_attached of each, in order).
    virtual void on_session_attached();
    // They stop being live.
    virtual void on_session_detached();

protected:
    // Links without hooks, for owners that keep their own lists.
    static void set_owner(BaseGameObject& object, BaseGame* game) noexcept { object.game_ = game; }
    // Removes every object, front first, with the hooks.
    void remove_all_game_objects();

    std::vector<std::shared_ptr<BaseGameObject>> objects_;

private:
    friend class BaseGameSession;
    BaseGameSession* session_ = nullptr;
    std::atomic<std::int32_t> enable_level_{0};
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
    // Removes every object with the hooks of remove_object.
    ~BaseScene() override;

    // The scene's name, also the name of its resource group.
    const std::string& name() const noexcept { return name_; }
    // Whether the scene is live.
    bool attached() const noexcept { return attached_; }

    std::size_t object_count() const noexcept { return objects_.size(); }
    // Throws std::out_of_range ("invalid vector<T> subscript") past the end.
    const std::shared_ptr<BaseSceneObject>& object_at(std::size_t index) const;

    // Inserts the object at the index (the end when it is past the end),
    // first removing it from the scene that holds it: owner set, on_attached,
    // on_game_attached when live, on_object_added, on_object_game_attached
    // when live.
    void add_object(const std::shared_ptr<BaseSceneObject>& object, std::uint32_t index);
    void push_back_object(const std::shared_ptr<BaseSceneObject>& object);
    // on_object_removed, then when live the object's on_game_detached and
    // on_object_game_detached, the object's on_detached, the owner cleared
    // and the element erased. Empty for an object of another scene.
    std::shared_ptr<BaseSceneObject> remove_object(BaseSceneObject* object);

    // uint32 0, the name, then the objects by reference.
    void save(talvo::io::OStream& stream) const override;
    // Reads the name and the list (what the list held goes without hooks)
    // and links each object; a live scene makes them live. Objects that
    // could not be read, and a second mention of one object, are left out.
    void load(talvo::io::IStream& stream) override;

    // Each object's on_update.
    void on_update(float elapsed) override;
    // Makes the scene and its objects live, with the scene's resource group
    // current in the group resource manager meanwhile.
    void on_game_attached() override;
    void on_game_detached() override;

    virtual void on_object_added(const std::shared_ptr<BaseSceneObject>& object);
    virtual void on_object_removed(const std::shared_ptr<BaseSceneObject>& object);
    virtual void on_object_game_attached(const std::shared_ptr<BaseSceneObject>& object);
    virtual void on_object_game_detached(const std::shared_ptr<BaseSceneObject>& object);

protected:
    static void set_owner(BaseSceneObject& object, BaseScene* scene) noexcept { object.scene_ = scene; }

    std::vector<std::shared_ptr<BaseSceneObject>> objects_;

private:
    std::string name_;
    bool attached_ = false;
};

class BaseGameSession {
public:
    BaseGameSession();
    BaseGameSession(const BaseGameSession&) = delete;
    BaseGameSession& operator=(const BaseGameSession&) = delete;
    // Detaches the game it holds and the current player's profile objects
    // first, so that neither is left pointing at the destroyed session or
    // listening on its dispatcher. A subclass that wants its own detach hook
    // to run calls detach_game in its destructor.
    virtual ~BaseGameSession();

    ActionDispatcher& dispatcher() noexcept { return dispatcher_; }
    // The game the session holds; may be empty.
    const std::shared_ptr<BaseGame>& game() const noexcept { return game_; }
    const std::shared_ptr<GameResources>& game_resources() const noexcept { return game_resources_; }
    void set_game_resources(std::shared_ptr<GameResources> resources) { game_resources_ = std::move(resources); }
    // The current player; may be empty.
    const std::shared_ptr<User>& user() const noexcept { return user_; }

    // The game when one is attached (and enabled), then the player's profile
    // objects, then on_update.
    void update(float elapsed);
    // Detaches the game it holds, then: the game's session set, "attach_game"
    // dispatched (its listeners run before any game object is live), the
    // game's on_session_attached, the session's on_game_attached.
    void attach_game(const std::shared_ptr<BaseGame>& game, bool show_now);
    // on_game_detached, the game's on_session_detached, "detach_game"
    // dispatched, the game's session cleared and the game dropped. Nothing
    // without a game.
    void detach_game();
    // The old player's profile objects are detached, the player stored,
    // on_user_changed called (also for none), and the new player's profile
    // objects attached.
    void set_user(const std::shared_ptr<User>& user);

    virtual void on_user_changed();
    virtual void on_update(float elapsed);
    virtual void on_game_attached();
    virtual void on_game_detached();

protected:
    static void set_session(BaseGame& game, BaseGameSession* session) noexcept { game.session_ = session; }

    // Destroyed in the reverse order: the game, the player, the resources,
    // the dispatcher.
private:
    ActionDispatcher dispatcher_;

protected:
    std::shared_ptr<GameResources> game_resources_;
    std::shared_ptr<User> user_;
    std::shared_ptr<BaseGame> game_;
};

} // namespace talvo::kiln_game::logic
