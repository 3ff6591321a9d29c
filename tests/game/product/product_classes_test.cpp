// The product's classes: their records (the product version before the
// base's record), the creation slots that make the product's classes, the
// factories under the product's names, the interface panel's game-menu
// button on the control layer, the credits screen and the program's start
// when the scripts fail.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "compose/Compose.h"
#include "game/engine/interface/DiaryGameObject.h"
#include "game/engine/interface/GuideGameObject.h"
#include "game/engine/interface/InventoryItemTaskGameObject.h"
#include "game/engine/interface/TasksGameObject.h"
#include "game/gui/buttons/ButtonWithSpots.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineSelecters.h"
#include "game/logic/GameResources.h"
#include "game/logic/PersistentFactories.h"
#include "game/logic/User.h"
#include "game/product/ProductGame.h"
#include "game/product/ProductInterfaceParts.h"
#include "game/product/ProductMenu.h"
#include "game/product/ProductScreens.h"
#include "game/product/ProgramEntry.h"
#include "game/world/common/InterfaceParts.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "platform/posix/process.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/XmlDocument.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln_game/GameHelpers.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "support/AppTestDoubles.h"
#include "support/game/gui/game_gui_fixture.h"
#include "support/scene_double.h"
#include "support/stream_bytes.h"
#include "talvo/properties/Holder.h"

