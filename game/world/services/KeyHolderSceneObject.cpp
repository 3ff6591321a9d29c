/*
 * Keeps a sorted set of names that changes by two routes: direct calls on the class, and packets
 * that reach on_action from the scene's dispatcher. The listener exists between on_game_attached
 * and on_game_detached, while the set outlasts both and is what save and load carry.
 */
#include "game/world/services/KeyHolderSceneObject.h"

#include <cstdint>
#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "studio/kiln/ListText.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

KeyHolderSceneObject::KeyHolderSceneObject() = default;

KeyHolderSceneObject::~KeyHolderSceneObject() = default;

void KeyHolderSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    stream.write_uint32(static_cast<std::uint32_t>(marks_.size()));
    for (const std::string& mark : marks_)
        stream.write_string(mark);
}

void KeyHolderSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    stream.read_value(version);
    marks_.clear();
    std::uint32_t count = 0;
    // Without a count the set stays empty, as it was cleared before this read.
    if (!stream.read_uint32(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string mark;
        if (!stream.read_string(mark))
            return;
        marks_.insert(std::move(mark));
    }
}

void KeyHolderSceneObject::on_game_attached()
{
    listeners_ = std::make_shared<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
    listeners_->add(actions::custom_action, [this](const logic::BaseAction& action) { on_action(action); });
}

void KeyHolderSceneObject::on_game_detached() { listeners_.reset(); }

void KeyHolderSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.key() != actions::custom_action)
        return;
    // The cast relies on the key test above: the key is what tells the action's concrete type.
    const NamedProperties& packet = static_cast<const ActionPacket&>(action).packet;
    const bool set = packet.name() == "set_mark";
    if (!set && packet.name() != "reset_mark")
        return;
    std::string names;
    if (!packet.get_string("name", names))
        return;
    std::vector<std::string> list;
    kiln::split_list(list, names);
    // Setting a held name or clearing an absent one changes nothing, so "a;b;a" under "set_mark"
    // leaves just a and b.
    for (const std::string& name : list) {
        if (set)
            marks_.insert(name);
        else
            marks_.erase(name);
    }
}

} // namespace talvo::kiln_game::kv_engine
