// The screen stack: queued pushes, popup pushes, pops and clears, the
// order of the screen hooks, which screens are active and focused, the
// updates of one calculate, the ready gate and resets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "studio/kiln_gui/screens/Screens.h"

namespace screen_stack_test {

namespace {

using talvo::screens::Screen;
using talvo::screens::ScreenPtr;
using Log = std::vector<std::string>;

class RecordingScreen : public Screen {
 public:
  RecordingScreen(std::string name, Log& log) : name_(std::move(name)), log_(log) {}

  void on_start() override { note("start"); }
  void on_stop() override { note("stop"); }
  void on_pushed() override { note("pushed"); }
  void on_popped() override { note("popped"); }
  void on_activated() override { note("activated"); }
  void on_deactivated() override { note("deactivated"); }
  void on_focus() override { note("focus"); }
  void on_unfocus() override { note("unfocus"); }
  void update() override {
    note("update");
    if (on_update) on_update();
  }

  std::function<void()> on_update;

 private:
  void note(const char* what) { log_.push_back(name_ + "." + what); }

  std::string name_;
  Log& log_;
};

class RecordingSystem : public talvo::screens::ScreenSystem {
 public:
  explicit RecordingSystem(Log& log) : log_(log) {}

  void on_push_requested(const ScreenPtr&) override { log_.push_back("sys.push_requested"); }
  void on_push_popup_requested(const ScreenPtr&) override { log_.push_back("sys.popup_requested"); }
  void on_pop_requested() override { log_.push_back("sys.pop_requested"); }
  void on_commands_executed() override { log_.push_back("sys.executed"); }
  void on_pushed(const ScreenPtr&) override { log_.push_back("sys.pushed"); }
  void on_popup_pushed(const ScreenPtr&) override { log_.push_back("sys.popup_pushed"); }
  void on_popping() override { log_.push_back("sys.popping"); }
  void on_calculated() override { log_.push_back("sys.calculated"); }
  bool ready() override { return ready_flag; }
  void on_reset() override { log_.push_back("sys.reset"); }

  bool ready_flag = true;

 private:
  Log& log_;
};

class ScreenStackTest : public ::testing::Test {
 protected:
  std::shared_ptr<RecordingScreen> Make(const std::string& name) {
    return std::make_shared<RecordingScreen>(name, log);
  }
  // The log since the last call.
  Log Take() {
    Log taken;
    taken.swap(log);
    return taken;
  }

