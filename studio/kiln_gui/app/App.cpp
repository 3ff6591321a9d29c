/*
 * Fills the framework's slots for start-up, windows, messages and updates, and keeps the state
 * they share in one implementation object. A widget hung into the widget manager carries each
 * framework update to that object, which advances the screens and then asks whether the program is
 * finished. Configuration is loaded before Init sets the clock from it, and the screens are
 * created after the framework's own Init. The destructor takes things down in a fixed order:
 * screens, widget, tool windows, configuration, resources, and the shared state last.
 */
#include "studio/kiln_gui/app/App.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "framework/core/sound/DSoundManager.h"
#include "framework/core/widgets/Widget.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "platform/posix/memory_status.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_time.h"
#include "platform/win/win_window.h"
#include "resources/GroupResourceManager.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationLoader.h"
#include "studio/kiln/AppConfigValues.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/PakFiles.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/PugiXmlNodeReader.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/WindowPos.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/KilnVisualHoldersManager.h"
#include "studio/kiln/properties/PropertyWnd.h"
#include "studio/kiln/properties/PropertyWndBridge.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "studio/kiln_gui/screens/ScreenSystem.h"
#include "talvo/Exception.h"
#include "talvo/Folder.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/Timer.h"

namespace talvo::kiln {

namespace {

constexpr const char* company_name = "Talvorin";
constexpr const char* grm_state_name = "grm.dat";
constexpr std::uint64_t idle_before_sleep_ms = 5000;
constexpr std::uint32_t idle_sleep_ms = 10;

// The update step in milliseconds for app/@dt seconds: halves up, at
// least 1.
std::int64_t step_of(float seconds) {
  // The cast truncates, so adding 0.5 rounds: 0.0166 s gives 17.1 and so 17, while 0.0004 s gives
  // 0.9, so 0, which is raised to 1.
  const auto step = static_cast<std::int64_t>(static_cast<double>(seconds) * 1000.0 + 0.5);
  return step == 0 ? 1 : step;
}

}  // namespace

// The widget that runs the application's step once per framework update.
class DummyWidget : public Kiln::Widget {
 public:
  explicit DummyWidget(App_Impl_& impl) : impl_(impl) {}
  void Update() override;

 private:
  // Not owned. ~App takes the widget out of the manager and frees it before the implementation
  // goes.
  App_Impl_& impl_;
};

// State behind App, together with the two objects that the developer tools reach through static
// instance pointers. The selecter is published on construction, the visual holders only in Init
// and only if the configuration wants them.
class App_Impl_ {
 public:
  explicit App_Impl_(App& owner) : owner(owner) {
    PropertyManagerSelecter::set_instance(&selecter);
  }
  ~App_Impl_() {
    selecter.unregister_property_manager(common_property_manager_id);
    selecter.unregister_property_manager(lang_property_manager_id);
    // Each instance pointer is cleared only while it still points here, so one set to another
    // object in the meantime is left alone.
    if (PropertyManagerSelecter::instance() == &selecter)
      PropertyManagerSelecter::set_instance(nullptr);
    if (KilnVisualHoldersManager::instance() == &visual_holders)
      KilnVisualHoldersManager::set_instance(nullptr);
  }

  // Once per framework update.
  void step() {
    // Read from the clock again on each update, before the screens run, so time_step gives them
    // the step of this very update.
    update_step = owner.Clock().UpdateStep();
    if (screen_system) screen_system->calculate();
    // Asked after the screens have run, so it sees the state they leave behind.
    if (owner.is_finished()) owner.Shutdown();
  }

