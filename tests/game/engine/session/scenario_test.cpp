// The scenario: its entries from the scenario file, scenes built by the
// builder of their type, and scenes appended to the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/logic/PropertyLevels.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/scene/Ambrith3Scene.h"
#include "game/world/scene/HiddenObjectsSceneBuilder.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/kiln/XmlDocument.h"
#include "support/game/engine/engine_fixture.h"

namespace scenario_test {

namespace {

using enginetest::ScenarioDouble;
namespace kv = talvo::kiln_game::kv_engine;
namespace xml = talvo::kiln::xml;

class Scenario : public enginetest::EngineFixture {
protected:
    // Parses the file anew on each call, so a test that has changed it calls this again to see
    // what is on disk. The new document replaces the one kept from the call before.
    xml::NodePtr Scenes()
    {
        document_ = std::make_unique<xml::Document>("xml/scenario.xml");
        return xml::select_node(document_->nodes(), "root/kv_engine/scenario/scenes");
    }

private:
    // Keeps the last parsed document alive while the test works with its nodes.
    std::unique_ptr<xml::Document> document_;
};

// Counts the levels it is asked to register.
class Selecter : public kv::PropertyManagerSelecterFace {
public:
    std::map<std::string, std::string> registered;
    // The result is only a sign that the id is registered. It points at this Selecter, which is no
    // PropertyManager, so it may be compared with null but nothing may be called through it.
    talvo::properties::PropertyManager* find_property_manager(const std::string& id) override
    {
        return registered.count(id) ? reinterpret_cast<talvo::properties::PropertyManager*>(this) : nullptr;
    }
    void register_property_manager(const std::string& id, const std::string& path) override
    {
        // Registering an id again would overwrite its entry and leave the map the same size; the
        // separate counter is what shows the repeat.
        registered[id] = path;
        ++registrations;
    }
    void unregister_property_manager(const std::string& id) override { registered.erase(id); }
    std::shared_ptr<talvo::properties::PropertyHolder> holder(const std::string&, const std::string&) override
    {
        return nullptr;
    }
    int registrations = 0;
};

TEST_F(Scenario, TheEntriesAreTheScenesChildrenInOrder)
{
    ScenarioDouble scenario;
    ASSERT_TRUE(scenario.set_scenes(*Scenes()));
    ASSERT_EQ(scenario.scene_count(), 4u);
    EXPECT_EQ(scenario.scene_at(1).name, "attic");
    EXPECT_EQ(scenario.scene_index("cellar"), 2u);
    // An unknown name gives the value no_scene, whereas scene_at with an index past the end
    // throws. With four entries, 4 is the first such index.
    EXPECT_EQ(scenario.scene_index("Hall"), kv::KelvaneGameScenario::no_scene) << "names match exactly";
    EXPECT_EQ(scenario.scene_index("study"), kv::KelvaneGameScenario::no_scene);
    EXPECT_THROW(scenario.scene_at(4), std::out_of_range);
    EXPECT_EQ(scenario.builders().count("hidden_objects"), 1u);

    // A second set_scenes replaces the list and does not add to it: four entries become none.
    // create_scene then answers null for index 0, where scene_at would throw.
    WriteScenario("<root><kv_engine><scenario><scenes/></scenario></kv_engine></root>");
    scenario.set_scenes(*Scenes());
    EXPECT_EQ(scenario.scene_count(), 0u);
    EXPECT_EQ(scenario.create_scene(0), nullptr);
}

TEST_F(Scenario, AScenesBuilderIsChosenByItsType)
{
    ScenarioDouble scenario;
    scenario.set_scenes(*Scenes());
    // Index 1, the attic, is left out here and kept for the refusing builder below. The last two
    // rows show that an index past the end gives null and no exception.
    const struct {
        std::uint32_t index;
        bool built;
    } cases[] = {
        {0, true},  // hall: hidden_objects
        {2, false}, // cellar: a type without a builder
        {3, false}, // garden: no type
        {4, false}, // past the end
        {99, false},
    };
    for (const auto& c : cases) {
        const auto scene = scenario.create_scene(c.index);
        EXPECT_EQ(scene != nullptr, c.built) << c.index;
        if (scene) {
            EXPECT_EQ(scene->name(), scenario.scene_at(c.index).name);
            EXPECT_NE(dynamic_cast<kv::KelvaneScene*>(scene.get()), nullptr) << "the engine's own scene";
        }
    }
    // Only the hall reached the builder. The entries with another type or none, and the indexes
    // past the end, were turned away before it was asked.
    EXPECT_EQ(scenario.builder->built, std::vector<std::string>{"hall"});
    scenario.builder->refuse = true;
    EXPECT_EQ(scenario.create_scene(1), nullptr) << "a builder that refuses";
}

TEST_F(Scenario, ASceneLevelIsLoadedOnceForItsFirstScene)
{
    Selecter selecter;
    // The selecter is shared by the whole program, and the call returns the one it replaces. It is
    // installed before any scene is created, so the first level registration is already counted.
    kv::PropertyManagerSelecterFace* before = kv::set_property_manager_selecter(&selecter);
    ScenarioDouble scenario;
    scenario.set_scenes(*Scenes());
    scenario.create_scene(0);
    // By now find_property_manager answers non-null for the hall, so creating the scene again must
    // not register its level a second time.
    scenario.create_scene(0);
    EXPECT_EQ(selecter.registrations, 1);
    EXPECT_EQ(selecter.registered.at("hall"), "xml/levels/hall.xml");
    // Puts the earlier selecter back, as this one is a local object and the pointer to it must not
    // outlive the test. The checks above are EXPECT, so one that fails still goes on to this line.
    kv::set_property_manager_selecter(before);
}

TEST_F(Scenario, EachLayersOwnBuilderFillsHiddenObjectScenes)
{
    kv::KelvaneGameScenario engine;
    kv::Ambrith3GameScenario intermediate;
    // Both scenarios are driven through the base pointer, so whatever differs in the results comes
    // from the builders each of them brings.
    const std::vector<kv::KelvaneGameScenario*> scenarios{&engine, &intermediate};
    for (kv::KelvaneGameScenario* scenario : scenarios) {
        const bool is_intermediate = scenario == &intermediate;
        scenario->set_scenes(*Scenes());
        const auto& builder = *scenario->builders().at("hidden_objects");
        // The comparison works both ways: the intermediate scenario must have the Ambrith3 builder
        // and the engine's must not. The scene type is checked in the same manner below.
        EXPECT_EQ(dynamic_cast<const kv::Ambrith3HiddenObjectsSceneBuilder*>(&builder) != nullptr, is_intermediate);
        const auto scene = scenario->create_scene(0);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(dynamic_cast<kv::Ambrith3Scene*>(scene.get()) != nullptr, is_intermediate);
        // Stops the test before object_at(0) and object_at(1) are used on a scene with too few
        // objects. The order matters as well: the resource set is first, the key holder second.
        ASSERT_GE(scene->object_count(), 2u);
        EXPECT_NE(dynamic_cast<kv::SceneResourcesObject*>(scene->object_at(0).get()), nullptr) << "the resource set first";
        EXPECT_NE(dynamic_cast<kv::KeyHolderSceneObjectFace*>(scene->object_at(1).get()), nullptr);
    }
}

TEST_F(Scenario, AddingASceneAppendsItToTheFileAndTheList)
{
    ScenarioDouble scenario;
    scenario.set_scenes(*Scenes());
    // The returned index is that of the new entry, which equals the count before the call: 4
    // scenes, so index 4.
    EXPECT_EQ(scenario.add_scene("new_level"), 4u);
    ASSERT_EQ(scenario.scene_count(), 5u);
    EXPECT_EQ(scenario.scene_at(4).name, "new_level");

    // Read again from disk, so these checks concern the file and not the scenario's own list. The
    // new element has the scene's name both as its tag and as its objects_folder.
    const auto scenes = Scenes();
    ASSERT_EQ(scenes->children.size(), 5u);
    const xml::NodePtr added = scenes->children.back();
    EXPECT_EQ(added->name, "new_level");
    EXPECT_EQ(added->attribute("type")->text(), L"hidden_objects");
    EXPECT_EQ(added->attribute("objects_folder")->text(), L"new_level");
    // The file is written by way of a temporary one beside it, which must be gone after a
    // successful addition.
    EXPECT_FALSE(std::filesystem::exists(folder / "xml/scenario.xml.tmp"));
}

TEST_F(Scenario, AFailedAdditionChangesNeitherTheFileNorTheList)
{
    const std::string original = core_test::read_file(folder / "xml/scenario.xml");
    ScenarioDouble scenario;
    scenario.set_scenes(*Scenes());
    const struct {
        const char* what;
        std::string name;
        void (*prepare)(const std::string& folder);
    } cases[] = {
        {"the file cannot be written", "new_level",
         [](const std::string& f) { std::filesystem::create_directories(f + "/xml/scenario.xml.tmp/x"); }},
        {"a name with a step up", "../x", [](const std::string&) {}},
        {"a name that is no element name", "a b", [](const std::string&) {}},
        {"an empty name", "", [](const std::string&) {}},
    };
    for (const auto& c : cases) {
        c.prepare(folder.path());
        EXPECT_EQ(scenario.add_scene(c.name), kv::KelvaneGameScenario::no_scene) << c.what;
        EXPECT_EQ(scenario.scene_count(), 4u) << c.what;
        EXPECT_EQ(core_test::read_file(folder / "xml/scenario.xml"), original) << c.what;
    }

    // Clears the blocked path, so that the failures below come from the contents of the file and
    // not from a temporary file that cannot be written.
    std::filesystem::remove_all(folder / "xml/scenario.xml.tmp");
    const struct {
        const char* what;
        std::string text;
    } files[] = {
        {"no scenes element", "<root/>"},
        {"a file that does not parse",
         "<root><kv_engine><scenario><scenes><hall type=\"hidden_objects\"/></scenes></scenario></kv_engine>"
         "<later></root>"},
    };
    for (const auto& f : files) {
        WriteScenario(f.text);
        EXPECT_EQ(scenario.add_scene("new_level"), kv::KelvaneGameScenario::no_scene) << f.what;
        EXPECT_EQ(core_test::read_file(folder / "xml/scenario.xml"), f.text) << f.what << ": not rewritten";
    }
    std::filesystem::remove(folder / "xml/scenario.xml");
    EXPECT_EQ(scenario.add_scene("new_level"), kv::KelvaneGameScenario::no_scene) << "no file";
    // The list still has the four entries of the first set_scenes; the files written since then
    // were never loaded into it.
    EXPECT_EQ(scenario.scene_count(), 4u);
}

TEST_F(Scenario, DotsInsideASceneNameAreNoStepUp)
{
    // The name a..b is a valid element name with two dots inside. Only a whole path step of two
    // dots, as in ../x above, may be refused, so a plain search for the dots would wrongly reject
    // this scene.
    WriteScenario("<root><kv_engine><scenario><scenes><a..b type=\"hidden_objects\"/></scenes></scenario>"
                  "</kv_engine></root>");
    ScenarioDouble scenario;
    scenario.set_scenes(*Scenes());
    ASSERT_EQ(scenario.scene_count(), 1u);
    EXPECT_NE(scenario.create_scene(0), nullptr);
}

} // namespace

} // namespace scenario_test
