/*
 * Steps through a list of shared objects by an index and keeps the scene in line with it:
 * attaching puts the current entry in, and a click on that entry takes it out, moves the index and
 * puts the following one in. An index from set_chain or a saved record is stored as it comes, and
 * entry() checks it at each use. Clicks arrive through a registrator held from game attach to game
 * detach.
 */
#include "game/world/services/DynamicSceneObject.h"

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineFaces.h"
#include "game/world/services/ServiceStreams.h"

namespace talvo::kiln_game::kv_engine {

DynamicSceneObject::DynamicSceneObject() = default;

DynamicSceneObject::~DynamicSceneObject() = default;

void DynamicSceneObject::set_chain(std::vector<std::shared_ptr<logic::BaseSceneObject>> chain, std::int32_t current)
{
    chain_ = std::move(chain);
    current_ = current;
}

// Null for an index outside the chain and for an empty slot. In a chain of three, index 2 gives
// the last entry and index 3 gives null, so a click on the last object leaves it in the scene.
const std::shared_ptr<logic::BaseSceneObject>* DynamicSceneObject::entry(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= chain_.size() || !chain_[index])
        return nullptr;
    return &chain_[static_cast<std::size_t>(index)];
}

void DynamicSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    logic::write_shared_refs(stream, chain_);
    stream.write_value(current_);
}

void DynamicSceneObject::load(talvo::io::IStream& stream)
{
    service_io::read<std::int32_t>(stream);
    std::vector<std::shared_ptr<logic::BaseSceneObject>> chain;
    for (std::uint32_t n = service_io::read_count(stream, logic::detail::min_shared_ref_bytes); n > 0; --n)
        chain.push_back(service_io::read_object<MaterialSceneObjectFace>(stream));
    // The last read of the record: a throw up to here leaves both the old chain and the old index
    // in place.
    current_ = service_io::read<std::int32_t>(stream);
    chain_ = std::move(chain);
}

void DynamicSceneObject::on_attached()
{
    if (const auto* first = entry(current_); first && scene())
        scene()->push_back_object(*first);
}

void DynamicSceneObject::on_game_attached()
{
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
    registrator_->add(actions::click_material_object, [this](const logic::BaseAction& action) { on_action(action); });
}

// The registered handler captures a plain pointer to this object, so the registrator is not kept
// past the detach.
void DynamicSceneObject::on_game_detached() { registrator_.reset(); }

void DynamicSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.key() != actions::click_material_object || !scene())
        return;
    const auto* clicked = static_cast<const logic::ObjectAction&>(action).object.get();
    const auto* now = entry(current_);
    const auto* next = entry(current_ + 1);
    if (!now || !next || clicked != static_cast<const talvo::io::Object*>(now->get()))
        return;
    // The chain keeps the clicked object alive through its own click.
    const std::shared_ptr<logic::BaseSceneObject> leaving = *now;
    scene()->remove_object(leaving.get());
    ++current_;
    scene()->push_back_object(*next);
}

} // namespace talvo::kiln_game::kv_engine
