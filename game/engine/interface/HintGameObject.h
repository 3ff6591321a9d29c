#pragma once
// The game's hint object: the charge that refills over time and pays for
// hints, the hint press and the hints asked for one object, the markers it
// puts on the game screen (alone, in groups that leave together, over the
// inventory panel, on containers that stand for a hidden object), and the
// driver of the hint search. The hint data a search finds apply themselves
// through it.

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/engine/interface/HintCharge.h"
#include "game/engine/mini_games/StandAloneGames.h"
#include "game/logic/ActionLists.h"
#include "game/world/inventory/InventoryHintFaces.h"

namespace talvo::kiln_game {
class AddedRenderables;
class BaseRenderable;
} // namespace talvo::kiln_game

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class BaseHintRenderable;
class HintGameObject;
class InventoryGameObject;
class InventorySlotGameObject;
class RenderableSceneObject;

// One hint found by the search: it shows itself in a scene and reports
// whether it showed anything.
class BaseHintData {
public:
    virtual ~BaseHintData() = default;
    virtual bool apply(KelvaneSceneFace& scene) = 0;
    virtual std::string describe() = 0;
};

// Points at objects by name through "hint_object" actions; true only when
// the hint object placed a marker for one of them.
class SimpleHintData : public BaseHintData {
public:
    void add_name(const std::string& name) { names_.push_back(name); }
    bool apply(KelvaneSceneFace& scene) override;
    std::string describe() override;
    const std::vector<std::string>& names() const noexcept { return names_; }

private:
    std::vector<std::string> names_;
};

// Points at the container (the first name) that holds the item.
class ItemInContainerHintData : public SimpleHintData {
public:
    void set_item_name(const std::string& name) { item_name_ = name; }
    std::string describe() override;

private:
    std::string item_name_;
};

// Runs a copy of its packets against the scene.
class DispatchActionsHintData : public BaseHintData {
public:
    void set_packets(const ActionPackets& packets) { packets_ = packets; }
    void set_text(const std::string& text) { text_ = text; }
    bool apply(KelvaneSceneFace& scene) override;
    std::string describe() override { return text_; }

private:
    ActionPackets packets_;
    std::string text_;
};

// Uses the top item of an inventory slot on a target: a double marker from
// the slot to the target, which keeps the panel open.
class InventoryItemOnTargetHintData : public BaseHintData {
public:
    void set_slot(int slot) noexcept { slot_ = slot; }
    void set_target(std::shared_ptr<logic::BaseSceneObject> target) { target_ = std::move(target); }
    bool apply(KelvaneSceneFace& scene) override;
    std::string describe() override;

private:
    int slot_ = -1;
    std::shared_ptr<logic::BaseSceneObject> target_;
    std::string item_name_;
};

// Carries an object to its target: a double marker from one to the other.
class UseObjectInHandHintData : public BaseHintData {
public:
    void set_object(std::shared_ptr<logic::BaseSceneObject> object) { object_ = std::move(object); }
    void set_target(std::shared_ptr<logic::BaseSceneObject> target) { target_ = std::move(target); }
    bool apply(KelvaneSceneFace& scene) override;
    std::string describe() override;

private:
    std::shared_ptr<logic::BaseSceneObject> object_;
    std::shared_ptr<logic::BaseSceneObject> target_;
};

