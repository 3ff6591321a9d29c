#pragma once
// A player (user): the display name, the id (the decimal name of the
// player's folder), the profile objects by key and a set of texts. The name
// and the id live in the list of players, not in the player's file.
//
// Profile objects hold what belongs to the player rather than to one game
// (the tutorial steps shown, the scenes unlocked in the guide). They are
// written into the player's file with the player, and they are attached to
// the game session while their player is the session's current one.

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/logic/BaseObjects.h"

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::kiln_game::logic {

class BaseGameSession;

class BaseProfileObject : public BaseObject {
public:
    explicit BaseProfileObject(std::string key_name) : key_name_(std::move(key_name)) {}
    BaseProfileObject(const BaseProfileObject&) = delete;
    BaseProfileObject& operator=(const BaseProfileObject&) = delete;

    // The key under which the object stands in a player's map.
    const std::string& key_name() const noexcept { return key_name_; }
    // The session it is attached to; null while detached.
    BaseGameSession* session() const noexcept { return session_; }

    // Detaches from the session it has (on_session_detached), then attaches
    // to the new one (on_session_attached) when it is not null. Setting the
    // same session again detaches and attaches again.
    void set_session(BaseGameSession* session);

    virtual void on_update(float elapsed);
    // An object that listens to actions creates its registrator here...
    virtual void on_session_attached();
    // ...and drops it here.
    virtual void on_session_detached();

private:
    std::string key_name_;
    BaseGameSession* session_ = nullptr;
};

class User {
public:
    using ProfileObjects = std::map<std::string, std::shared_ptr<BaseProfileObject>>;

    User(const std::wstring& name, const std::string& id) : name_(name), id_(id) {}
    virtual ~User() = default;
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    const std::wstring& name() const noexcept { return name_; }
    const std::string& id() const noexcept { return id_; }

    std::set<std::string>& strings() noexcept { return strings_; }
    const std::set<std::string>& strings() const noexcept { return strings_; }
    // Entries may hold an empty pointer (a cleared key).
    const ProfileObjects& profile_objects() const noexcept { return profile_objects_; }

    // Keeps the object under its key unless the key has an entry already
    // (even an empty one): then the offered object is dropped. No session
    // hook runs.
    void add_profile_object(const std::shared_ptr<BaseProfileObject>& object);
    // Empties the key's entry (the key stays); no session hook runs.
    void clear_profile_object(const std::string& key);
    // The objects in key order, empty entries left out; the list is cleared
    // first.
    void collect_profile_objects(std::list<std::shared_ptr<BaseProfileObject>>& out) const;
    // on_update of each object in key order, empty entries left out.
    void update_profile_objects(float elapsed);

    // uint32 0, the texts (count and texts), uint32 0, the entries (count,
    // then key and object by reference in key order), then save_data.
    void save(talvo::io::OStream& stream) const;
    // Reads what save wrote. Throws talvo::io::Failure when the stream fails
    // or holds an object of an unknown class: the player list then sets the
    // file aside and starts the player afresh.
    void load(talvo::io::IStream& stream);

protected:
    // What a derived player class adds to the file.
    virtual void save_data(talvo::io::OStream&) const {}
    virtual void load_data(talvo::io::IStream&) {}

private:
    std::wstring name_;
    std::string id_;
    ProfileObjects profile_objects_;
    std::set<std::string> strings_;
};

} // namespace talvo::kiln_game::logic
