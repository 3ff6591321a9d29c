// The scene's developer exports: the re-read of "layer_positions.xml" into
// the objects' own properties, and the layered PSD picture of the scene
// with its containers' folders and its comment folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/graphics/image/ImageWriter.h"
#include "game/engine/developer/DeveloperExports.h"
#include "game/logic/FileLayout.h"
#include "game/logic/ResourceDescription.h"
#include "game/world/objects/ContainerSceneObjects.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "studio/kiln/PSDWriter.h"
#include "support/game/engine/engine_objects_fixture.h"
#include "talvo/properties/Holder.h"

namespace developer_exports_test {

namespace {

using namespace objectstest;
using kv::MaterialSceneObject;
using talvo::kiln::BasePSDLayer;
using talvo::kiln::PSDLayer;
using talvo::kiln::PSDLayersGroup;

// A container with its item list and the holder of its items' set.
class BoxDouble : public kv::ContainerSceneObject {
public:
    // The two lists are independent: an item counts as hidden only if it is named in the second
    // list, and it needs a place in the first to be a member.
    BoxDouble(const std::string& name, std::vector<std::string> items, std::vector<std::string> hidden)
        : ContainerSceneObject(name, 0), items_(std::move(items)), hidden_(std::move(hidden))
    {
    }
    bool contains_item(const std::string& name) const override
    {
        return std::find(items_.begin(), items_.end(), name) != items_.end();
    }
    bool is_hidden_item(const std::string& name) const override
    {
        return std::find(hidden_.begin(), hidden_.end(), name) != hidden_.end();
    }
    std::vector<std::string> item_names() const override { return items_; }
    // Gives null until a test sets items_holder. The box keeps ownership, so the pointer is good
    // only as long as the box and its current holder.
    talvo::properties::PropertyHolder* items_prop_holder() const override { return items_holder.get(); }

    std::unique_ptr<talvo::properties::PropertyHolder> items_holder;

private:
    std::vector<std::string> items_;
    std::vector<std::string> hidden_;
};

// One line per layer, groups as "[name hidden] { ... }".
std::string describe(const std::vector<std::shared_ptr<BasePSDLayer>>& layers)
{
    // Turns a layer tree into one string, calling itself for a group's children. A layer named
    // "door" at 40,50 with full opacity and an 8 by 8 picture becomes "door 40,50 shown 255 8x8;
    // ". The trailing spaces are part of the expected texts.
    std::ostringstream out;
    for (const auto& entry : layers) {
        if (const auto* group = dynamic_cast<const PSDLayersGroup*>(entry.get())) {
            out << "[" << group->name() << (group->visible() ? "" : " hidden") << "] {";
            std::vector<std::shared_ptr<BasePSDLayer>> children;
            for (std::size_t i = 0; i < group->child_count(); ++i)
                children.push_back(group->child(i));
            out << describe(children) << "} ";
        } else if (const auto* layer = dynamic_cast<const PSDLayer*>(entry.get())) {
            // The cast makes the opacity print as a number even if its type is a character type.
            out << layer->name() << " " << layer->position().x << "," << layer->position().y << " "
                << (layer->visible() ? "shown" : "hidden") << " " << int(layer->opacity());
            if (layer->image())
                out << " " << layer->image()->GetWidth() << "x" << layer->image()->GetHeight();
            out << "; ";
        }
    }
    return out.str();
}

void write_png(const std::filesystem::path& path, int width, int height)
{
    // The parent folders are made here, so a path such as "old/first.png" also creates its
    // sub-folder.
    std::filesystem::create_directories(path.parent_path());
    ImageLib::Image image;
    ASSERT_TRUE(image.Allocate(width, height));
    for (int i = 0; i < width * height; ++i)
        image.Bits()[i] = 0xFF336699u;
    ASSERT_TRUE(ImageLib::WritePngFile(path.string(), image));
}

class DeveloperExports : public EngineObjectsFixture {
protected:
    // The body is wrapped in a root element, so callers pass only the entries. The folder is
    // created first because a scene or comment folder need not exist yet.
    void write_layout(const std::string& folder, const std::string& body)
    {
        std::filesystem::create_directories(folder);
        core_test::write_file(folder + "/layer_positions.xml", "<root>" + body + "</root>");
    }
    void show_sub_scene(const std::string& name) { hall->sub_scenes().show_sub_scene(name); }
};

// Covers four kinds of entry in one file: partial (lamp), full (vase), absent (clock) and one that
// names no object (ghost).
TEST_F(DeveloperExports, RereadWritesEntriesAndDefaultsIntoTheObjectsOwnProperties)
{
    pictures->images["lamp"] = solid(10, 10);
    pictures->images["vase"] = solid(10, 10);
    pictures->images["clock"] = solid(10, 10);
    // The input offset is read only by an object that has a mask.
    pictures->images["inputs/vase_input"] = solid(4, 4);
    // This offset is set beforehand and has to survive: lamp has an entry of its own but no
    // "lamp_shadow" entry, so the re-read leaves its shadow alone.
    set_value(path_of("lamp"), "shadow_offset", "7; 7");
    set_value(path_of("clock"), "position", "1; 2");
    auto lamp = add(std::make_shared<kv::RenderableSceneObject>("lamp", 4));
    auto vase = add(std::make_shared<MaterialSceneObject>("vase", 1));
    auto clock = add(std::make_shared<kv::RenderableSceneObject>("clock", 1));
    // Moved away from the default on purpose. The lamp entry has no alpha, so the re-read must
    // bring it back to 1.
    lamp->set_alpha(0.3f);
    // The shadow's entry holds a scene position, not an offset: 9; 12 less the vase's 5; 6 gives
    // the 4; 6 expected below.
    write_layout(kv::scene_objects_folder("hall"),
                 R"(<lamp position="30; 40"/>)"
                 R"(<vase position="5; 6" dimensions="20; 30" deep_level="7" alpha="0.25" visible="false"
                          input_offset="2; 3"/>)"
                 R"(<vase_shadow position="9; 12"/>)"
                 R"(<ghost position="1; 1"/>)");