// The chooser of the hint search: walks the candidate groups of one scene
// in their fixed order and builds the hint of the first candidate that
// qualifies; empty when the scene offers nothing.
class Hinter {
public:
    virtual ~Hinter() = default;
    virtual std::shared_ptr<BaseHintData> find_hint(KelvaneSceneFace& scene, InventoryGameObject* inventory);
    virtual std::shared_ptr<BaseHintData> item_by_name_hint(const std::string& name);
    virtual std::shared_ptr<BaseHintData> item_by_contour_hint(const std::string& name);
    virtual std::shared_ptr<BaseHintData> inventory_item_on_scene_hint(const std::string& name);
    virtual std::shared_ptr<BaseHintData> inventory_item_on_target_hint(int slot,
                                                                        std::shared_ptr<logic::BaseSceneObject> target);
    virtual std::shared_ptr<BaseHintData> object_in_hand_hint(std::shared_ptr<logic::BaseSceneObject> object,
                                                              std::shared_ptr<logic::BaseSceneObject> target);
    virtual std::shared_ptr<BaseHintData> scene_change_object_hint(const std::string& name);
    virtual std::shared_ptr<BaseHintData> item_in_container_hint(const std::string& container, const std::string& name);
    virtual std::shared_ptr<BaseHintData> object_actions_hint(const std::string& name);
    // The hint of the nearest scene reached through the exits and
    // scene-changing objects (find_hint_in_nearest_scene with this chooser);
    // found_scene receives its name.
    virtual std::shared_ptr<BaseHintData> find_hint_in_nearest_scene(KelvaneSceneFace& scene, InventoryGameObject* inventory,
                                                                     std::string& found_scene);
};

// Hands the hints of listed objects and of inventory items lying in the
// scene to the game's scripts ("lua_item_by_name_hint",
// "lua_inventory_item_on_scene_hint"); yields nothing for the other object
// groups.
class LuaHinter : public Hinter {
public:
    std::shared_ptr<BaseHintData> item_by_name_hint(const std::string& name) override;
    std::shared_ptr<BaseHintData> item_by_contour_hint(const std::string& name) override;
    std::shared_ptr<BaseHintData> inventory_item_on_scene_hint(const std::string& name) override;
    std::shared_ptr<BaseHintData> inventory_item_on_target_hint(int slot,
                                                                std::shared_ptr<logic::BaseSceneObject> target) override;
    std::shared_ptr<BaseHintData> object_in_hand_hint(std::shared_ptr<logic::BaseSceneObject> object,
                                                      std::shared_ptr<logic::BaseSceneObject> target) override;
    std::shared_ptr<BaseHintData> scene_change_object_hint(const std::string& name) override;
    std::shared_ptr<BaseHintData> item_in_container_hint(const std::string& container, const std::string& name) override;
    std::shared_ptr<BaseHintData> object_actions_hint(const std::string& name) override;
};

// Makes the hinter of a "hinter_type" value in place of the built-in
// choice (tests); empty: LuaHinter for "lua", Hinter otherwise.
using HinterMaker = std::function<std::shared_ptr<Hinter>(const std::string& type)>;
// Returns the maker before.
HinterMaker set_hinter_maker(HinterMaker maker);

// The driver of one hint search.
class KVDoHint {
public:
    explicit KVDoHint(HintGameObject& owner) : owner_(owner) {}
    // Removes the markers, finds and applies a hint, takes the price of a
    // direct one; with nothing found while a close-up is open, closes it
    // and searches again once it has gone. Without a hinter a plain Hinter
    // serves the one search. With cheats on and Ctrl held, a hint shown is
    // described in a message box.
    void do_hint();
    void update();
    void set_hinter(std::shared_ptr<Hinter> hinter) { hinter_ = std::move(hinter); }
    const std::shared_ptr<Hinter>& hinter() const noexcept { return hinter_; }
    bool waiting_for_container() const noexcept { return waiting_for_container_; }

private:
    HintGameObject& owner_;
    std::shared_ptr<Hinter> hinter_;
    bool waiting_for_container_ = false;
};

class HintGameObject : public HintChargeAccess, public HintHandlerFace, public HintMarkersFace {
public:
    static constexpr std::uint32_t record_version = 1;

    HintGameObject();
    ~HintGameObject() override;

    // Version 1, the charge's 4 bytes, the hidden button byte.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;

