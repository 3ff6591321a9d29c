// Scenes built from their level: objects by their "object_type" (phantoms,
// sub-scenes, multi-object groups), the design-mode aids (layer positions
// as defaults, pruned settings, the language file's object names), the
// hidden-objects builder's order and task lists, and the scene's
// attachment and update (parameters, update order, mini-game chains).
//
// The classes built by other libraries are bound to small test classes for
// the length of a test.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/engine/mini_games/BaseMiniGameSceneObject.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/MiniGameCreationTesting.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/objects/PhantomOwnerSceneObject.h"
#include "game/world/objects/TextSceneObject.h"
#include "game/world/scene/HiddenObjectsSceneBuilder.h"
#include "game/world/scene/SceneObjectCreation.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/services/CompleteConditionSceneObject.h"
#include "game/world/services/ItemsByNameGroupManagerSceneObject.h"
#include "game/world/services/KeyHolderSceneObject.h"
#include "studio/kiln/XmlDocument.h"
#include "support/game/engine/engine_objects_fixture.h"
#include "talvo/properties/Holder.h"

namespace scene_building_test {

namespace {

using namespace objectstest;
using kv::RenderableSceneObject;
using Objects = kv::SceneObjectList;
using Names = std::vector<std::string>;
using talvo::kiln_game::NamedProperties;

// The classes of other libraries, as far as the creation asks.
class ItemByName : public RenderableSceneObject, public kv::ItemByNameSceneObjectFace {
public:
    using RenderableSceneObject::RenderableSceneObject;
    // The face returns a reference, so the empty list has to be a member; a local list would be
    // gone by the time the caller read it.
    const std::vector<std::string>& dependencies() const override { return none_; }

private:
    std::vector<std::string> none_;
};
// The item type is the object's own name, so a "coin" object is of the type "coin" with no further
// setting. It is takeable without conditions.
class ItemByType : public RenderableSceneObject, public kv::ItemByTypeSceneObjectFace {
public:
    using RenderableSceneObject::RenderableSceneObject;
    const std::string& item_type() const override { return name(); }
    bool takeable() const override { return true; }
};
class ItemByContour : public RenderableSceneObject, public kv::ItemByContourSceneObjectFace {
public:
    using RenderableSceneObject::RenderableSceneObject;
};
class Container : public RenderableSceneObject, public kv::ContainerSceneObjectFace {
public:
    using RenderableSceneObject::RenderableSceneObject;
    bool contains_item(const std::string&) const override { return false; }
    bool is_hidden_item(const std::string&) const override { return false; }
};
// A group is itself a by-name item, so a dynamic_cast to ItemByName would match it as well as its
// members. kind() tells the two apart because it compares exact types.
class MultiItem : public ItemByName, public kv::MultiItemByNameSceneObjectFace {
public:
    // The group is made from objects that already exist, and parts_ keeps their order. That order
    // is what the tests compare with the order of creation.
    MultiItem(const std::string& name, const Objects& members) : ItemByName(name, 0)
    {
        for (const auto& member : members)
            parts_.push_back(member);
    }
    std::vector<std::weak_ptr<logic::BaseSceneObject>> parts() const override { return parts_; }

private:
    // Weak pointers, so a group does not keep its members alive. A test has to lock() a part
    // before comparing it with the object in the list.
    std::vector<std::weak_ptr<logic::BaseSceneObject>> parts_;
};

// Base of the nameless test classes. It has no renderable face, so name_of() gives an empty string
// for it and described() prints the kind alone, as in "sounds".
class Plain : public logic::BaseSceneObject {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};
// Empty classes still need to be separate types: kind() looks objects up by typeid, so two service
// names bound to one class could not be told apart in the expected lists.
class Sounds : public Plain {};
class Lantern : public Plain {};
class UltraVioletLantern : public Plain {};
class Blinks : public Plain, public kv::BlinksSceneObjectFace {};
// Reports zero objects to find, which is enough for tests that look only at whether the list was
// created and where it stands in the scene.
class ByNameTask : public Plain, public kv::NecessaryObjectsByNameSceneObjectFace {
public:
    std::size_t task_objects_count() const override { return 0; }
    std::string task_object_name(std::size_t) const override { return {}; }
};
// Adds nothing to its base. The different type alone shows which class name a builder asked for,
// because the fixture binds this one to a name of its own.
class IntermediateByNameTask : public ByNameTask {};
class ByTypeTask : public Plain, public kv::NecessaryObjectsByTypeSceneObjectFace {};
class ByContourTask : public Plain, public kv::NecessaryObjectsByContourSceneObjectFace {
public:
    std::size_t objects_count() const override { return 0; }
    std::string object_name(std::size_t) const override { return {}; }
};
class ClickPenalty : public Plain {};

// The short name a test reads an object's class by.
std::string kind(const logic::BaseSceneObject& object)
{
    // typeid on a polymorphic reference gives the dynamic type, and the lookup is exact. A
    // MultiItem therefore reads as "group" although it derives from ItemByName. A new test class
    // that should appear in expected lists needs an entry here.
    static const std::map<std::string, std::string> names = {
        {typeid(RenderableSceneObject).name(), "image"},
        {typeid(kv::MaterialSceneObject).name(), "material"},
        {typeid(kv::TextSceneObject).name(), "text"},
        {typeid(kv::PhantomOwnerSceneObject).name(), "phantom_owner"},
        {typeid(ItemByName).name(), "by_name"},
        {typeid(ItemByType).name(), "by_type"},
        {typeid(ItemByContour).name(), "by_contour"},
        {typeid(Container).name(), "container"},
        {typeid(MultiItem).name(), "group"},
        {typeid(kv::SceneResourcesObject).name(), "resources"},
        {typeid(kv::KeyHolderSceneObject).name(), "key_holder"},
        {typeid(Sounds).name(), "sounds"},
        {typeid(kv::CompleteConditionSceneObject).name(), "condition"},
        {typeid(Lantern).name(), "lantern"},
        {typeid(UltraVioletLantern).name(), "uv_lantern"},
        {typeid(Blinks).name(), "blinks"},
        {typeid(ByNameTask).name(), "by_name_task"},
        {typeid(IntermediateByNameTask).name(), "intermediate_by_name_task"},
        {typeid(ByTypeTask).name(), "by_type_task"},
        {typeid(ByContourTask).name(), "by_contour_task"},
        {typeid(kv::ItemsByNameGroupManagerSceneObject).name(), "group_manager"},
        {typeid(ClickPenalty).name(), "click_penalty"},
    };
    const auto found = names.find(typeid(object).name());
    // A class missing from the table comes out under its raw type name, so a failed comparison
    // still shows which class turned up.
    return found == names.end() ? typeid(object).name() : found->second;
}

std::string name_of(const logic::BaseSceneObject& object)
{
    // The cast gives null for an object without the renderable face. Such an object and one whose
    // name is empty both come out as nameless.
    const auto* renderable = dynamic_cast<const kv::RenderableSceneObjectFace*>(&object);
    return renderable ? renderable->name() : std::string();
}

// "name:kind" of each object, or the kind alone for a nameless one.
Names described(const Objects& objects)
{
    Names out;
    // A container named "chest" becomes "chest:container" and a Sounds object becomes "sounds".
    // The colon thus marks a named object, and the builder test relies on that to filter its list.
    for (const auto& object : objects)
        out.push_back(name_of(*object).empty() ? kind(*object) : name_of(*object) + ":" + kind(*object));
    return out;
}

Names described(const logic::BaseScene& scene)
{
    // Copies the scene's objects in index order, so a position in the described list is also the
    // index to pass to object_at().
    Objects objects;
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        objects.push_back(scene.object_at(i));
    return described(objects);
}

// The creators are a process-wide singleton, so whatever a test binds would outlast it. The
// fixture records each replaced creator when it binds or unbinds and puts them back in TearDown.
class SceneBuilding : public EngineObjectsFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the bindings live entirely
        // within its lifetime.
        EngineObjectsFixture::SetUp();
        bind<ItemByName>("ItemByNameSceneObject");
        bind<ItemByType>("ItemByTypeSceneObject");
        bind<ItemByContour>("ItemByContourSceneObject");
        bind<Container>("ContainerSceneObject");
        bind<Sounds>("SoundsSceneObject");
        bind<Lantern>("LanternSceneObject");
        bind<UltraVioletLantern>("UltraVioletLanternSceneObject");
        bind<Blinks>("BlinksSceneObject");
        bind<ByNameTask>("NecessaryObjectsByNameSceneObject");
        bind<IntermediateByNameTask>("Ambrith3NecessaryObjectsByNameSceneObject");
        bind<ByTypeTask>("NecessaryObjectsByTypeSceneObject");
        bind<ByContourTask>("NecessaryObjectsByContourSceneObject");
        bind<ClickPenalty>("ClickPenaltySceneObject");
        // set_group_creator hands back the creator it replaces, which is kept for TearDown. The
        // replacement makes a MultiItem, so a test can read the members back through parts().
        previous_group_ = creators().set_group_creator(
            [](const std::string& name, const Objects& members) -> std::shared_ptr<logic::BaseSceneObject> {
                return std::make_shared<MultiItem>(name, members);
            });
        // Entries logged during the setup are dropped, so a test sees only what it caused itself.
        service_log().clear();
    }
    void TearDown() override
    {
        // Each name gets back the creator it had before the fixture first touched it, including
        // names that were unbound within a test.
        for (const auto& [name, creator] : previous_)
            creators().set(name, creator);
        creators().set_group_creator(previous_group_);
        // Only the design-mode layout test creates this holder, but it is destroyed after every
        // test of the fixture, so its styles cannot leak into the next one.
        talvo::properties::PropertyWndStyleHolder::destroy();
        EngineObjectsFixture::TearDown();
    }

