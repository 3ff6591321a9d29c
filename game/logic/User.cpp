/*
 * Holds a player's profile objects by key and saves and loads them with the player's strings. save
 * and load go through the same parts in the same order (a leading version number, the strings, the
 * objects, then save_data or load_data), so both must change together.
 */
#include "game/logic/User.h"

#include "game/logic/ObjectRefs.h"
#include "talvo/io/Containers.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::logic {

namespace {

// load calls it after each part, so a broken stream throws before the next part is read.
void check(talvo::io::IStream& stream)
{
    if (stream.rdstate() & (talvo::io::Stream::badbit | talvo::io::Stream::failbit))
        throw talvo::io::Failure("The player file cannot be read");
    if (stream.rdstate() & talvo::io::Stream::skipbit)
        throw talvo::io::Failure("The player file holds an unknown object");
}

} // namespace

// The detach hook runs while session_ is still the old one, the attach hook once it is the new
// one.
void BaseProfileObject::set_session(BaseGameSession* session)
{
    if (session_)
        on_session_detached();
    session_ = session;
    if (session_)
        on_session_attached();
}

void BaseProfileObject::on_update(float) {}
void BaseProfileObject::on_session_attached() {}
void BaseProfileObject::on_session_detached() {}

void User::add_profile_object(const std::shared_ptr<BaseProfileObject>& object)
{
    if (object)
        profile_objects_.try_emplace(object->key_name(), object);
}

// The key stays with an empty pointer, so a later add_profile_object of that key changes nothing.
void User::clear_profile_object(const std::string& key)
{
    if (const auto it = profile_objects_.find(key); it != profile_objects_.end())
        it->second.reset();
}

void User::collect_profile_objects(std::list<std::shared_ptr<BaseProfileObject>>& out) const
{
    out.clear();
    for (const auto& [key, object] : profile_objects_)
        if (object)
            out.push_back(object);
}

void User::update_profile_objects(float elapsed)
{
    // Works on a copy, so an object may add or clear entries in on_update without upsetting the
    // loop.
    std::list<std::shared_ptr<BaseProfileObject>> objects;
    collect_profile_objects(objects);
    for (const std::shared_ptr<BaseProfileObject>& object : objects)
        object->on_update(elapsed);
}

void User::save(talvo::io::OStream& stream) const
{
    stream.write_uint32(0);
    talvo::io::write_string_set(stream, strings_);
    write_shared_ref_map(stream, profile_objects_);
    save_data(stream);
}

void User::load(talvo::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_uint32(version);
    check(stream);
    talvo::io::read_string_set(stream, strings_);
    check(stream);
    read_shared_ref_map(stream, profile_objects_);
    check(stream);
    load_data(stream);
    check(stream);
}

} // namespace talvo::kiln_game::logic
