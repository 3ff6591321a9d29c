// The studio's application object: the update step from the
// configuration, the step run once per framework update and the shutdown
// when nothing is left, the configuration files, the developer keys and
// close requests of its window, the idle sleep, and what its destruction
// saves and releases.

#include "studio/kiln_gui/app/App.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/util/Paths.h"
#include "framework/core/widgets/WidgetManager.h"
#include "platform/posix/process.h"
#include "platform/win/win_backend_headless.h"
#include "platform/win/win_time.h"
#include "resources/GroupResourceManager.h"
#include "studio/kiln/AppConfigValues.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/KilnVisualHoldersManager.h"
#include "studio/kiln/properties/PropertyWndBridge.h"
#include "studio/kiln_gui/controls/KilnInputProcessor.h"
#include "studio/kiln_gui/screens/ScreenSystem.h"
#include "support/AppTestDoubles.h"
#include "support/ErrorLogCapture.h"
#include "support/FakeRegistry.h"
#include "support/studio/kiln_gui/core_fixture_paths.h"
#include "support/studio/kiln_gui/gui_probes.h"
#include "talvo/Exception.h"
#include "talvo/LeftOutFiles.h"

namespace app_test {

namespace {

using namespace guitest;
using talvo::kiln::ScreenSystem;

// A widget manager that draws nothing (the test device has no screen).
class QuietWidgetManager : public Kiln::WidgetManager {
 public:
  using WidgetManager::WidgetManager;
  bool DrawScreen() override { return true; }
};

// Keeps the message numbers in the order they arrive and drops their parameters. The base's hook
// is not called, so a recorded message goes no further through it.
class RecordingScreenSystem : public ScreenSystem {
 public:
  using ScreenSystem::ScreenSystem;
  void process_message_hook(std::uint32_t message, platform::wparam_t,
                            platform::lparam_t) override {
    messages.push_back(message);
  }
  std::vector<std::uint32_t> messages;
};

// The application under test, with its decisions turned into plain fields: a test sets finished
// and closable to steer the update and close paths, and reads configs_loaded to see how often
// loading completed.
class StudioApp : public talvo::kiln::App {
 public:
  bool is_finished() override { return finished; }
  std::unique_ptr<ScreenSystem> create_and_start_screen_system() override {
    // The widget manager must exist by now. The raw pointer is taken before ownership goes to the
    // caller, so screens is valid only as long as the application keeps its screen system.
    auto system = std::make_unique<RecordingScreenSystem>(mWidgetManager.get(), 0);
    screens = system.get();
    return system;
  }
  bool can_close() override { return closable; }
  void on_config_loaded() override { ++configs_loaded; }
  bool OverrideWorkingFolder(const std::string&) override { return true; }

  bool finished = false;
  bool closable = true;
  int configs_loaded = 0;
  RecordingScreenSystem* screens = nullptr;
};

// A property window without a window: show and hide each append their name to the caller's log and
// flip the flag that is_shown reports, so a toggle that asks is_shown first alternates between the
// two.
class BridgeDouble : public talvo::kiln::PropertyWndBridge {
 public:
  explicit BridgeDouble(std::vector<std::string>& log) : log_(log) {}
  bool is_shown() const override { return shown; }
  void show() override {
    log_.push_back("show");
    shown = true;
  }
  void hide() override {
    log_.push_back("hide");
    shown = false;
  }
  bool shown = false;