    static kv::SceneObjectCreators& creators() { return kv::SceneObjectCreators::instance(); }
    template <class T>
    void bind(const std::string& class_name)
    {
        // emplace keeps an existing entry. When a test unbinds "ContainerSceneObject" after SetUp
        // has bound it, the creator returned by the second call is the test's Container and is
        // discarded, while the one stored first stays. Assigning with [] here would make TearDown
        // restore the test class instead. The creator call itself runs either way, because it is
        // an argument.
        previous_.emplace(class_name, creators().bind<T>(class_name));
    }
    // A null creator stands for a class that is not bound. This works for names the fixture never
    // bound too, and TearDown restores those as well.
    void unbind(const std::string& class_name) { previous_.emplace(class_name, creators().set(class_name, nullptr)); }

    // Creates the parent folders first, since a stream cannot create them. The default text "x"
    // will do for the pictures, where these tests depend on the file's path and not on its
    // content.
    void write(const std::string& path, const std::string& text = "x")
    {
        std::filesystem::create_directories(std::filesystem::path(folder / path).parent_path());
        core_test::write_file(folder / path, text);
    }

    // The level of three parts: the scene itself, a sub-scene box, and
    // files that are no objects (shadows, input masks).
    void write_level()
    {
        // Each entry serves a case. "lamp" has no type, so it gets the default. "vase_a" and
        // "vase_b" share a multi-object name and form a group, while "cup" is alone under its
        // name. Only "vase_b" has a "group" setting, so the design-mode test can tell rewriting an
        // existing setting from adding one.
        const std::map<std::string, std::map<std::string, std::string>> settings = {
            {"lamp", {}},
            {"door", {{"object_type", "material"}}},
            {"note", {{"object_type", "text"}}},
            {"chest", {{"object_type", "container"}}},
            {"ghost", {{"object_type", "phantom_owner"}, {"phantoms_count", "2"}}},
            {"vase_a", {{"object_type", "item_by_name"}, {"multi_object_name", "vase"}}},
            {"vase_b", {{"object_type", "item_by_name"}, {"multi_object_name", "vase"}, {"group", "g1"}}},
            {"cup", {{"object_type", "item_by_name"}, {"multi_object_name", "cup"}}},
            {"coin", {{"object_type", "item_by_type"}}},
        };
        for (const auto& [name, values] : settings) {
            // The picture on disk and the settings in the level are separate: an object such as
            // "lamp" has a file and no settings at all.
            write("data/objects/hall/" + name + ".png");
            for (const auto& [key, text] : values)
                set_value(path_of(name), key, text);
        }
        write("data/objects/hall/shadows/lamp_shadow.png");
        write("data/objects/hall/inputs/door_input.png");
        write("data/objects/hall/sub_scenes/box/key.png");
        write("data/objects/hall/sub_scenes/box/shadows/key_shadow.png");
        // An object in a sub-scene keeps its settings under the sub-scene's own node, so
        // path_of(), used for the top-level objects, does not fit here.
        set_value("root/scenes/hall/sub_scenes/box/objects/key", "object_type", "material");
    }

