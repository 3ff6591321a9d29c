// The engine's property paths, sub-scene forms and developer switches.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/logic/ConfigSwitches.h"
#include "game/logic/ConfigSwitchesTesting.h"
#include "game/logic/PropertyPaths.h"
#include "studio/kiln/ConfigStore.h"
#include "support/AppTestDoubles.h"

namespace property_paths_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;

TEST(PropertyPaths, PathsAreComposedFromTheirPieces)
{
    const struct {
        std::string got;
        const char* expected;
    } cases[] = {
        {kv::common_params_path(), "root/common/params"},
        {kv::menu_button_style_path(), "root/gui/button_styles/menu"},
        {kv::select_player_button_style_path(), "root/gui/button_styles/select_player"},
        {kv::logoff_button_style_path(), "root/gui/button_styles/logoff"},
        {kv::common_scene_name(), "common_scene"},
        {kv::custom_cursor_path("hand"), "root/gui/cursors/custom/hand"},
        {kv::text_cursor_path("use"), "root/gui/cursors/text/use"},
        {kv::scene_sub_scenes_path("hall"), "root/scenes/hall/sub_scenes"},
        {kv::scene_sounds_path("hall"), "root/scenes/hall/sounds"},
        {kv::scene_dialogs_path("hall"), "root/scenes/hall/dialogs"},
        {kv::scene_stored_actions_path("hall"), "root/scenes/hall/stored_actions"},
        {kv::scene_triggers_path("hall"), "root/scenes/hall/triggers"},
        {kv::scene_params_path("hall"), "root/scenes/hall/params"},
        {kv::scene_on_hint_path("hall"), "root/scenes/hall/stored_actions/on_hint"},
        {kv::scene_collect_by_name_path("hall"), "root/scenes/hall/collect_in_groups/by_name"},
        {kv::scene_collect_by_type_path("hall"), "root/scenes/hall/collect_in_groups/by_type"},
        {kv::scene_inventory_hint_path("hall"), "root/scenes/hall/inventory_hint"},
        {kv::scene_mini_games_path("hall"), "root/scenes/hall/mini_games"},
        {kv::scene_task_path("hall", "lamp"), "root/scenes/hall/tasks/lamp"},
        {kv::scene_task_hint_path("hall", "lamp"), "root/scenes/hall/tasks/lamp/hint"},
        {kv::scene_lua_script_path("hall", "clock"), "root/scenes/hall/lua_scripts/clock"},
        // Sub-scene forms, without and with a sub-scene.
        {kv::scene_objects_path("hall", ""), "root/scenes/hall/objects"},
        {kv::scene_objects_path("hall", "chest"), "root/scenes/hall/sub_scenes/chest/objects"},
        {kv::scene_object_path("hall", "", "key"), "root/scenes/hall/objects/key"},
        {kv::scene_object_path("hall", "chest", "key"), "root/scenes/hall/sub_scenes/chest/objects/key"},
        {kv::object_name_text_key("hall", "", "key"), "root/object_names/hall/@key"},
        {kv::object_name_text_key("hall", "chest", "key"), "root/object_names/hall/chest/@key"},
        {kv::sub_scene_resource_id("", "images/lid"), "images/lid"},
        {kv::sub_scene_resource_id("chest", "images/lid"), "sub_scenes/chest/images/lid"},
        {kv::shadow_image_id("", "vase"), "shadows/vase_shadow"},
        {kv::shadow_image_id("chest", "vase"), "sub_scenes/chest/shadows/vase_shadow"},
        // Names are inserted verbatim: no trimming, and "/" reaches deeper.
        {kv::scene_objects_path("hall", " "), "root/scenes/hall/sub_scenes/ /objects"},
        {kv::scene_object_path("a/b", "", "c/d"), "root/scenes/a/b/objects/c/d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(PropertyPaths, SplittingTakesTheSubSceneOnlyFromTheStartOfAnId)
{
    const struct {
        const char* id;
        const char* sub_scene;
        const char* rest;
    } cases[] = {
        {"sub_scenes/chest/lid", "chest", "lid"},
        {"sub_scenes/chest/lid/top", "chest", "lid/top"},
        {"sub_scenes/chest", "", "sub_scenes/chest"},
        {"sub_scenes/chest/", "chest", ""},
        {"sub_scenes//lid", "", "lid"},
        {"images/sub_scenes/chest/lid", "", "images/sub_scenes/chest/lid"},
        {"Sub_Scenes/chest/lid", "", "Sub_Scenes/chest/lid"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        std::string rest = "untouched";
        EXPECT_EQ(kv::split_sub_scene_id(c.id, &rest), c.sub_scene) << c.id;
        EXPECT_EQ(rest, c.rest) << c.id;
        EXPECT_EQ(kv::split_sub_scene_id(c.id), c.sub_scene) << c.id;
    }
}

TEST(PropertyPaths, SplittingAMadeIdGivesBackItsPieces)
{
    for (const char* id : {"lid", "images/lid", "a/b/c"}) {
        std::string rest;
        EXPECT_EQ(kv::split_sub_scene_id(kv::sub_scene_resource_id("chest", id), &rest), "chest");
        EXPECT_EQ(rest, id);
    }
}

class EngineAppTest : public apptest::AppFixture {
protected:
    void TearDown() override
    {
        kv::config_switches_testing::reset();
        talvo::kiln::app_config().clear();
        AppFixture::TearDown();
    }
};

TEST_F(EngineAppTest, TheHintIndicatorFollowsTheScreenShapeAtEachCall)
{
    EXPECT_EQ(kv::hint_indicator_path(), "root/gui/interface/hint/indicator"); // no application
    apptest::TestApp app;
    app.mWidth = 1024;
    app.mHeight = 768;
    EXPECT_EQ(kv::hint_indicator_path(), "root/gui/interface/hint/indicator");
    app.mWidth = 1280;
    app.mHeight = 720;
    EXPECT_EQ(kv::hint_indicator_path(), "root/gui/interface/hint/indicator_wide");
}

TEST_F(EngineAppTest, AMissingSwitchReadsItsDefaultAndWritesItIntoTheConfiguration)
{
    using talvo::kiln::app_config;
    kv::register_config_switches();
    app_config().set("debug/@cheat_enabled", "true");
    app_config().set("debug/@start_level", "cellar");
    EXPECT_TRUE(app_config().sync_values());

    const struct {
        const char* key;
        std::function<bool()> read;
        bool expected;
        const char* stored;
    } cases[] = {
        {"debug/@cheat_enabled", kv::cheat_enabled, true, "true"},
        {"debug/@design_mode", kv::design_mode, false, "false"},
        {"debug/@pause_on_lost_focus", kv::pause_on_lost_focus, true, "true"},
        {"debug/@collect_whole_group", kv::collect_whole_group, false, "false"},
        {"debug/@show_all_diary_records", kv::show_all_diary_records, false, "false"},
        {"debug/@unlimit_hint", kv::unlimit_hint, false, "false"},
        {"debug/@show_logo", kv::show_logo, true, "true"},
        {"debug/@fast_start", kv::fast_start, false, "false"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.read(), c.expected) << c.key;
        bool found = false;
        EXPECT_EQ(app_config().find(c.key, found).text(), c.stored) << c.key;
        EXPECT_TRUE(found) << c.key;
    }
    EXPECT_EQ(kv::start_level(), "cellar");
}

TEST_F(EngineAppTest, APlaybackRunsWithTheRecordedSwitchesFromTheirFirstRead)
{
    apptest::TestApp app;
    app.Demo().StartPlaying({},
                            apptest::RecordingOfValues({{"debug/@design_mode", "true"}, {"debug/@start_level", "attic"}}));
    kv::register_config_switches();
    talvo::kiln::app_config().sync_values();
    EXPECT_TRUE(kv::design_mode());
    EXPECT_EQ(kv::start_level(), "attic");
    EXPECT_TRUE(kv::show_logo()); // not in the recording
    app.Demo().EndPlayback();
}

TEST_F(EngineAppTest, ARecordingStoresEachSwitchAtItsFirstRead)
{
    apptest::TestApp app;
    app.Demo().StartRecording();
    kv::register_config_switches();
    talvo::kiln::app_config().set("debug/@unlimit_hint", "true");
    talvo::kiln::app_config().sync_values();
    EXPECT_TRUE(kv::unlimit_hint());
    EXPECT_EQ(app.Demo().RecordedValues().at("debug/@unlimit_hint"), "true");
    EXPECT_EQ(app.Demo().RecordedValues().count("debug/@fast_start"), 0u); // not read yet
    app.Demo().StopRecording();
}

} // namespace

} // namespace property_paths_test
