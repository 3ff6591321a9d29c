/*
 * Implements the ownership chain of a running game: a session holds one game and one user, a game
 * holds game objects and a scene holds scene objects. Adding an object first takes it from its
 * previous owner, then sets the owner pointer, lists it and calls the hooks; removal calls the
 * hooks while the object is still listed and owned. "Game attached" hooks reach an object only
 * while its game has a session or its scene is attached, either at once on adding or later in a
 * walk over the list. Such walks run over a copy of the list, because hooks may add or remove
 * objects. Updates run from the session to the game and its objects, then to the user's profile
 * objects.
 */
#include "game/logic/BaseGame.h"

#include <algorithm>
#include <list>
#include <stdexcept>
#include <unordered_set>

#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/ObjectRefs.h"
#include "game/logic/User.h"
#include "resources/GroupResourceManager.h"
#include "studio/kiln/ResourceManager.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::logic {

namespace {

// Removes at most one entry, found by address, and does nothing when the object is not listed.
// Callers can therefore use it after hooks that may already have removed the entry.
template <class T>
void erase_first(std::vector<std::shared_ptr<T>>& list, const T* object)
{
    const auto it =
        std::find_if(list.begin(), list.end(), [object](const std::shared_ptr<T>& p) { return p.get() == object; });
    if (it != list.end())
        list.erase(it);
}

// A list read from a stream may hold objects that could not be read (null)
// and, when the stream says so, one object twice; an owner keeps each
// object once.
template <class T>
void drop_unusable(std::vector<std::shared_ptr<T>>& list)
{
    // The predicate captures this set by reference, so copies of it made by the algorithm share
    // one record of what was seen. The first occurrence wins and order is kept: A, null, B, A
    // becomes A, B.
    std::unordered_set<const T*> seen;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::shared_ptr<T>& p) { return !p || !seen.insert(p.get()).second; }),
               list.end());
}

// Keeps the scene's resource group current while its objects become live.
class GroupScope {
public:
    // The manager is looked up once and kept, so the pop goes to the same manager as the push.
    // Without a manager both steps are skipped.
    explicit GroupScope(const std::string& name) : manager_(talvo::kiln::group_resource_manager())
    {
        if (manager_)
            manager_->push_group(name);
    }
    // Popping here restores the previous group even when an object's hook throws during the walk.
    ~GroupScope()
    {
        if (manager_)
            manager_->pop_group();
    }
    // A copy would pop the group a second time.
    GroupScope(const GroupScope&) = delete;
    GroupScope& operator=(const GroupScope&) = delete;

private:
    talvo::resources::GroupResourceManager* manager_;
};

} // namespace

// BaseGame

BaseGame::~BaseGame() { remove_all_game_objects(); }

// The reference points into the list itself, so it is valid only until the list changes; copy the
// pointer before calling anything that may add or remove objects.
const std::shared_ptr<BaseGameObject>& BaseGame::object_at(std::size_t index) const
{
    if (index >= objects_.size())
        TALVO_THROW(std::out_of_range("invalid vector<T> subscript"));
    return objects_[index];
}

void BaseGame::add_game_object(const std::shared_ptr<BaseGameObject>& object)
{
    if (!object)
        TALVO_THROW(std::invalid_argument("A game holds no empty object"));
    const std::shared_ptr<BaseGameObject> held = object; // the caller's pointer may live in a list it changes
    // Also covers an object that is already in this game: it is removed with all its hooks and
    // then appended, so it ends up last.
    if (BaseGame* owner = held->game())
        owner->remove_game_object(held.get());
    // Owner and list entry are in place before the first hook, so on_attached can already use
    // game() and find the object in the list.
    set_owner(*held, this);
    objects_.push_back(held);
    held->on_attached();
    // Without a session the object waits for on_session_attached, which calls the same hook for
    // the objects listed by then.
    if (session_)
        held->on_game_attached();
    on_game_object_added(held);
}

// Returns the removed object so the caller can keep or re-home it, or an empty pointer when the
// object is null or not listed here.
std::shared_ptr<BaseGameObject> BaseGame::remove_game_object(BaseGameObject* object)
{
    if (!object)
        return {};
    const auto it = std::find_if(objects_.begin(), objects_.end(),
                                 [object](const std::shared_ptr<BaseGameObject>& p) { return p.get() == object; });
    if (it == objects_.end())
        return {};
    // This copy keeps the object alive through the hooks and the erase, even if the list held the
    // last other reference.
    std::shared_ptr<BaseGameObject> removed = *it;
    on_game_object_removed(removed);
    if (session_)
        removed->on_game_detached();
    removed->on_detached();
    set_owner(*removed, nullptr);
    // The hooks may have changed the list.
    erase_first(objects_, removed.get());
    return removed;
}