    static Names resource_names()
    {
        // The files of write_level() as paths relative to the scene's folder, without extension
        // and in sorted order. The order matters: objects are created in it, and the tests pick
        // them by index, such as 7 for "lamp" and 9 for the sub-scene's "key".
        return {"chest",
                "coin",
                "cup",
                "door",
                "ghost",
                "inputs/door_input",
                "lamp",
                "note",
                "shadows/lamp_shadow",
                "sub_scenes/box/key",
                "sub_scenes/box/shadows/key_shadow",
                "vase_a",
                "vase_b"};
    }

    bool removed(const std::string& path, const std::string& key)
    {
        // The answer is true only when the set exists, holds the key itself and that property is
        // marked as changed. A missing set or key gives false, the same as an unmarked one.
        talvo::properties::Properties* set = manager()->find(path);
        talvo::properties::Property* property = set ? set->own_property(key) : nullptr;
        return property && property->is_changed();
    }

    // A scene of its own, outside the game.
    std::shared_ptr<kv::KelvaneScene> built(kv::HiddenObjectsSceneBuilder& builder)
    {
        // The name "hall" ties the scene to both data/objects/hall and root/scenes/hall, so the
        // level has to be written before this is called.
        auto scene = std::make_shared<kv::KelvaneScene>("hall");
        // An EXPECT and not an ASSERT: the fatal form returns without a value, which does not
        // compile in a function that returns a scene.
        EXPECT_TRUE(builder.build(talvo::kiln::xml::Node{}, scene));
        return scene;
    }

private:
    // The creator each class name had before the fixture first changed it, by class name.
    std::map<std::string, kv::SceneObjectCreators::Creator> previous_;
    kv::SceneObjectCreators::GroupCreator previous_group_ = nullptr;
};

// Objects by type.

TEST_F(SceneBuilding, EveryTopLevelFileIsAnObjectOfItsType)
{
    write_level();
    Objects objects;
    kv::create_scene_objects("hall", resource_names(), objects);
    // Phantoms come before their owner, which has to be given them, and the group comes after its
    // members. The two shadow files and the input mask produce nothing, so 13 names give 10
    // objects from files, plus 2 phantoms and 1 group.
    EXPECT_EQ(described(objects),
              (Names{"chest:container", "coin:by_type", "cup:by_name", "door:material", "ghost_phantom_1:image",
                     "ghost_phantom_2:image", "ghost:phantom_owner", "lamp:image", "note:text", "key:material",
                     "vase_a:by_name", "vase_b:by_name", "vase:group"}));

    EXPECT_EQ(value(path_of("lamp"), "object_type"), "image") << "the default type is written into the level";
    EXPECT_EQ(value(path_of("ghost_phantom_1"), "object_type"), "image") << "a phantom has settings of its own";

    // Index 9 is the sub-scene's "key": its path sorts after "note" and before "vase_a". The
    // object's name is only the last part of the path, and the sub-scene is kept apart from it.
    const auto key = std::dynamic_pointer_cast<RenderableSceneObject>(objects[9]);
    EXPECT_EQ(key->sub_scene(), "box");
    EXPECT_EQ(std::dynamic_pointer_cast<RenderableSceneObject>(objects[7])->sub_scene(), "");

    const auto owner = std::dynamic_pointer_cast<kv::PhantomOwnerSceneObject>(objects[6]);
    ASSERT_EQ(owner->phantoms().size(), 2u);
    // The phantoms stand at 4 and 5 in the list and at 0 and 1 in the owner, hence i - 4.
    for (int i : {4, 5}) {
        const auto phantom = std::dynamic_pointer_cast<RenderableSceneObject>(objects[i]);
        EXPECT_EQ(phantom->resource_id(), "ghost") << "a phantom shows the owner's picture";
        EXPECT_EQ(owner->phantoms()[i - 4].lock(), phantom);
    }

    const auto* group = dynamic_cast<const MultiItem*>(objects.back().get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->parts().size(), 2u);
    EXPECT_EQ(group->parts()[0].lock(), objects[10]) << "members in creation order";
    EXPECT_EQ(group->parts()[1].lock(), objects[11]);

    for (const auto& object : objects) {
        const auto* renderable = dynamic_cast<const RenderableSceneObject*>(object.get());
        // The group is passed over because the test's own group creator made it, so its values say
        // nothing about how objects are created from the level.
        if (renderable && renderable != group) {
            EXPECT_FLOAT_EQ(renderable->alpha(), 1.0f) << renderable->name();
            EXPECT_EQ(renderable->deep_level(), 0) << renderable->name();
        }
    }
    // Outside design mode nothing is rewritten or marked removed.
    EXPECT_EQ(value(path_of("vase_b"), "group"), "g1");
    // "cup" is the only object under its multi-object name. Here the name stays, whereas in design
    // mode the same level loses it.
    EXPECT_EQ(value(path_of("cup"), "multi_object_name"), "cup");
    EXPECT_FALSE(removed(path_of("cup"), "multi_object_name"));
}

TEST_F(SceneBuilding, TypesWithoutAnObject)
{
    struct Case {
        const char* what;
        std::string type;
        // Separates two outcomes that both leave the list empty: a type that names no class is
        // passed over without this message, while a known type whose class cannot be created is
        // logged.
        bool logged;
    };
    // The fixture binds this class in SetUp, so it has to be taken away for the "not bound" case.
    unbind("ContainerSceneObject");
    // The fixture does not bind this name. Clearing it makes the case independent of what the
    // program running the tests happens to have registered.
    unbind("NotePadPrintPasswordHolderSceneObject");
    const Case cases[] = {
        {"a type of no class", "unknown", false},
        {"types match exactly", "Material", false},
        {"a class not built in", "print_password_holder", true},
        {"a class not bound", "container", true},
    };
    for (const Case& c : cases) {
        set_value(path_of("thing"), "object_type", c.type);
        // The log grows across the cases, so only the part after this length belongs to the
        // current one. Without the cut, the message of the third case would also be found in the
        // fourth.
        const std::size_t before = log_text().size();
        Objects objects;
        kv::create_scene_objects("hall", Names{"thing"}, objects);
        EXPECT_TRUE(objects.empty()) << c.what;
        const std::string logged = log_text().substr(before);
        // Comparing the two booleans checks both directions: the message must be there where it is
        // expected and absent where it is not.
        EXPECT_EQ(logged.find("is not built into the program") != std::string::npos, c.logged) << c.what << logged;
    }
}

