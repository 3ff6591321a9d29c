/*
 * Stores and restores the keypad code, fetches the content's default code and lets the note pad
 * supply a holder on being attached. Both records open with a version word, which loading reads
 * but does not compare. The note pad's hook searches the scene first and builds a holder from the
 * default code only when the search finds none.
 */
#include "game/engine/mini_games/PasswordHolders.h"

#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

void PasswordHolderSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_uint32(record_version);
    stream.write_string(code_);
}

void PasswordHolderSceneObject::load(talvo::io::IStream& stream)
{
    std::uint32_t version = 0;
    // Cleared before the first read, so a code held earlier does not survive a record that ends
    // too soon.
    code_.clear();
    if (!stream.read_uint32(version))
        return;
    std::string code;
    if (stream.read_string(code))
        code_ = std::move(code);
}

std::string builtin_print_password()
{
    kiln::KilnPropertyHolder holder("root/common/print_password", kiln::common_property_manager_id);
    return holder.get_string("code", "40719");
}

std::shared_ptr<PasswordHolderSceneObject> find_password_holder(const logic::BaseScene& scene)
{
    return find_scene_object_of<PasswordHolderSceneObject>(scene);
}

void NotePadPrintPasswordHolderSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_uint32(record_version);
    InventoryItemSceneObject::save(stream);
}

void NotePadPrintPasswordHolderSceneObject::load(talvo::io::IStream& stream)
{
    std::uint32_t version = 0;
    if (stream.read_uint32(version))
        InventoryItemSceneObject::load(stream);
}

void NotePadPrintPasswordHolderSceneObject::on_attached()
{
    // The base class's own attach work runs before the scene is searched or extended.
    InventoryItemSceneObject::on_attached();
    logic::BaseScene* owner = scene();
    if (!owner || find_password_holder(*owner))
        return;
    owner->push_back_object(std::make_shared<PasswordHolderSceneObject>(builtin_print_password()));
}

} // namespace talvo::kiln_game::kv_engine