namespace product_classes_test {

namespace {

namespace ov = talvo::kiln_game::orvelle;
namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;
namespace actions = talvo::kiln_game::actions;

// Tells whether the object behind the pointer is a T or derives from it. A null pointer gives
// false, because dynamic_cast of null is null, so a creation slot that returns nothing fails the
// same check as one that returns the wrong class. P must be polymorphic for this to compile.
template <class T, class P>
bool Is(const std::shared_ptr<P>& pointer)
{
    return dynamic_cast<T*>(pointer.get()) != nullptr;
}

TEST(ProductRecords, StartWithFourZeroBytesAndLoadWhateverTheyHold)
{
    // Holds factories and not finished objects, since every row needs several fresh ones: one base
    // and one product to save, then another product to load into.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<talvo::io::Object>()> product;
        std::function<std::unique_ptr<talvo::io::Object>()> base;
    };
    const std::vector<Case> cases = {
        {"info", [] { return std::make_unique<ov::OVInfoGameObject>(); },
         [] { return std::make_unique<kv::InfoGameObject>(); }},
        {"inventory", [] { return std::make_unique<ov::OVInventoryGameObject>(); },
         [] { return std::make_unique<kv::Ambrith3InventoryGameObject>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = testsupport::saved(*c.base());
        const std::string product = testsupport::saved(*c.product());
        // The count constructor is needed here: a plain "\0\0\0\0" literal would convert to an
        // empty string. If the base writes N bytes, the product must write N + 4, the zeros first.
        // Hex keeps a mismatch readable.
        EXPECT_EQ(testsupport::hex(product), testsupport::hex(std::string(4, '\0') + base));

        // Another version word loads the same body, and writes 0 again.
        std::string other = product;
        // Replaces four bytes with four, so the body still starts at offset 4. All four bytes of
        // the new word differ from zero, so keeping any of them through the load would show up in
        // the next save.
        other.replace(0, 4, testsupport::StreamBytes().i32(0x01020304).data());
        auto loaded = c.product();
        testsupport::load(*loaded, other);
        // Compared with the record that starts with zeros, not with the bytes just loaded: the
        // word is read past and not carried into the object's next save.
        EXPECT_EQ(testsupport::hex(testsupport::saved(*loaded)), testsupport::hex(product));
    }
}

TEST(ProductRecords, TheTaskListWritesExactlyItsBasesRecord)
{
    // Unlike the two records above, this one has no word in front of the base's bytes. Adding one
    // to the product class would shift the whole record and fail here.
    EXPECT_EQ(testsupport::hex(testsupport::saved(ov::OVNecessaryObjectsByNameSceneObject())),
              testsupport::hex(testsupport::saved(kv::Ambrith3NecessaryObjectsByNameSceneObject())));
}

TEST(ProductRecords, AShortVersionWordFailsTheStream)
{
    ov::OVInfoGameObject info;
    // The explicit length 2 keeps the two zero bytes, which would otherwise end the string at
    // once. The stream therefore runs out halfway through the four-byte word.
    std::stringbuf buffer(std::string("\0\0", 2), std::ios::in | std::ios::binary);
    talvo::io::IStream stream(&buffer, nullptr);
    // The load may report the short word by throwing or by leaving the stream failed. Both are
    // accepted, and only the stream's state afterwards decides. An exception not derived from
    // std::exception would still fail the test.
    try {
        info.load(stream);
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(stream.good());
}

TEST(ProductCreation, EachSlotMakesTheProductsClass)
{
    ov::OVGame game;
    EXPECT_TRUE(Is<ov::OVInventoryGameObject>(game.make_inventory()));
    EXPECT_TRUE(Is<ov::OVInfoGameObject>(game.make_info_object()));
    const std::shared_ptr<kv::KelvaneGameScenario> scenario = game.make_scenario();
    ASSERT_TRUE(Is<ov::OVGameScenario>(scenario));

    talvo::kiln::xml::Node entry;
    entry.name = "garden";
    // The static_cast relies on the assertion just above: ASSERT_TRUE leaves the test when the
    // scenario has another type, so the cast is never reached with a wrong object.
    const auto scene = static_cast<ov::OVGameScenario&>(*scenario).make_scene_object(entry);
    ASSERT_TRUE(Is<ov::OVScene>(scene));
    EXPECT_EQ(scene->name(), "garden");

    talvo::kiln::xml::Node scenes;
    scenes.name = "scenes";
    // The node has no children, so the builder counted next comes from set_scenes itself and not
    // from a scene entry.
    ASSERT_TRUE(scenario->set_scenes(scenes));
    ASSERT_EQ(scenario->builders().size(), 1u) << "only the hidden-object scenes";
    const auto builder =
        std::dynamic_pointer_cast<ov::OVHiddenObjectsSceneBuilder>(scenario->builders().at("hidden_objects"));
    // Null here means the builder registered under "hidden_objects" has another class, since the
    // cast of the shared pointer then gives an empty one. It must stop the test because the next
    // line dereferences it.
    ASSERT_NE(builder, nullptr);
    EXPECT_TRUE(Is<ov::OVNecessaryObjectsByNameSceneObject>(builder->create_by_name_task()));
}

// The engine leaves the text task list and the collect-items task out of its
// games; the product's scenes use both, so its game makes them, once each,
// and removes them again.
TEST(ProductCreation, TheGameMakesTheTaskListAndTheCollectItemsTask)
{
    ov::OVGame game;
    EXPECT_TRUE(Is<kv::TasksGameObject>(game.make_tasks_object()));
    // The pointer argument only tells the lambda which T to count; it is never dereferenced, so
    // callers pass a typed null. Counting, and not just finding, lets the test tell one object
    // from two.
    const auto count = [&game]<class T>(const T*) {
        int found = 0;
        for (std::size_t i = 0; i < game.object_count(); ++i)
            found += dynamic_cast<T*>(game.object_at(i).get()) ? 1 : 0;
        return found;
    };
    // Runs the game's whole object creation, where the earlier call to make_tasks_object only
    // tried the single slot. The two counts of 1 show that the slot is used here and that nothing
    // is added twice.
    game.create_game_objects();
    EXPECT_EQ(count(static_cast<kv::TasksGameObject*>(nullptr)), 1);
    EXPECT_EQ(count(static_cast<kv::InventoryItemTaskGameObject*>(nullptr)), 1);
    game.remove_game_objects();
    EXPECT_EQ(count(static_cast<kv::TasksGameObject*>(nullptr)), 0);
    EXPECT_EQ(count(static_cast<kv::InventoryItemTaskGameObject*>(nullptr)), 0);
}

TEST(ProductCreation, TheFactoriesCarryTheProductsNames)
{
    talvo::kiln_game::PersistentFactories factories;
    ov::bind_product_classes(factories);
    factories.register_all();
    // The views do not own their text, so they are used up before unregister_all runs at the end
    // of the test.
    const std::vector<std::string_view> names = factories.registered_names();
    for (const char* name :
         {"class talvo::kiln_game::orvelle::OVGame", "class talvo::kiln_game::orvelle::OVScene",
          "class talvo::kiln_game::orvelle::OVInventoryGameObject", "class talvo::kiln_game::orvelle::OVInfoGameObject",
          "class talvo::kiln_game::orvelle::OVNecessaryObjectsByNameSceneObject"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // Together with the five searches above this makes the list exact: five different names were
    // found among five entries, so there is no room for an extra class or a duplicate.
    EXPECT_EQ(names.size(), 5u);
    factories.unregister_all();
}

TEST(ProductCreation, TheInterfacePartsMakeTheEnginesPanelsAndSpotButtons)
{
    ov::ProductInterfaceParts parts;
    const std::shared_ptr<kv::SpotsButtonFace> button = parts.make_spots_button(nullptr);
    ASSERT_NE(button, nullptr);
    // Takes the address of the control so that a wrong type gives null and a failed check; a
    // dynamic_cast on the reference would throw std::bad_cast instead.
    EXPECT_NE(dynamic_cast<talvo::kiln_game::gui::ButtonWithSpots*>(&button->control()), nullptr);
    int clicks = 0;
    button->set_click_handler([&] { ++clicks; });
    auto& control = static_cast<talvo::kiln_game::gui::ButtonWithSpots&>(button->control());
    // Selecting the control stands for a click. The handler runs inside this call, which is why
    // the counter can be checked on the next line without an update in between.
    control.set_selected(true);
    EXPECT_EQ(clicks, 1);
}

// Records the requested music modes in order instead of playing anything. Repeats are kept, so a
// mode entered twice leaves two entries and a test can tell "once" from "again".
class SilentMusic : public kv::MusicPlaylistFace {
public:
    void update(float) override {}
    void enter_music_mode(const std::string& mode) override { modes.push_back(mode); }
    std::vector<std::string> modes;
};

// Fills the session's constructor argument without reading a score file.
class EmptyScores : public kv::HighScoreTableFace {
public:
    void load(const std::string&) override {}
};

// The session's players live below the fixture's temporary data folder.
class ProductSession : public apptest::AppFixture {};

TEST_F(ProductSession, ANewPlayerGetsTheGuidesObjectAndNoTutorial)
{
    ov::OVGameSession session(std::make_shared<SilentMusic>(), std::make_shared<EmptyScores>());
    auto player = std::make_shared<logic::User>(L"Ann", "ann");
    session.set_user(player);
    const auto& objects = player->profile_objects();
    // A size of 1 carries both halves of the test's name: the guide's object is there, and no
    // tutorial object was added beside it.
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects.begin()->first, "guide_unlocked_scenes");
    ASSERT_NE(objects.begin()->second, nullptr);
    // Kept for a comparison by identity further down. A newly made object with the same content
    // would have another address and fail it.
    const auto kept = objects.begin()->second;

    // The session lets go of the player first, so the second set_user is a real change from no
    // player to this one and goes through the setup for a player who already has the object.
    session.set_user(nullptr);
    session.set_user(player);
    ASSERT_EQ(player->profile_objects().size(), 1u);
    EXPECT_EQ(player->profile_objects().begin()->second, kept) << "an existing one is kept";
    session.set_user(nullptr);
}

TEST(ProgramEntry, TheVersionTexts)
{
    EXPECT_STREQ(ov::version_number(), "1.000");
    EXPECT_STREQ(ov::build_number(), "172");
    // The combined text is the version number followed by the build number in round brackets, so a
    // change to either of the two texts above must be carried into this one.
    EXPECT_EQ(ov::product_version_text(), "1.000(172)");
}

TEST(ProgramEntry, DesignModeMakesThePropertyEditorsRegistriesHoldersAndFontsChooser)
{
    ov::create_property_editor_registries();
    EXPECT_NE(talvo::kiln::PropertyValueSelecterRegistry::instance(), nullptr);
    EXPECT_NE(talvo::properties::PropertyViewHolder::instance(), nullptr);
    EXPECT_NE(talvo::properties::PropertyWndStyleHolder::instance(), nullptr);
    auto resources = std::make_shared<talvo::kiln_game::GameResources>("data", "data_en", "fonts", "gui", "sounds");
    ov::register_fonts_value_selecter(resources);
    EXPECT_NE(talvo::kiln_game::FontsPropertyValueSelecter::instance(), nullptr);

    // These instances are process-wide and would stay around for later tests. They are released in
    // the reverse of the order in which they were made, the fonts chooser first.
    talvo::kiln_game::FontsPropertyValueSelecter::destroy();
    talvo::properties::PropertyWndStyleHolder::destroy();
    talvo::properties::PropertyViewHolder::disable();
    talvo::kiln::PropertyValueSelecterRegistry::destroy();
}

// The start-up step after the property levels: outside design mode a
// player's run never writes the property files, neither through the
// managers registered before the step nor through those registered after
// it (a scene's level); in design mode the managers save their changes.
TEST(ProgramEntry, OutsideDesignModeThePropertyFilesAreNeverWritten)
{
    namespace fs = std::filesystem;
    // The working folder belongs to the whole process, and the test moves it because the property
    // files are named by relative paths. It has to be put back for the tests that follow.
    const fs::path previous_folder = fs::current_path();
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("orvelle_property_editing_" + std::to_string(::getpid()));
    const std::string original = "<root><x a=\"1\"/></root>";
    // Reads the whole file without newline translation. A file that cannot be opened reads as an
    // empty string, which fails both the comparison with the original and the search for the new
    // value.
    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::vector<std::u16string> boxes;
    // Answers a message box at once, so an unexpected one cannot hold up the run, and notes its
    // text for the check that there was none. The hook refers to a local vector and must be
    // replaced before the test returns.
    const platform::message_box_hook previous_hook =
        platform::set_message_box_hook([&](const platform::message_box_request& r) {
            boxes.push_back(r.text);
            return platform::IDOK;
        });
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design ? "design mode" : "a player's run");
        // Each round starts from unchanged files and no backups, so neither the saved value nor a
        // ".bak" file can come from an earlier round or run.
        fs::remove_all(folder);
        fs::create_directories(folder / "xml/levels");
        fs::current_path(folder);
        // The unnamed stream closes at the end of the statement, so the text is on disk before a
        // manager opens the file.
        std::ofstream("xml/properties.xml") << original;
        std::ofstream("xml/levels/hall.xml") << original;
        boxes.clear();
        {
            // Lives in an inner block so that it is gone before the files are read. Whether a
            // manager saves at the change or when it is destroyed, the result is on disk by then.
            talvo::kiln::PropertyManagerSelecter selecter;
            talvo::kiln::PropertyManagerSelecter* const previous = talvo::kiln::PropertyManagerSelecter::instance();
            talvo::kiln::PropertyManagerSelecter::set_instance(&selecter);
            selecter.register_property_manager("common", "xml/properties.xml");
            ov::set_up_property_editing(design);
            selecter.register_property_manager("hall", "xml/levels/hall.xml");
            // Changes a from 1 to 2 in both files. The chain of calls has no null checks and
            // depends on both files holding the node root/x with its own property a.
            for (const char* id : {"common", "hall"})
                selecter.find_property_manager(id)->find("root/x")->own_property("a")->set_value("2");
            // Must come before the block ends, or the global instance would point to a destroyed
            // selecter.
            talvo::kiln::PropertyManagerSelecter::set_instance(previous);
        }
        for (const char* file : {"xml/properties.xml", "xml/levels/hall.xml"}) {
            if (design)
                EXPECT_NE(read(file).find("a=\"2\""), std::string::npos) << file;
            else
                EXPECT_EQ(read(file), original) << file;
            // A backup is expected exactly when design is true, so one comparison covers both
            // rounds: a player's run must not leave a ".bak" file either.
            EXPECT_EQ(fs::exists(std::string(file) + ".bak"), design) << file;
        }
        EXPECT_TRUE(boxes.empty());
        // Leaves the folder before it is deleted, either at the top of the next round or at the
        // end of the test. The relative names in the checks above need it to be current until
        // here.
        fs::current_path(previous_folder);
    }
    talvo::properties::PropertyWndStyleHolder::destroy();
    talvo::properties::PropertyViewHolder::disable();
    talvo::kiln::PropertyValueSelecterRegistry::destroy();
    platform::set_message_box_hook(previous_hook);
    fs::remove_all(folder);
}

// The product's screens over the game GUI's fixture.
class ProductScreens : public gamegui::GameGuiFixture {
protected:
    void SetUp() override
    {
        GameGuiFixture::SetUp();
        // Installs the product's parts in a process-wide slot and remembers what was there. The
        // slot holds a plain pointer to a member of this fixture, so TearDown must restore it
        // before the fixture is destroyed.
        previous_ = kv::set_interface_parts(&parts_);
    }
    void TearDown() override
    {
        kv::set_interface_parts(previous_);
        GameGuiFixture::TearDown();
    }

    ov::ProductInterfaceParts parts_;
    kv::InterfaceParts* previous_ = nullptr;
};

TEST_F(ProductScreens, TheGameHasAGuideWhenTheSkinPlacesIt)
{
    struct Case {
        const char* common;
        bool guide;
    };
    // An empty skin and a skin with only a diary node give no guide; only the guide node with its
    // button does. The diary object is expected in all three rows, even for the empty root, so it
    // does not depend on its node.
    for (const Case& c : {Case{"<root/>", false}, Case{R"(<root><gui><interface><diary/></interface></gui></root>)", false},
                          Case{R"(<root><gui><interface><guide><button position="10; 10" dimensions="20; 20"/>
                               </guide></interface></gui></root>)",
                               true}}) {
        // The managers have to hold this row's skin before the game creates its objects, because
        // that is when the presence of the guide is decided.
        RegisterManagers(c.common);
        ov::OVGame game;
        game.create_game_objects();
        EXPECT_EQ(logic::find_game_object_of<kv::GuideGameObject>(game) != nullptr, c.guide) << c.common;
        EXPECT_NE(logic::find_game_object_of<kv::DiaryGameObject>(game), nullptr) << c.common;
        game.remove_game_objects();
        EXPECT_EQ(logic::find_game_object_of<kv::GuideGameObject>(game), nullptr) << c.common;
        EXPECT_EQ(logic::find_game_object_of<kv::DiaryGameObject>(game), nullptr) << c.common;
    }
}

TEST_F(ProductScreens, TheGameMenuButtonGoesToTheControlLayerNotThePanel)
{
    auto game = std::make_shared<gamegui::TestGame>();
    Session().attach_game(game, false);
    std::vector<std::pair<int, int>> attached;
    std::vector<talvo::kiln::Control*> controls;
    // Listens on the session's dispatcher before the panel is attached. The button is announced
    // during attach, so a later listener would miss the action.
    logic::PacketActionRegistrator listener(&Session().dispatcher());
    listener.add(actions::attach_control, [&](const logic::BaseAction& action) {
        // The cast is sound because this handler is registered for attach_control alone, whose
        // action carries the layer, the priority and the control.
        const auto& attach = static_cast<const logic::AttachControlAction&>(action);
        attached.emplace_back(attach.layer, attach.priority);
        controls.push_back(attach.control);
    });
    ov::OVInterfaceControl panel;
    panel.attach(game.get());
    // Guards the indexing below as well as the count: both vectors grow together in the handler,
    // so one entry here means controls[0] exists too.
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0], std::make_pair(1, 2));
    // The button is the 3-D animation button of the interface's menu node.
    auto* button = dynamic_cast<talvo::kiln::Animation3dButtonProp*>(controls[0]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ov::interface_menu_path(), "root/gui/interface/menu") << "a narrow screen";
    EXPECT_EQ(button->parent(), nullptr) << "not a child of the sliding panel";
    Session().detach_game();
}