void BaseGame::remove_all_game_objects()
{
    // Takes the front afresh each time instead of iterating, since the removal hooks may change
    // the list. An entry that remove_game_object does not accept is erased directly; otherwise the
    // loop would meet it again forever.
    while (!objects_.empty()) {
        const std::shared_ptr<BaseGameObject> front = objects_.front();
        if (!remove_game_object(front.get()))
            erase_first(objects_, front.get());
    }
}

// Does nothing while updates are disabled. Held time still updates the objects, but with a step of
// zero, while on_update receives the real time: with 0.02 elapsed, the objects get 0 and on_update
// gets 0.02. Held objects skip the walk and on_objects_updated, but not on_update.
void BaseGame::update(float elapsed)
{
    if (!update_enabled())
        return;
    if (!objects_held()) {
        const float step = time_held() ? 0.0f : elapsed;
        // The copy also keeps every object alive until the walk ends. The game() test skips one
        // that an earlier object's update has removed from its game.
        const std::vector<std::shared_ptr<BaseGameObject>> walk = objects_;
        for (const std::shared_ptr<BaseGameObject>& object : walk)
            if (object->game())
                object->on_update(step);
        on_objects_updated();
    }
    on_update(elapsed);
}

// Calls nest. From level 0, two disables give -2, one enable gives -1 and updates stay off, and
// the second enable gives 0 and turns them on again.
void BaseGame::disable_update() noexcept { enable_level_.fetch_sub(1, std::memory_order_acq_rel); }

void BaseGame::enable_update(bool enable) noexcept
{
    // Release: a worker's changes are seen by the thread that sees the game
    // enabled.
    enable_level_.fetch_add(enable ? 1 : -1, std::memory_order_acq_rel);
}

// Levels above zero count as enabled too, so at level 1 a single disable only brings it to 0 and
// updates go on. The acquire pairs with the release in enable_update.
bool BaseGame::update_enabled() const noexcept { return enable_level_.load(std::memory_order_acquire) >= 0; }

void BaseGame::save(talvo::io::OStream& stream) const
{
    // A format version precedes the data; load reads it back first, so the two must change
    // together.
    stream.write_uint32(0);
    write_game_object_refs(stream, objects_);
}

void BaseGame::load(talvo::io::IStream& stream)
{
    // The old objects leave through remove_game_object, so they get their detach hooks before
    // anything is read.
    remove_all_game_objects();
    std::uint32_t version = 0;
    stream.read_uint32(version);
    // Read whole first: a stream that throws part-way leaves the list empty.
    std::vector<std::shared_ptr<BaseGameObject>> read;
    read_game_object_refs(stream, read);
    drop_unusable(read);
    objects_ = std::move(read);
    const std::vector<std::shared_ptr<BaseGameObject>> walk = objects_;
    for (const std::shared_ptr<BaseGameObject>& object : walk) {
        // Loaded objects get their owner and, with a session, on_game_attached; on_attached and
        // on_game_object_added are not called on this path.
        set_owner(*object, this);
        if (session_)
            object->on_game_attached();
    }
}

// Defaults for derived games: nothing is held, so objects are updated with the full elapsed time,
// and the notifications do nothing.
void BaseGame::on_update(float) {}
bool BaseGame::objects_held() const { return false; }
bool BaseGame::time_held() const { return false; }
void BaseGame::on_objects_updated() {}
void BaseGame::on_game_object_added(const std::shared_ptr<BaseGameObject>&) {}
void BaseGame::on_game_object_removed(const std::shared_ptr<BaseGameObject>&) {}

// Called by BaseGameSession::attach_game once the session pointer is set and the attach_game
// action has been dispatched, so listeners hear of the game before its objects do.
void BaseGame::on_session_attached()
{
    const std::vector<std::shared_ptr<BaseGameObject>> walk = objects_;
    for (const std::shared_ptr<BaseGameObject>& object : walk)
        if (object->game())
            object->on_game_attached();
}

void BaseGame::on_session_detached()
{
    const std::vector<std::shared_ptr<BaseGameObject>> walk = objects_;
    for (const std::shared_ptr<BaseGameObject>& object : walk)
        if (object->game())
            object->on_game_detached();
}

// BaseScene

