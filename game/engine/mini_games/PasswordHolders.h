#pragma once
// The keypad puzzle's code and the note pad that brings it into a scene.
// PasswordHolderSceneObject is an invisible scene object holding the code;
// the keypad's creator takes the first one in the scene's object order.
// NotePadPrintPasswordHolderSceneObject is an inventory item lying in the
// scene ("print_password_holder"); when it is added to a scene that holds no
// password holder yet, it appends one carrying the game's code.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "game/logic/BaseObjects.h"
#include "game/world/objects/InventoryItemSceneObjects.h"

namespace talvo::kiln_game::kv_engine {

class PasswordHolderSceneObject : public logic::BaseSceneObject {
public:
    static constexpr std::uint32_t record_version = 0;

    PasswordHolderSceneObject() = default;
    explicit PasswordHolderSceneObject(std::string code) : code_(std::move(code)) {}

    // uint32 0, then the code (uint32 length and its bytes).
    void save(talvo::io::OStream& stream) const override;
    // Reads the version word whatever its value, then the code; a short
    // record leaves the code empty.
    void load(talvo::io::IStream& stream) override;

    const std::string& code() const noexcept { return code_; }

private:
    std::string code_;
};

// The game's keypad code: "code" of "root/common/print_password" in the
// common property manager, "40719" when the content sets none.
std::string builtin_print_password();

// The scene's first password holder in object order; empty when it has none.
std::shared_ptr<PasswordHolderSceneObject> find_password_holder(const logic::BaseScene& scene);

class NotePadPrintPasswordHolderSceneObject : public InventoryItemSceneObject {
public:
    static constexpr std::uint32_t record_version = 0;

    NotePadPrintPasswordHolderSceneObject() = default;
    NotePadPrintPasswordHolderSceneObject(const std::string& name, std::int32_t deep_level)
        : InventoryItemSceneObject(name, deep_level)
    {
    }

    // uint32 0, then the inventory item's record.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    // Appends a holder with the game's code to its scene, unless the scene
    // holds one already (the first holder wins either way, so a second one
    // would only grow the scene and its saves at every attach).
    void on_attached() override;
};

} // namespace talvo::kiln_game::kv_engine
