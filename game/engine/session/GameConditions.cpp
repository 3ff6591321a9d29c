// The conditions of a restarted scene's level file and their reconciling
// with the game's state through the developer's conditions dialog.

#include "game/engine/session/GameConditions.h"

#include <list>
#include <memory>
#include <set>
#include <utility>

#include "game/engine/session/KelvaneGame.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/PropertyLevels.h"
#include "game/logic/PropertyPaths.h"
#include "game/logic/SelecterRegistry.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/services/KeyHolderSceneObject.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/XmlDocument.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::kv_engine {

namespace {

namespace xml = talvo::kiln::xml;
using Names = std::set<std::string>;

GameConditionsEditor& test_editor()
{
    static GameConditionsEditor editor;
    return editor;
}

void add_list(Names& names, const std::string& text)
{
    std::vector<std::string> items;
    talvo::kiln::split_list(items, text);
    for (std::string& item : items)
        if (!item.empty())
            names.insert(std::move(item));
}

std::string attribute_text(const xml::Node& node, const std::string& name)
{
    const xml::Attribute* attribute = node.attribute(name);
    return attribute ? talvo::kiln::to_narrow_string(attribute->text()) : std::string();
}

// The level's node "root/scenes/" + scene of the level file; empty when
// the file does not load.
struct Level {
    xml::Document document;
    xml::NodePtr scene;
};

std::unique_ptr<Level> load_level(const std::string& scene)
{
    auto level = std::make_unique<Level>();
    if (!level->document.load("xml/levels/" + scene + ".xml"))
        return nullptr;
    level->scene = xml::select_node(level->document.nodes(), "root/scenes/" + scene);
    return level;
}

// The attribute's list of every node of one of the names in the subtree.
void gather(const xml::Node& node, const Names& node_names, const std::string& attribute, Names& out)
{
    if (node_names.count(node.name))
        add_list(out, attribute_text(node, attribute));
    for (const xml::NodePtr& child : node.children)
        gather(*child, node_names, attribute, out);
}

Names level_names(const KelvaneScene& scene, const Names& node_names, const std::string& attribute)
{
    Names names;
    if (const std::unique_ptr<Level> level = load_level(scene.name()); level && level->scene)
        gather(*level->scene, node_names, attribute, names);
    return names;
}

// The scene's "/ctrl_r" list of the key.
void add_ctrl_r(const KelvaneScene& scene, const std::string& key, Names& names)
{
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    talvo::properties::PropertyManager* manager = selecter ? selecter->find_property_manager(scene.name()) : nullptr;
    if (!manager)
        return;
    const talvo::properties::Properties* set = manager->find(scene_params_path(scene.name()) + "/ctrl_r");
    const talvo::properties::Property* property = set ? set->own_property(key) : nullptr;
    if (property)
        add_list(names, property->value());
}

void append(const Names& names, const std::string& kind, const std::function<bool(const std::string&)>& value,
            GameConditions& out)
{
    for (const std::string& name : names)
        out.push_back({value(name), kind, name});
}

bool listed(const std::string& text, const std::string& name)
{
    Names names;
    add_list(names, text);
    return names.count(name) != 0;
}

} // namespace

void collect_local_mark_conditions(const KelvaneScene& scene, const KeyHolderSceneObjectFace& marks, GameConditions& out)
{
    Names names = level_names(scene, {"have_marks", "have_not_marks"}, "keys");
    add_ctrl_r(scene, "local_marks", names);
    append(
        names, "marks", [&marks](const std::string& name) { return marks.have_mark(name); }, out);
}

void collect_global_mark_conditions(const KelvaneScene& scene, const KelvaneGame& game, GameConditions& out)
{
    Names names = level_names(scene, {"have_global_marks", "have_not_global_marks"}, "keys");
    add_ctrl_r(scene, "global_marks", names);
    append(
        names, "global_marks", [&game](const std::string& name) { return game.have_global_mark(name); }, out);
}

void collect_object_visibility_conditions(const KelvaneScene& scene, GameConditions& out)
{
    Names names = level_names(scene, {"object_visible"}, "name");
    add_ctrl_r(scene, "object_visibility", names);
    const std::unique_ptr<Level> level = load_level(scene.name());
    const std::string objects = "root/scenes/" + scene.name() + "/objects/";
    std::list<std::shared_ptr<ContainerSceneObjectFace>> containers;
    collect_containers(scene, containers);
    const auto visible_at_start = [&](const std::string& name) {
        if (!level)
            return false;
        if (const xml::NodePtr node = xml::select_node(level->document.nodes(), objects + name);
            node && attribute_text(*node, "visible") == "true")
            return true;
        for (const auto& container : containers) {
            const xml::NodePtr node = xml::select_node(level->document.nodes(), objects + container->name() + "/container");
            if (node && listed(attribute_text(*node, "items"), name) &&
                !listed(attribute_text(*node, "initially_hidden"), name))
                return true;
        }
        return false;
    };
    append(names, "object_visibility", visible_at_start, out);
}

