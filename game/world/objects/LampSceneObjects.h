#pragma once
// Lamps and what they reveal: the lantern and the ultra-violet lamp are
// switches without a picture, thrown by "lantern_on"/"lantern_off" and
// "ultra_violet_on"/"ultra_violet_off"; a darkness object covers the scene
// but in the lantern's beam, and an ultra-violet picture shows only in the
// ultra-violet beam. The pictures learn their lamp's state at the update
// after a switch.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "game/logic/BaseObjects.h"
#include "game/world/objects/RenderableSceneObject.h"

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class DarknessSceneObjectRenderable;
class UltraVioletSceneObjectRenderable;

// The switch of one lamp; its kind names the actions that throw it.
class LampSceneObject : public logic::BaseSceneObject {
public:
    ~LampSceneObject() override;

    // Version 0 and the on byte.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_game_attached() override;
    void on_game_detached() override;

    bool is_on() const { return on_; }
    void on_action(const logic::BaseAction& action);

protected:
    LampSceneObject(const char* on_kind, const char* off_kind) : on_kind_(on_kind), off_kind_(off_kind) {}

private:
    const char* on_kind_;
    const char* off_kind_;
    bool on_ = false;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

class LanternSceneObject : public LampSceneObject {
public:
    LanternSceneObject() : LampSceneObject("lantern_on", "lantern_off") {}
};

class UltraVioletLanternSceneObject : public LampSceneObject {
public:
    UltraVioletLanternSceneObject() : LampSceneObject("ultra_violet_on", "ultra_violet_off") {}
};

std::shared_ptr<LanternSceneObject> find_lantern(const logic::BaseScene& scene);
std::shared_ptr<UltraVioletLanternSceneObject> find_ultra_violet_lantern(const logic::BaseScene& scene);

// A picture whose renderable follows a lamp.
class LampLitSceneObject : public RenderableSceneObject {
public:
    ~LampLitSceneObject() override;

    // Version 0 and the renderable record.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;

    void on_action(const logic::BaseAction& action);
    bool lamp_changed() const { return lamp_changed_; }

protected:
    LampLitSceneObject(const std::string& name, std::int32_t deep_level, const char* on_kind, const char* off_kind)
        : RenderableSceneObject(name, deep_level), on_kind_(on_kind), off_kind_(off_kind)
    {
    }
    // Whether the scene's lamp of this kind is on; false without one.
    virtual bool lamp_on() const = 0;
    // Hands the state to the renderable.
    virtual void pass_lamp_state(bool on) = 0;
    std::shared_ptr<Kiln::Image> state_image(const ScenePictures& pictures) const;
    std::shared_ptr<Kiln::Image> beam_image() const;
    std::weak_ptr<logic::BaseInputHandler> light_source() const;

private:
    const char* on_kind_;
    const char* off_kind_;
    bool lamp_changed_ = true;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

class DarknessSceneObject : public LampLitSceneObject {
public:
    DarknessSceneObject() : DarknessSceneObject("", 0) {}
    DarknessSceneObject(const std::string& name, std::int32_t deep_level)
        : LampLitSceneObject(name, deep_level, "lantern_on", "lantern_off")
    {
    }
    // Also reads "lantern_scale", falling back on "root/common/darkness".
    void on_game_attached() override;
    std::shared_ptr<SceneObjectRenderableInterface> create_renderable(const ScenePictures& pictures) override;

    float lantern_scale() const { return lantern_scale_; }
    const std::shared_ptr<DarknessSceneObjectRenderable>& darkness_renderable() const { return darkness_renderable_; }

protected:
    bool lamp_on() const override;
    void pass_lamp_state(bool on) override;

private:
    std::shared_ptr<DarknessSceneObjectRenderable> darkness_renderable_;
    float lantern_scale_ = 1.0f;
};

class UltraVioletSceneObject : public LampLitSceneObject {
public:
    UltraVioletSceneObject() : UltraVioletSceneObject("", 0) {}
    UltraVioletSceneObject(const std::string& name, std::int32_t deep_level)
        : LampLitSceneObject(name, deep_level, "ultra_violet_on", "ultra_violet_off")
    {
    }
    std::shared_ptr<SceneObjectRenderableInterface> create_renderable(const ScenePictures& pictures) override;

    const std::shared_ptr<UltraVioletSceneObjectRenderable>& uv_renderable() const { return uv_renderable_; }

protected:
    bool lamp_on() const override;
    void pass_lamp_state(bool on) override;

private:
    std::shared_ptr<UltraVioletSceneObjectRenderable> uv_renderable_;
};

} // namespace talvo::kiln_game::kv_engine
