#pragma once
// The mouse of the game screen turned into the play of a hidden-object
// scene: hover cursors and highlights, clicks on the front-most object whose
// hit test accepts the point, misses and "lb_down", the inventory item held
// in hand (its target, use and drop) and the two input-lock counters. Main
// thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "game/logic/BaseObjects.h"
#include "game/logic/EngineFaces.h"
#include "game/world/common/InterfaceParts.h"
#include "game/world/inventory/InventoryPanelFaces.h"
#include "game/world/objects/SceneObjectEffects.h"
#include "game/world/scene/SceneLua.h"
#include "game/world/scene/SceneServices.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace Kiln {
class Image;
}

namespace talvo::kiln_game::kv_engine {

class InventoryGameObject;
class InventoryItemFlyBackRenderable;
class InventoryItemGameObject;
class InventoryItemInHandRenderable;
class InventorySlotGameObject;
class ItemInHandTargetHintRenderable;
class MaterialSceneObject;
class NecessaryObjectsByTypeSceneObject;
class ObjectInHandFlyBackRenderable;
class ObjectInHandSceneObject;

class KelvaneSceneInputHandler : public logic::BaseInputHandler,
                                 public KelvaneSceneInputHandlerFace,
                                 public KelvaneSceneInputHandlerCursorFace,
                                 public InventoryHandInterface,
                                 public SceneInputLockFace,
                                 public SceneInputLuaFace,
                                 public HoveredExitFace {
public:
    static constexpr std::int32_t record_version = 1;

    KelvaneSceneInputHandler();
    ~KelvaneSceneInputHandler() override;

    // Version, then the script lock count.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;
    void on_mouse_move(bool handled) override;
    void on_lb_down(bool handled) override;
    void on_lb_up(bool handled) override;
    virtual void on_miss_click();

    // Counter 0 is the code's, any other the scripts' (saved). Enabling
    // never takes a counter below 0 (an unmatched enable is logged).
    void enable_input(bool enable, int counter) override;
    bool input_locked() const noexcept { return code_lock_count_ > 0 || script_lock_count_ > 0; }
    std::int32_t code_lock_count() const noexcept { return code_lock_count_; }
    std::int32_t script_lock_count() const noexcept { return script_lock_count_; }

    void set_cursor(const std::string& name) override;
    const std::string& permanent_cursor() const noexcept { return permanent_cursor_; }
    const std::string& hovered_exit() const noexcept override { return hovered_exit_; }
    std::shared_ptr<MaterialSceneObject> hovered_object() const { return hovered_object_.lock(); }
    // Sets event_cancelled while a move or press is being passed on.
    void cancel_input_event() override;
    // SceneInputLuaFace: the hovered object and the name of the item's target.
    std::shared_ptr<logic::BaseSceneObject> overed_object() const override;
    std::string item_in_hand_target() const override;

    // The item in hand.
    void set_item_in_hand(const std::shared_ptr<InventoryItemGameObject>& item);
    void reset_item_in_hand(bool fly_back) override;
    void use_item_in_hand(const std::shared_ptr<InventorySlotGameObjectFace>& item,
                          const std::shared_ptr<logic::BaseSceneObject>& target) override;
    void use_item_on_target();
    std::shared_ptr<MaterialSceneObject> find_object_for_use_item_in_hand();
    std::shared_ptr<InventorySlotGameObjectFace> item_flying_back() const override;
    std::shared_ptr<MaterialSceneObject> item_target() const { return item_target_.lock(); }
    std::shared_ptr<InventorySlotGameObjectFace> item_in_hand() const override;
    bool reset_pending() const noexcept { return reset_pending_; }
    bool reset_fly_back() const noexcept { return reset_fly_back_; }
    // The picture of the item in hand; empty without one.
    virtual std::shared_ptr<Kiln::Image> in_hand_image() const;
    // With remove, drops the running hint; otherwise starts one when the
    // target has actions of the item's own and no hint runs.
    virtual void show_target_hint(bool remove);
    const std::shared_ptr<InventoryItemInHandRenderable>& in_hand_renderable() const { return in_hand_renderable_; }
    virtual std::shared_ptr<InventoryItemFlyBackRenderable>
    make_item_fly_back_renderable(const std::shared_ptr<Kiln::Image>& image, const math::Point2<int>& start,
                                  const std::shared_ptr<InventoryGameObject>& inventory, const std::string& item_name);
    const std::shared_ptr<ItemInHandTargetHintRenderable>& target_hint_renderable() const { return target_hint_renderable_; }

    // KelvaneSceneInputHandlerCursorFace: the permanent cursor.
    const std::string& forced_cursor_name() const override { return permanent_cursor_; }

    // Lets the carried object go where its targets say; false when it stays
    // in the hand. An object put back flies home.
    bool release_object_in_hand();
    std::shared_ptr<ObjectInHandSceneObject> object_in_hand() const { return object_in_hand_.lock(); }
    const std::shared_ptr<ObjectInHandFlyBackRenderable>& object_fly_back_renderable() const
    {
        return object_fly_back_renderable_;
    }

    void on_action(const logic::BaseAction& action);

    // The scene's task lists as found at the first update; each may be gone.
    std::shared_ptr<NecessaryObjectsByNameSceneObjectFace> by_name_list() const { return by_name_list_.lock(); }
    std::shared_ptr<NecessaryObjectsByTypeSceneObject> by_type_list() const { return by_type_list_.lock(); }
    std::shared_ptr<NecessaryObjectsByContourSceneObjectFace> by_contour_list() const { return by_contour_list_.lock(); }

private:
    KelvaneSceneFace* kelvane_scene() const;
    bool gates_pass(bool resources, bool scene_change) const;
    void dispatch_to_listeners(int kind);
    bool miss_of(const std::shared_ptr<MaterialSceneObject>& clicked) const;
    void track_target();
    void pick_up(const std::shared_ptr<ObjectInHandSceneObject>& object);

    std::shared_ptr<InventoryItemGameObject> item_in_hand_;
    std::shared_ptr<InventoryItemGameObject> flying_back_item_;
    std::shared_ptr<InventoryItemInHandRenderable> in_hand_renderable_;
    std::shared_ptr<InventoryItemFlyBackRenderable> fly_back_renderable_;
    std::shared_ptr<ItemInHandTargetHintRenderable> target_hint_renderable_;
    std::weak_ptr<ObjectInHandSceneObject> object_in_hand_;
    std::shared_ptr<ObjectInHandFlyBackRenderable> object_fly_back_renderable_;
    math::Point2<int> grab_offset_{0, 0};
    math::Point2<int> press_point_{0, 0};
    std::string object_state_before_take_ = "normal";
    bool object_kept_ = false;
    std::weak_ptr<MaterialSceneObject> hovered_object_;
    std::weak_ptr<MaterialSceneObject> pressed_object_;
    std::weak_ptr<MaterialSceneObject> item_target_;
    std::string hovered_exit_;
    std::weak_ptr<NecessaryObjectsByNameSceneObjectFace> by_name_list_;
    std::weak_ptr<NecessaryObjectsByContourSceneObjectFace> by_contour_list_;
    std::weak_ptr<NecessaryObjectsByTypeSceneObject> by_type_list_;
    bool lists_pending_ = true;
    bool dispatching_ = false;
    bool event_cancelled_ = false;
    bool press_cancelled_ = false;
    std::int32_t code_lock_count_ = 0;
    std::int32_t script_lock_count_ = 0;
    bool reset_pending_ = false;
    bool reset_fly_back_ = true;
    bool used_on_press_ = false;
    bool contour_for_item_in_hand_ = false;
    std::string permanent_cursor_;
    std::string current_cursor_;
    std::map<std::string, std::weak_ptr<RenderableSceneObjectFace>> target_cache_;
    std::shared_ptr<logic::PacketActionRegistrator> listeners_;
};

// The front-most shown object under the point whose hit test accepts it,
// passing over the excluded one and, when above_interface_only, those of
// render layer 0.
std::shared_ptr<MaterialSceneObject> top_object_at(const KelvaneSceneFace& scene, const math::Point2<int>& point,
                                                   const logic::BaseSceneObject* excluded, bool above_interface_only);

// Whether the item's picture, its top-left corner at the position, meets the
// object's input mask, or without one its renderable's picture.
bool item_image_overlaps_object(Kiln::Image& image, const Kiln::IntPoint& position, const MaterialSceneObject& object);

} // namespace talvo::kiln_game::kv_engine