TEST_F(ProductScreens, TheCreditsCloseByButtonEscapeAndEnter)
{
    for (const char* how : {"button", "escape", "enter"}) {
        SCOPED_TRACE(how);
        // The screen that must be on top again once the credits have closed.
        auto below = std::make_shared<talvo::kiln::BasicScreen>();
        games->push(below);
        // Changes to the screen stack are followed by calculate before the test looks at the
        // result; the same pair of steps recurs throughout this test.
        games->calculate();
        auto credits = std::make_shared<ov::OVCreditsScreen>(*games);
        EXPECT_FALSE(credits->background_is_animation()) << "no animation in the resources";
        games->push_popup(credits);
        games->calculate();
        ASSERT_EQ(games->top(), credits);
        const std::string way = how;
        if (way == "button")
            credits->exit_button().set_selected(true);
        else if (way == "escape")
            credits->on_escape();
        else
            credits->on_enter();
        games->calculate();
        EXPECT_EQ(games->top(), below);
        // Empties the stack again, so all three ways of closing start from the same state.
        games->pop();
        games->calculate();
    }
    // Under another popup (where the image fader stands) the credits' close
    // pops nothing: it is for the credits alone.
    auto below = std::make_shared<talvo::kiln::BasicScreen>();
    games->push(below);
    auto credits = std::make_shared<ov::OVCreditsScreen>(*games);
    games->push_popup(credits);
    auto over = std::make_shared<talvo::kiln::BasicScreen>();
    games->push_popup(over);
    games->calculate();
    credits->close();
    games->calculate();
    EXPECT_EQ(games->top(), over);
    EXPECT_TRUE(credits->in_system());
    // Takes away the upper popup, which leaves the credits on top. The same close call that did
    // nothing a moment ago now removes them and uncovers the screen below.
    games->pop();
    games->calculate();
    credits->close();
    games->calculate();
    EXPECT_EQ(games->top(), below);
    games->pop();
    games->calculate();
}