    hall->reread_layer_positions();

    struct Case {
        const char* object;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        // A partial entry: the defaults are written for the keys it lacks.
        {"lamp", "position", "30; 40"},
        {"lamp", "dimensions", "50; 50"},
        {"lamp", "deep_level", "0"},
        {"lamp", "alpha", "1.00"},
        {"lamp", "visible", "true"},
        {"lamp", "shadow_offset", "7; 7"},
        {"vase", "position", "5; 6"},
        {"vase", "dimensions", "20; 30"},
        {"vase", "deep_level", "7"},
        {"vase", "alpha", "0.25"},
        {"vase", "visible", "false"},
        {"vase", "input_offset", "2; 3"},
        // The shadow entry gives the offset from the object's position.
        {"vase", "shadow_offset", "4; 6"},
        // Without an entry nothing changes.
        {"clock", "position", "1; 2"},
    };
    // The object and key are added to the message because a failure in the loop would otherwise
    // not tell which row it came from.
    for (const Case& c : cases)
        EXPECT_EQ(value(path_of(c.object), c.key), c.value) << c.object << " " << c.key;
    EXPECT_EQ(manager()->find(path_of("ghost")), nullptr) << "an entry without an object is ignored";

    // The objects follow through their updaters.
    EXPECT_EQ(lamp->rounded_position().x, 30);
    // The properties alone would not prove this: the object itself has to leave the 0.3 set above.
    EXPECT_FLOAT_EQ(lamp->alpha(), 1.0f);
    // The vase was made with deep level 1, so 7 can only have come from the file.
    EXPECT_EQ(vase->deep_level(), 7);
    EXPECT_FALSE(vase->visible());
    EXPECT_EQ(vase->mask_offset().x, 2);
}

TEST_F(DeveloperExports, RereadCopiesContainerListsOnlyWhenTheEntryHasThem)
{
    pictures->images["chest"] = solid(10, 10);
    pictures->images["cabinet"] = solid(10, 10);
    set_value(path_of("chest") + "/items", "items", "old");
    set_value(path_of("cabinet") + "/items", "items", "kept");
    auto chest = std::make_shared<BoxDouble>("chest", std::vector<std::string>{}, std::vector<std::string>{});
    // The double makes no holder by itself, so the test binds one to the box's "items" node. The
    // re-read gets at it through items_prop_holder.
    chest->items_holder = std::make_unique<talvo::properties::PropertyHolder>(manager(), path_of("chest") + "/items");
    auto cabinet = std::make_shared<BoxDouble>("cabinet", std::vector<std::string>{}, std::vector<std::string>{});
    cabinet->items_holder = std::make_unique<talvo::properties::PropertyHolder>(manager(), path_of("cabinet") + "/items");
    add(chest);
    add(cabinet);
    // Both boxes have an entry, but only the chest's has a container element. The cabinet's list
    // must therefore stay as it was and not be emptied.
    write_layout(kv::scene_objects_folder("hall"),
                 R"(<chest position="1; 1"><container items="cup; key"/></chest><cabinet position="2; 2"/>)");

    hall->reread_layer_positions();

    EXPECT_EQ(value(path_of("chest") + "/items", "items"), "cup; key");
    EXPECT_EQ(value(path_of("cabinet") + "/items", "items"), "kept");
}

TEST_F(DeveloperExports, RereadReadsTheShownSubScenesFolderOnly)
{
    pictures->images["sub_scenes/attic/chair"] = solid(4, 4);
    auto chair = std::make_shared<kv::RenderableSceneObject>("chair", 0);
    // The sub-scene is set before the object is added, and its properties are then found under the
    // sub-scene's path, not under the main scene's objects.
    chair->set_sub_scene("attic");
    add(chair);
    // The two files give the same object different positions, so the value read back tells which
    // folder was used.
    write_layout(kv::scene_objects_folder("hall"), R"(<chair position="11; 11"/>)");
    write_layout(kv::scene_objects_folder("hall", "attic"), R"(<chair position="22; 22"/>)");
    const std::string path = "root/scenes/hall/sub_scenes/attic/objects/chair";

    // The chair belongs to the attic, yet its entry in the main file is applied: which file is
    // read depends on the sub-scene being shown, not on the object's.
    hall->reread_layer_positions();
    EXPECT_EQ(value(path, "position"), "11; 11") << "the main folder while no sub-scene is shown";
    show_sub_scene("attic");
    hall->reread_layer_positions();
    EXPECT_EQ(value(path, "position"), "22; 22");
}

class SceneExport : public DeveloperExports {
protected:
    // The picture and the position are stored before the object is made and added, so it finds
    // both from the start. The object is returned for further settings, such as an alpha.
    std::shared_ptr<kv::RenderableSceneObject> object(const std::string& name, int deep, const std::string& position,
                                                      int width = 10, int height = 10)
    {
        pictures->images[name] = solid(width, height);
        set_value(path_of(name), "position", position);
        return add(std::make_shared<kv::RenderableSceneObject>(name, deep));
    }
};

TEST_F(SceneExport, LayersInDeepOrderWithShadowsMasksAndContainerFolders)
{
    // The shadow comes just before its object, at the object's position plus the offset: 10 + 3
    // and 20 + 4 give 13,24.
    pictures->images["shadows/floor_shadow"] = solid(6, 6);
    set_value(path_of("floor"), "shadow_offset", "3; 4");
    // Half of 255 is 127.5, and the layer is expected to have 128.
    object("floor", 5, "10; 20")->set_alpha(0.5f);
    // A picture one pixel wide and five high is expected as a 1 by 1 layer with opacity 0.
    object("line", 0, "0; 0", 1, 5);
    object("cup", 9, "1; 1");
    object("plate", 3, "2; 2");
    pictures->images["inputs/door_input"] = solid(4, 3);
    pictures->images["door"] = solid(8, 8);
    set_value(path_of("door"), "position", "40; 50");
    // The mask becomes a hidden layer after the door, at 40 + 1 and 50 + 2, so 41,52.
    set_value(path_of("door"), "input_offset", "1; 2");
    add(std::make_shared<MaterialSceneObject>("door", 7));
    // The box has no picture and so gives only a folder. Its items leave the main list, and inside
    // the folder they follow deep level, not the list: plate at 3 comes before cup at 9. Cup is
    // hidden because the second list names it.
    add(std::make_shared<BoxDouble>("box", std::vector<std::string>{"cup", "plate"}, std::vector<std::string>{"cup"}));
    // Without a picture this object gives no layer at all, not an empty one.
    add(std::make_shared<kv::RenderableSceneObject>("missing", 2));

    EXPECT_EQ(describe(kv::scene_psd_layers(*hall)), "line 0,0 shown 0 1x1; "
                                                     "[box hidden] {plate 2,2 shown 255 10x10; cup 1,1 hidden 255 10x10; } "
                                                     "floor_shadow 13,24 shown 255 6x6; floor 10,20 shown 128 10x10; "
                                                     "door 40,50 shown 255 8x8; door_input 41,52 hidden 255 4x3; ");
}

TEST_F(SceneExport, OnlyTheShownSubScenesObjectsAndItsFileName)
{
    object("table", 1, "0; 0");
    pictures->images["sub_scenes/attic/chair"] = solid(4, 4);
    auto chair = std::make_shared<kv::RenderableSceneObject>("chair", 0);
    chair->set_sub_scene("attic");
    // The resource id is the object's own; the sub-scene's folder goes in front when loading.
    add(chair);

    // The same scene gives a different list depending on the shown sub-scene: the table is left
    // out once the attic is shown, and the chair until then.
    EXPECT_EQ(describe(kv::scene_psd_layers(*hall)), "table 0,0 shown 255 10x10; ");
    EXPECT_EQ(kv::scene_psd_path(*hall), "psd_scenes/hall.psd");
    show_sub_scene("attic");
    EXPECT_EQ(describe(kv::scene_psd_layers(*hall)), "chair 0,0 shown 255 4x4; ");
    // The sub-scene's name is joined to the scene's with an underscore, so the two exports do not
    // overwrite each other.
    EXPECT_EQ(kv::export_scene_to_psd(*hall, 64, 48), "psd_scenes/hall_attic.psd");
    EXPECT_TRUE(std::filesystem::exists("psd_scenes/hall_attic.psd"));
}

TEST_F(SceneExport, TheCommentFolderWithItsLayoutSubFoldersAndClampedOpacity)
{
    object("table", 1, "0; 0");
    const std::filesystem::path comments = "psd_scenes/hall_comments";
    write_png(comments / "note.png", 3, 2);
    // Only the last extension is dropped, so the layer is named "a.png" and matches the layout's
    // a.png element.
    write_png(comments / "a.png.png", 2, 2);
    write_png(comments / "old/first.png", 2, 2);
    // An empty folder and a file that is not a picture must leave no trace: neither appears in the
    // expected children.
    std::filesystem::create_directories(comments / "empty");
    core_test::write_file((comments / "readme.txt").string(), "not a picture");
    // An alpha of 1.5 would be 382.5 as an opacity, more than a byte can hold. The entry for a.png
    // has no position, so 0,0 is expected.
    write_layout(comments.string(), R"(<note position="5; 6" alpha="1.5"/><a.png alpha="0.5"/>)");

    const auto layers = kv::scene_psd_layers(*hall);
    // The two layers are the table and, after it, the comment folder. The test stops here if the
    // count is wrong, since layers[1] is read next.
    ASSERT_EQ(layers.size(), 2u);
    const auto* folder = dynamic_cast<const PSDLayersGroup*>(layers[1].get());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->name(), "//comments");
    EXPECT_FALSE(folder->visible());
    // The listing's order is the file system's: compare as a set of lines.
    std::vector<std::string> children;
    // describe takes a list, so each child is passed as a list of one and gives its own line to
    // sort.
    for (std::size_t i = 0; i < folder->child_count(); ++i)
        children.push_back(describe({folder->child(i)}));
    // The bracket sorts before the small letters, which puts the "old" group first.
    std::sort(children.begin(), children.end());
    EXPECT_EQ(children, (std::vector<std::string>{
                            "[old hidden] {first 0,0 shown 255 2x2; } ",
                            "a.png 0,0 shown 128 2x2; ",
                            // An alpha over 1 is opaque, not wrapped round.
                            "note 5,6 shown 255 3x2; ",
                        }));
}

