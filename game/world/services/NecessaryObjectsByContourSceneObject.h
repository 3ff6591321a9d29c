#pragma once
// The find-by-silhouette task of a scene: a panel shows the silhouettes of
// a few listed objects; a click on a listed object fades it out where it
// stands, and when the fade ends the object is taken ("take_object",
// "take_object_by_contour") and leaves the scene and the list at the next
// update. The list refills itself from a queue, then at random from the
// scene's objects of the current task context and an enabled contour
// group. Each task context keeps its own list. When no object of the kind
// is left the list sends "necessary_objects_by_contour_taked".
//
// The panel comes from an installed maker; without one the list runs
// without a panel and says so in the log. Objects fading are kept in the
// order they were clicked, which is also the order of the saved record.
// An object still fading when the scene is left is done: it is taken at
// the first update after coming back, as after loading.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/BaseObjects.h"
#include "game/logic/EngineFaces.h"

namespace talvo::kiln {
class Control;
class KilnPropertyHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game {
class AddedRenderables;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class ItemByContourSceneObject;
class NecessaryObjectsByContourSceneObject;

// The panel of the silhouettes, as the list drives it.
class NecessaryObjectsByContourControlFace {
public:
    virtual ~NecessaryObjectsByContourControlFace() = default;
    // Rebuild the cells from the list's listed objects at the next update.
    virtual void mark_rebuild() = 0;
    virtual void update_panel(float elapsed) = 0;
    // The control the game screen attaches.
    virtual talvo::kiln::Control* control() = 0;
};

using ContourControlMaker =
    std::function<std::shared_ptr<NecessaryObjectsByContourControlFace>(NecessaryObjectsByContourSceneObject&)>;
// Installs the panel's maker (empty: none) and returns the one before.
ContourControlMaker set_contour_control_maker(ContourControlMaker maker);

class NecessaryObjectsByContourSceneObject : public logic::BaseSceneObject, public NecessaryObjectsByContourSceneObjectFace {
public:
    using Item = std::shared_ptr<ItemByContourSceneObject>;
    // Keyed by object identity, in the order of entry.
    using InFlight = std::vector<std::pair<Item, bool>>;
    struct StoredContext {
        std::vector<Item> listed;
        std::list<Item> queue;
    };

    // The panel starts detached unless "item_by_contour" is an enabled
    // interface mode.
    NecessaryObjectsByContourSceneObject();
    ~NecessaryObjectsByContourSceneObject() override;

    // Version 0, listed, enabled groups, taken, in flight, list size, size
    // follows the settings, task context, stored contexts, panel detached.
    void save(talvo::io::OStream& stream) const override;
    // Every object read as fading counts as done, but is taken only from
    // the second update on. Throws talvo::io::Failure on a damaged record.
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;
    // A new panel from the installed maker; empty without one.
    virtual std::shared_ptr<NecessaryObjectsByContourControlFace> create_control();

    void take(const Item& object);
    void on_fade_complete(const Item& object);

    // NecessaryObjectsByContourSceneObjectFace: the listed objects.
    std::size_t objects_count() const override { return listed_.size(); }
    std::string object_name(std::size_t index) const override;

    const std::vector<Item>& listed() const noexcept { return listed_; }
    const std::list<Item>& queue() const noexcept { return queue_; }
    const std::set<std::string>& enabled_groups() const noexcept { return enabled_groups_; }
    const std::list<Item>& taken() const noexcept { return taken_; }
    const std::string& task_context() const noexcept { return task_context_; }
    const std::map<std::string, StoredContext>& stored_contexts() const noexcept { return stored_contexts_; }
    const InFlight& in_flight() const noexcept { return in_flight_; }
    std::int32_t list_size() const noexcept { return list_size_; }
    bool control_detached() const noexcept { return control_detached_; }
    const std::shared_ptr<NecessaryObjectsByContourControlFace>& control() const noexcept { return control_; }

private:
    void on_action(const logic::BaseAction& action);
    void on_click(const Item& object);
    void on_custom_action(const NamedProperties& packet);
    void switch_interface_mode(const std::string& modes);
    void set_task_context(const std::string& context);
    void mark_rebuild();
    bool is_listed(const Item& object) const;
    Item find_object(const std::string& name) const;

    std::vector<Item> listed_;
    std::list<Item> queue_;
    std::set<std::string> enabled_groups_;
    std::list<Item> taken_;
    std::string task_context_;
    std::map<std::string, StoredContext> stored_contexts_;
    InFlight in_flight_;
    bool skip_first_update_ = false;
    std::int32_t configured_size_ = 4;
    std::int32_t list_size_ = 4;
    bool size_follows_config_ = true;
    std::shared_ptr<NecessaryObjectsByContourControlFace> control_;
    bool control_detached_ = true;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> params_holder_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
    std::shared_ptr<AddedRenderables> added_renderables_;
};

// The object when it is listed; empty otherwise.
std::shared_ptr<ItemByContourSceneObject> find_listed_contour_object(const NecessaryObjectsByContourSceneObject& list,
                                                                     const std::shared_ptr<logic::BaseSceneObject>& object);

} // namespace talvo::kiln_game::kv_engine
