// The tutorial's task-panel step over the find-by-name list of the first
// scene: it comes once the panel shows every listed name at its place.

#include <gtest/gtest.h>

#include "game/engine/screen/KVDialogManager.h"
#include "game/engine/session/TutorialProfileObject.h"
#include "game/logic/User.h"
#include "support/game/engine/engine_fixture.h"
#include "support/game/world/task_list_doubles.h"

namespace tutorial_task_list_test {

namespace {

using namespace tasktest;
// The live scene held by the engine's game.
using EngineTaskScene = TaskSceneOf<enginetest::GameDouble>;

// This layer's services with the scene's own dialog manager, which takes
// the tutorial's dialogs.
class DialogServices : public Services {
public:
    kv::SceneServices make_services(kv::KelvaneScene& scene) override
    {
        kv::SceneServices made = Services::make_services(scene);
        made.dialog_manager = std::make_unique<kv::KVDialogManager>(scene);
        return made;
    }
};

class TutorialTaskList : public EngineTaskScene {
protected:
    void SetUp() override
    {
        EngineTaskScene::SetUp();
        ASSERT_TRUE(game->init("root/kv_engine/scenario"));
        game->current_scene_ = scene;
        // No balloon: the test is about the panel alone.
        tutorial->item_hints_left = 0;
        player->add_profile_object(tutorial);
        session.set_user(player);
    }
    void TearDown() override
    {
        session.set_user(nullptr);
        EngineTaskScene::TearDown();
    }
    // The tutorial dialogs the update asked for.
    Lines Update()
    {
        sent.clear();
        player->update_profile_objects(0.1f);
        Lines dialogs;
        for (const std::string& line : std::exchange(sent, {}))
            if (line.rfind("show_dialog:", 0) == 0)
                dialogs.push_back(line);
        return dialogs;
    }
    void Place(std::size_t slot)
    {
        const kv::SlotTarget target = panel->slot_target(static_cast<std::uint32_t>(slot));
        panel->slots.at(slot)->set_position({target.x, target.y});
    }

    // Installed after the fixture's own, so the scene is made with it.
    enginetest::InstalledServicesOf<DialogServices> dialog_services;
    std::shared_ptr<logic::User> player = std::make_shared<logic::User>(L"Ann", "ann");
    std::shared_ptr<kv::TutorialProfileObject> tutorial = std::make_shared<kv::TutorialProfileObject>();
};

TEST_F(TutorialTaskList, TheTaskPanelStepComesOnceEveryListedNameStandsAtItsPlace)
{
    for (const char* name : {"cup", "key", "lamp"})
        add(name);
    const std::shared_ptr<kv::NecessaryObjectsByNameSceneObject> made = attach_list();
    const kv::NecessaryObjectsByNameSceneObject& face = *made;
    EXPECT_EQ(face.items_count(), 0u);
    EXPECT_EQ(face.panel_entries_count(), 0u);
    EXPECT_EQ(Update(), Lines{}) << "nothing listed yet";

    scene->on_update(0.1f);
    ASSERT_EQ(face.items_count(), 3u);
    ASSERT_EQ(face.panel_entries_count(), 3u);
    EXPECT_FALSE(face.entries_in_place()) << "new slots start away from their places";

    const struct Step {
        const char* what;
        std::function<void()> change;
        bool in_place;
        Lines dialogs;
    } steps[] = {
        {"still sliding", [] {}, false, {}},
        {"two of three in place", [&] { Place(0), Place(1); }, false, {}},
        {"the panel lags a name behind the list",
         [&] {
             Place(2);
             panel->slots.pop_back();
         },
         true,
         {}},
        {"every name in place",
         [&] {
             panel->dirty = true;
             panel->update_slots(0.0f);
             Place(0), Place(1), Place(2);
         },
         true,
         {"show_dialog:tutorial_task_panel"}},
        {"the step runs once", [] {}, true, {}},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(face.entries_in_place(), step.in_place) << step.what;
        EXPECT_EQ(Update(), step.dialogs) << step.what;
    }
    EXPECT_TRUE(tutorial->task_panel_done);
    const auto& queued = dynamic_cast<kv::KVDialogManager&>(scene->dialog_manager()).queue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.front().base, "root/scenes/hall/dialogs/tutorial_task_panel");
}

} // namespace

} // namespace tutorial_task_list_test