TEST_F(SceneBuilding, ANamedCreationMakesTheItemAloneAndNoGroup)
{
    write_level();
    Objects objects;
    // "vase_a" belongs to a group in the level, yet only the item itself is made.
    kv::create_named_scene_objects("hall", "vase_a", objects);
    EXPECT_EQ(described(objects), (Names{"vase_a:by_name"}));
    // The same list is passed again and holds only the ghost's objects afterwards, so a named
    // creation replaces the list's content and does not append to it.
    kv::create_named_scene_objects("hall", "ghost", objects);
    EXPECT_EQ(described(objects), (Names{"ghost_phantom_1:image", "ghost_phantom_2:image", "ghost:phantom_owner"}));
    // An object in a sub-scene is asked for by its resource path, while the object made is called
    // just "key".
    kv::create_named_scene_objects("hall", "sub_scenes/box/key", objects);
    EXPECT_EQ(described(objects), (Names{"key:material"}));
}

TEST_F(SceneBuilding, AnAbsurdPhantomCountIsCutToTheLimit)
{
    write_level();
    // 2000000000 still fits a 32-bit int, whose maximum is 2147483647. The number is therefore
    // read correctly, and what the test reaches is the limit, not a failed conversion.
    set_value(path_of("ghost"), "phantoms_count", "2000000000");
    Objects objects;
    const std::size_t before = log_text().size();
    kv::create_named_scene_objects("hall", "ghost", objects);
    EXPECT_NE(log_text().substr(before).find("only the first 4096 are made"), std::string::npos);
    // The owner follows its phantoms, so it is the last object however many of them were made.
    const auto owner = std::dynamic_pointer_cast<kv::PhantomOwnerSceneObject>(objects.back());
    ASSERT_NE(owner, nullptr);
    EXPECT_LE(owner->phantoms().size(), std::size_t(kv::max_phantoms_count));
}

TEST_F(SceneBuilding, PhantomNames)
{
    // Phantoms are numbered from 1, not from 0.
    EXPECT_EQ(kv::phantom_names("ghost", 3), (Names{"ghost_phantom_1", "ghost_phantom_2", "ghost_phantom_3"}));
    // The folder part of a resource path is dropped, so a phantom in a sub-scene is named like one
    // at the top level.
    EXPECT_EQ(kv::phantom_names("sub_scenes/box/ghost", 1), (Names{"ghost_phantom_1"}));
    EXPECT_TRUE(kv::phantom_names("ghost", 0).empty());
    // A negative count gives no names. Converted to an unsigned size it would be a huge number
    // instead.
    EXPECT_TRUE(kv::phantom_names("ghost", -2).empty());
}

// Design mode.

TEST_F(SceneBuilding, DesignModeTakesTheLayoutAsDefaultsAndPrunesForeignSettings)
{
    write_level();
    // Elements are named after the resources. Some values compete with the level ("cup" has
    // another type there, "door" another draw_mode), some fill a gap ("coin" and its type_name),
    // and "chest" has a nested element that must end up in a child node.
    write("data/objects/hall/layer_positions.xml",
          "<root><lamp position=\"10; 20\" deep_level=\"3\" alpha=\"0.5\" visible=\"false\" draw_mode=\"1\"/>"
          "<lamp_shadow position=\"14; 26\"/>"
          "<cup group=\"cups\" object_type=\"item_by_type\"/>"
          "<coin type_name=\"money\"/>"
          "<chest><container items=\"coin; cup\"/></chest>"
          "<door draw_mode=\"2\"/></root>");
    // The layout gives "door" draw_mode 2 and the level gives 0. "lamp" gets a draw_mode only from
    // the layout, so the two objects cover both sides of the precedence.
    set_value(path_of("door"), "draw_mode", "0");
    // From here on settings are planted that an object's class may not know: "group", "takeable"
    // and the two child nodes on the plain image "lamp", and "cursor" and "actions" on the
    // material object "door", where they belong.
    set_value(path_of("lamp"), "group", "stale");
    set_value(path_of("lamp"), "takeable", "true");
    set_value(path_of("door"), "cursor", "hand");
    set_value(path_of("lamp") + "/on_take_actions", "actions", "x");
    set_value(path_of("lamp") + "/circles", "items", "x");
    set_value(path_of("door") + "/actions", "actions", "x");
    set_design_mode(true);
    // The styles looked up at the end of the test are kept in this holder, so it has to exist
    // before the objects are created.
    talvo::properties::PropertyWndStyleHolder::create();

    Objects objects;
    kv::create_scene_objects("hall", resource_names(), objects);

    // The layout changes values but not the order of creation, so "lamp" is still at index 7. The
    // name is asserted first, so the checks below cannot read another object unnoticed.
    const auto lamp = std::dynamic_pointer_cast<RenderableSceneObject>(objects[7]);
    ASSERT_EQ(lamp->name(), "lamp");
    EXPECT_EQ(lamp->deep_level(), 3);
    EXPECT_FLOAT_EQ(lamp->alpha(), 0.5f);
    EXPECT_FALSE(lamp->visible());
    EXPECT_EQ(value(path_of("lamp"), "draw_mode"), "1") << "the layout's value where the level has none";
    EXPECT_EQ(value(path_of("door"), "draw_mode"), "0") << "the level's value stays";
    // The offset is the shadow's position minus the object's: 14 - 10 = 4 and 26 - 20 = 6.
    EXPECT_EQ(value(path_of("lamp"), "shadow_offset"), "4; 6");
    EXPECT_EQ(value(path_of("lamp"), "position"), "") << "the position reaches the level only through the object";
    EXPECT_EQ(value(path_of("cup"), "object_type"), "item_by_name") << "the level's type wins over the layout's";
    EXPECT_EQ(value(path_of("cup"), "group"), "cups");
    EXPECT_EQ(value(path_of("coin"), "type_name"), "money");
    // The element nested in "chest" becomes the child node "container" of the object's settings,
    // not a key of "chest" itself.
    EXPECT_EQ(value(path_of("chest") + "/container", "items"), "coin; cup");
    EXPECT_EQ(value(path_of("chest") + "/container", "initially_hidden"), "");

    // Groups: members' existing "group" settings never enable; a lone
    // member forgets its multi-object name.
    EXPECT_EQ(value(path_of("vase_b"), "group"), "never_enabled");
    EXPECT_EQ(value(path_of("vase_a"), "group"), "") << "only existing settings are rewritten";
    EXPECT_EQ(value(path_of("cup"), "multi_object_name"), "");

    // Settings foreign to the class are left out of the level file.
    EXPECT_TRUE(removed(path_of("lamp"), "group"));
    EXPECT_TRUE(removed(path_of("lamp"), "takeable"));
    // For a child node the mark is on the whole node, so it is the set that is asked here and not
    // a single key through removed().
    EXPECT_TRUE(manager()->find(path_of("lamp") + "/on_take_actions")->is_changed());
    EXPECT_TRUE(manager()->find(path_of("lamp") + "/circles")->is_changed());
    EXPECT_FALSE(removed(path_of("door"), "cursor")) << "a material object's own setting";
    EXPECT_FALSE(manager()->find(path_of("door") + "/actions")->is_changed());
    // The setting was rewritten to "never_enabled" above, yet it is not marked: a by-name item may
    // have a "group", so the rewritten value stays in the level.
    EXPECT_FALSE(removed(path_of("vase_b"), "group"));

    // Editor styles by type.
    const auto* style = talvo::properties::find_wnd_style(path_of("cup"));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->second.color, 0xFF0000);
    EXPECT_EQ(style->second.order, -994);
    EXPECT_EQ(talvo::properties::find_wnd_style(path_of("lamp"))->second.order, 0);
}

