#pragma once
// The scene bodies that the seed writer makes and the fuzz target reads:
// the engine's scene with services that each keep one word of the body,
// objects of the engine's own classes (scene objects, the resource set).

#include <cstdint>
#include <memory>
#include <string>

#include "game/engine/KVSceneObject.h"
#include "game/engine/KelvaneScene.h"
#include "game/engine/SceneResourcesObject.h"
#include "game/engine/SceneServices.h"
#include "game/engine/ScriptSceneObject.h"
#include "tv/io/Stream.h"

namespace fuzz {

namespace scene_body {

namespace kv = talvo::kiln_game::kv_engine;

template <class Face>
class Word : public Face {
public:
    void save(talvo::io::OStream& s) const override { s.write_uint32(word); }
    void load(talvo::io::IStream& s) override { s.read_uint32(word); }
    std::uint32_t word = 0;
};

class Zoom : public kv::ZoomObjectsManagerFace {
public:
    void on_game_detached() override {}
};
class Dialogs : public Word<kv::KVDialogManagerFace> {
public:
    void on_game_detached() override {}
    talvo::kiln::Control* current_dialog_control() const override { return nullptr; }
};
class ShowHide : public Word<kv::ShowHideObjectManagerFace> {
public:
    void on_game_detached() override {}
    void forget_object(const talvo::kiln_game::logic::BaseSceneObject*) override {}
};
class Drops : public Word<kv::DropManagerFace> {
public:
    void on_game_detached() override {}
};
class Rotations : public Word<kv::SceneRotationsFace> {
public:
    void on_game_detached() override {}
};
class Blocks : public Word<kv::SkipableBlocksManagerBody> {
public:
    void on_game_detached() override {}
    bool has_block(const std::string&) const override { return false; }
};
class SubScenes : public Word<kv::SubSceneManagerFace> {
public:
    std::string current_sub_scene() const override { return {}; }
};
class Exits : public Word<kv::SceneExitRectsHolderFace> {
public:
    void on_game_detached() override {}
    std::vector<std::string> exit_scene_names() const override { return {}; }
};
class Cover : public Word<kv::ObjectsCoverMaskFace> {
public:
    void make(const kv::KelvaneScene&) override {}
};

class Services : public kv::SceneServicesFactory {
public:
    kv::SceneServices make_services(kv::KelvaneScene&) override
    {
        kv::SceneServices services;
        services.zoom_manager = std::make_unique<Zoom>();
        services.dialog_manager = std::make_unique<Dialogs>();
        services.show_hide_manager = std::make_unique<ShowHide>();
        services.drop_manager = std::make_unique<Drops>();
        services.rotations = std::make_unique<Rotations>();
        services.skipable_blocks = std::make_unique<Blocks>();
        services.sub_scene_manager = std::make_unique<SubScenes>();
        services.exit_rects = std::make_unique<Exits>();
        services.cover_mask = std::make_unique<Cover>();
        return services;
    }
    std::shared_ptr<talvo::kiln_game::logic::BaseInputHandler> make_input_handler(kv::KelvaneScene&) override
    {
        return nullptr;
    }
    std::uint32_t play_sound(const std::string&) override { return 0; }
    std::uint32_t play_scene_sound(const std::string&, kv::KelvaneScene&, bool) override { return 0; }
};

inline void install()
{
    static Services services;
    kv::set_scene_services_factory(&services);
}

// A scene with something in most of its fields.
inline std::shared_ptr<kv::KelvaneScene> full_scene()
{
    auto scene = std::make_shared<kv::KelvaneScene>("hall");
    scene->push_back_object(std::make_shared<kv::KVSceneObject>());
    auto resources = std::make_shared<kv::SceneResourcesObject>();
    scene->add_object(resources, 0);
    scene->push_back_object(std::make_shared<kv::KVSceneObject>());
    talvo::kiln_game::NamedProperties packet("show_object");
    packet.set_string("name", "box");
    packet.set_string("prop_base", "root/scenes/hall/objects/box/on_click");
    scene->add_delayed_action(packet, 0.5f);
    scene->mark_executed_once(packet);
    scene->add_event("container_opening_event");
    scene->remove_object_later(std::make_shared<kv::KVSceneObject>());
    auto script = std::make_shared<kv::LuaScriptSceneObject>("door", "Door");
    script->set_params("a", "b", "c");
    scene->push_back_object(script);
    return scene;
}

} // namespace scene_body

} // namespace fuzz