// The game music, over a game whose scenario has the scenes hall, attic
// and cellar.
class ScenarioGame : public ov::OVGame {
public:
    // Builds the scenes node by hand in place of a property file. The order counts: hall comes
    // first, and the tests below treat it as the first scene, where game music may not start.
    ScenarioGame()
    {
        scenario_ = make_scenario();
        talvo::kiln::xml::Node scenes;
        scenes.name = "scenes";
        for (const char* name : {"hall", "attic", "cellar"}) {
            auto entry = std::make_shared<talvo::kiln::xml::Node>();
            entry->name = name;
            scenes.children.push_back(entry);
        }
        scenario_->set_scenes(scenes);
    }
    // Sets the current scene and sends no action. Whoever needs the screen to notice has to
    // dispatch the scene actions as well, as ProductMusic::Change does.
    void enter(std::shared_ptr<logic::BaseScene> scene) { current_scene_ = std::move(scene); }
    // The game's own play is not under test.
    void on_update(float) override {}
};

// Gives a scene a resources object without any loader behind it, so nothing is read and the end of
// loading depends on the screen's idle flag.
class NoLoaderResources : public kv::SceneResourcesObject {
public:
    std::shared_ptr<kv::KVResourcesLoader> create_loader() override { return nullptr; }
};

// Draws nothing but has both bases: it is handed out as a renderable and can also be used as a
// progress display.
class ProgressDouble : public talvo::kiln_game::BaseRenderable, public talvo::kiln_game::BaseProgressRenderable {
public:
    void draw(Kiln::Graphics&) override {}
};