TEST_F(SceneBuilding, TheLanguageFileFollowsTheFindByNameObjects)
{
    write_level();
    // The file starts with one name that is still in use, "cup", and one with no object behind it,
    // "old". It lacks "vase", so keeping, removing and adding are all covered.
    write("xml_en/en.xml", "<root><object_names><hall cup=\"Cup\" old=\"Old\"/></object_names></root>");
    set_design_mode(true);
    Objects objects;
    kv::create_scene_objects("hall", resource_names(), objects);

    // Opened only after the creation, because the document has to show the file as it was
    // rewritten.
    talvo::kiln::xml::Document document("xml_en/en.xml");
    const auto hall = talvo::kiln::xml::select_node(document.nodes(), "root/object_names/hall");
    ASSERT_TRUE(hall);
    Names attributes;
    for (const auto& [name, attribute] : hall->attributes)
        attributes.push_back(name + "=" + talvo::kiln::to_narrow_string(attribute.text()));
    // "cup" keeps its text "Cup", so translated names are not overwritten. A new name gets itself
    // as text, as in "vase=vase". "vase_a" and "vase_b" are covered by their group, and "coin" is
    // absent because it is found by type.
    EXPECT_EQ(attributes, (Names{"cup=Cup", "vase=vase"})) << "names added, members and stale names removed";
}

TEST_F(SceneBuilding, AFailedWriteLeavesTheLanguageFileWhole)
{
    write_level();
    const std::string original = "<root><object_names><hall old=\"Old\"/></object_names></root>";
    write("xml_en/en.xml", original);
    // A folder with something inside it stands where the temporary file would go. It cannot be
    // opened as a file, nor deleted by a plain remove, so the write fails before it reaches the
    // real file.
    std::filesystem::create_directories(folder / "xml_en/en.xml.tmp/x");
    set_design_mode(true);
    Objects objects;
    kv::create_scene_objects("hall", resource_names(), objects);
    EXPECT_EQ(core_test::read_file(folder / "xml_en/en.xml"), original);
    EXPECT_NE(log_text().find("were not written"), std::string::npos);
}

TEST_F(SceneBuilding, OutsideDesignModeNoFileIsReadOrWritten)
{
    write_level();
    // "old" matches no object, so design mode would remove it. An unchanged file therefore shows
    // that the step did not run.
    const std::string original = "<root><object_names><hall old=\"Old\"/></object_names></root>";
    write("xml_en/en.xml", original);
    // In design mode these values would give "lamp" deep level 3 and draw_mode 1, so the checks
    // below fail if the layout is read.
    write("data/objects/hall/layer_positions.xml", "<root><lamp deep_level=\"3\" draw_mode=\"1\"/></root>");
    Objects objects;
    kv::create_scene_objects("hall", resource_names(), objects);
    EXPECT_EQ(core_test::read_file(folder / "xml_en/en.xml"), original);
    EXPECT_EQ(std::dynamic_pointer_cast<RenderableSceneObject>(objects[7])->deep_level(), 0);
    EXPECT_EQ(value(path_of("lamp"), "draw_mode"), "");
}

// The hidden-objects builder.