  Log log;
  RecordingSystem system{log};
};

TEST_F(ScreenStackTest, APushRunsItsHooksInOrderAtTheNextCalculate) {
  auto a = Make("A");
  system.push(a);
  EXPECT_EQ(a->system(), &system);
  EXPECT_FALSE(system.queue_empty());
  EXPECT_TRUE(system.stack_empty());
  EXPECT_EQ(Take(), Log{"sys.push_requested"});

  system.calculate();
  EXPECT_EQ(Take(), (Log{"sys.pushed", "A.pushed", "A.start", "A.activated", "A.focus",
                         "sys.executed", "A.update", "sys.calculated"}));
  EXPECT_TRUE(a->is_top());
  EXPECT_TRUE(a->active());
  EXPECT_TRUE(a->focused());
  EXPECT_TRUE(a->started());
}

TEST_F(ScreenStackTest, APopupLeavesTheScreenBelowActiveButTakesTheFocus) {
  auto a = Make("A");
  auto b = Make("B");
  system.push(a);
  system.push_popup(b);
  system.calculate();
  EXPECT_EQ(Take(),
            (Log{"sys.push_requested", "sys.popup_requested", "sys.pushed", "A.pushed",
                 "sys.popup_pushed", "B.pushed", "B.start", "A.start", "B.activated", "A.activated",
                 "B.focus", "sys.executed", "A.update", "B.update", "sys.calculated"}));
  EXPECT_TRUE(b->transparent());
  EXPECT_TRUE(a->active());
  EXPECT_FALSE(a->focused());
  EXPECT_TRUE(b->focused());

  // Popping the popup activates nothing new and gives A the focus back.
  system.pop();
  system.calculate();
  EXPECT_EQ(Take(), (Log{"sys.pop_requested", "B.unfocus", "B.deactivated", "B.popped",
                         "sys.popping", "A.focus", "sys.executed", "A.update", "sys.calculated"}));
  EXPECT_EQ(b->system(), nullptr);
  EXPECT_EQ(system.screens().size(), 1u);
}

TEST_F(ScreenStackTest, AnOpaquePushDeactivatesDownToTheFirstOpaqueScreen) {
  auto a = Make("A");
  auto b = Make("B");
  auto c = Make("C");
  system.push(a);
  system.push_popup(b);
  system.calculate();
  Take();

  system.push(c);
  system.calculate();
  EXPECT_EQ(Take(), (Log{"sys.push_requested", "B.unfocus", "B.deactivated", "A.deactivated",
                         "sys.pushed", "C.pushed", "C.start", "C.activated", "C.focus",
                         "sys.executed", "C.update", "sys.calculated"}));
  EXPECT_FALSE(a->active());
  EXPECT_FALSE(b->active());
  // Both stay started: neither stops when inactive.
  EXPECT_TRUE(a->started());
}

TEST_F(ScreenStackTest, PushingAScreenThatIsOnTheStackMovesItToTheTop) {
  auto a = Make("A");
  auto b = Make("B");
  system.push(a);
  system.push(b);
  system.calculate();
  system.push(a);
  system.calculate();
  ASSERT_EQ(system.screens().size(), 2u);
  EXPECT_EQ(system.screens()[0], b);
  EXPECT_EQ(system.top(), a);
}

TEST_F(ScreenStackTest, OnlyTheTopScreenCanBePopped) {
  auto a = Make("A");
  auto b = Make("B");
  system.push(a);
  system.push(b);
  system.calculate();
  a->close();
  system.calculate();
  EXPECT_EQ(system.screens().size(), 2u);
  b->close();
  system.calculate();
  EXPECT_EQ(system.top(), a);
  EXPECT_TRUE(a->focused());
}

TEST_F(ScreenStackTest, PopsOfAnEmptyStackAreIgnored) {
  system.pop();
  system.calculate();
  EXPECT_EQ(system.top(), nullptr);
  EXPECT_TRUE(system.queue_empty());
}

TEST_F(ScreenStackTest, ClearPopsEveryScreenTopFirstInTheSameCalculate) {
  auto a = Make("A");
  auto b = Make("B");
  auto c = Make("C");
  system.push(a);
  system.push_popup(b);
  system.push_popup(c);
  system.calculate();
  Take();

  system.clear();
  EXPECT_TRUE(Take().empty());  // no hook at queuing time
  system.calculate();
  EXPECT_EQ(Take(), (Log{"sys.pop_requested", "sys.pop_requested", "sys.pop_requested", "C.unfocus",
                         "C.deactivated", "C.popped", "sys.popping", "B.deactivated", "B.popped",
                         "sys.popping", "A.deactivated", "A.popped", "sys.popping", "sys.executed",
                         "sys.calculated"}));
  EXPECT_TRUE(system.stack_empty());
}

TEST_F(ScreenStackTest, AnUpdateThatPushesStopsTheWalkAndNoScreenIsUpdatedTwice) {
  auto a = Make("A");
  auto b = Make("B");
  auto c = Make("C");
  system.push(a);
  system.push_popup(b);
  system.calculate();
  Take();

  bool pushed = false;
  a->on_update = [&] {
    if (!pushed) system.push_popup(c);
    pushed = true;
  };
  system.calculate();
  EXPECT_EQ(Take(), (Log{"A.update", "sys.popup_requested", "B.unfocus", "sys.popup_pushed",
                         "C.pushed", "C.start", "C.activated", "C.focus", "sys.executed",
                         "B.update", "C.update", "sys.calculated"}));
}

TEST_F(ScreenStackTest, WhileNotReadyCommandsWaitButScreensAreUpdated) {
  auto a = Make("A");
  system.push(a);
  system.calculate();
  Take();

  system.ready_flag = false;
  system.push(Make("B"));
  system.calculate();
  system.calculate();
  EXPECT_EQ(Take(), (Log{"sys.push_requested", "A.update", "sys.calculated", "A.update",
                         "sys.calculated"}));
  EXPECT_FALSE(system.queue_empty());

  system.ready_flag = true;
  system.calculate();
  EXPECT_EQ(system.screens().size(), 2u);
}

TEST_F(ScreenStackTest, AScreenThatStopsWhenInactiveStartsAgainWhenUncovered) {
  auto a = Make("A");
  a->set_stop_when_inactive(true);
  auto b = Make("B");
  system.push(a);
  system.calculate();
  system.push(b);
  system.calculate();
  EXPECT_FALSE(a->started());
  Take();

  system.pop();
  system.calculate();
  EXPECT_EQ(Take(), (Log{"sys.pop_requested", "B.unfocus", "B.deactivated", "B.popped",
                         "sys.popping", "A.start", "A.activated", "A.focus", "sys.executed",
                         "A.update", "sys.calculated"}));
}

TEST_F(ScreenStackTest, ClearingStopWhenInactiveOnAnInactiveStartedScreenStopsIt) {
  auto a = Make("A");
  a->start();
  Take();
  a->set_stop_when_inactive(true);
  EXPECT_TRUE(Take().empty());
  a->set_stop_when_inactive(false);
  EXPECT_EQ(Take(), Log{"A.stop"});
  EXPECT_FALSE(a->started());
}

TEST_F(ScreenStackTest, ResetEmptiesEverythingWithoutScreenHooks) {
  auto a = Make("A");
  auto b = Make("B");
  system.push(a);
  system.calculate();
  system.push(b);
  Take();

  system.reset();
  EXPECT_EQ(Take(), Log{"sys.reset"});
  EXPECT_TRUE(system.stack_empty());
  EXPECT_TRUE(system.queue_empty());
  // Neither screen points at the system any longer.
  EXPECT_EQ(a->system(), nullptr);
  EXPECT_EQ(b->system(), nullptr);
  EXPECT_FALSE(a->is_top());
}

TEST_F(ScreenStackTest, ScreensThatOutliveTheirSystemForgetIt) {
  auto a = Make("A");
  {
    RecordingSystem gone(log);
    gone.push(a);
    gone.calculate();
    EXPECT_TRUE(a->in_system());
  }
  EXPECT_FALSE(a->in_system());
  a->close();  // nothing to reach
}

TEST_F(ScreenStackTest, AnEmptyScreenIsRefused) {
  EXPECT_THROW(system.push(nullptr), std::invalid_argument);
  EXPECT_THROW(system.push_popup(nullptr), std::invalid_argument);
  EXPECT_TRUE(system.queue_empty());
}

}  // namespace

}  // namespace screen_stack_test