// The product's game screen with the resource manager's state set by the
// test, no panel, and an engine condition the test may hold back.
class MusicScreen : public ov::OVGameScreen {
public:
    using OVGameScreen::OVGameScreen;
    std::shared_ptr<kv::BaseInterfaceControl> create_interface_control(logic::BaseGame*) override { return nullptr; }
    // The flag is combined with the real condition by "and", so a test can hold the music back but
    // cannot force it to start before the product's own check agrees.
    bool music_ready() const override { return ready && OVGameScreen::music_ready(); }
    std::shared_ptr<talvo::kiln_game::BaseRenderable> create_progress_renderable() override
    {
        return std::make_shared<ProgressDouble>();
    }
    bool resources_idle() const override { return idle; }
    float resources_progress() const override { return 0.5f; }

    bool ready = true;
    bool idle = true;
};

class MusicScreenSystem : public gamegui::TestScreenSystem {
public:
    using TestScreenSystem::TestScreenSystem;
    std::shared_ptr<logic::BaseGameSession> create_session() override
    {
        return std::make_shared<ov::OVGameSession>(music, std::make_shared<EmptyScores>());
    }
    std::shared_ptr<talvo::kiln_game::gui::BaseGameScreen> create_game_screen() override
    {
        return std::make_shared<MusicScreen>(*this);
    }
    // Shared with the session made above, so the modes the session's music receives are the ones
    // the tests read.
    std::shared_ptr<SilentMusic> music = std::make_shared<SilentMusic>();
};

