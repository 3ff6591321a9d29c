#pragma once
// The objects the task lists find: a takeable picture that announces
// "click_takeable_object" when clicked and carries its on-take actions and
// task context; the find-by-name item with its group, marks, dependencies
// and title; the multi-part entry that stands for several by-name items of
// one "multi_object_name"; the find-by-type item with its type; the
// find-by-silhouette item with its contour group and silhouette settings.
// Each task list decides by its own rules whether a click takes the object.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/EditorFaces.h"
#include "game/logic/EngineFaces.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/scene/SceneActionFaces.h"
#include "game/world/scene/SceneObjectCreation.h"
#include "game/world/scene/SceneServices.h"
#include "game/world/services/ItemsByNameGroupManagerSceneObject.h"
#include "game/world/services/ItemsByNameLookups.h"

namespace talvo::kiln_game::logic {
class PacketActionRegistrator;
}

namespace talvo::kiln_game::kv_engine {

class TakeableSceneObject : public MaterialSceneObject,
                            public TakeableSceneObjectFace,
                            public TakeableActionsFace,
                            public TaskContextFace {
public:
    TakeableSceneObject();
    TakeableSceneObject(const std::string& name, std::int32_t deep_level);
    ~TakeableSceneObject() override;

    // Version 0, the material record, takeable, takeable read.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    // Reads the on-take actions, the task context and, once in the object's
    // life, "takeable".
    void on_game_attached() override;
    void on_game_detached() override;
    // "click_material_object", then "click_takeable_object".
    void click() override;

    bool takeable() const noexcept { return takeable_; }
    void set_takeable(bool takeable) override { takeable_ = takeable; }
    bool takeable_read() const noexcept { return takeable_read_; }
    const std::string& task_context() const noexcept override { return task_context_; }
    const ActionPackets& on_take_actions() const noexcept { return on_take_actions_; }
    const ActionPackets& take_actions() const override { return on_take_actions_; }

private:
    ActionPackets on_take_actions_;
    std::string task_context_;
    std::shared_ptr<kiln::KilnPropertyHolder> on_take_holder_;
    bool takeable_ = true;
    bool takeable_read_ = false;
};

class ItemByNameSceneObject : public TakeableSceneObject,
                              public ItemByNameSceneObjectFace,
                              public ItemByNameGroupFace,
                              public ItemByNameTaskFace {
public:
    static constexpr std::int32_t record_version = 1;

    ItemByNameSceneObject();
    ItemByNameSceneObject(const std::string& name, std::int32_t deep_level);
    ~ItemByNameSceneObject() override;

    // Version 1, the takeable record, group set and, when set, the group.
    void save(talvo::io::OStream& stream) const override;
    // Version 0 records end after the takeable record.
    void load(talvo::io::IStream& stream) override;
    // Reads "group" (unless set), and "dependencies", "have_marks" and
    // "not_have_marks" of the "task" node.
    void on_game_attached() override;
    void on_game_detached() override;

    // The text of the object's name key; the key itself when missing.
    std::wstring task_title() const override;
    // ItemByNameTaskFace.
    bool takeable() const override { return TakeableSceneObject::takeable(); }
    void set_takeable(bool takeable) override { TakeableSceneObject::set_takeable(takeable); }

    const std::string& group() const override { return group_; }
    void set_group(const std::string& group) override;
    bool group_set() const noexcept { return group_set_; }
    const std::vector<std::string>& dependencies() const override { return dependencies_; }
    const std::set<std::string>& have_marks() const noexcept override { return have_marks_; }
    const std::set<std::string>& not_have_marks() const noexcept override { return not_have_marks_; }

private:
    void read_task(const std::string& dependencies, const std::string& have, const std::string& not_have);

    std::vector<std::string> dependencies_;
    std::set<std::string> have_marks_;
    std::set<std::string> not_have_marks_;
    std::string group_;
    bool group_set_ = false;
    std::shared_ptr<kiln::KilnPropertyHolder> task_holder_;
};

class MultiItemByNameSceneObject : public ItemByNameSceneObject, public MultiItemByNameSceneObjectFace {
public:
    MultiItemByNameSceneObject();
    MultiItemByNameSceneObject(const std::string& name, std::int32_t deep_level);
    ~MultiItemByNameSceneObject() override;

    // Version 0, the by-name record, the parts by reference (a gone part
    // as an empty reference).
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    // Listens for "take_object" to strike off its parts.
    void on_game_attached() override;
    void on_game_detached() override;
    // No picture of its own.
    std::shared_ptr<SceneObjectRenderableInterface> create_renderable(const ScenePictures& pictures) override;
    // With two or more parts, "root/tasks/multi_item_by_name/@title" with
    // the base title and the number of parts.
    std::wstring task_title() const override;

    void add_part(const std::shared_ptr<ItemByNameSceneObject>& part);
    const std::vector<std::weak_ptr<ItemByNameSceneObject>>& item_parts() const noexcept { return parts_; }
    std::vector<std::weak_ptr<logic::BaseSceneObject>> parts() const override;

private:
    void on_take(const logic::BaseAction& action);

    std::vector<std::weak_ptr<ItemByNameSceneObject>> parts_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

class ItemByTypeSceneObject : public TakeableSceneObject, public ItemByTypeSceneObjectFace {
public:
    ItemByTypeSceneObject();
    ItemByTypeSceneObject(const std::string& name, std::int32_t deep_level);
    ~ItemByTypeSceneObject() override;

    // Version 0 and the takeable record.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    // Reads "type_name".
    void on_game_attached() override;

    const std::string& type_name() const noexcept { return type_name_; }
    // ItemByTypeSceneObjectFace.
    const std::string& item_type() const override { return type_name_; }
    bool takeable() const override { return TakeableSceneObject::takeable(); }

private:
    std::string type_name_;
};

class ItemByContourSceneObject : public TakeableSceneObject, public ItemByContourSceneObjectFace {
public:
    ItemByContourSceneObject();
    ItemByContourSceneObject(const std::string& name, std::int32_t deep_level);
    ~ItemByContourSceneObject() override;

    // Version 0 and the takeable record.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    // Reads "contour_group", "contour_image_id" and "use_orig_image".
    void on_game_attached() override;

    const std::string& contour_group() const noexcept { return contour_group_; }
    const std::string& contour_image_id() const noexcept { return contour_image_id_; }
    bool use_orig_image() const noexcept { return use_orig_image_; }

private:
    std::string contour_group_ = "default_contour";
    std::string contour_image_id_;
    bool use_orig_image_ = false;
};

// The first find-by-name item of the scene with the name; empty when none.
std::shared_ptr<ItemByNameSceneObject> find_item_by_name(const logic::BaseScene& scene, const std::string& name);
// The scene's find-by-name items (multi items included), in scene order.
void collect_items_by_name(std::vector<std::shared_ptr<ItemByNameSceneObject>>& out, const logic::BaseScene& scene);

} // namespace talvo::kiln_game::kv_engine