 private:
  // Both show and hide write through this reference, so neither may be called once the vector has
  // gone.
  std::vector<std::string>& log_;
};

// Gives each test its own program folder and empty configurations. The paths, both configurations,
// the step defaults, the property window and the working folder belong to the whole process, which
// is why they are put back at the end as well as set at the start.
class AppTest : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // Taken before a test can move the working folder, and restored in TearDown so that the next
    // test does not begin in this one's folder.
    previous_folder_ = std::filesystem::current_path();
    // Makes the test's folder the program's folder, so that the config and publisher folders a
    // test writes there are the ones the application reads.
    platform::set_executable_path_override(Folder() + "/game");
    ResetKiln();
    // Has to be in place before a test makes its application, or the usual manager would try to
    // draw the frames that the tests run through UpdateFrame.
    Kiln::GetAppParts().makeWidgetManager = [](Kiln::KilnAppBase& owner) {
      return std::make_unique<QuietWidgetManager>(&owner);
    };
  }
  void TearDown() override {
    // The application goes first, because its destruction still saves the user file and the
    // resource state and needs the paths and the configuration that ResetKiln clears below.
    app.reset();
    talvo::kiln::PropertyWndBridge::destroy_instance();
    ResetKiln();
    platform::set_executable_path_override("");
    std::filesystem::current_path(previous_folder_);
    AppFixture::TearDown();
  }
  // Forgets what an earlier load left behind. It runs at both ends of a test, and also in the
  // middle of one that loads a second time with another publisher.
  static void ResetKiln() {
    talvo::kiln::paths_testing::reset_paths();
    talvo::kiln::app_config().clear();
    talvo::kiln::user_config().clear();
    // The nearest float to 0.032 lies slightly above it, which is why the default later reads back
    // as the text 0.0320000015.
    talvo::kiln::set_dt_default(0.032f);
    talvo::kiln::set_dt_fixed_default(false);
    talvo::kiln::set_allow_sleep_default(true);
  }

  StudioApp& Make() {
    // On a second call the new application is constructed before the assignment destroys the old
    // one, so the two exist together for a moment. References from an earlier call dangle
    // afterwards.
    app = std::make_unique<StudioApp>();
    // The name becomes part of the product folder and of the registry key, so it is set before
    // either load_config or Init can run.
    app->mProductName = "Product";
    return *app;
  }
  StudioApp& MakeAndInit() {
    Make().Init();
    EXPECT_FALSE(app->mShutdown);
    return *app;
  }
  // Needs an application whose Init has made the main window. The tests check the effect as soon
  // as the call returns, without running an update in between.
  void Key(int key) {
    platform::send_message(app->mMainWindow.load(), platform::WM_KEYDOWN, key, 0);
  }
  void KeyUp(int key) {
    platform::send_message(app->mMainWindow.load(), platform::WM_KEYUP, key, 0);
  }
  // The last part is the default publisher. With a publisher of "p" the folder would end in
  // Product/p/ instead, as the test of the refused publisher shows.
  std::string ProductFolder() const { return Folder() + "/data/Talvorin/Product/talvorin/"; }

  // Time moves only when the clock is told to advance, so waits can be tested exactly. It is
  // declared before app and therefore outlives it.
  platform::manual_clock clock{10000};
  apptest::FakeRegistry registry;
  std::unique_ptr<StudioApp> app;
  Log log;

 private:
  std::filesystem::path previous_folder_;
};

struct StepCase {
  const char* dt;
  bool fixed;
  int step;
};

class AppStepTest : public AppTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(AppStepTest, TheUpdateStepComesFromTheConfiguredSeconds) {
  // The file has to be there before Init, since the configuration is loaded once and a later
  // change would not be read.
  std::filesystem::create_directories(Folder() + "/config");
  core_paths::write(Folder() + "/config/config.cfg.xml",
                    std::string("<root><app dt=\"") + GetParam().dt + "\" dt_fixed=\"" +
                        (GetParam().fixed ? "true" : "false") + "\"/></root>");
  StudioApp& a = MakeAndInit();
  EXPECT_EQ(a.Clock().FrameTime(), GetParam().step);
  EXPECT_EQ(a.Clock().Unfixed(), !GetParam().fixed);
  EXPECT_EQ(a.mRegKey, "Talvorin\\Product");
  EXPECT_EQ(a.mCompanyName, "Talvorin");
}