BaseScene::~BaseScene()
{
    while (!objects_.empty()) {
        const std::shared_ptr<BaseSceneObject> front = objects_.front();
        // remove_object refuses an object whose scene() is not this scene, so such an entry is
        // erased without touching its owner pointer.
        if (!remove_object(front.get()))
            erase_first(objects_, front.get()); // listed, but owned elsewhere
    }
}

const std::shared_ptr<BaseSceneObject>& BaseScene::object_at(std::size_t index) const
{
    if (index >= objects_.size())
        TALVO_THROW(std::out_of_range("invalid vector<T> subscript"));
    return objects_[index];
}

void BaseScene::add_object(const std::shared_ptr<BaseSceneObject>& object, std::uint32_t index)
{
    if (!object)
        TALVO_THROW(std::invalid_argument("A scene holds no empty object"));
    const std::shared_ptr<BaseSceneObject> held = object;
    // The old place is given up before the index is applied, so within one scene the index counts
    // the list without the object: moving A to 1 in A, B, C gives B, A, C.
    if (BaseScene* owner = held->scene())
        owner->remove_object(held.get());
    // An index past the end means append. Moving the first of three objects to index 3 finds two
    // left, so it is inserted at 2.
    const std::size_t at = std::min<std::size_t>(index, objects_.size());
    set_owner(*held, this);
    objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(at), held);
    held->on_attached();
    if (attached_)
        held->on_game_attached();
    on_object_added(held);
    if (attached_)
        on_object_game_attached(held);
}

void BaseScene::push_back_object(const std::shared_ptr<BaseSceneObject>& object)
{
    // The size is taken before a possible removal from this same scene, so it may be one too
    // large; add_object clamps it to the end.
    add_object(object, static_cast<std::uint32_t>(std::min<std::size_t>(objects_.size(), UINT32_MAX)));
}

std::shared_ptr<BaseSceneObject> BaseScene::remove_object(BaseSceneObject* object)
{
    if (!object || object->scene() != this)
        return {};
    const auto it = std::find_if(objects_.begin(), objects_.end(),
                                 [object](const std::shared_ptr<BaseSceneObject>& p) { return p.get() == object; });
    if (it == objects_.end())
        return {};
    std::shared_ptr<BaseSceneObject> removed = *it;
    // The scene's own removal hook runs first, then the detach hooks if the scene is attached,
    // then on_detached. Through all of them scene() still returns this scene.
    on_object_removed(removed);
    if (attached_) {
        removed->on_game_detached();
        on_object_game_detached(removed);
    }
    removed->on_detached();
    set_owner(*removed, nullptr);
    erase_first(objects_, removed.get());
    return removed;
}

void BaseScene::save(talvo::io::OStream& stream) const
{
    stream.write_uint32(0);
    stream.write_string(name_);
    write_scene_object_refs(stream, objects_);
}

void BaseScene::load(talvo::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_uint32(version);
    std::string name;
    // A failed read keeps the present name.
    if (stream.read_string(name))
        name_ = std::move(name);
    // Read whole first: a stream that throws part-way leaves the list as it
    // was.
    std::vector<std::shared_ptr<BaseSceneObject>> read;
    read_scene_object_refs(stream, read);
    drop_unusable(read);
    // What the list held goes without hooks, but no longer points here.
    for (const std::shared_ptr<BaseSceneObject>& old : objects_)
        if (old && old->scene() == this)
            set_owner(*old, nullptr);
    objects_ = std::move(read);
    const std::vector<std::shared_ptr<BaseSceneObject>> walk = objects_;
    for (const std::shared_ptr<BaseSceneObject>& object : walk) {
        set_owner(*object, this);
        if (attached_) {
            object->on_game_attached();
            on_object_game_attached(object);
        }
    }
}

void BaseScene::on_update(float elapsed)
{
    const std::vector<std::shared_ptr<BaseSceneObject>> walk = objects_;
    // An object that an earlier one has taken out of its scene is skipped; the copied list keeps
    // it alive meanwhile.
    for (const std::shared_ptr<BaseSceneObject>& object : walk)
        if (object->scene())
            object->on_update(elapsed);
}

void BaseScene::on_game_attached()
{
    const GroupScope group(name_);
    // Set before the walk, so an object added by a hook gets its attach hooks from add_object. It
    // is missing from the copied list, so the walk does not repeat them.
    attached_ = true;
    const std::vector<std::shared_ptr<BaseSceneObject>> walk = objects_;
    for (const std::shared_ptr<BaseSceneObject>& object : walk) {
        if (!object->scene())
            continue;
        object->on_game_attached();
        on_object_game_attached(object);
    }
}

