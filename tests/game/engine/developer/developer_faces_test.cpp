// The developer tools over the engine's own classes in a live scene: the
// object picker highlights material objects by their input-mask test and
// enlarges and lifts their pictures, the editor commands follow the scene's
// shown sub-scene, and the design marks overlay lists the game's marks and
// counters, the scene's local marks and the active tasks.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "game/engine/developer/DesignMarks.h"
#include "game/engine/interface/TasksGameObject.h"
#include "game/logic/EditorCommands.h"
#include "game/logic/EditorFaces.h"
#include "game/logic/ObjectPicking.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/services/KeyHolderSceneObject.h"
#include "support/AppTestDoubles.h"
#include "support/game/engine/engine_objects_fixture.h"

namespace developer_faces_test {

namespace {

using namespace objectstest;
using Control = kv::SelectMaterialObjectPropertyValueSelecter::ObjectSelecterControl;

// Stands in for the screen system: session() hands back whatever the test put in held, and null
// until then.
class Screens : public talvo::kiln_game::gui::GameScreenSystemFace {
public:
    std::shared_ptr<logic::BaseGameSession> session() const override { return held; }
    std::shared_ptr<logic::BaseGameSession> held;
};

// The test application that also answers as kv::KelvaneAppFace. The screens pointer is not owned,
// so what it points to has to outlive its use; SetUp points it at the fixture's own member.
class EngineApp : public apptest::TestApp, public kv::KelvaneAppFace {
public:
    talvo::kiln_game::gui::GameScreenSystemFace* screen_system() const override { return screens; }
    talvo::kiln_game::gui::GameScreenSystemFace* screens = nullptr;
};

// No task panel: the interface parts are not part of these tests.
class Tasks : public kv::TasksGameObject {
public:
    std::shared_ptr<kv::TaskPanelFace> create_control() override { return nullptr; }
};

// A picture whose left half is transparent.
std::shared_ptr<Kiln::MemoryImage> right_half(int width, int height)
{
    // Integer division puts the odd column on the solid side: at width 20 columns 0 to 9 are clear
    // and 10 to 19 solid, at width 5 columns 0 and 1 are clear and 2 to 4 solid.
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->GetBits()[y * width + x] = x < width / 2 ? 0u : 0xFFFFFFFFu;
    // The pixels were written straight through GetBits(), so the image has to be told that they
    // changed.
    image->MarkBitsChanged();
    return image;
}

class DeveloperFaces : public EngineObjectsFixture {
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp, so that the flag already holds while the base builds the
        // world.
        services.engine_services = true;
        EngineObjectsFixture::SetUp();
        parts = std::make_unique<apptest::FakeParts>();
        app = std::make_unique<EngineApp>();
        app->mWidth = 320;
        app->mHeight = 240;
        // The session is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing; the default one would delete an object that was never allocated by itself.
        screens.held = std::shared_ptr<logic::BaseGameSession>(&session, [](logic::BaseGameSession*) {});
        app->screens = &screens;
        // The scene is made current by hand, without the game's own way of changing scenes.
        game->current_scene_ = hall;
    }
    void TearDown() override
    {
        // Undoes what SetUp put into the game before the base takes the world down. The pictures
        // and the recorded renderables are emptied next, and the application and its parts go
        // last, in the reverse of the order they were made.
        game->current_scene_.reset();
        EngineObjectsFixture::TearDown();
        pictures->images.clear();
        added.clear();
        app.reset();
        parts.reset();
    }

    std::shared_ptr<kv::MaterialSceneObject> material(const std::string& name, int deep, const char* at, int width,
                                                      int height)
    {
        // The picture and the two properties are stored under the object's name before the object
        // is made, so they are there from its construction on. Width 100 and height 50 are written
        // as "100; 50".
        pictures->images[name] = solid(width, height);
        set_value(path_of(name), "position", at);
        set_value(path_of(name), "dimensions", std::to_string(width) + "; " + std::to_string(height));
        return add(std::make_shared<kv::MaterialSceneObject>(name, deep));
    }