TEST_F(SceneExport, NothingToExportOrAFailedWriteGivesAnEmptyPath)
{
    EXPECT_TRUE(kv::scene_psd_layers(*hall).empty()) << "no comment folder, no objects";
    // With no layers the export gives an empty path and writes no file, as the next check shows.
    EXPECT_EQ(kv::export_scene_to_psd(*hall, 64, 48), "");
    EXPECT_FALSE(std::filesystem::exists("psd_scenes/hall.psd"));

    object("table", 1, "0; 0");
    // A plain file now has the folder's name, so the folder cannot be made and the write must
    // fail. This works only because the empty export above did not create the folder.
    core_test::write_file("psd_scenes", "a file where the folder should be");
    EXPECT_EQ(kv::export_scene_to_psd(*hall, 64, 48), "");
    std::filesystem::remove("psd_scenes");
    // The same call succeeds once the obstacle is gone, so the failed attempt left nothing behind
    // that blocks a later one.
    EXPECT_EQ(kv::export_scene_to_psd(*hall, 64, 48), "psd_scenes/hall.psd");
    std::ifstream file("psd_scenes/hall.psd", std::ios::binary);
    char signature[4] = {};
    file.read(signature, 4);
    // A PSD file begins with these four characters. The length is given because the array has no
    // terminating zero, and a short read leaves zeros that fail the comparison.
    EXPECT_EQ(std::string(signature, 4), "8BPS");
}