TEST_F(SceneBuilding, TheBuilderAddsServicesLevelObjectsAndTheTaskListsTheItemsCallFor)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> types; // object -> object_type
        Names tasks;                              // after the level's objects
        // The keys the complete condition must ask for, one for each task list and in the same
        // order.
        Names keys;
        bool penalty; // with the intermediate game's builder
    };
    // The first case has no items at all, so only the group manager follows the level's objects.
    // The others add one task list for each kind of item present, no matter how many items share
    // that kind.
    const Case cases[] = {
        {"no items", {{"a", "image"}, {"b", "material"}}, {}, {}, false},
        {"group members only",
         {{"a", "item_by_name"}, {"b", "item_by_name"}},
         {"by_name_task"},
         {"necessary_objects_by_name_taked"},
         true},
        {"by type alone",
         {{"a", "item_by_type"}, {"b", "image"}},
         {"by_type_task"},
         {"necessary_objects_by_type_taked"},
         true},
        {"all three kinds",
         {{"a", "item_by_contour"}, {"b", "item_by_type"}, {"c", "item_by_name"}},
         {"by_name_task", "by_type_task", "by_contour_task"},
         {"necessary_objects_by_name_taked", "necessary_objects_by_type_taked", "necessary_objects_by_contour_taked"},
         true},
    };
    for (const Case& c : cases) {
        // The builder finds the objects by the files on disk, so pictures left from the previous
        // case would join this one. Settings without a picture do no harm.
        std::filesystem::remove_all(folder / "data/objects/hall");
        for (const auto& [name, type] : c.types) {
            write("data/objects/hall/" + name + ".png");
            set_value(path_of(name), "object_type", type);
            // Every object gets the same multi-object name, so the two by-name items of the second
            // case form a group, while the single one in the last case does not.
            set_value(path_of(name), "multi_object_name", "pair");
        }
        // The same level is built twice, first with the plain builder and then with the
        // intermediate game's, so any difference between the results comes from the builder.
        for (const bool intermediate : {false, true}) {
            kv::HiddenObjectsSceneBuilder plain;
            kv::Ambrith3HiddenObjectsSceneBuilder intermediate_builder;
            const auto scene =
                built(intermediate ? static_cast<kv::HiddenObjectsSceneBuilder&>(intermediate_builder) : plain);
            // The seven service objects, in a fixed order and ahead of anything from the level.
            // Other checks rely on these positions, such as index 3 for the complete condition.
            Names expected{"resources", "key_holder", "sounds", "condition", "lantern", "uv_lantern", "blinks"};
            const Names all = described(*scene);
            // The iterator begin() + 7 is valid only with at least seven objects, so a shorter
            // list must end the test here.
            ASSERT_GE(all.size(), expected.size()) << c.what;
            EXPECT_EQ(Names(all.begin(), all.begin() + 7), expected) << c.what;
            Names tail;
            // Named objects are described with a colon and nameless ones without. Skipping those
            // with a colon leaves out the level's objects and groups: of "a:by_contour" and
            // "by_name_task" only the second is kept.
            for (std::size_t i = 7; i < all.size(); ++i)
                if (all[i].find(':') == std::string::npos)
                    tail.push_back(all[i]);
            Names expected_tail;
            // Only the by-name list has a class of its own in the intermediate game; the other two
            // lists are the same with both builders.
            for (const std::string& task : c.tasks)
                expected_tail.push_back(intermediate && task == "by_name_task" ? "intermediate_by_name_task" : task);
            expected_tail.push_back("group_manager");
            // The click penalty comes last, and only from the intermediate builder and only where
            // there are items to find.
            if (intermediate && c.penalty)
                expected_tail.push_back("click_penalty");
            EXPECT_EQ(tail, expected_tail) << c.what << (intermediate ? " (intermediate)" : "");

            // Index 3 is the place of "condition" in the service list above. The cast gives null
            // if another object stands there.
            const auto* condition = dynamic_cast<kv::CompleteConditionSceneObject*>(scene->object_at(3).get());
            ASSERT_NE(condition, nullptr);
            Names keys;
            for (const auto& key : condition->required_keys())
                keys.push_back(key.name());
            EXPECT_EQ(keys, c.keys) << c.what;
        }
    }
}

TEST_F(SceneBuilding, TheBuilderBuildsTheLevelsObjectsAfterTheServices)
{
    write_level();
    kv::HiddenObjectsSceneBuilder builder;
    const auto scene = built(builder);
    const Names all = described(*scene);
    // Skips the 7 services and takes the 13 objects the level gives. The task lists and the group
    // manager that follow are left out of the comparison.
    const Names level(all.begin() + 7, all.begin() + 7 + 13);
    EXPECT_EQ(level, (Names{"chest:container", "coin:by_type", "cup:by_name", "door:material", "ghost_phantom_1:image",
                            "ghost_phantom_2:image", "ghost:phantom_owner", "lamp:image", "note:text", "key:material",
                            "vase_a:by_name", "vase_b:by_name", "vase:group"}));
    // The scene's shortcut to its resources must be the very object at index 0, not a second one.
    // The cast only brings both pointers to one type for the comparison.
    EXPECT_EQ(std::static_pointer_cast<logic::BaseSceneObject>(scene->resources_object()), scene->object_at(0));
}

TEST_F(SceneBuilding, AMissingServiceClassIsLoggedAndLeftOut)
{
    unbind("SoundsSceneObject");
    // Without this class no task list can be made, although the level has an item that calls for
    // one. A condition that still asked for the list's key could not be met, since nothing would
    // supply it.
    unbind("NecessaryObjectsByNameSceneObject");
    write("data/objects/hall/cup.png");
    set_value(path_of("cup"), "object_type", "item_by_name");
    kv::HiddenObjectsSceneBuilder builder;
    const auto scene = built(builder);
    EXPECT_EQ(described(*scene), (Names{"resources", "key_holder", "condition", "lantern", "uv_lantern", "blinks",
                                        "cup:by_name", "group_manager"}));
    // With the sounds object left out, everything after it moves up by one, so the condition is at
    // 2 and not at 3. Casting to a reference throws if another object stands there, which fails
    // the test.
    EXPECT_TRUE(dynamic_cast<kv::CompleteConditionSceneObject&>(*scene->object_at(2)).required_keys().empty())
        << "no key without its task list";
    EXPECT_NE(log_text().find("SoundsSceneObject is not built"), std::string::npos);
}

TEST_F(SceneBuilding, TheScenarioBuildsHiddenObjectScenesWithTheBuilder)
{
    write_level();
    kv::KelvaneGameScenario scenario;
    talvo::kiln::xml::Document document("xml/scenario.xml");
    scenario.set_scenes(*talvo::kiln::xml::select_node(document.nodes(), "root/kv_engine/scenario/scenes"));
    ASSERT_EQ(scenario.scene_at(0).name, "hall");
    const auto scene = scenario.create_scene(0);
    ASSERT_NE(scene, nullptr);
    // The services and the level's objects come to 7 + 13 = 20, so more than 20 means that the
    // objects added after the level's, such as the task lists, were made as well.
    EXPECT_GT(scene->object_count(), 20u);
}