INSTANTIATE_TEST_SUITE_P(Steps, AppStepTest,
                         ::testing::Values(StepCase{"0.01", false, 10}, StepCase{"0.0004", true, 1},
                                           StepCase{"0.0125", false, 13},
                                           StepCase{"0.0155", true, 15}),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                           // Googletest accepts only letters, digits and underscores in these
                           // names, so the point has to go: 0.0125 becomes dt_0_0125. The names
                           // must also differ, which holds while no two cases share a dt.
                           std::string name = std::string("dt_") + info.param.dt;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST_F(AppTest, TheConfigurationIsLoadedOnceAndOnlyTheUserFileIsWritten) {
  // A first start: no file anywhere, which is no error.
  testsupport::ErrorLogCapture errors;
  StudioApp& a = Make();
  a.load_config();
  // The second call must find the work done: on_config_loaded is counted once, not twice.
  a.load_config();
  EXPECT_EQ(a.configs_loaded, 1);
  EXPECT_EQ(a.publisher(), "talvorin");
  EXPECT_EQ(a.language(), "en");
  EXPECT_EQ(errors.Text(), "");
  // The defaults hold in memory; the program's folder gains nothing.
  EXPECT_EQ(talvo::kiln::app_config().get_value<std::string>("app/@dt", ""), "0.0320000015");
  EXPECT_FALSE(std::filesystem::exists(Folder() + "/config"));
  EXPECT_FALSE(std::filesystem::exists(Folder() + "/publisher"));
  // The user file is made by the load itself, with no Init and before the application ends, in the
  // product folder rather than beside the program.
  EXPECT_TRUE(std::filesystem::exists(ProductFolder() + "config/config_user.cfg.xml"));
}

// A publisher that would put the player's folder outside the product's
// ends the loading with the publisher file and why, before the user file or
// any folder of the player's is made; the next plain name is taken.
TEST_F(AppTest, APublisherThatLeadsOutsideEndsTheLoadingBeforeAnythingIsWritten) {
  std::filesystem::create_directories(Folder() + "/publisher");
  core_paths::write(Folder() + "/publisher/app.xml",
                    "<app language=\"en\" publisher=\"p/../../../../elsewhere\"/>");
  // Caught by hand instead of with EXPECT_THROW because the file and the reason that the error
  // carries are checked too.
  try {
    Make().load_config();
    ADD_FAILURE() << "the loading went on";
  } catch (const talvo::ContentError& error) {
    EXPECT_EQ(error.file(), "publisher/app.xml");
    EXPECT_NE(error.reason().find("it leads outside the game's folders"), std::string::npos)
        << error.reason();
  }
  // Make stored the application before load_config threw, so it can still be asked what it holds:
  // no publisher was taken over.
  EXPECT_EQ(app->publisher(), "");
  EXPECT_EQ(app->configs_loaded, 0);
  // Where the publisher would have led: from data/Talvorin/Product, the first step up cancels p
  // and the other three climb to the test's own folder, giving Folder()/elsewhere.
  EXPECT_FALSE(std::filesystem::exists(Folder() + "/elsewhere"));
  EXPECT_FALSE(std::filesystem::exists(Folder() + "/data/Talvorin"));

  core_paths::write(Folder() + "/publisher/app.xml", "<app language=\"en\" publisher=\"p\"/>");
  // Clears the paths and values that the failed attempt may have set, so the second load starts as
  // a fresh run would.
  ResetKiln();
  Make().load_config();
  EXPECT_EQ(talvo::kiln::product_path(), Folder() + "/data/Talvorin/Product/p/");
  EXPECT_TRUE(
      std::filesystem::exists(Folder() + "/data/Talvorin/Product/p/config/config_user.cfg.xml"));
}

TEST_F(AppTest, AnApplicationFileIsReadAndNeverRewritten) {
  std::filesystem::create_directories(Folder() + "/config");
  const std::string text = "<root><app dt=\"0.02\"/></root>";
  core_paths::write(Folder() + "/config/config.cfg.xml", text);
  Make().load_config();
  EXPECT_EQ(talvo::kiln::app_config().get_value<float>("app/@dt", 0.0f), 0.02f);
  // The file does not mention this value, so it comes from the defaults, which are added in memory
  // only; the comparison below shows that the file's text stays the same to the byte.
  EXPECT_TRUE(talvo::kiln::app_config().has("app/@mouse_hover_time"));
  EXPECT_EQ(core_paths::read(Folder() + "/config/config.cfg.xml"), text);
}

TEST_F(AppTest, AUserFileBesideTheProgramIsCopiedToTheProductFolder) {
  std::filesystem::create_directories(Folder() + "/config");
  core_paths::write(Folder() + "/config/config_user.cfg.xml",
                    "<root><options volume=\"7\"/></root>");
  Make().load_config();
  const std::string copied = core_paths::read(ProductFolder() + "config/config_user.cfg.xml");
  // Looks for the one attribute instead of comparing whole texts, because the copy may be laid out
  // differently or hold further values.
  EXPECT_NE(copied.find("volume=\"7\""), std::string::npos) << copied;
}

// The application's configuration file read up to a fault keeps the values
// before it; the file is named once a run in the author's form.
TEST_F(AppTest, AnApplicationFileReadUpToAFaultIsNamedOnce) {
  std::filesystem::create_directories(Folder() + "/config");
  const std::string file = Folder() + "/config/config.cfg.xml";
  core_paths::write(file, "<root><app dt=\"0.02\"/>\n<debug a=\"1");
  // The record of files already named lasts for the whole process. It is cleared here so that this
  // file is reported, and again at the end so that later tests are not affected.
  talvo::left_out_testing::reset();
  testsupport::ErrorLogCapture errors;
  Make().load_config();
  EXPECT_EQ(errors.Text(), "[] error: The configuration file \"" + file +
                               "\" is left out: it cannot be read as a configuration file (line 2: "
                               "Unexpected End of File)\n");
  // The value from the file keeps its own text, unlike the default, which is written out from a
  // float.
  EXPECT_EQ(talvo::kiln::app_config().get_value<std::string>("app/@dt", ""), "0.02");
  talvo::left_out_testing::reset();
}

// The common property file that is there and does not parse ends the start
// with the error of the box naming it (an archive mounted by the start may
// hold one of its own); one that is not there leaves its manager empty.
TEST_F(AppTest, ACommonPropertyFileThatDoesNotParseEndsTheInitialisation) {
  const std::string file = Folder() + "/properties.xml";
  Make().set_properties_file(file);
  EXPECT_NO_THROW(app->Init()) << "a missing one";
  core_paths::write(file, "<root><gui a=\"1\"><b");
  // A new application takes the same path, because the first one has already been through Init.
  Make().set_properties_file(file);
  try {
    app->Init();
    ADD_FAILURE() << "Init went on";
  } catch (const talvo::ContentError& error) {
    EXPECT_EQ(error.file(), file);
    // rfind with position 0 matches only at the start of the text, so the prefix is checked while
    // the byte number after it stays open.
    EXPECT_EQ(error.reason().rfind("it does not parse: at byte ", 0), 0u) << error.reason();
  }
}

TEST_F(AppTest, InitMakesTheScreenSystemThePropertyManagersAndTheResourceManager) {
  StudioApp& a = MakeAndInit();
  ASSERT_NE(a.screen_system(), nullptr);
  EXPECT_EQ(a.screen_system(), a.screens);
  // The widget manager has to use the very processor of the screen system, or input would bypass
  // the screens.
  EXPECT_EQ(a.mWidgetManager->inputProcessor, a.screen_system()->input_processor());
  EXPECT_NE(talvo::kiln::common_property_manager(), nullptr);
  EXPECT_NE(talvo::kiln::lang_property_manager(), nullptr);
  // The editor is made only when the configuration asks for it, and here it does not; the next
  // test covers the other case.
  EXPECT_EQ(talvo::kiln::KilnVisualHoldersManager::instance(), nullptr);
  ASSERT_NE(talvo::kiln::group_resource_manager(), nullptr);
  EXPECT_EQ(talvo::kiln::group_resource_manager()->loader_count(), 4);
  EXPECT_EQ(talvo::kiln::group_resource_manager()->state_path(),
            talvo::kiln::user_file_path("grm.dat"));
  EXPECT_EQ(a.resource_manager(),
            dynamic_cast<talvo::kiln::ResourceManager*>(a.mResourceManager.get()));
}

TEST_F(AppTest, TheVisualHoldersEditorIsPublishedWhenConfigured) {
  std::filesystem::create_directories(Folder() + "/config");
  core_paths::write(Folder() + "/config/config.cfg.xml",
                    "<root><app use_visual_property_holders=\"true\"/></root>");
  MakeAndInit();
  EXPECT_NE(talvo::kiln::KilnVisualHoldersManager::instance(), nullptr);
  // These instances are reached through global functions, so the application has to withdraw them
  // when it ends, or callers would be left with pointers to destroyed objects.
  app.reset();
  EXPECT_EQ(talvo::kiln::KilnVisualHoldersManager::instance(), nullptr);
  EXPECT_EQ(talvo::kiln::common_property_manager(), nullptr);
}

TEST_F(AppTest, EachUpdateRunsTheScreensAndAnEmptyStackEndsTheApplication) {
  StudioApp& a = MakeAndInit();
  auto screen = std::make_shared<ProbeScreen>("S", log);
  a.screen_system()->push(screen);
  // Changes the step after Init, to show that the update hands the clock's current value on to
  // time_step.
  a.Clock().SetUpdateStep(16);
  a.mWidgetManager->UpdateFrame();
  EXPECT_TRUE(screen->is_top());
  EXPECT_EQ(a.time_step(), 16);
  EXPECT_EQ(a.mWidgetManager->children.back(), screen->control().widget());
  EXPECT_FALSE(a.mShutdown);

  // The screen is still on the stack; the overridden is_finished alone decides. The flag is
  // noticed in the next update, which then sets mShutdown.
  a.finished = true;
  a.mWidgetManager->UpdateFrame();
  EXPECT_TRUE(a.mShutdown);
}

TEST_F(AppTest, ARefusedCloseRequestIsSwallowedAndAForcedOneCloses) {
  StudioApp& a = MakeAndInit();
  a.closable = false;
  // Empties the queue of whatever Init left in it, so that the check for no deferred messages
  // speaks of the close request alone.
  a.HandleQueuedMessages(false);
  platform::send_message(a.mMainWindow.load(), platform::WM_CLOSE, 0, 0);
  EXPECT_TRUE(a.mDeferredMessages.empty());
  a.HandleQueuedMessages(false);
  EXPECT_FALSE(a.mShutdown);

  // A first parameter of 1 forces the close: closable is still false, yet this request goes
  // through where the one with 0 was dropped.
  platform::send_message(a.mMainWindow.load(), platform::WM_CLOSE, 1, 0);
  a.HandleQueuedMessages(false);
  EXPECT_TRUE(a.mShutdown);
}

TEST_F(AppTest, WindowMessagesReachTheScreenSystem) {
  StudioApp& a = MakeAndInit();
  // Init may already have brought messages of its own; from here the list must hold exactly the
  // two sent below, in their order.
  a.screens->messages.clear();
  platform::send_message(a.mMainWindow.load(), platform::WM_NCMOUSEMOVE, 0, 0);
  Key('A');
  EXPECT_EQ(a.screens->messages,
            (std::vector<std::uint32_t>{platform::WM_NCMOUSEMOVE, platform::WM_KEYDOWN}));
}

TEST_F(AppTest, ControlKeysActOnlyWithControlHeld) {
  StudioApp& a = MakeAndInit();
  // The report goes to the user-data folder, never the working folder.
  const std::string report = Kiln::GetAppDataFolder() + "profile.log";
  ASSERT_NE(report, "profile.log");
  // Takes away what an earlier run may have left. Removing a file that does not exist is no error
  // here, it only returns false.
  std::filesystem::remove(report);
  std::filesystem::remove("profile.log");
  Key('P');
  Key(platform::VK_ADD);
  EXPECT_FALSE(std::filesystem::exists(report));
  EXPECT_EQ(a.Clock().Speed(), 1.0);

  // Control counts as held from this message until the KeyUp below, so the keys in between act as
  // commands.
  Key(platform::VK_CONTROL);
  Key('P');
  EXPECT_TRUE(std::filesystem::exists(report));
  EXPECT_FALSE(std::filesystem::exists("profile.log"));
  Key(platform::VK_ADD);
  Key(platform::VK_ADD);
  // Two steps up and one down from 1.0 leave one step up, which is 2.0.
  Key(platform::VK_SUBTRACT);
  EXPECT_EQ(a.Clock().Speed(), 2.0);
  // Nothing is expected of these three beyond being handled without failing and leaving the speed
  // alone.
  Key('R');
  Key('M');
  Key('G');
  KeyUp(platform::VK_CONTROL);
  // With Control released the same key does nothing, so the speed stays at 2.0.
  Key(platform::VK_SUBTRACT);
  EXPECT_EQ(a.Clock().Speed(), 2.0);
}

TEST_F(AppTest, CtrlHTogglesTheVisualHoldersEditor) {
  std::filesystem::create_directories(Folder() + "/config");
  core_paths::write(Folder() + "/config/config.cfg.xml",
                    "<root><app use_visual_property_holders=\"true\"/></root>");
  MakeAndInit();
  talvo::kiln::KilnVisualHoldersManager* editor = talvo::kiln::KilnVisualHoldersManager::instance();
  ASSERT_NE(editor, nullptr);
  Key(platform::VK_CONTROL);
  Key('H');
  EXPECT_TRUE(talvo::kiln::KilnVisualHoldersManager::is_shown());
  Key('H');
  EXPECT_FALSE(talvo::kiln::KilnVisualHoldersManager::is_shown());
  // Left open on purpose, so that the fixture's TearDown ends an application whose editor is
  // showing.
  Key('H');
  EXPECT_TRUE(editor->visible());  // the application takes it down when it ends
}

TEST_F(AppTest, F9TogglesThePropertyWindowWithoutControl) {
  std::vector<std::string> calls;
  // The bridge is a single instance for the process and takes over this one; TearDown destroys it
  // after the application.
  talvo::kiln::PropertyWndBridge::set_instance(std::make_unique<BridgeDouble>(calls));
  StudioApp& a = MakeAndInit();
  a.mWindowed = true;
  Key(platform::VK_F9);
  EXPECT_EQ(calls, std::vector<std::string>{"show"});
  Key(platform::VK_F9);
  EXPECT_EQ(calls, (std::vector<std::string>{"show", "hide"}));
}

TEST_F(AppTest, WithoutThePropertyWindowF9SaysItIsNotAvailable) {
  MakeAndInit();
  // Starts only after Init, so that the text found below comes from the key press.
  testsupport::ErrorLogCapture errors;
  Key(platform::VK_F9);
  EXPECT_NE(errors.Text().find("The property window is not available"), std::string::npos);
}

TEST_F(AppTest, AnInactiveApplicationSleepsAfterFiveSeconds) {
  StudioApp& a = MakeAndInit();
  // Static so that the sleep hook can reach both without capturing anything. They outlive the
  // test, hence the clearing and setting anew below.
  static std::vector<std::uint32_t> sleeps;
  static platform::manual_clock* time = nullptr;
  sleeps.clear();
  time = &clock;
  const platform::sleep_hook previous = platform::set_sleep_hook([](std::uint32_t ms) {
    sleeps.push_back(ms);
    // Moves the clock by the time asked for, since nothing else does while the loop waits; a wait
    // for the next frame would otherwise never see its time come.
    time->advance_ms(ms);
  });
  // Counts only sleeps of exactly 10 ms, which leaves out the main loop's own waits.
  const auto idle_sleeps = [] { return std::count(sleeps.begin(), sleeps.end(), 10u); };
  // Frames of 33 ms: the main loop's waits for the next frame never last
  // the idle sleep's 10 ms.
  a.mRefreshRate = 30;

  Pump(a);
  a.mActive = false;
  // The first update that finds the application inactive only starts the count, so there is no
  // idle sleep yet.
  a.UpdateApp();
  EXPECT_EQ(idle_sleeps(), 0);
  // One millisecond past the five seconds. From then on each further inactive update sleeps once.
  clock.advance_ms(5001);
  a.UpdateApp();
  EXPECT_EQ(idle_sleeps(), 1);
  a.UpdateApp();
  EXPECT_EQ(idle_sleeps(), 2);

  a.mActive = true;
  a.UpdateApp();
  EXPECT_EQ(idle_sleeps(), 2);
  a.mActive = false;
  a.UpdateApp();
  EXPECT_EQ(idle_sleeps(), 2);  // the five seconds start again
  // The hook is shared by the whole process and writes to this fixture's clock, so it must not
  // remain once the test is over.
  platform::set_sleep_hook(previous);
}

TEST_F(AppTest, DestructionSavesTheUserFileAndTheResourceStateAndTakesTheScreensDown) {
  StudioApp& a = MakeAndInit();
  // The test shares ownership of the screen, so it can still be examined after the application is
  // gone.
  auto screen = std::make_shared<ProbeScreen>("S", log);
  a.screen_system()->push(screen);
  a.mWidgetManager->UpdateFrame();
  talvo::kiln::user_config().set_value("options/@marker", 42);
  app.reset();
  EXPECT_EQ(screen->system(), nullptr);
  // The widget outlives its manager here and must not keep a pointer to it.
  EXPECT_EQ(screen->control().widget()->manager, nullptr);
  const std::string user = core_paths::read(ProductFolder() + "config/config_user.cfg.xml");
  EXPECT_NE(user.find("marker=\"42\""), std::string::npos) << user;
  EXPECT_TRUE(std::filesystem::exists(ProductFolder() + "grm.dat"));
  EXPECT_EQ(talvo::kiln::PropertyManagerSelecter::instance(), nullptr);
}

TEST_F(AppTest, AnApplicationThatNeverLoadedItsConfigurationWritesNoUserFile) {
  std::filesystem::create_directories(Folder() + "/config");
  core_paths::write(Folder() + "/config/config_user.cfg.xml",
                    "<root><options volume=\"7\"/></root>");
  // No load_config, so the user configuration in memory is empty; saving it at the end would
  // replace the player's values with nothing.
  Make();
  app.reset();
  EXPECT_EQ(core_paths::read(Folder() + "/config/config_user.cfg.xml"),
            "<root><options volume=\"7\"/></root>");
  EXPECT_FALSE(std::filesystem::exists(ProductFolder() + "config/config_user.cfg.xml"));
}

TEST_F(AppTest, ANewWindowLaysTheScreensOutAgain) {
  StudioApp& a = MakeAndInit();
  auto screen = std::make_shared<ProbeScreen>("S", log);
  a.screen_system()->push(screen);
  a.mWidgetManager->UpdateFrame();
  // Drops the layout from the first update, so that the single entry expected below can only come
  // from the switch.
  log.clear();
  a.SwitchScreenMode(a.mWindowed, true, true);
  EXPECT_EQ(Only(log, "S.layout"), Log{"S.layout"});
}

// Windowed on desktops whose window manager frames the window and whose
// panel takes rows from the work area: the window, frame and all, lies in
// the work area; the picture keeps its shape, shrunk where it does not fit
// at its size; the pointer on the client's last row is on the picture's.
TEST_F(AppTest, TheWindowAndItsFrameLieInsideTheWorkArea) {
  struct DesktopCase {
    const char* name;
    int width, height;
    platform::rect work;
    platform::window_frame frame;
    int pictureWidth;
  };
  // Areas and frames are given as left, top, right, bottom. In the first case the frame takes 20 +
  // 1 rows of 600, so the client can have at most 579 of the picture's 768 and has to shrink. In
  // the last, 768 + 21 = 789 fits into 1040 and the picture keeps its size.
  const DesktopCase cases[] = {
      {"1024x600, openbox", 1024, 600, {0, 0, 1024, 600}, {1, 20, 1, 1}, 1280},
      {"1024x600, openbox, panel below", 1024, 600, {0, 0, 1024, 560}, {1, 20, 1, 1}, 1280},
      {"1024x600, 30-row frame, panel above", 1024, 600, {0, 40, 1024, 600}, {4, 26, 4, 4}, 1024},
      {"1366x768, openbox", 1366, 768, {0, 0, 1366, 768}, {1, 20, 1, 1}, 1280},
      {"1366x768, 34-row frame, panel below", 1366, 768, {0, 0, 1366, 728}, {5, 29, 5, 5}, 1280},
      {"1366x768, no window manager", 1366, 768, {0, 0, 1366, 768}, {}, 1024},
      {"1920x1080, openbox, panel below", 1920, 1080, {0, 0, 1920, 1040}, {1, 20, 1, 1}, 1280},
  };
  platform::set_display_override(0, 0, {});
  for (const DesktopCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::reset_window_system();
    auto backend = std::make_unique<platform::headless_window_backend>();
    // The reference is taken before the backend is moved away; the window system owns it from then
    // on, and the reference serves for this round only.
    platform::headless_window_backend& display = *backend;
    ASSERT_TRUE(platform::select_window_backend(std::move(backend)));
    // Screen and frame are set before Init, because the window is made and placed there.
    display.set_screen(c.width, c.height, c.work);
    display.set_frame(c.frame);

    StudioApp& a = Make();
    a.mWindowed = true;
    a.mWidth = c.pictureWidth;
    a.mHeight = 768;
    // The device's back buffer is the client area it started in.
    parts.d3d3->logicalWidth = parts.d3d3->clientWidth = c.pictureWidth;
    parts.d3d3->logicalHeight = parts.d3d3->clientHeight = 768;
    a.Init();
    ASSERT_FALSE(a.mShutdown);
    const platform::hwnd main = a.mMainWindow.load();
    const std::optional<platform::rect> outer = display.outer_area(main);
    const std::optional<platform::rect> client = display.client_area(main);
    ASSERT_TRUE(outer && client);
    EXPECT_GE(outer->left, c.work.left);
    EXPECT_GE(outer->top, c.work.top);
    EXPECT_LE(outer->right, c.work.right);
    EXPECT_LE(outer->bottom, c.work.bottom);
    EXPECT_EQ(client->width() + c.frame.left + c.frame.right, outer->width());
    EXPECT_EQ(client->height() + c.frame.top + c.frame.bottom, outer->height());
    EXPECT_LE(client->height(), 768);
    // The tolerance leaves room for whole pixels: at 579 rows, one column more or less changes the
    // ratio by about 0.0017.
    EXPECT_NEAR(static_cast<double>(client->width()) / client->height(), c.pictureWidth / 768.0,
                0.005);
    // Shrunk only where the picture does not fit at its size.
    if (768 + c.frame.top + c.frame.bottom <= c.work.height()) {
      EXPECT_EQ(client->height(), 768);
    }
    // The mapping changes x and y in place, from client to picture. With 579 client rows the last
    // is 578, and 578 * 768 / 579 is about 766.7, so either 766 or 767 is right depending on the
    // rounding.
    int x = client->width() / 2;
    int y = client->height() - 1;
    a.mWidgetManager->MapMouseCoords(x, y);
    EXPECT_GE(y, 766);
    EXPECT_LE(y, 767);
    // The application goes before the window system that holds its main window, and the next round
    // begins with a fresh one.
    app.reset();
    platform::reset_window_system();
    ASSERT_TRUE(platform::select_window_backend(nullptr));
  }
}

}  // namespace

}  // namespace app_test