// The engine's containers and their frames in the exports.
class ContainerExports : public SceneExport {
protected:
    void SetUp() override
    {
        // The flag is set before the base set-up runs, as that would otherwise work with the old
        // value.
        services.engine_services = true;
        SceneExport::SetUp();
    }
    // The engine's container keeps its lists in the "container" node below the object, while
    // BoxDouble's tests use a node called "items".
    static std::string container_path() { return path_of("chest") + "/container"; }
};

// The chest has a picture of its own, so its layer comes first and the folder of the same name
// follows it. Key and coin appear only inside the folder.
TEST_F(ContainerExports, AContainersItemsGoIntoItsFolderAndItsFrameIsLeftOut)
{
    set_value(container_path(), "items", "key; coin");
    set_value(container_path(), "initially_hidden", "coin");
    pictures->images["chest"] = solid(10, 10);
    add(std::make_shared<kv::ContainerSceneObject>("chest", 3));
    object("key", 5, "1; 1");
    object("coin", 6, "2; 2");
    object("table", 7, "3; 3");
    const std::string frame = kv::ContainerFrameSceneObject::frame_object_name("chest");
    pictures->images[frame] = solid(10, 10);
    // The frame has a picture and a deep level above the table's, so it would come last if it were
    // exported. Its absence from the text is therefore due to its type.
    add(std::make_shared<kv::ContainerFrameSceneObject>("chest", "wood", talvo::math::Point2<int>{0, 0},
                                                        talvo::math::Dimensions2<int>{20, 20}))
        ->set_deep_level(8);

    EXPECT_EQ(describe(kv::scene_psd_layers(*hall)), "chest 0,0 shown 255 10x10; "
                                                     "[chest hidden] {key 1,1 shown 255 10x10; coin 2,2 hidden 255 10x10; } "
                                                     "table 3,3 shown 255 10x10; ");
}