TEST_F(SceneBuilding, ALevelFileOnTheDiskBuildsARealScene)
{
    // Replaces the scenario with one that has a single scene, "study", whose settings come from
    // the level file written next and not from values set in memory.
    WriteScenario("<root><kv_engine><scenario><scenes><study type=\"hidden_objects\"/></scenes></scenario>"
                  "</kv_engine></root>");
    write("xml/levels/study.xml",
          "<root><scenes><study><objects><desk object_type=\"material\"/>"
          "<ghost object_type=\"phantom_owner\" phantoms_count=\"1\"/><pen object_type=\"item_by_name\"/>"
          "<coin object_type=\"item_by_type\"/></objects><sub_scenes><drawer><objects>"
          "<key object_type=\"item_by_name\"/></objects></drawer></sub_scenes></study></scenes></root>");
    // "lamp" has a picture but no entry in the level file and must still become an image. The
    // shadow must not become an object.
    for (const char* file : {"coin.png", "desk.png", "ghost.png", "lamp.png", "pen.png", "shadows/desk_shadow.png",
                             "sub_scenes/drawer/key.png"})
        write(std::string("data/objects/study/") + file);
    kv::KelvaneGameScenario scenario;
    talvo::kiln::xml::Document document("xml/scenario.xml");
    scenario.set_scenes(*talvo::kiln::xml::select_node(document.nodes(), "root/kv_engine/scenario/scenes"));
    const auto scene = scenario.create_scene(scenario.scene_index("study"));
    ASSERT_NE(scene, nullptr);
    // The level's objects follow the sorted file names, so "key" in its sub-scene comes after
    // "pen". There is no contour item, so that task list is missing, and no multi-object names, so
    // there is no group.
    EXPECT_EQ(described(*scene),
              (Names{"resources", "key_holder", "sounds", "condition", "lantern", "uv_lantern", "blinks", "coin:by_type",
                     "desk:material", "ghost_phantom_1:image", "ghost:phantom_owner", "lamp:image", "pen:by_name",
                     "key:by_name", "by_name_task", "by_type_task", "group_manager"}));
    // After the 7 services come coin, desk, one phantom, ghost, lamp and pen at 7 to 12, which
    // puts "key" at 13.
    const auto* key = dynamic_cast<const RenderableSceneObject*>(scene->object_at(13).get());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->sub_scene(), "drawer");
}

// Attachment and update.

