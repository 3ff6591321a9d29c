/*
 * Shows the progress of a group load and reports its end. on_start hands the groups to the manager
 * and takes the first time estimate; each update then moves the shown value toward the manager's
 * progress, correcting duration_ when it proves too long or too short, and draw paints both
 * values. finish_loading is reached from on_start or from update, and finished_ lets one call per
 * start through.
 */
#include "studio/kiln_gui/screens/GrmLoadingScreen.h"

#include <stdexcept>
#include <utility>

#include "framework/core/app/App.h"
#include "framework/graphics/Graphics.h"
#include "platform/win/win_time.h"
#include "resources/GroupResourceManager.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln_gui/screens/ScreenSystem.h"

namespace talvo::kiln {

namespace {

resources::GroupResourceManager& loading_group_manager() {
  resources::GroupResourceManager* manager = group_resource_manager();
  if (!manager) throw std::logic_error("There is no group resource manager to load the groups");
  return *manager;
}

void suspend_demo(bool suspended) {
  if (Kiln::KilnAppBase* application = app()) application->SetDemoSuspended(suspended);
}

// A bar's length in whole pixels, halves rounded up.
int bar_length(float value) { return static_cast<int>(value + 0.5f); }

}  // namespace

GrmLoadingScreen::GrmLoadingScreen() {
  if (const Kiln::KilnAppBase* application = app())
    control().set_dimensions({application->GetWidth(), application->GetHeight()});
}

GrmLoadingScreen::~GrmLoadingScreen() = default;

void GrmLoadingScreen::set_groups(const std::set<std::string>& groups) { groups_ = groups; }

void GrmLoadingScreen::set_done(std::function<void()> done) { done_ = std::move(done); }

void GrmLoadingScreen::on_start() {
  resources::GroupResourceManager& manager = loading_group_manager();
  finished_ = false;
  for (const std::string& name : groups_) manager.wait(name);
  resources::GroupResourceManager::LoadEstimate estimate;
  manager.load_now(&estimate);
  if (!estimate.any) finish_loading();
  // An estimate of 1500 ms gives 1.5 seconds. This also runs after an immediate finish, so
  // on_estimate is called in both cases.
  duration_ = static_cast<float>(static_cast<double>(estimate.per_thread_ms) / 1000.0);
  on_estimate(duration_, estimate.job_count);
}

void GrmLoadingScreen::on_pushed() {
  suspend_demo(true);
  BasicScreen::on_pushed();
}

void GrmLoadingScreen::on_popped() {
  suspend_demo(false);
  BasicScreen::on_popped();
}

void GrmLoadingScreen::update() {
  BasicScreen::update();
  resources::GroupResourceManager& manager = loading_group_manager();
  const float dt = update_step_seconds();
  const float progress = manager.progress();
  // With 0.5 shown and 0.7 loaded, 0.7 exceeds 0.6, so a duration of 3.3 s drops to 3.0 and the
  // display speeds up; a step of 0.03 s then adds 0.01.
  if (progress > shown_ * 1.2f) duration_ /= 1.1f;
  // Without a time left to spread the step over, the display takes the
  // real progress at once.
  if (shown_ < progress) shown_ = duration_ > 0 ? shown_ + dt / duration_ : progress;
  // Overtaking the loader means the display ran too fast: it is held at the real value, and a
  // duration of 2.0 s becomes 2.2.
  if (shown_ > progress) {
    shown_ = progress;
    duration_ *= 1.1f;
  }
  on_progress(shown_);
  control().invalidate();
  if (shown_ > 0.9999f && manager.is_idle()) finish_loading();
  platform::sleep_ms(10);
}

void GrmLoadingScreen::finish_loading() {
  // update can come here in each frame while a pop effect still runs, so later calls must do
  // nothing.
  if (finished_) return;
  finished_ = true;
  close_with_effect(true);
  // set_done must have supplied a function by now, since calling an empty std::function throws.
  done_();
}

void GrmLoadingScreen::draw(Kiln::Graphics* g) {
  const Kiln::KilnAppBase* application = app();
  if (!application) return;
  const int x0 = application->GetScreenOffset().first;
  const int width = application->GetWidth();
  const int height = application->GetHeight();
  const float progress = loading_group_manager().progress();
  g->SetColor(Kiln::Color(0, 0, 0, 255));
  g->FillRect(x0, 0, width, height);
  g->SetColor(Kiln::Color(255, 255, 255, 255));
  // At a width of 800 a shown value of 0.25 gives 200 pixels.
  g->FillRect(x0, 0, bar_length(static_cast<float>(width) * shown_), 10);
  g->SetColor(Kiln::Color(255, 0, 0, 255));
  g->FillRect(x0, 10, bar_length(static_cast<float>(width) * progress), 20);
}

}  // namespace talvo::kiln