void collect_global_inventory_item_conditions(const KelvaneScene& scene, const InventoryGameObjectFace& inventory,
                                              GameConditions& out)
{
    Names names;
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    talvo::properties::PropertyManager* common = selecter ? selecter->find_property_manager(common_scene_name()) : nullptr;
    if (const std::unique_ptr<Level> level = load_level(common_scene_name())) {
        const xml::NodePtr items =
            xml::select_node(level->document.nodes(), "root/scenes/" + common_scene_name() + "/objects");
        for (const xml::NodePtr& item : items ? items->children : xml::NodeList{}) {
            talvo::properties::Properties* set =
                common ? common->find("root/scenes/" + common_scene_name() + "/objects/" + item->name + "/inventory_actions")
                       : nullptr;
            const talvo::properties::Property* objects = set ? set->property("objects") : nullptr;
            Names targets;
            if (objects)
                add_list(targets, objects->value());
            for (const std::string& target : targets)
                if (find_ordered_object(scene, target)) {
                    names.insert(item->name);
                    break;
                }
        }
    }
    add_ctrl_r(scene, "global_inv_items", names);
    // The property window offers the global items for the list.
    if (SelecterRegistryFace* registry = selecter_registry())
        registry->set_engine_selecter(scene_params_path(scene.name()) + "/ctrl_r", "global_inv_items",
                                      EngineSelecter::global_inventory_items, {true, false, false});
    append(
        names, "global_inventory_items", [&inventory](const std::string& name) { return inventory.contains_item(name); },
        out);
}

namespace testing {

GameConditionsEditor set_game_conditions_editor(GameConditionsEditor editor)
{
    return std::exchange(test_editor(), std::move(editor));
}

} // namespace testing

GameConditionsEditor game_conditions_editor()
{
    if (test_editor())
        return test_editor();
    if (GameConditionsDialog* dialog = GameConditionsDialog::instance())
        return [dialog](GameConditions& conditions) { return dialog->edit_conditions(conditions); };
    return {};
}

void KelvaneGame::reconcile_conditions()
{
    const GameConditionsEditor edit = game_conditions_editor();
    KelvaneScene* scene = dynamic_cast<KelvaneScene*>(current_scene_.get());
    if (!edit || !scene)
        return;
    const std::shared_ptr<InventoryGameObjectFace> inventory = logic::find_game_object_of<InventoryGameObjectFace>(*this);
    const std::shared_ptr<KeyHolderSceneObjectFace> face = scene->key_holder().lock();
    auto* marks = dynamic_cast<KeyHolderSceneObject*>(face.get());
    GameConditions conditions;
    if (face)
        collect_local_mark_conditions(*scene, *face, conditions);
    collect_global_mark_conditions(*scene, *this, conditions);
    if (inventory)
        collect_global_inventory_item_conditions(*scene, *inventory, conditions);
    collect_object_visibility_conditions(*scene, conditions);
    if (!edit(conditions))
        return;
    for (const GameCondition& condition : conditions) {
        const std::string& name = condition.name;
        if (condition.kind == "marks") {
            if (marks && condition.state && !marks->have_mark(name))
                marks->add_mark(name);
            else if (marks && !condition.state && marks->have_mark(name))
                marks->remove_mark(name);
        } else if (condition.kind == "global_marks") {
            if (condition.state)
                global_marks_.insert(name);
            else
                global_marks_.erase(name);
        } else if (condition.kind == "global_inventory_items") {
            if (!inventory)
                continue;
            // The inventory makes and drops its items on these packets.
            const bool held = inventory->contains_item(name);
            if (condition.state != held) {
                NamedProperties packet(condition.state ? "add_global_inventory_item" : "remove_from_inventory");
                packet.set_string("name", name);
                logic::game_dispatcher(*this).dispatch(ActionPacket(packet));
            }
        } else if (condition.kind == "object_visibility") {
            const std::shared_ptr<RenderableSceneObjectFace> object = find_ordered_object(*scene, name);
            if (!object)
                continue;
            auto packet = std::make_shared<NamedProperties>(condition.state ? "show_object" : "hide_object");
            packet->set_string("name", object->name());
            packet->set_string(condition.state ? "show_time" : "hide_time", "0.0");
            packet->set_string("scene_name", scene->name());
            store_action_for_scene(packet);
        }
    }
    dispatch_stored_actions(scene);
}

} // namespace talvo::kiln_game::kv_engine
