#pragma once

// The screen a basic screen pushes in front of itself while the group
// resource manager loads the groups it needs: it hands the groups over as
// urgent work, shows a progress that moves smoothly toward the manager's
// real progress (never ahead of it) and, when loading has finished, closes
// itself and calls its completion function once. The game's loading screen
// derives from it and draws its own display through the two hooks.
//
// Main thread only; the loading runs on the manager's loader threads.

#include <functional>
#include <set>
#include <string>

#include "studio/kiln_gui/screens/BasicScreen.h"

namespace talvo::kiln {

class GrmLoadingScreen : public BasicScreen {
 public:
  // Without skin path; the root control has the application's size.
  GrmLoadingScreen();
  ~GrmLoadingScreen() override;

  void set_groups(const std::set<std::string>& groups);
  void set_done(std::function<void()> done);

  // Hands the groups to the manager and loads them now; without any work
  // closes the screen and calls done at once. Then on_estimate.
  void on_start() override;
  // Input recording and playback timing are suspended while the screen is
  // on the stack.
  void on_pushed() override;
  void on_popped() override;
  // Moves the shown progress, calls on_progress, and closes the screen and
  // calls done once the display is full and the manager idle; then sleeps
  // 10 ms, leaving the processor to the loader threads.
  void update() override;
  // Black, the shown progress as a white bar and the real one as a red bar.
  void draw(Kiln::Graphics* g) override;

  // Once at the start: the estimated seconds and the number of jobs.
  virtual void on_estimate(float, int) {}
  // Every update: the shown progress, 0 to 1.
  virtual void on_progress(float) {}

  const std::set<std::string>& load_groups() const { return groups_; }
  float duration() const { return duration_; }
  float shown() const { return shown_; }

 private:
  // Closes the screen and calls done, once per load.
  void finish_loading();

  std::function<void()> done_;
  std::set<std::string> groups_;
  float duration_ = 3.0f;
  float shown_ = 0.0f;
  bool finished_ = false;
};

}  // namespace talvo::kiln