    std::unique_ptr<apptest::FakeParts> parts;
    std::unique_ptr<EngineApp> app;
    Screens screens;
};

TEST_F(DeveloperFaces, ThePickerHighlightsByTheInputMaskAndEnlargesAndLiftsThePicture)
{
    // The cup is hit only on its right half, though its picture is solid.
    pictures->images["inputs/cup_input"] = right_half(20, 20);
    auto table = material("table", 1, "10; 10", 100, 50);
    // The cup covers 40 to 59 across and 20 to 39 down, wholly within the table's 10 to 109 and 10
    // to 59, and its level 5 against the table's 1 puts it in front. Both points tried on the cup
    // are therefore on the table too.
    auto cup = material("cup", 5, "40; 20", 20, 20);
    ASSERT_TRUE(cup->input_mask());

    Control control(*hall, "", false);
    ASSERT_EQ(control.candidates.size(), 2u);

    // This is column 5 of the cup's mask, in the clear half; x = 55 below is column 15, in the
    // solid half.
    control.mouse_at({45, 25});
    EXPECT_EQ(control.highlighted.lock(), table) << "the cup's transparent half lets the table through";
    control.mouse_at({55, 25});
    ASSERT_EQ(control.highlighted.lock(), cup);
    const auto& cup_picture = static_cast<kv::SceneObjectRenderable&>(*cup->renderable());
    // The 20 pixel picture grows to 26, 3 pixels on each side. Its corner moves from 40, 20 to 37,
    // 17 to match, which keeps the centre at 50, 30.
    EXPECT_FLOAT_EQ(cup_picture.scale(), 26.0f / 20.0f);
    EXPECT_EQ(cup_picture.deep_level(), INT_MAX);
    EXPECT_EQ(cup_picture.position().x, 37);
    EXPECT_EQ(cup_picture.position().y, 17);
    EXPECT_EQ(static_cast<kv::SceneObjectRenderable&>(*table->renderable()).scale(), 1.0f)
        << "the table was put back when the cup took over";
    EXPECT_EQ(table->renderable()->deep_level(), 1);

    // Past the table's right and bottom edges, so nothing is under the mouse and the cup has to
    // get back its scale, level and place.
    control.mouse_at({300, 200});
    EXPECT_EQ(control.highlighted.lock(), nullptr);
    EXPECT_FLOAT_EQ(cup_picture.scale(), 1.0f);
    EXPECT_EQ(cup_picture.deep_level(), 5);
    EXPECT_EQ(cup_picture.position().x, 40);
    EXPECT_EQ(cup_picture.position().y, 20);

    // The highlight was lost above and select() takes the highlighted object, so the mouse goes
    // back to the cup first.
    control.mouse_at({55, 25});
    control.select();
    EXPECT_TRUE(control.done);
    EXPECT_EQ(control.chosen.count(cup), 1u);
}

TEST_F(DeveloperFaces, TheEditorCommandsFollowTheShownSubScene)
{
    // The checks on resources_object() at the end need such an object in the scene.
    add(std::make_shared<kv::SceneResourcesObject>());
    material("cup", 5, "40; 20", 20, 20);
    // Starts from a new list for each call, because list_editor_commands fills the vector it is
    // given.
    const auto commands = [](const std::string& path) {
        std::vector<std::string> names;
        kv::list_editor_commands(path, names);
        return names;
    };
    const std::vector<std::string> add_object{kv::add_empty_object_command};
    // The path of the objects folder offers adding an object, while the path of one object in it
    // offers making its input mask.
    EXPECT_EQ(commands("root/scenes/hall/objects"), add_object);
    EXPECT_EQ(commands("root/scenes/hall/objects/cup"), std::vector<std::string>{kv::create_input_mask_command});

    // With the attic shown, its objects folder takes over the add command and the hall's own
    // folder offers nothing.
    hall->sub_scenes().show_sub_scene("attic");
    EXPECT_EQ(commands("root/scenes/hall/sub_scenes/attic/objects"), add_object);
    EXPECT_TRUE(commands("root/scenes/hall/objects").empty());

    // The command that adds an object swaps the scene's resource object for a new one.
    const auto& editable = dynamic_cast<const kv::EditableSceneFace&>(*hall);
    ASSERT_TRUE(hall->resources_object());
    EXPECT_EQ(editable.resources_scene_object(), hall->resources_object());
    // Making the new object does not put it in the scene: the scene still holds a different one
    // afterwards.
    const auto made = editable.make_resources_object();
    EXPECT_TRUE(std::dynamic_pointer_cast<kv::SceneResourcesObject>(made));
    EXPECT_NE(made, editable.resources_scene_object());
}

TEST_F(DeveloperFaces, TheMarksOverlayListsTheGamesSceneAndTasksState)
{
    // The local marks live in this scene object, while the tasks object below is added to the game
    // itself.
    auto keys = add(std::make_shared<kv::KeyHolderSceneObject>());
    auto tasks = std::make_shared<Tasks>();
    game->add_game_object(tasks);
    // Builds the overlay's lines anew from the game at each call and keeps just their texts.
    const auto lines = [this] {
        std::vector<std::wstring> out;
        for (const kv::DesignMarksLine& line : kv::design_marks_lines(*game))
            out.push_back(line.text);
        return out;
    };
    // With no marks of either kind one line stands for both, and the tasks have a line of their
    // own. Empty counters add no line at all.
    EXPECT_EQ(lines(), (std::vector<std::wstring>{L"нет меток", L"нет активных тасков"}));

    game->global_marks_ = {"met_owl"};
    game->counters_ = {{"coins", 3}};
    // Added in the opposite order to the one expected below: the overlay lists candle_lit before
    // door_open.
    keys->add_mark("door_open");
    keys->add_mark("candle_lit");
    for (const char* name : {"find_key", "open_box"}) {
        // The task is started by handing the packet straight to the tasks object, without the
        // session's dispatcher.
        talvo::kiln_game::NamedProperties packet("activate_task");
        packet.set_string("name", name);
        tasks->on_action(kv::ActionPacket(packet));
    }
    EXPECT_EQ(lines(),
              (std::vector<std::wstring>{L"Глобальные метки", L"met_owl", L"Локальные метки", L"candle_lit", L"door_open",
                                         L"Активные таски", L"find_key", L"open_box", L"Счетчики", L"coins: 3"}));
}

} // namespace

} // namespace developer_faces_test