TEST_F(SceneBuilding, AttachmentReadsTheScenesParametersOverTheCommonOnes)
{
    struct Case {
        const char* what;
        const char* scene_value; // null: absent
        const char* common_value;
        bool visit_once;
    };
    const Case cases[] = {
        {"absent in the scene, true in common", nullptr, "true", true},
        {"absent in the scene, false in common", nullptr, "false", false},
        {"the scene's own value wins", "false", "true", false},
        {"neither", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        // Both nodes are cleared first, because the property managers outlive a case. Otherwise
        // the last case, with neither value set, would still find the ones from the case before
        // it.
        manager()->remove("root/scenes/hall/params");
        manager(talvo::kiln::common_property_manager_id)->remove("root/common/params");
        if (c.scene_value)
            set_value("root/scenes/hall/params", "visit_once", c.scene_value);
        if (c.common_value)
            set_common("root/common/params", "visit_once", c.common_value);
        // Each case has its own scene, so a value read in an earlier attachment cannot carry over.
        auto scene = std::make_shared<kv::KelvaneScene>("hall");
        scene->on_game_attached();
        EXPECT_EQ(scene->visit_once(), c.visit_once) << c.what;
        // Every attachment is paired with a detachment, so no scene is still attached when the
        // next case changes the settings.
        scene->on_game_detached();
    }
}

TEST_F(SceneBuilding, AttachmentReadsExitsAndListsAndResetsDeepLevels)
{
    set_value("root/scenes/hall/stored_actions/on_hint", "actions", "show_object");
    // The parameters and lists are read on attachment. The fixture's scene is attached already, so
    // it has to be detached and attached again to see the new list. The logs are cleared in
    // between, to leave out what the detachment adds.
    hall->on_game_detached();
    service_log().clear();
    sent.clear();
    hall->on_game_attached();
    EXPECT_EQ(service_log(), (Names{"exits read root/scenes/hall/params/exit_rects", "blocks attached"}));
    EXPECT_EQ(hall->on_hint_actions().size(), 1u);
    EXPECT_TRUE(hall->user_defined_actions().empty()) << "outside design mode";
    EXPECT_EQ(sent, (Names{"reset_objects_min_deep_level"}));

    // Design mode: the common key becomes known and the user's lists load.
    struct Checks : kv::DesignModeLevelChecks {
        void watch(talvo::properties::PropertyManager&) override {}
        // Records the ids only, so the test can see which levels were checked and how often.
        void check_actions(const std::string& id) override { checked.push_back(id); }
        Names checked;
    } checks;
    kv::DesignModeLevelChecks* previous = kv::set_design_mode_level_checks(&checks);
    hall->on_game_detached();
    write("xml/user_defined.xml", "<root><common><user_defined_actions actions=\"show_object\"/></common></root>");
    set_design_mode(true);
    hall->on_game_attached();
    // Put back before any of the checks that follow: "checks" is a local object, and an ASSERT
    // that returned early would leave the global pointer aimed at it.
    kv::set_design_mode_level_checks(previous);
    EXPECT_EQ(checks.checked, (Names{"user_defined"})) << "the user's level is loaded once";
    EXPECT_EQ(hall->user_defined_actions().size(), 1u);
    talvo::properties::Properties* common = manager(talvo::kiln::common_property_manager_id)->find("root/common/params");
    ASSERT_NE(common, nullptr);
    // The test does not set this key itself. Its presence shows that attaching in design mode adds
    // it to the common parameters.
    EXPECT_NE(common->own_property("visit_once"), nullptr);
}

TEST_F(SceneBuilding, TheUpdateWaitsForResourcesThenRunsInItsOrder)
{
    // Two things are left waiting for the update: an object queued for removal and an action due
    // in 0.25 seconds. Both show whether the update ran past its wait for the resources.
    auto late = add(std::make_shared<RenderableSceneObject>("late", 0));
    hall->remove_object_later(late);
    hall->add_delayed_action(NamedProperties("show_object"), 0.25f);
    bool idle = false;
    // The probe reads "idle" by reference, so changing the variable below switches the state
    // without installing a new probe.
    kv::testing::set_resources_idle_probe([&] { return idle; });
    service_log().clear();
    sent.clear();
    // One second is four times the action's delay, so it would be sent here if the countdown ran
    // during loading. The queued removal has to wait as well.
    hall->on_update(1.0f);
    EXPECT_TRUE(service_log().empty());
    EXPECT_TRUE(sent.empty()) << "delayed actions do not count down while resources load";
    EXPECT_EQ(hall->pending_removals().size(), 1u);

    idle = true;
    // 0.25 and 0.125 are exact in binary floating point, so two steps of 0.125 leave exactly 0.
    // The check for an action due at 0 thus does not depend on rounding.
    hall->on_update(0.125f);
    EXPECT_TRUE(sent.empty()) << "not before its time";
    EXPECT_TRUE(hall->pending_removals().empty());
    // The whole sequence is compared, so moving one of these calls within the update fails the
    // test even if each of them still runs.
    EXPECT_EQ(service_log(), (Names{"sub_scenes update", "show_hide forget", "show_hide update", "zoom update",
                                    "dialog update", "drop update", "rotations update", "blocks update"}));
    hall->on_update(0.125f);
    EXPECT_EQ(sent, (Names{"show_object"})) << "due when the time left reaches 0";
}

// Mini games, made by the creation hook for the kind "test".
class MiniGame : public kv::BaseMiniGameSceneObject {
public:
    using BaseMiniGameSceneObject::BaseMiniGameSceneObject;
};

// Mini games are started by an action, as a level would do it, and made by a hook. The scene then
// moves them on in on_update(), so a test sets a flag on the game, runs one update and looks at
// the result.
class MiniGameScenes : public SceneBuilding {
protected:
    void SetUp() override
    {
        SceneBuilding::SetUp();
        kv::mini_game_testing::set_creation_hook(
            [this](const std::string& kind, const std::string& name) -> std::shared_ptr<logic::BaseSceneObject> {
                // Null for any other kind, so the hook answers only for the games these tests
                // start.
                if (kind != "test")
                    return nullptr;
                auto made = std::make_shared<MiniGame>(name);
                // Recorded when made, so the number of entries shows how many games were created
                // and how many were resumed.
                made_.push_back(made);
                return made;
            });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it has to be gone before the fixture is destroyed.
        kv::mini_game_testing::set_creation_hook({});
        SceneBuilding::TearDown();
    }

    // Goes through the dispatch of custom actions and does not call the scene directly, so the
    // handling of "start_mini_game" is tested too.
    void start(const std::string& name)
    {
        auto packet = std::make_shared<NamedProperties>("start_mini_game");
        packet->set_string("type", "test");
        packet->set_string("name", name);
        kv::dispatch_custom_actions(kv::ActionPackets{packet}, hall.get());
    }
    // Null when no game is active, since a dynamic_cast of a null pointer gives null. Callers
    // check it before use.
    MiniGame* active() const { return dynamic_cast<MiniGame*>(hall->active_mini_game().get()); }
    // Compares addresses only and does not look into the object.
    bool in_scene(const logic::BaseSceneObject* object) const
    {
        for (std::size_t i = 0; i < hall->object_count(); ++i)
            if (hall->object_at(i).get() == object)
                return true;
        return false;
    }
    // Gives a game two lists with one action each. The action's parameters are in a child node
    // named after the action, so the packet sent reads "show_object:first_done" on completion and
    // "show_object:first_left" on leaving, which tells the two lists apart.
    void lists(const std::string& name)
    {
        const std::string node = "root/scenes/hall/mini_games/" + name;
        set_value(node + "/on_complete", "actions", "show_object");
        set_value(node + "/on_complete/show_object", "name", name + "_done");
        set_value(node + "/on_leave", "actions", "show_object");
        set_value(node + "/on_leave/show_object", "name", name + "_left");
    }

    // Shared ownership keeps each game alive after the scene has dropped it, so the raw pointers
    // the tests hold stay valid.
    std::vector<std::shared_ptr<MiniGame>> made_;
};

TEST_F(MiniGameScenes, ACompletedGameHandsOverToItsSuccessor)
{
    lists("first");
    // The successor is named by type and name in the first game's settings. Its type must be
    // "test" too, or the hook would not make it.
    set_value("root/scenes/hall/mini_games/first", "attached_mini_game_type", "test");
    set_value("root/scenes/hall/mini_games/first", "attached_mini_game_name", "second");
    start("first");
    MiniGame* first = active();
    ASSERT_NE(first, nullptr);
    service_log().clear();
    // The first update enters the new game. It has to come before the completion, so that the
    // entry and the hand-over are seen in separate updates.
    hall->on_update(0.1f);
    EXPECT_EQ(service_log().back(), "enter mini_game_first") << "a ready game with a skip time";

    // Setting the flag changes nothing in the scene by itself; the next update notices it, closes
    // the game and starts the successor, all in one pass.
    first->set_complete(true);
    sent.clear();
    service_log().clear();
    hall->on_update(0.1f);
    EXPECT_FALSE(in_scene(first));
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->name(), "second");
    EXPECT_TRUE(in_scene(active()));
    EXPECT_NE(std::find(sent.begin(), sent.end(), "show_object:first_done"), sent.end());
    EXPECT_NE(std::find(service_log().begin(), service_log().end(), "close mini_game_first"), service_log().end());
    // A completed game is not put among the stopped ones, so it cannot be resumed later.
    EXPECT_TRUE(hall->stopped_mini_games().empty());
}

TEST_F(MiniGameScenes, AGameLeftUnfinishedIsKeptAndResumed)
{
    lists("first");
    start("first");
    MiniGame* first = active();
    ASSERT_NE(first, nullptr);
    hall->on_update(0.1f);
    // Leaving works like completing, by a flag that the next update acts on, but it runs the other
    // action list and names no successor.
    first->set_leave(true);
    sent.clear();
    service_log().clear();
    hall->on_update(0.1f);
    EXPECT_EQ(active(), nullptr);
    EXPECT_FALSE(in_scene(first));
    EXPECT_NE(std::find(sent.begin(), sent.end(), "show_object:first_left"), sent.end());
    EXPECT_NE(std::find(service_log().begin(), service_log().end(), "leave mini_game_first"), service_log().end());
    // The left game is stored under its name, and the next start with that name looks for it
    // there.
    ASSERT_EQ(hall->stopped_mini_games().count("first"), 1u);

    start("first");
    EXPECT_EQ(active(), first) << "the stored object resumes";
    // The flag has to be cleared on resuming, or the next update would make the scene leave the
    // game again.
    EXPECT_FALSE(first->is_leaving());
    // Still one entry, so the hook was not asked for a second game. The stored one has also moved
    // out of the stopped list, so it is not both active and stopped.
    EXPECT_EQ(made_.size(), 1u);
    EXPECT_TRUE(hall->stopped_mini_games().empty());
}

} // namespace

} // namespace scene_building_test
