#pragma once

// The studio's application object over the framework: configuration files,
// product folders, the group resource manager with its loaders, the
// property managers of the developer tools, the update step, the screen
// system driven once per framework update, the idle sleep of an inactive
// window, the developer keys of its window, and an orderly shutdown that
// saves the user configuration.
//
// The program's start-up constructs the application, sets the language
// properties file and the group-resource data version, calls load_config,
// mounts its archives, prepares skins and resources and calls Init; the
// framework's main loop then runs until the screen stack is empty (the
// update after the last screen was popped shuts the application down) or
// the window closes.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/app/App.h"

namespace talvo::kiln {

class App_Impl_;
class ResourceManager;
class ScreenSystem;

class App : public Kiln::KilnAppBase {
 public:
  App();
  // Takes the screens down, saves the user configuration and the group
  // resource manager's state, and releases the shared caches.
  ~App() override;

  // Framework slots.
  void MakeWindow() override;
  void CreateResourceManager() override;
  void RegisterResourceLoaders() override;
  void Init() override;
  using KilnAppBase::SwitchScreenMode;
  void SwitchScreenMode(bool windowed, bool is3d, bool force = false) override;
  // The framework's update, then the idle sleep: after five seconds without
  // the window being active, every call ends with a sleep of 10 ms.
  bool UpdateApp() override;
  // A close request (word parameter 0) that can_close refuses is swallowed.
  bool FilterWindowMessage(platform::hwnd window, std::uint32_t message, platform::wparam_t wparam,
                           platform::lparam_t lparam) override;
  // The developer keys of a key press, then the screen system's
  // process_message.
  void AfterWindowMessage(platform::hwnd window, std::uint32_t message, platform::wparam_t wparam,
                          platform::lparam_t lparam) override;

  // Hooks of the studio's applications.
  virtual void on_config_loaded();
  // Whether nothing is left to run (the update then shuts down).
  virtual bool is_finished() = 0;
  virtual std::unique_ptr<ScreenSystem> create_and_start_screen_system() = 0;
  virtual bool can_close();

  // Reads the publisher file and sets the product folder; the first call
  // also loads both configuration files (defaults for what they lack) and
  // writes the user file into the product folder, never the program's.
  void load_config();
  ScreenSystem* screen_system() const;
  ResourceManager* resource_manager() const;
  // Milliseconds of the current update step.
  std::int64_t time_step() const;
  void set_grm_data_version(int version);
  std::string language() const;
  std::string publisher() const;
  // The common property manager's file ("xml/properties.xml" until set) and
  // the language one's; before Init.
  void set_properties_file(const std::string& file);
  void set_language_properties_file(const std::string& file);

 private:
  friend class App_Impl_;

  void handle_developer_key(int key);
  void toggle_property_window();

  std::unique_ptr<App_Impl_> impl_;
};

}  // namespace talvo::kiln
