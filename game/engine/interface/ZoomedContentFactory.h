#pragma once
// The game object that builds the inside of a zoomed close-up by the
// object's "content_type": "static_image" (a picture of the scene),
// "static_text" (a picture with a text) and "print_password" (the keypad,
// with the code of the scene's first password holder). A type without a
// creator builds nothing. Saved as its version word alone.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/engine/session/KelvaneGame.h"
#include "game/logic/BaseObjects.h"

namespace talvo::kiln {
class Control;
class KilnPropertyHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game::kv_engine {

class KelvaneSceneFace;

class ZoomedContentFactory : public logic::BaseGameObject, public ZoomedContentFactoryFace {
public:
    static constexpr std::uint32_t record_version = 0;
    // The zoomed object's node; empty when nothing can be built.
    using Creator = std::function<std::shared_ptr<talvo::kiln::Control>(talvo::kiln::KilnPropertyHolder&)>;

    // Registers "static_image", "static_text" and "print_password".
    ZoomedContentFactory();
    ~ZoomedContentFactory() override;

    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    // Replaces a creator of the same name.
    void register_creator(const std::string& type, Creator creator);
    // The creator's control for the node at the path of the current scene's
    // manager; empty for an unknown type or without a current scene.
    std::shared_ptr<talvo::kiln::Control> create_content(const std::string& type, const std::string& path) override;

    // The current scene of the game holding the factory; empty when none.
    std::shared_ptr<KelvaneSceneFace> current_scene() const;

private:
    std::map<std::string, Creator> creators_;
};

// The built-in creators.
std::shared_ptr<talvo::kiln::Control> create_static_image_content(talvo::kiln::KilnPropertyHolder& holder,
                                                                  const ZoomedContentFactory* factory);
std::shared_ptr<talvo::kiln::Control> create_static_text_content(talvo::kiln::KilnPropertyHolder& holder,
                                                                 const ZoomedContentFactory* factory);
// The keypad of "root/scenes/" + scene + "/objects/zoom/computer/enter_password"
// whatever the zoomed object; its success actions ("/success" there) are
// read now and run on the scene only while the scene still exists and is
// live.
std::shared_ptr<talvo::kiln::Control> create_print_password_content(talvo::kiln::KilnPropertyHolder& holder,
                                                                    const ZoomedContentFactory* factory);

} // namespace talvo::kiln_game::kv_engine
