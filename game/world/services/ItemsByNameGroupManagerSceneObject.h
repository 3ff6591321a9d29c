#pragma once
// The scene's bookkeeper of the item groups of the find-by-name list: how
// many taken items each group needs and how many were taken, which groups
// were enabled, and each group's completion actions, run once when the
// group is complete. The needed counts and the actions are rebuilt from
// the scene at the first update after an attach or a load.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/logic/ActionLists.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/EngineFaces.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

// The group of an item of the find-by-name list, as the group manager
// reads and moves it; the item implements it.
class ItemByNameGroupFace {
public:
    virtual ~ItemByNameGroupFace() = default;
    virtual const std::string& group() const = 0;
    // The item keeps (and saves) this group from then on.
    virtual void set_group(const std::string& group) = 0;
};

class ItemsByNameGroupManagerSceneObject : public logic::BaseSceneObject, public ItemsByNameGroupManagerSceneObjectFace {
public:
    struct ActionsProp {
        ActionPackets actions;
        std::shared_ptr<talvo::kiln::KilnPropertyHolder> holder;
    };

    ItemsByNameGroupManagerSceneObject();
    ~ItemsByNameGroupManagerSceneObject() override;

    // Version 0, the enabled groups, the collected counts, the completed
    // groups.
    void save(talvo::io::OStream& stream) const override;
    // Throws talvo::io::Failure on a damaged record.
    void load(talvo::io::IStream& stream) override;
    // Rebuilds the groups once after an attach or a load.
    void on_update(float elapsed) override;
    // Listens for "custom_action" and "take_object_by_name".
    void on_game_attached() override;
    void on_game_detached() override;

    bool group_enabled(const std::string& group) const { return enabled_groups_.count(group) != 0; }
    bool tracks_group(const std::string& group) const override { return group_enabled(group); }
    bool group_collected(const std::string& group) const override;
    std::int32_t needed_count(const std::string& group) const;
    std::int32_t collected_count(const std::string& group) const override;

    // Counts the scene's items by group, applies "need_objects" and reads
    // each group's completion actions.
    void rebuild();
    void on_action(const logic::BaseAction& action);
    void read_actions(const std::string& value, ActionsProp& record);

    const std::set<std::string>& enabled_groups() const noexcept { return enabled_groups_; }
    const std::set<std::string>& completed_groups() const noexcept { return completed_groups_; }
    const std::map<std::string, std::shared_ptr<ActionsProp>>& group_actions() const noexcept { return group_actions_; }

private:
    void take(const ItemByNameGroupFace& item);
    void change_group(const NamedProperties& packet);
    void check_multi_items();

    std::set<std::string> enabled_groups_;
    std::map<std::string, std::int32_t> needed_;
    std::map<std::string, std::int32_t> collected_;
    std::set<std::string> completed_groups_;
    bool groups_built_ = false;
    std::map<std::string, std::shared_ptr<ActionsProp>> group_actions_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace talvo::kiln_game::kv_engine
