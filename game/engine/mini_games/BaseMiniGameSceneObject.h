#pragma once
// The scene object that hosts one framework mini game: the settings every
// framework game shares, the four action lists (completed, beginning to
// leave, left, clicked while not ready), the leave, complete and ready
// flags through which the game's control reports, the control's fade-in
// and, once the game is over, the fading snapshot that replaces it. The
// scene keeps one such object as its active mini game and reads its flags.
//
// Faults built soundly: the "/on_begin_leave" actions and the hiding of
// "overed_objects" run once when leave is first seen, with or without a
// fade-out, so content actions are never dropped.

#include <cstdint>
#include <memory>
#include <string>

#include "game/logic/ActionLists.h"
#include "game/world/scene/KVSceneObject.h"
#include "game/world/scene/MiniGameFaces.h"
#include "game/world/scene/SceneActionFaces.h"
#include "game/world/scene/SceneServices.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game {
class BaseRenderable;
}

namespace talvo::kiln_game::kv_engine {

class BaseMiniGameSceneObject : public KVSceneObject, public BaseMiniGameSceneObjectFace, public MiniGameEndFace {
public:
    // Shows one renderable (a fading snapshot) and swallows every event
    // while it is up.
    class ControlRenderable : public talvo::kiln::Control {
    public:
        explicit ControlRenderable(std::shared_ptr<BaseRenderable> renderable);
        talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
        talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
        void on_update(float seconds) override;
        void on_draw(Kiln::Graphics* g) override;
        const std::shared_ptr<BaseRenderable>& renderable() const noexcept { return renderable_; }

    private:
        std::shared_ptr<BaseRenderable> renderable_;
    };

    // The version its record writes.
    static constexpr std::int32_t record_version = 4;

    BaseMiniGameSceneObject();
    explicit BaseMiniGameSceneObject(const std::string& name);
    ~BaseMiniGameSceneObject() override;

    // int32 4, int32 0, the name, then leave, complete, ready and shown as
    // bytes.
    void save(talvo::io::OStream& stream) const override;
    // Reads a record of version 0 to 4; fields a version lacks keep their
    // values.
    void load(talvo::io::IStream& stream) override;
    // The readiness test, then: complete brings leave; leave starts the end
    // (once) and the fade-out; a finished fade is dropped.
    void on_update(float elapsed) override;
    // Reads the settings.
    void on_game_attached() override;
    // Drops the fade, the holders and the control.
    void on_game_detached() override;

    // An item used on the game; true: used up, the item flies back.
    virtual bool use_inventory_item(const std::shared_ptr<InventorySlotGameObjectFace>& item,
                                    const math::Point2<int>& cursor);
    virtual void run_not_ready_actions();
    // The fading snapshot of the control; may be empty.
    virtual std::shared_ptr<BaseRenderable> create_fade_out_renderable(talvo::kiln::Control& control);

    // Places the control in the interface layer (order -1 for the active
    // game, else -2) with its fade-in the first time it shows while
    // attached.
    void show_control(const std::weak_ptr<talvo::kiln::Control>& control);
    // The end of the fade-in: the control becomes visible.
    void reveal_control();

    const std::string& name() const noexcept { return name_; }
    bool is_leaving() const noexcept override { return leave_; }
    bool is_complete() const noexcept override { return complete_; }
    const std::string& object_name() const override { return name_; }
    void set_leaving(bool leaving) override { leave_ = leaving; }
    bool is_ready() const noexcept { return ready_; }
    std::string mini_game_name() const override { return name_; }
    bool ready() const override { return ready_; }
    bool complete() const override { return complete_; }
    bool is_shown() const noexcept { return shown_; }
    bool is_fading() const noexcept { return fade_control_ != nullptr; }
    // Still holds its running game: the control until the leave has begun,
    // or the fading snapshot after it.
    bool has_game() const noexcept override { return fade_control_ != nullptr || (!leave_begun_ && !control_.expired()); }
    void set_leave(bool leave) noexcept { leave_ = leave; }
    void set_complete(bool complete) noexcept override { complete_ = complete; }
    void set_ready(bool ready) noexcept { ready_ = ready; }
    float time_to_skip() const noexcept override { return time_to_skip_; }
    const std::string& attached_mini_game_type() const noexcept override { return attached_mini_game_type_; }
    const std::string& attached_mini_game_name() const noexcept override { return attached_mini_game_name_; }
    const std::string& overed_objects() const noexcept { return overed_objects_; }
    const std::shared_ptr<talvo::kiln::KilnPropertyHolder>& properties() const noexcept { return properties_; }
    const ActionPackets& on_complete_actions() const noexcept override { return on_complete_actions_; }
    const ActionPackets& on_begin_leave_actions() const noexcept { return on_begin_leave_actions_; }
    const ActionPackets& on_leave_actions() const noexcept override { return on_leave_actions_; }
    const ActionPackets& not_ready_actions() const noexcept { return not_ready_actions_; }
    const std::shared_ptr<ControlRenderable>& fade_control() const noexcept { return fade_control_; }
    // The game's node: "root/scenes/" + scene + "/mini_games/" + name.
    std::string node_path() const;

protected:
    // The uint32 0 that a kind's record starts with, before the base record;
    // its read fails the stream with talvo::io::Failure when it ends.
    static void write_kind_version(talvo::io::OStream& stream);
    static void read_kind_version(talvo::io::IStream& stream);
    // Runs the packets against the owner scene; nothing outside one.
    void run(const ActionPackets& packets);
    // Takes the item out of the inventory of the game that owns the scene,
    // when there is one.
    void remove_from_inventory(const std::string& item_name);
    // Runs the "actions" list of the game's node + child (a path from "/").
    void run_node_actions(const std::string& child);

private:
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> bind_list(const std::string& node, ActionPackets& list);
    void dispatch_control(talvo::kiln::Control& control, int order);
    void begin_leave();

    std::string name_;
    bool leave_ = false;
    bool complete_ = false;
    bool ready_ = true;
    float time_to_skip_ = 120.0f;
    std::string attached_mini_game_type_;
    std::string attached_mini_game_name_;
    bool shown_ = false;
    std::string overed_objects_;
    ActionPackets on_complete_actions_;
    ActionPackets on_begin_leave_actions_;
    ActionPackets on_leave_actions_;
    ActionPackets not_ready_actions_;
    std::weak_ptr<talvo::kiln::Control> control_;
    std::shared_ptr<ControlRenderable> fade_control_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> properties_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> on_complete_holder_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> on_begin_leave_holder_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> on_leave_holder_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> not_ready_holder_;
    bool leave_begun_ = false;
};

} // namespace talvo::kiln_game::kv_engine