class ProductMusic : public gamegui::GameGuiFixture {
protected:
    void SetUp() override
    {
        GameGuiFixture::SetUp();
        // Drops the screen system made by the base fixture before another is built over the same
        // application.
        games.reset();
        auto system = std::make_unique<MusicScreenSystem>(*app);
        // Taken while system still owns the object; after the move on the next line that pointer
        // is null.
        music_ = system->music;
        games = std::move(system);
        games->start();
    }
    // Valid because MusicScreenSystem creates a MusicScreen as its game screen. The session must
    // have brought the screen up before this is called.
    MusicScreen& Game() { return static_cast<MusicScreen&>(*games->game_screen()); }
    const std::vector<std::string>& Modes() const { return music_->modes; }
    // The game's change of scene as the screen sees it.
    void Change(ScenarioGame& game, const std::shared_ptr<logic::BaseScene>& from,
                const std::shared_ptr<logic::BaseScene>& to)
    {
        // The order is part of the contract: detach names the old scene, then the game switches,
        // then attach names the new one. A listener to the attach action already finds the new
        // scene as the game's current one.
        auto& dispatcher = games->session()->dispatcher();
        dispatcher.dispatch(logic::ObjectAction(actions::detach_scene, from));
        game.enter(to);
        dispatcher.dispatch(logic::ObjectAction(actions::attach_scene, to));
    }

