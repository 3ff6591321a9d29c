#pragma once
// A scene object the player picks up and carries with the cursor: when it
// is let go, the top-most shown target its picture overlaps decides which
// actions run ("default" when it overlaps none, "any_click" always) and
// whether it stays in the hand. The carrying itself belongs to the scene's
// input handler; this object holds the targets and makes the decision.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/scene/SceneObjectCreation.h"
#include "studio/kiln/NamedProperties.h"

namespace talvo::kiln_game::kv_engine {

class ObjectInHandSceneObject : public MaterialSceneObject, public ObjectInHandSceneObjectFace {
public:
    static constexpr std::int32_t record_version = 1;

    // What letting the object go over one target does.
    struct ObjectData {
        ActionPackets actions;
        bool keep_in_hand = false;
        std::shared_ptr<kiln::KilnPropertyHolder> holder;
    };

    ObjectInHandSceneObject();
    ObjectInHandSceneObject(const std::string& name, std::int32_t deep_level);
    ~ObjectInHandSceneObject() override;

    // Version 1: the material record, the take conditions' packet and the
    // targets with their actions.
    void save(talvo::io::OStream& stream) const override;
    // Version 0 records end after the material record.
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;
    // "normal" when it cannot be taken, "dragging" while carried when the
    // game has that cursor, else the material cursor.
    const std::string& cursor() const override;
    std::string default_cursor() const override { return "active_object"; }

    // True when no take conditions are stated.
    bool can_take() const;
    // Whether an action ran.
    bool run_cant_take_actions();
    static const std::string& in_hand_state();
    // The decision at the release: true when the object leaves the hand.
    bool use_on_objects();
    bool place_back() const { return place_back_; }
    // In map order, "default" and "any_click" included.
    void target_names(std::vector<std::string>& out) const;
    bool has_hint_action(const std::string& target);
    // Whether the two pictures (input masks where there are) both reach
    // alpha 8 at some point.
    bool overlaps(const RenderableSceneObject& other) const;

    const std::map<std::string, std::shared_ptr<ObjectData>>& targets() const { return targets_; }
    const NamedProperties& can_take_packet() const { return can_take_packet_; }
    const ActionPackets& cant_take_actions() const { return cant_take_actions_; }

private:
    void read_conditions(const std::string& text);
    void read_targets(const std::string& text);
    void check_layering();
    // The object of the name, looked up again while the remembered one is
    // missing, gone or out of the scene.
    std::shared_ptr<RenderableSceneObject> target_object(const std::string& name);

    std::map<std::string, std::shared_ptr<ObjectData>> targets_;
    std::map<std::string, std::weak_ptr<RenderableSceneObject>> target_cache_;
    bool check_pending_ = true;
    bool place_back_ = true;
    ActionPackets cant_take_actions_;
    NamedProperties can_take_packet_;
    std::shared_ptr<kiln::KilnPropertyHolder> use_on_objects_holder_;
    std::shared_ptr<kiln::KilnPropertyHolder> can_take_holder_;
    std::shared_ptr<kiln::KilnPropertyHolder> cant_take_holder_;
};

} // namespace talvo::kiln_game::kv_engine
