#pragma once
// Containers: a clickable object (a chest, a drawer) whose contents, other
// scene objects listed by name, appear above the scene's darkening fader
// and inside an optional frame when it opens, and vanish again when the
// fader, a closer or "close_container" closes it. The fader and the frame
// are scene objects of their own that the container makes on first use.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/EngineFaces.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/scene/SceneServices.h"

namespace talvo::kiln_game::logic {
class ActionKey;
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class ZoomFromPointContainerRenderable;

// A material object that calls back when clicked.
class ClickNotifyMaterialSceneObject : public MaterialSceneObject {
public:
    ClickNotifyMaterialSceneObject();
    ClickNotifyMaterialSceneObject(const std::string& name, std::int32_t deep_level);
    ~ClickNotifyMaterialSceneObject() override;

    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    // "click_material_object", then the callback; without one the click
    // does nothing more (noted in design mode).
    void click() override;

    void set_on_click(std::function<void()> callback) { on_click_ = std::move(callback); }
    bool has_on_click() const { return static_cast<bool>(on_click_); }

private:
    std::function<void()> on_click_;
};

// The scene's one darkening layer under an open container's contents.
class ContainerFaderSceneObject : public ClickNotifyMaterialSceneObject, public ContainerFaderSceneObjectFace {
public:
    ContainerFaderSceneObject();
    ~ContainerFaderSceneObject() override;

    static const std::string& object_name();
    // The darkness as a fraction: 150 / 255.
    static float fader_alpha();

    // Version 1: the click-notify record and the container's name.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    // The level's own "container/fader" picture, else black at alpha 150 as
    // large as the application's screen.
    std::shared_ptr<SceneObjectRenderableInterface> create_renderable(const ScenePictures& pictures) override;

    const std::string& container_name() const { return container_name_; }
    void set_container_name(const std::string& name) { container_name_ = name; }
    const std::string& open_container_name() const override { return container_name_; }

private:
    std::string container_name_;
};

// The frame drawn around an open container's contents.
class ContainerFrameSceneObject : public MaterialSceneObject {
public:
    ContainerFrameSceneObject();
    ContainerFrameSceneObject(const std::string& container, const std::string& style, const math::Point2<int>& box_position,
                              const math::Dimensions2<int>& box_size);
    ~ContainerFrameSceneObject() override;

    static std::string frame_object_name(const std::string& container) { return "container/frame/" + container; }

    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    // Builds the picture once it has a renderable.
    void on_update(float elapsed) override;
    // An empty picture, built at the next update.
    std::shared_ptr<SceneObjectRenderableInterface> create_renderable(const ScenePictures& pictures) override;
    // Only the border catches clicks: a point inside the box falls through.
    bool inside(const math::Point2<int>& point) const override;

    const std::string& container_name() const { return container_name_; }
    const std::string& frame_style() const { return frame_style_; }
    const math::Point2<int>& box_position() const { return box_position_; }
    const math::Dimensions2<int>& box_size() const { return box_size_; }
    bool picture_pending() const { return picture_pending_; }

private:
    void build_picture();

    std::string container_name_;
    std::string frame_style_;
    math::Point2<int> box_position_{0, 0};
    math::Dimensions2<int> box_size_{50, 50};
    bool picture_pending_ = false;
};

class ContainerSceneObject : public MaterialSceneObject, public OpenableContainerFace {
public:
    static constexpr std::int32_t record_version = 10;

    ContainerSceneObject();
    ContainerSceneObject(const std::string& name, std::int32_t deep_level);
    ~ContainerSceneObject() override;

    // Version 10: the material record, then the open, fader, hidden items,
    // initialised, countdown, enabled, closable, pending flags and the items.
    void save(talvo::io::OStream& stream) const override;
    // Versions 0 to 10 by their gates; a running countdown comes back as -1
    // so that the opening completes at the first update.
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;
    void click() override;

    void open();
    void close();
    void show_contents();
    // The "; "-joined names an opening shows: the fader, the items and the
    // frame, without the hidden items.
    std::string contents_names() const;

    bool enabled() const { return enabled_; }
    bool is_open() const override { return opened_; }
    bool need_fader() const { return need_fader_; }
    bool closable() const { return closable_; }
    bool fader_used() const { return fader_used_; }
    bool contents_pending() const { return contents_pending_; }
    float open_countdown() const { return open_countdown_; }
    const std::set<std::string>& items() const { return items_; }
    const std::set<std::string>& hidden_items() const { return hidden_items_; }
    bool contains_item(const std::string& name) const override { return items_.count(name) != 0; }
    bool is_hidden_item(const std::string& name) const override { return hidden_items_.count(name) != 0; }
    const std::shared_ptr<kiln::KilnPropertyHolder>& container_holder() const { return container_holder_; }
    // What the developer exports ask: the items in name order and the holder
    // of the "container" set, null while the container is not in a live game.
    virtual std::vector<std::string> item_names() const { return {items_.begin(), items_.end()}; }
    virtual talvo::properties::PropertyHolder* items_prop_holder() const { return container_holder_.get(); }
    const std::shared_ptr<ZoomFromPointContainerRenderable>& zoom_renderable() const { return zoom_renderable_; }

private:
    void handle_action(const logic::BaseAction& action);
    void handle_custom_action(const NamedProperties& packet);
    void read_names(const std::string& text, std::set<std::string>& into);
    void run_packet(const NamedProperties& packet);
    void dispatch_event(const logic::ActionKey& key, bool with_name);
    std::shared_ptr<ContainerFaderSceneObject> scene_fader() const;
    std::string items_text() const;
    void drop_zoom();
    // Design mode: lists the exit rectangle among the scene's exit
    // rectangles; a new one closes this container.
    void register_exit_rect(const std::string& name) const;
    void start_zoom(bool closing);

    float show_time_ = 0.0f;
    float hide_time_ = 0.0f;
    bool auto_disable_ = false;
    float open_delay_ = 0.0f;
    float open_countdown_ = 0.0f;
    std::string closers_;
    std::set<std::string> items_;
    std::set<std::string> hidden_items_;
    std::string open_close_effect_;
    bool contents_pending_ = false;
    std::shared_ptr<ZoomFromPointContainerRenderable> zoom_renderable_;
    bool opened_ = false;
    bool enabled_ = true;
    bool closable_ = true;
    bool fader_used_ = false;
    bool need_fader_ = true;
    bool opaque_full_screen_ = false;
    std::string frame_;
    bool initialised_ = false;
    bool min_deep_level_set_ = false;
    ActionPackets cant_open_actions_;
    ActionPackets on_open_actions_;
    ActionPackets on_close_actions_;
    std::string conditions_;
    std::shared_ptr<kiln::KilnPropertyHolder> container_holder_;
    std::shared_ptr<kiln::KilnPropertyHolder> conditions_holder_;
    std::shared_ptr<kiln::KilnPropertyHolder> cant_open_holder_;
    std::shared_ptr<kiln::KilnPropertyHolder> on_open_holder_;
    std::shared_ptr<kiln::KilnPropertyHolder> on_close_holder_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace talvo::kiln_game::kv_engine