TEST_F(ContainerExports, TheRereadWritesAContainersItemListsIntoItsContainerSet)
{
    pictures->images["chest"] = solid(10, 10);
    set_value(container_path(), "items", "old");
    auto chest = add(std::make_shared<kv::ContainerSceneObject>("chest", 3));
    // Makes sure the container has read the old list first, so the later change is the work of the
    // re-read.
    ASSERT_EQ(chest->items(), (std::set<std::string>{"old"}));
    // The two lists come from different places: the hidden items from an attribute of the object's
    // own entry, the items from the container element inside it.
    write_layout(kv::scene_objects_folder("hall"), R"(<chest position="1; 1" container_initially_hidden_items="coin">)"
                                                   R"(<container items="key; coin"/></chest>)");

    hall->reread_layer_positions();

    EXPECT_EQ(value(container_path(), "items"), "key; coin");
    EXPECT_EQ(value(container_path(), "initially_hidden"), "coin");
    // The set is compared in sorted order, so coin stands before key although the file names key
    // first.
    EXPECT_EQ(chest->items(), (std::set<std::string>{"coin", "key"})) << "the container follows its set";
    EXPECT_TRUE(chest->is_hidden_item("coin"));
}

} // namespace

namespace {

TEST_F(DeveloperExports, GlobalItemPicturesBindTheirPropertyNodesInTheCommonScene)
{
    // The common scene's property manager is registered before the call, because the nodes are to
    // be created in it.
    core_test::write_file(folder / "common_scene.xml", "<root/>");
    managers.register_property_manager("common_scene", folder / "common_scene.xml");
    std::vector<talvo::kiln_game::ResourceDescription> resources;
    // Two of the eight names are plain items. The others are refused for one reason each: the
    // endings _in_hand, _dialog and _shadow, a further folder level, an empty item name, and a
    // folder other than inventory.
    for (const char* name : {"inventory/key", "inventory/key_in_hand", "inventory/key_dialog", "inventory/key_shadow",
                             "inventory/box/lid", "inventory/", "interface/key", "inventory/ring"}) {
        resources.emplace_back();
        resources.back().type = talvo::kiln_game::ResourceDescription::image;
        resources.back().name = name;
    }

    EXPECT_EQ(kv::bind_global_inventory_item_properties(resources), (std::vector<std::string>{"key", "ring"}));

    const std::string objects = "root/scenes/common_scene/objects/";
    // The nodes stay in the manager even though, as checked at the end, no holder is left on them.
    EXPECT_NE(manager("common_scene")->find(objects + "key"), nullptr);
    EXPECT_NE(manager("common_scene")->find(objects + "ring"), nullptr);
    // The parts of a refused name are checked too: "inventory/box/lid" must create neither "box"
    // nor "box/lid".
    for (const char* none : {"key_in_hand", "key_dialog", "key_shadow", "box", "box/lid", ""})
        EXPECT_EQ(manager("common_scene")->find(objects + none), nullptr) << none;
    EXPECT_EQ(manager("common_scene")->holders().size(), 0u) << "each holder is released again";
}

} // namespace

} // namespace developer_exports_test
