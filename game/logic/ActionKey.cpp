/*
 * Interns names into ids through two tables that must stay in step: a map from name to id, and a
 * vector that leads from id back to the map's own key. Keys made at run time and keys read from a
 * stream both go through intern.
 */
#include "game/logic/ActionKey.h"

#include "talvo/io/Stream.h"

namespace talvo::kiln_game::logic {

ActionKey::ActionKey() : ActionKey(std::string_view()) {}

ActionKey::ActionKey(std::string_view name) : id_(ActionKeyRegistry::instance().intern(name)) {}

const std::string& ActionKey::name() const { return ActionKeyRegistry::instance().name(id_); }

ActionKeyRegistry::ActionKeyRegistry()
{
    names_.reserve(tables::action_vocabulary.size());
    for (const tables::ActionName& entry : tables::action_vocabulary)
        intern(entry.name);
}

ActionKeyRegistry& ActionKeyRegistry::instance()
{
    static ActionKeyRegistry registry;
    return registry;
}

std::uint32_t ActionKeyRegistry::intern(std::string_view name)
{
    if (auto found = ids_.find(name); found != ids_.end())
        return found->second;
    // The id is the name's index in names_: with 68 names held, the next new one gets 68.
    const auto id = static_cast<std::uint32_t>(names_.size());
    auto inserted = ids_.emplace(std::string(name), id).first;
    try {
        // Points at the key inside the map node, which std::map does not move on later insertions.
        names_.push_back(&inserted->first);
    } catch (...) {
        ids_.erase(inserted); // both tables stay as they were
        throw;
    }
    return id;
}

const std::string& ActionKeyRegistry::name(std::uint32_t id) const noexcept
{
    static const std::string none;
    return id < names_.size() ? *names_[id] : none;
}

void intern_action_vocabulary() { ActionKeyRegistry::instance(); }

talvo::io::OStream& write_action_key(talvo::io::OStream& stream, const ActionKey& key)
{
    stream.write_uint32(0);
    stream.write_string(key.name());
    return stream;
}

talvo::io::IStream& read_action_key(talvo::io::IStream& stream, ActionKey& key)
{
    std::uint32_t version = 0;
    // Read to step over the word; its value is not tested.
    stream.read_uint32(version);
    std::string name;
    if (!stream.read_string(name))
        name.clear();
    key = ActionKey(name);
    return stream;
}

} // namespace talvo::kiln_game::logic
