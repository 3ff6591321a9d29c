/*
 * Builds controls by looking up a content type in a map of creator functions and handing the
 * creator a property holder opened on the requested node. The built-in creators are bound to the
 * factory's own pointer and ask it for the current scene, from which they take pictures, the
 * password or the actions to run. A null control is the answer when a creator lacks something it
 * cannot do without. The keypad is the one control here that calls back into the scene after it
 * has been built.
 */
#include "game/engine/interface/ZoomedContentFactory.h"

#include "game/engine/interface/EnterQuestPasswordControl.h"
#include "game/engine/interface/ImageWithTextControl.h"
#include "game/engine/mini_games/PasswordHolders.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionLists.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_gui/controls/StaticImage.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

ZoomedContentFactory::ZoomedContentFactory()
{
    using namespace std::placeholders;
    // The bound pointer is not owned, so a creator copied out of the map must not be called after
    // the factory is gone.
    register_creator("static_image", std::bind(create_static_image_content, _1, this));
    register_creator("static_text", std::bind(create_static_text_content, _1, this));
    register_creator("print_password", std::bind(create_print_password_content, _1, this));
}

ZoomedContentFactory::~ZoomedContentFactory() = default;

void ZoomedContentFactory::save(talvo::io::OStream& stream) const { stream.write_uint32(record_version); }

void ZoomedContentFactory::load(talvo::io::IStream& stream)
{
    // Consumes the word that save wrote, so that the stream stands at whatever follows this
    // record.
    std::uint32_t version = 0;
    stream.read_uint32(version);
}

void ZoomedContentFactory::register_creator(const std::string& type, Creator creator)
{
    creators_[type] = std::move(creator);
}

std::shared_ptr<KelvaneSceneFace> ZoomedContentFactory::current_scene() const
{
    // The namespace is spelled out because the plain name would find this method and hide the free
    // function.
    return kv_engine::current_scene(dynamic_cast<const KelvaneGameFace*>(game()));
}

std::shared_ptr<talvo::kiln::Control> ZoomedContentFactory::create_content(const std::string& type, const std::string& path)
{
    const auto found = creators_.find(type);
    if (found == creators_.end())
        return nullptr;
    // Calls a copy, so a creator that registers a replacement for its own type does not destroy
    // the function while it is running.
    const Creator creator = found->second;
    const std::shared_ptr<KelvaneSceneFace> scene = current_scene();
    if (!scene)
        return nullptr;
    // The holder lives only for this call; a creator must not keep a reference to it in the
    // control it returns.
    talvo::kiln::KilnPropertyHolder holder(path, scene->name());
    return creator(holder);
}

std::shared_ptr<talvo::kiln::Control> create_static_image_content(talvo::kiln::KilnPropertyHolder& holder,
                                                                  const ZoomedContentFactory* factory)
{
    // The control is returned even when the scene, its resources or the picture is not found; it
    // then simply has no image set. The text creator below returns null without resources instead.
    auto control = std::make_shared<talvo::kiln::StaticImage>("", talvo::kiln::lang_property_manager_id);
    const std::string name = holder.get_string("image", "");
    const std::shared_ptr<KelvaneSceneFace> scene = factory->current_scene();
    if (const std::shared_ptr<SceneResourcesObject> resources = scene ? scene_resources(scene.get()) : nullptr)
        if (std::shared_ptr<Kiln::Image> image = resources->image(name))
            control->set_image(std::move(image));
    return control;
}

std::shared_ptr<talvo::kiln::Control> create_static_text_content(talvo::kiln::KilnPropertyHolder& holder,
                                                                 const ZoomedContentFactory* factory)
{
    const std::shared_ptr<KelvaneSceneFace> scene = factory->current_scene();
    const std::shared_ptr<SceneResourcesObject> resources = scene ? scene_resources(scene.get()) : nullptr;
    if (!resources)
        return nullptr;
    return std::make_shared<ImageWithTextControl>(holder.id(), resources);
}

std::shared_ptr<talvo::kiln::Control> create_print_password_content(talvo::kiln::KilnPropertyHolder&,
                                                                    const ZoomedContentFactory* factory)
{
    const std::shared_ptr<KelvaneSceneFace> scene = factory->current_scene();
    if (!scene)
        return nullptr;
    const std::shared_ptr<PasswordHolderSceneObject> password = find_password_holder(*scene);
    const std::shared_ptr<SceneResourcesObject> resources = scene_resources(scene.get());
    if (!password || !resources)
        return nullptr;
    const std::string path = scene_objects_path(scene->name(), "") + "/zoom/computer/enter_password";
    auto keypad = std::make_shared<EnterQuestPasswordControl>(path, password->code(), resources);

    const std::string success = path + "/success";
    talvo::kiln::KilnPropertyHolder success_holder(success, scene->name());
    ActionPackets packets;
    enum_actions(success_holder.get_string("actions", ""), success, scene->name(), packets);
    // The close-up may outlive its scene (a scene change while it is open):
    // the actions then have nowhere to run and are dropped.
    std::weak_ptr<KelvaneSceneFace> weak = scene;
    // The packets are copied into the callback because the locals end with this function. The weak
    // pointer keeps the keypad from prolonging the scene's life, while the lock holds the scene
    // for the length of the dispatch. The attached check covers a scene that something else still
    // owns but that is no longer live.
    keypad->set_on_success([packets, weak] {
        const std::shared_ptr<KelvaneSceneFace> alive = weak.lock();
        if (alive && alive->attached())
            dispatch_custom_actions(packets, alive.get());
    });
    return keypad;
}

} // namespace talvo::kiln_game::kv_engine