  App& owner;
  std::unique_ptr<ScreenSystem> screen_system;
  // Borrowed: the framework's mResourceManager owns the object.
  ResourceManager* resource_manager = nullptr;
  PropertyManagerSelecter selecter;
  KilnVisualHoldersManager visual_holders;
  Stopwatch inactivity;
  std::int64_t update_step = 10;
  bool fixed_step = true;
  int grm_data_version = 0;
  // Base name from which the paths of both the application and the user configuration are built.
  std::string config_name = "config";
  std::string properties_file = "xml/properties.xml";
  std::string language_properties_file;
  std::string publisher;
  // Set by the first load_config. It keeps later calls from loading again and the destructor from
  // saving a store that was not read.
  bool config_loaded = false;
  // Owned here, while the widget manager is given a plain pointer; it must be removed there before
  // it is freed.
  std::unique_ptr<DummyWidget> dummy;
};

void DummyWidget::Update() { impl_.step(); }

App::App() {
  // Per-frame large blocks stay in the heap instead of being mapped anew.
  platform::set_heap_thresholds(32u << 20, 64u << 20);
  // Comes before the rest of the constructor, which stores the resource manager and the widget in
  // it.
  impl_ = std::make_unique<App_Impl_>(*this);
  // The process's own working folder changes only when the framework does not take the override. A
  // failure is logged and the start goes on from the old folder.
  if (!mProgramFolder.empty() && !OverrideWorkingFolder(mProgramFolder)) {
    std::error_code error;
    std::filesystem::current_path(mProgramFolder, error);
    if (error)
      talvo::log_warning.write("Cannot change the working folder to ") << mProgramFolder << '\n';
  }
  mCompanyName = company_name;
  auto resources = std::make_unique<ResourceManager>(this);
  // The plain pointer is taken before ownership moves to the base class in the next statement.
  impl_->resource_manager = resources.get();
  mResourceManager = std::move(resources);
  impl_->dummy = std::make_unique<DummyWidget>(*impl_);
  mWidgetManager->AddChild(impl_->dummy.get());
}

App::~App() {
  ProfileBlock block("kiln::~App");
  talvo::log_info.write("kiln::~App()") << '\n';
  if (impl_->screen_system) {
    // This is the screen system's own reset, run while screen_system() still returns it; the line
    // after it destroys the object and leaves null.
    impl_->screen_system->reset();
    impl_->screen_system.reset();
  }
  if (impl_->dummy) {
    // Freeing the widget first would leave the manager with a dangling child.
    mWidgetManager->RemoveChild(impl_->dummy.get());
    impl_->dummy.reset();
  }
  const platform::hwnd main = mMainWindow.load();
  // Has to come before the bridge is destroyed below, as the position is saved only while the
  // property window is shown.
  if (save_window_pos_enabled() && PropertyWndBridge::instance().is_shown() && mWindowed && main)
    save_window_pos(main);
  SysFontCache::instance().clear();
  PropertyWndBridge::destroy_instance();
  // The window's module goes with the application.
  PropertyWnd::destroy_instance();
  mWidgetManager->RemoveAllChildren();
  // A store never loaded would overwrite the player's file with nothing.
  if (impl_->config_loaded) user_config().save(user_config_path(impl_->config_name));
  a3d::texture_cache().clear();
  a3d::Animation::release_pixel_target();
  if (resources::GroupResourceManager* grm = group_resource_manager()) {
    grm->report();
    grm->save_state();
    grm->stop();
  }
  {
    ProfileBlock destroy("kiln::~App impl");
    // Last, because the steps above still read impl_. Freeing it here, not with the members, puts
    // its time into the profile block.
    impl_.reset();
  }
}

namespace {

// A configuration file that is not there is normal (its defaults hold); one
// that is there but cannot be opened is an error.
void report_missing_config(const char* which, const std::string& path) {
  if (Kiln::PakOrDiskFileExists(path)) {
    talvo::log_error << "Cannot open the " << which << " configuration file " << path << std::endl;
    return;
  }
  talvo::log_info << "No " << which << " configuration file " << path << ": the defaults hold"
                  << std::endl;
}

// A configuration file read up to a fault: the values after it take their
// defaults.
void report_damaged_config(const ConfigStore& store, const std::string& path) {
  // An empty load error means the store was read to its end or was not read at all; the latter is
  // left to report_missing_config.
  if (store.load_error().empty()) return;
  std::string plain = path;
  std::replace(plain.begin(), plain.end(), '\\', '/');
  report_left_out_file(talvo::log_error, "configuration file", plain, FileSense::read, false,
                       "a configuration file (" + store.load_error() + ")");
}

// A property file that is there and does not parse ends the start with the
// box naming it; one that is not there leaves its manager empty.
void require_parsed_property_file(const std::string& path) {
  // An empty path stands for no file, as with the language properties until they are set.
  if (path.empty()) return;
  pugi::xml_document document;
  const pugi::xml_parse_result result = xml::read_xml_file(path, document);
  if (result.status == pugi::status_ok || result.status == pugi::status_file_not_found) return;
  TALVO_THROW(ContentError(path, xml::xml_failure_reason(result)));
}

}  // namespace

void App::on_config_loaded() {}

// The default lets each close request through; an override that returns false makes
// FilterWindowMessage swallow it.
bool App::can_close() { return true; }

// The publisher and the user folder are set on each call, so the call in Init picks up names
// changed since the first. They come before the user path is built below, because that file lies
// in the product folder.
void App::load_config() {
  register_app_config_values();
  read_publisher_file(impl_->publisher);
  set_user_folder_postfix(mCompanyName + "/" + mProductName + "/" + impl_->publisher);
  if (impl_->config_loaded) return;
  // Set before the loading, so that a call of load_config from on_config_loaded returns above and
  // does not recurse.
  impl_->config_loaded = true;

  // The application file belongs to the installation: it is only read, and
  // the keys it lacks take their defaults in memory.
  const std::string app_file = app_config_path(impl_->config_name);
  if (!app_config().load(app_file)) report_missing_config("application", app_file);
  report_damaged_config(app_config(), app_file);
  app_config().sync_values();

  // A first start has no user file yet.
  const std::string user_file = user_config_path(impl_->config_name);
  const std::string fallback_file = user_config_fallback_path(impl_->config_name);
  // The user's own file wins and the fallback is tried only when it does not load. Whichever was
  // read, the result is saved to the user file below.
  if (user_config().load(user_file)) {
    report_damaged_config(user_config(), user_file);
  } else if (user_config().load(fallback_file)) {
    report_damaged_config(user_config(), fallback_file);
  } else {
    // Chooses the path to name: the fallback only if it exists while the user file does not. If
    // both exist and neither opens, the user file is named.
    const bool fallback_there =
        Kiln::PakOrDiskFileExists(fallback_file) && !Kiln::PakOrDiskFileExists(user_file);
    report_missing_config("user", fallback_there ? fallback_file : user_file);
  }
  user_config().sync_values();
  // The folders must exist before the save, which on a first start creates the file.
  create_folders(user_file.c_str());
  user_config().save(user_file);

  // Runs once, when both stores hold their values and the user file has been written.
  on_config_loaded();
}

void App::Init() {
  load_config();
  // The clock settings come from the configuration, so they must follow load_config.
  impl_->update_step = step_of(app_dt());
  impl_->fixed_step = app_dt_fixed();
  Clock().AllowSleep(allow_sleep());
  Clock().SetFrameTime(static_cast<int>(impl_->update_step));
  Clock().SetUnfixed(!impl_->fixed_step);
  mRegKey = mCompanyName + "\\" + mProductName;

  KilnAppBase::Init();

  std::unique_ptr<ScreenSystem> screens = create_and_start_screen_system();
  // While the screens are being created, screen_system() still returns the earlier value, null on
  // the first Init; the new system is installed only here.
  if (screens.get() != impl_->screen_system.get()) impl_->screen_system = std::move(screens);
  // With null the Ctrl+H developer key finds no editor and does nothing.
  KilnVisualHoldersManager::set_instance(use_visual_property_holders() ? &impl_->visual_holders
                                                                       : nullptr);
  // "main.pak", mounted just now, may hold a property file of its own: the
  // one read must parse, as the start found the one beneath it did.
  require_parsed_property_file(impl_->properties_file);
  impl_->selecter.register_property_manager(common_property_manager_id, impl_->properties_file);
  impl_->selecter.register_property_manager(lang_property_manager_id,
                                            impl_->language_properties_file);
  // A sound manager of another type gives null here and goes without a cache folder.
  if (auto* sounds = dynamic_cast<Kiln::DSoundManager*>(mSoundManager.get()))
    sounds->SetCacheFolder(user_file_path("cached"));
  Kiln::InitTriangleFillers();
}

void App::CreateResourceManager() {
  auto grm = std::make_shared<resources::GroupResourceManager>();
  // The registry shares ownership; the local pointer keeps the concrete type for the calls below.
  mResourceRegistry = grm;
  grm->set_loader_count(4);
  const std::string shipped = std::string("data/") + grm_state_name;
  // With grm_create the shipped state file is the only one passed. Otherwise the user's file goes
  // first and the shipped one second.
  if (grm_create())
    grm->start(shipped, std::string(), impl_->grm_data_version);
  else
    grm->start(user_file_path(grm_state_name), shipped, impl_->grm_data_version);
}

void App::RegisterResourceLoaders() {
  // The image, font, sound and animation loaders come with the framework's
  // registration, which the program's composition fills.
  if (!language().empty() && mResourceRegistry)
    mResourceRegistry->set_localizer(new PathLocalizer(language()));
  KilnAppBase::RegisterResourceLoaders();
}

void App::MakeWindow() {
  KilnAppBase::MakeWindow();
  // The base may have begun a shutdown while making the window; nothing more is set up then.
  if (mShutdown) return;
  // The screens may not exist yet, since Init installs them only after the base's Init.
  if (impl_->screen_system) impl_->screen_system->relayout_screens();
  const platform::hwnd main = mMainWindow.load();
  if (!main) return;
  // Windows sends leave and hover messages only on request and for the window named, so the
  // request is made again for each new window.
  platform::track_mouse_event(main, platform::TME_LEAVE | platform::TME_HOVER,
                              platform::HOVER_DEFAULT);
  if (!mWindowed) return;
  // The stored position belongs to the layout with the property window beside the game; without
  // that window the main one is fitted to the work area.
  if (save_window_pos_enabled() && PropertyWndBridge::instance().is_shown())
    restore_window_pos(main);
  else
    fit_window_to_work_area(main);
}

void App::SwitchScreenMode(bool windowed, bool is3d, bool force) {
  const platform::hwnd main = mMainWindow.load();
  // Done before the base switches, while mWindowed and the window still describe the mode being
  // left.
  if (save_window_pos_enabled() && mWindowed && main && PropertyWndBridge::instance().is_shown())
    save_window_pos(main);
  KilnAppBase::SwitchScreenMode(windowed, is3d, force);
}

bool App::UpdateApp() {
  ProfileBlock block("App::UpdateApp()");
  {
    ProfileBlock base("Base::UpdateApp()");
    // The base's result is dropped: this function returns true on each path.
    KilnAppBase::UpdateApp();
  }
  if (mActive) {
    // Stopping the watch makes the next inactive spell count from zero.
    impl_->inactivity.stop();
    return true;
  }
  // Started only when stopped. Restarting it on each inactive update would hold the elapsed time
  // near zero and the sleep would not be reached.
  if (impl_->inactivity.stopped()) {
    impl_->inactivity.restart(0);
    impl_->inactivity.resume();
  }
  // At rest the loop waits for its next look anyway.
  if (impl_->inactivity.elapsed_ms() > idle_before_sleep_ms && !Clock().AtRest()) {
    ProfileBlock sleep("sleep");
    platform::sleep_ms(idle_sleep_ms);
  }
  return true;
}

bool App::FilterWindowMessage(platform::hwnd, std::uint32_t message, platform::wparam_t wparam,
                              platform::lparam_t) {
  // can_close is asked last, so an override that shows a question does so only for a real close
  // request. A close message with another word parameter passes without asking.
  return message == platform::WM_CLOSE && wparam == 0 && !can_close();
}

void App::AfterWindowMessage(platform::hwnd, std::uint32_t message, platform::wparam_t wparam,
                             platform::lparam_t lparam) {
  // A developer key is not consumed: the screen system gets the same key press afterwards.
  if (message == platform::WM_KEYDOWN) handle_developer_key(static_cast<int>(wparam));
  if (impl_->screen_system) impl_->screen_system->process_message(message, wparam, lparam);
}

void App::handle_developer_key(int key) {
  if (key == platform::VK_F9) {
    toggle_property_window();
    return;
  }
  // F9 works alone; the keys below need Ctrl held.
  if (!mCtrlDown) return;
  // May be null, so each case that uses it tests it first.
  resources::GroupResourceManager* grm = group_resource_manager();
  switch (key) {
    case 'P':
      // A report that could not be written says so in the log itself.
      if (Profiler::write_report(0.0f)) talvo::log_info.write("profile.log updated") << '\n';
      // The counters start anew even when the report could not be written, so a report covers the
      // time since the previous Ctrl+P.
      Profiler::reset();
      break;
    case 'H':
      if (KilnVisualHoldersManager* editor = KilnVisualHoldersManager::instance()) {
        if (editor->visible())
          editor->hide();
        else
          editor->show();
      }
      break;
    case 'R':
      if (grm) grm->check_and_reload();
      break;
    // Each press asks for twice the current speed, and the keypad minus for half, so three presses
    // from 1 ask for 8.
    case platform::VK_ADD:
      Clock().SetSpeed(Clock().Speed() * 2);
      break;
    case platform::VK_SUBTRACT:
      Clock().SetSpeed(Clock().Speed() / 2);
      break;
    case 'M':
      if (grm) {
        const resources::GroupResourceManager::MemoryUsage usage = grm->memory_usage();
        talvo::log_info.write("Total resources memory: ") << usage.total << '\n';
        talvo::log_info.write("Using resources memory: ") << usage.in_use << '\n';
      }
      break;
    case 'G':
      if (grm) grm->report();
      break;
    default:
      break;
  }
}

void App::toggle_property_window() {
  PropertyWndBridge& bridge = PropertyWndBridge::instance();
  const platform::hwnd main = mMainWindow.load();
  if (bridge.is_shown()) {
    bridge.hide();
    if (save_window_pos_enabled() && mWindowed && main) {
      // Saved before the fit moves the window; the other way round the fitted position would be
      // stored in place of the user's.
      save_window_pos(main);
      fit_window_to_work_area(main);
    }
    // Hiding the window is what writes the edited properties; a manager that is absent is passed
    // over.
    if (properties::PropertyManager* common = common_property_manager()) common->save();
    if (properties::PropertyManager* lang = lang_property_manager()) lang->save();
    return;
  }
  if (!mWindowed) SwitchScreenMode(true);
  // The mode switch may have replaced the window, so the handle is read again and main only tells
  // that there was one. The bridge is still hidden during the switch, so MakeWindow does not
  // restore the position and it is done here.
  if (save_window_pos_enabled() && main) restore_window_pos(mMainWindow.load());
  bridge.show();
}

ScreenSystem* App::screen_system() const { return impl_->screen_system.get(); }

ResourceManager* App::resource_manager() const { return impl_->resource_manager; }

std::int64_t App::time_step() const { return impl_->update_step; }

// Takes effect only if set before CreateResourceManager, which passes it to the manager's start.
void App::set_grm_data_version(int version) { impl_->grm_data_version = version; }

std::string App::language() const { return kiln::language(); }

std::string App::publisher() const { return impl_->publisher; }

// Read only in Init; a later call does not change the manager registered there.
void App::set_properties_file(const std::string& file) { impl_->properties_file = file; }

void App::set_language_properties_file(const std::string& file) {
  impl_->language_properties_file = file;
}

}  // namespace talvo::kiln