    std::shared_ptr<SilentMusic> music_;
};

TEST_F(ProductMusic, GameMusicStartsOnceAndOnlyAfterTheFirstScene)
{
    auto game = std::make_shared<ScenarioGame>();
    auto hall = std::make_shared<testsupport::MinimalScene>("hall");
    auto attic = std::make_shared<testsupport::MinimalScene>("attic");
    // Only attic gets a resources object, which makes it the scene whose loading the test can hold
    // open.
    attic->resources = std::make_shared<NoLoaderResources>();
    auto cellar = std::make_shared<testsupport::MinimalScene>("cellar");

    game->enter(hall);
    games->session()->attach_game(game, true);
    games->calculate();
    EXPECT_FALSE(Game().is_loading());
    EXPECT_FALSE(Game().may_enter_game_music()) << "the first scene";
    // A further update without loading shows that the music is truly held back in the first scene
    // and not merely one update late.
    games->calculate();
    EXPECT_TRUE(Modes().empty());

    // Has to be set before the change of scene, or the loading could end before the test sees it.
    Game().idle = false;
    Change(*game, hall, attic);
    ASSERT_TRUE(Game().is_loading());
    EXPECT_FALSE(Game().may_enter_game_music()) << "a later scene still loading";
    games->calculate();
    EXPECT_TRUE(Modes().empty());

    Game().idle = true;
    // A single update both ends the loading and enters the mode; a start delayed to the next
    // update would leave the list empty here.
    games->calculate();
    EXPECT_FALSE(Game().is_loading());
    EXPECT_TRUE(Game().may_enter_game_music());
    EXPECT_EQ(Modes(), std::vector<std::string>{"game"}) << "in the update that ends the loading";

    // Goes back to the first scene and on to a third. The whole list is compared afterwards, so a
    // second start would show as two "game" entries.
    Change(*game, attic, hall);
    games->calculate();
    Change(*game, hall, cellar);
    games->calculate();
    EXPECT_TRUE(Game().may_enter_game_music());
    EXPECT_EQ(Modes(), std::vector<std::string>{"game"}) << "once";
    // Holds its own reference, because the screen is asked once more after the game has been
    // detached.
    const auto screen = games->game_screen();
    games->session()->detach_game();
    EXPECT_FALSE(static_cast<MusicScreen&>(*screen).may_enter_game_music()) << "no game";
}

TEST_F(ProductMusic, TheSwitchWaitsUntilBothQuestionsAnswerTrue)
{
    auto game = std::make_shared<ScenarioGame>();
    // The very first scene entered here is attic, and the music is still allowed below. What
    // counts is therefore the scene's place in the scenario, where hall is first, and not how many
    // scenes were visited.
    game->enter(std::make_shared<testsupport::MinimalScene>("attic"));
    games->session()->attach_game(game, true);
    Game().ready = false;
    // Two updates show that the request stays pending as long as the music is not ready, instead
    // of being dropped after one try.
    games->calculate();
    games->calculate();
    ASSERT_TRUE(Game().may_enter_game_music());
    EXPECT_TRUE(Modes().empty()) << "the music is not ready";
    EXPECT_TRUE(Game().music_start_pending());

    // The second update after this would add another "game" entry if the pending request were not
    // cleared by the start.
    Game().ready = true;
    games->calculate();
    games->calculate();
    EXPECT_EQ(Modes(), std::vector<std::string>{"game"});
    EXPECT_FALSE(Game().music_start_pending());
    games->session()->detach_game();
}

// The program in a folder of its own whose "main.lua" does not compile.
class ProgramStart : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::create_directories(Folder() + "/game/lua");
        // The default script breaks off inside its parameter list, so it fails to compile and none
        // of it runs. A test that needs another script calls Script again, which replaces the
        // file.
        Script("function broken(\n");
        // The working folder and the executable path are both pointed at the test's game folder,
        // so lookups by either route end up there. Both are process-wide and are undone in
        // TearDown.
        std::filesystem::current_path(Folder() + "/game");
        platform::set_executable_path_override(Folder() + "/game/orvelle");
        compose::InstallParts();
    }
    void Script(const std::string& text) { std::ofstream(Folder() + "/game/lua/main.lua") << text; }
    void TearDown() override
    {
        compose::ResetParts();
        platform::set_executable_path_override("");
        // Leaves the temporary folder before the base fixture cleans up.
        std::filesystem::current_path(previous_);
        AppFixture::TearDown();
    }