void BaseScene::on_game_detached()
{
    // Cleared before the walk, so an object that a hook adds now is not told that it is attached.
    attached_ = false;
    const std::vector<std::shared_ptr<BaseSceneObject>> walk = objects_;
    for (const std::shared_ptr<BaseSceneObject>& object : walk) {
        if (!object->scene())
            continue;
        object->on_game_detached();
        on_object_game_detached(object);
    }
}

void BaseScene::on_object_added(const std::shared_ptr<BaseSceneObject>&) {}
void BaseScene::on_object_removed(const std::shared_ptr<BaseSceneObject>&) {}
void BaseScene::on_object_game_attached(const std::shared_ptr<BaseSceneObject>&) {}
void BaseScene::on_object_game_detached(const std::shared_ptr<BaseSceneObject>&) {}

// BaseGameSession

BaseGameSession::BaseGameSession() = default;

// The hooks run from here are the base versions, since the derived part is already destroyed.
// Profile objects are released only if they still point at this session, so those taken over by
// another session keep theirs.
BaseGameSession::~BaseGameSession()
{
    try {
        if (game_ && game_->session() == this)
            detach_game();
        if (user_) {
            std::list<std::shared_ptr<BaseProfileObject>> objects;
            user_->collect_profile_objects(objects);
            for (const std::shared_ptr<BaseProfileObject>& object : objects)
                if (object->session() == this)
                    object->set_session(nullptr);
        }
    } catch (const std::exception& e) {
        // A hook that throws does not stop the session from going away.
        talvo::log_error << "Detaching from a destroyed game session: " << e.what() << std::endl;
    }
    // Reached with a game only when detaching did not finish. Clearing the pointer keeps the game,
    // which may outlive the session, from pointing at a destroyed one.
    if (game_ && game_->session() == this)
        set_session(*game_, nullptr);
}

void BaseGameSession::update(float elapsed)
{
    // The local copies keep the game and the user alive if their own update detaches or replaces
    // them. The user is read after the game's update, so a change made there takes effect in the
    // same call.
    if (const std::shared_ptr<BaseGame> game = game_)
        game->update(elapsed);
    if (const std::shared_ptr<User> user = user_)
        user->update_profile_objects(elapsed);
    on_update(elapsed);
}

void BaseGameSession::attach_game(const std::shared_ptr<BaseGame>& game, bool show_now)
{
    if (!game)
        TALVO_THROW(std::invalid_argument("An empty game cannot be attached"));
    // The argument may refer to game_ itself, which detach_game resets; the copy keeps the game.
    // Attaching the current game again thus detaches it fully and attaches it anew.
    const std::shared_ptr<BaseGame> held = game;
    if (game_)
        detach_game();
    if (held->session_)
        held->session_->detach_game(); // a game is attached to one session at a time
    game_ = held;
    // Both pointers are set before the dispatch, so listeners can go from the game to its session
    // and back.
    held->session_ = this;
    dispatcher_.dispatch(AttachGameAction(held, show_now));
    held->on_session_attached();
    on_game_attached();
}

void BaseGameSession::detach_game()
{
    const std::shared_ptr<BaseGame> game = game_;
    if (!game)
        return;
    // Runs opposite to attach_game: the session's hook, then the game's objects, then the
    // listeners, and only then are the pointers cleared.
    on_game_detached();
    game->on_session_detached();
    dispatcher_.dispatch(ObjectAction(actions::detach_game, game));
    // A hook or listener may have changed either pointer meanwhile, so each is cleared only if it
    // still has the value this call is undoing.
    if (game->session_ == this)
        game->session_ = nullptr;
    if (game_ == game)
        game_.reset();
}

void BaseGameSession::set_user(const std::shared_ptr<User>& user)
{
    std::list<std::shared_ptr<BaseProfileObject>> objects;
    if (const std::shared_ptr<User> old = user_) {
        old->collect_profile_objects(objects);
        for (const std::shared_ptr<BaseProfileObject>& object : objects)
            object->set_session(nullptr);
    }
    user_ = user;
    // At this point user_ already names the new user, or nobody if an empty pointer was passed,
    // but this method has not yet given the session to the new user's profile objects.
    on_user_changed();
    if (const std::shared_ptr<User> now = user_) {
        now->collect_profile_objects(objects);
        for (const std::shared_ptr<BaseProfileObject>& object : objects)
            object->set_session(this);
    }
}

// Empty defaults; a derived session overrides those it needs.
void BaseGameSession::on_user_changed() {}
void BaseGameSession::on_update(float) {}
void BaseGameSession::on_game_attached() {}
void BaseGameSession::on_game_detached() {}

} // namespace talvo::kiln_game::logic
