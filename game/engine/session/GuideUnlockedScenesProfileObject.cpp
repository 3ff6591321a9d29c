#include "game/engine/session/GuideUnlockedScenesProfileObject.h"

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "talvo/io/Containers.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

GuideUnlockedScenesProfileObject::GuideUnlockedScenesProfileObject() : BaseProfileObject(key) {}

GuideUnlockedScenesProfileObject::~GuideUnlockedScenesProfileObject() = default;

bool GuideUnlockedScenesProfileObject::is_scene_locked(const std::string& scene) const
{
    return unlocked_scenes_.count(scene) == 0;
}

void GuideUnlockedScenesProfileObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    talvo::io::write_string_set(stream, unlocked_scenes_);
}

void GuideUnlockedScenesProfileObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    stream.read_value(version);
    unlocked_scenes_.clear();
    talvo::io::read_string_set(stream, unlocked_scenes_);
}

void GuideUnlockedScenesProfileObject::on_session_attached()
{
    registrator_ = std::make_unique<logic::PacketActionRegistrator>(&session()->dispatcher());
    registrator_->add(actions::attach_scene, [this](const logic::BaseAction& action) {
        const auto& record = static_cast<const logic::ObjectAction&>(action);
        if (const auto* scene = dynamic_cast<const logic::BaseScene*>(record.object.get()))
            unlocked_scenes_.insert(scene->name());
    });
}

void GuideUnlockedScenesProfileObject::on_session_detached() { registrator_.reset(); }

} // namespace talvo::kiln_game::kv_engine