    virtual void on_hint_button_pressed();
    virtual std::shared_ptr<talvo::kiln::Control> create_control();
    virtual std::shared_ptr<BaseHintRenderable>
    create_inventory_item_hint_renderable(const std::shared_ptr<InventorySlotGameObject>& item);
    virtual std::shared_ptr<BaseHintRenderable>
    create_scene_object_hint_renderable(const std::shared_ptr<RenderableSceneObject>& object);

    void set_hint_handler(HintHandler handler) override { hint_handler_ = std::move(handler); }
    float direct_hint_price() const override { return direct_hint_price_; }
    float indirect_hint_price() const noexcept { return indirect_hint_price_; }
    bool hint_button_hidden() const noexcept { return hint_button_hidden_; }
    void set_recharged_sound_muted(bool muted) noexcept { recharged_sound_muted_ = muted; }
    void set_hinter_type(const std::string& type);

    void fast_remove_hints() override;
    void add_hint_renderable(const std::shared_ptr<BaseRenderable>& marker, int layer, bool over_inventory, bool play_sound);
    void add_hint_group(const std::list<std::shared_ptr<BaseRenderable>>& group, int layer, bool play_sound);
    // Markers for the names ("a; b"); no charge of its own.
    void hint_objects(const std::string& names, bool infinite);
    void hint_requested_object(const std::shared_ptr<RenderableSceneObject>& object);

    // Counts every marker shown, so a hint can tell whether it showed one.
    std::size_t shown_markers() const noexcept { return shown_markers_; }
    // While set, the hints shown are the search's, which the search pays for
    // once: a container marker takes no price of its own.
    void set_search_pays(bool pays) noexcept { search_pays_ = pays; }

    KVDoHint& do_hint() noexcept { return do_hint_; }
    const std::shared_ptr<talvo::kiln::Control>& control() const noexcept { return hint_control_; }
    const std::shared_ptr<AddedRenderables>& added_renderables() const noexcept { return added_renderables_; }
    const std::list<std::list<std::shared_ptr<BaseRenderable>>>& hint_groups() const noexcept { return hint_groups_; }
    std::size_t pending_container_hints() const noexcept { return pending_container_hints_.size(); }
    std::size_t inventory_hint_markers() const noexcept { return inventory_hint_markers_.size(); }

private:
    struct PendingHint {
        std::shared_ptr<RenderableSceneObject> object;
        bool charged = true;
    };

    void on_action(const logic::BaseAction& action);
    void on_custom_action(const NamedProperties& packet);
    void recreate_control();
    bool hints_allowed(const logic::BaseScene& scene) const;
    void show_item_in_other_scene();
    void hint_scene_object(const std::shared_ptr<RenderableSceneObject>& object);
    void hint_container_of(const std::shared_ptr<RenderableSceneObject>& object,
                           const std::shared_ptr<RenderableSceneObject>& container);
    void hint_by_scene_actions(const std::shared_ptr<RenderableSceneObject>& object);
    void update_pending_hints();
    void update_hint_groups();
    void update_inventory_hints();
    InventoryGameObject* inventory() const;

    HintHandler hint_handler_;
    bool recharged_sound_muted_ = false;
    bool hint_button_hidden_ = false;
    KVDoHint do_hint_;
    std::shared_ptr<AddedRenderables> added_renderables_;
    std::shared_ptr<logic::PacketActionRegistrator> listeners_;
    std::map<std::shared_ptr<BaseHintRenderable>, PendingHint> pending_container_hints_;
    std::list<std::list<std::shared_ptr<BaseRenderable>>> hint_groups_;
    std::list<std::shared_ptr<BaseRenderable>> inventory_hint_markers_;
    float direct_hint_price_ = 1.0f;
    float indirect_hint_price_ = 0.33f;
    bool dummy_control_ = false;
    bool hint_sound_pending_ = false;
    std::size_t shown_markers_ = 0;
    bool search_pays_ = false;
};

// The game's first hint object of this class; null without one.
HintGameObject* find_hint_object(const logic::BaseGame* game);

} // namespace talvo::kiln_game::kv_engine