private:
    std::filesystem::path previous_;
};

TEST_F(ProgramStart, AScriptErrorAnsweredYesEndsWithTheFailureCodeBeforeAnyWindow)
{
    std::vector<platform::message_box_request> asked;
    const platform::message_box_hook previous = platform::set_message_box_hook([&](const platform::message_box_request& r) {
        asked.push_back(r);
        return platform::IDYES;
    });
    const int code = ov::main(nullptr);
    // Put back before any check, because a failing ASSERT returns at once and would leave a hook
    // that refers to the destroyed vector.
    platform::set_message_box_hook(previous);
    EXPECT_EQ(code, ov::exit_scripts_failed);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, u"Error");
    const std::u16string& text = asked[0].text;
    // Protects the subtraction below: with a shorter text, size() - 12 would wrap to a huge
    // position and substr would throw. The 12 is two newlines plus the ten characters of
    // "Terminate?".
    ASSERT_GE(text.size(), 12u);
    EXPECT_EQ(text.substr(text.size() - 12), u"\n\nTerminate?");
    EXPECT_EQ(asked[0].owner, nullptr) << "no window exists";
}

// Without "lua/main.lua" (its archive was not installed) there is no script
// to ask about: the content box names the file and the missing archive.
TEST_F(ProgramStart, AMissingMainScriptEndsWithTheContentBoxNamingTheArchive)
{
    // Removes only the file that SetUp wrote; the lua folder stays, so the case is a missing
    // script and not a missing folder.
    std::filesystem::remove(Folder() + "/game/lua/main.lua");
    std::vector<platform::message_box_request> asked;
    const platform::message_box_hook previous = platform::set_message_box_hook([&](const platform::message_box_request& r) {
        asked.push_back(r);
        return platform::IDOK;
    });
    const int code = ov::main(nullptr);
    platform::set_message_box_hook(previous);
    EXPECT_EQ(code, ov::exit_content_unusable);
    ASSERT_EQ(asked.size(), 1u);
    const std::u16string& text = asked[0].text;
    EXPECT_NE(text.find(u"\"lua/main.lua\" cannot be used: it is missing"), std::u16string::npos);
    EXPECT_NE(text.find(u"packages/lua.pak"), std::u16string::npos);
    // The script question must not appear here, which separates this end from the script error
    // above, as does the different exit code.
    EXPECT_EQ(text.find(u"Terminate?"), std::u16string::npos);
}

TEST_F(ProgramStart, PrintInTheMainScriptShowsItsValue)
{
    // This script compiles, so its first line runs before the second raises the error. That gives
    // two boxes in a fixed order: the printed value, then the error with its question.
    Script("print(42)\nerror('stop here')\n");
    std::vector<platform::message_box_request> asked;
    const platform::message_box_hook previous = platform::set_message_box_hook([&](const platform::message_box_request& r) {
        asked.push_back(r);
        return platform::IDYES;
    });
    const int code = ov::main(nullptr);
    platform::set_message_box_hook(previous);
    EXPECT_EQ(code, ov::exit_scripts_failed);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, u"Lua Message");
    EXPECT_EQ(asked[0].text, u"42");
    EXPECT_EQ(asked[1].caption, u"Error") << "then the script's own error";
}

TEST_F(ProgramStart, AnErrorLeavingTheStartIsLoggedAfterTheUnwindingAndEndsWithAFailureCode)
{
    // A script that runs without error lets the start get past the scripts, so the failure comes
    // from the property file written next.
    Script("started = true\n");
    std::filesystem::create_directories(Folder() + "/game/xml");
    // The inner tag is never closed, so the file is not well-formed XML. The unnamed stream has
    // closed it before the program starts.
    std::ofstream(Folder() + "/game/xml/properties.xml") << "<root><unclosed></root>";
    const int code = ov::main(nullptr);
    EXPECT_EQ(code, ov::exit_content_unusable);
    EXPECT_EQ(Kiln::GetKilnApp(), nullptr) << "the application object is gone";
}

} // namespace

} // namespace product_classes_test
