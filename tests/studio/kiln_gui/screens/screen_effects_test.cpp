// Effects that run while a basic screen comes and goes: the effect control
// in front of the screen, which takes every event while it runs; push
// effects ended at the first update that finds them stopped, or early when
// the screen is covered; pop effects that pop the screen when they end;
// and the plain push effect, which ends at once.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "studio/kiln_gui/screens/ScreenEffect.h"
#include "support/studio/kiln_gui/screen_fixture.h"

namespace screen_effects_test {

namespace {

using namespace guitest;
using talvo::kiln::BasicScreen;
using talvo::kiln::ScreenEffect;

// Logs its hooks as "effect.<hook>"; runs for a number of running queries.
class LoggingEffect : public ScreenEffect {
 public:
  LoggingEffect(BasicScreen* screen, Log& log, int runs)
      : ScreenEffect(screen), log_(log), runs_(runs) {}
  void start() override { log_.push_back("effect.start"); }
  void finish() override { log_.push_back("effect.finish"); }
  bool running() override {
    log_.push_back("effect.running");
    return runs_-- > 0;
  }
  void update(float) override { log_.push_back("effect.update"); }
  void draw(Kiln::Graphics*) override { log_.push_back("effect.draw"); }

 private:
  Log& log_;
  int runs_;
};

// A screen whose effects are made by the test.
class EffectScreen : public BasicScreen {
 public:
  explicit EffectScreen(Log& log) : log_(log) { control().set_dimensions({800, 600}); }

  std::shared_ptr<ScreenEffect> create_push_effect() override { return push; }
  std::shared_ptr<ScreenEffect> create_pop_effect() override { return pop; }
  void on_push_effect_finished() override {
    log_.push_back(std::string("screen.push_finished visible=") +
                   (control().visible() ? "1" : "0"));
  }
  void on_pop_effect_finished() override {
    log_.push_back(std::string("screen.pop_finished visible=") + (control().visible() ? "1" : "0"));
  }

  std::shared_ptr<ScreenEffect> push;
  std::shared_ptr<ScreenEffect> pop;

 private:
  Log& log_;
};

class ScreenEffectsTest : public ScreenFixture {
 protected:
  std::shared_ptr<EffectScreen> Screen() { return std::make_shared<EffectScreen>(log); }
};

TEST_F(ScreenEffectsTest, TheEffectControlTakesEveryEventAndShowsItsEffect) {
  auto screen = Screen();
  LoggingEffect effect(screen.get(), log, 0);
  talvo::kiln::ScreenEffectControl control(&effect);
  talvo::kiln::Input input;
  talvo::kiln::SelectPressEvent press(&input);
  talvo::kiln::KeyPressEvent key(&input, 27);
  for (const talvo::kiln::events::Event* event : {static_cast<talvo::kiln::events::Event*>(&press),
                                                  static_cast<talvo::kiln::events::Event*>(&key)}) {
    EXPECT_TRUE(static_cast<bool>(control.filter_event(*event)));
    EXPECT_TRUE(static_cast<bool>(control.process_event(*event)));
  }
  control.on_update(0.1f);
  control.on_draw(nullptr);
  EXPECT_EQ(log, (Log{"effect.update", "effect.draw"}));
  control.set_effect(nullptr);
  control.on_update(0.1f);
  control.on_draw(nullptr);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(ScreenEffectsTest, AnEffectThatStopsAtOnceRunsForExactlyOneScreenUpdate) {
  auto screen = Screen();
  screen->push = std::make_shared<LoggingEffect>(screen.get(), log, 0);
  system->push(screen);
  Step();
  EXPECT_EQ(log, (Log{"effect.start", "effect.running", "effect.finish",
                      "screen.push_finished visible=1"}));
  EXPECT_FALSE(screen->push->active());
  EXPECT_EQ(screen->push_effect(), nullptr);
  EXPECT_FALSE(InManager(screen->effect_control()));
}

TEST_F(ScreenEffectsTest, ARunningPushEffectHidesTheRootAndStandsInFrontOfIt) {
  auto screen = Screen();
  auto effect = std::make_shared<LoggingEffect>(screen.get(), log, 2);
  screen->push = effect;
  system->push(screen);
  Step();
  EXPECT_TRUE(effect->active());
  EXPECT_EQ(effect->effect_control(), &screen->effect_control());
  EXPECT_EQ(screen->effect_control().effect(), effect.get());
  EXPECT_FALSE(screen->control().visible());
  ASSERT_EQ(manager.children.size(), 2u);
  EXPECT_EQ(manager.children.front(), screen->control().widget());
  EXPECT_EQ(manager.children.back(), screen->effect_control().widget());

  log.clear();
  Frame();
  EXPECT_EQ(Only(log, "effect.update"), Log{"effect.update"});
  EXPECT_EQ(Only(log, "effect.draw"), Log{"effect.draw"});

  Step(2);
  EXPECT_EQ(Only(log, "effect.finish"), Log{"effect.finish"});
  EXPECT_EQ(Only(log, "screen."), Log{"screen.push_finished visible=1"});
  EXPECT_FALSE(InManager(screen->effect_control()));
  EXPECT_EQ(effect->effect_control(), nullptr);
}

TEST_F(ScreenEffectsTest, WhileAnEffectRunsTheControlsBelowSeeEveryEventHandled) {
  auto below = Screen();
  Probe button("button", log, {10, 10}, {50, 50});
  button.handles = true;
  below->control().add_control(&button);
  system->push(below);
  auto popup = Screen();
  popup->push = std::make_shared<LoggingEffect>(popup.get(), log, 100);
  system->push_popup(popup);
  Step();
  log.clear();
  talvo::kiln::SelectPressEvent press(&system->input());
  system->process_event(press);
  EXPECT_EQ(Only(log, "button."), Log{"button.select_press*"});
  EXPECT_EQ(press.handled_by(), &popup->effect_control());
}

TEST_F(ScreenEffectsTest, CoveringTheScreenEndsItsPushEffectAndShowsTheRoot) {
  auto screen = Screen();
  screen->push = std::make_shared<LoggingEffect>(screen.get(), log, 100);
  system->push(screen);
  Step();
  ASSERT_FALSE(screen->control().visible());
  log.clear();
  system->push(Screen());
  Step();
  EXPECT_EQ(Only(log, "effect.finish"), Log{"effect.finish"});
  EXPECT_TRUE(Only(log, "screen.").empty());  // no finished hook when ended early
  EXPECT_TRUE(screen->control().visible());
  EXPECT_EQ(screen->push_effect(), nullptr);
  EXPECT_FALSE(InManager(screen->effect_control()));
}

TEST_F(ScreenEffectsTest, APopEffectHidesTheRootRunsAndThenPopsTheScreen) {
  auto below = Screen();
  auto screen = Screen();
  system->push(below);
  system->push(screen);
  Step();
  auto effect = std::make_shared<LoggingEffect>(screen.get(), log, 1);
  screen->pop = effect;
  screen->close_with_effect();
  EXPECT_EQ(log, Log{"effect.start"});
  EXPECT_FALSE(screen->control().visible());
  EXPECT_TRUE(InManager(screen->effect_control()));
  screen->close_with_effect();  // a second close while it runs does nothing
  EXPECT_EQ(log.size(), 1u);

  Step();
  EXPECT_EQ(system->top(), screen);
  Step();
  EXPECT_EQ(Only(log, "screen."), Log{"screen.pop_finished visible=0"});
  EXPECT_EQ(system->top(), below);
  EXPECT_FALSE(screen->in_system());
  EXPECT_FALSE(InManager(screen->control()));
  EXPECT_FALSE(InManager(screen->effect_control()));
}

TEST_F(ScreenEffectsTest, WithoutAPopEffectTheScreenPopsAtOnceOnlyWhenAsked) {
  auto below = Screen();
  auto screen = Screen();
  system->push(below);
  system->push(screen);
  Step();
  screen->close_with_effect(false);
  Step();
  EXPECT_EQ(system->top(), screen);
  screen->close_with_effect(true);
  Step();
  EXPECT_EQ(system->top(), below);
}

TEST_F(ScreenEffectsTest, APlainPushEffectEndsAtTheFirstUpdateWithoutDrawing) {
  auto screen = Screen();
  auto effect = std::make_shared<talvo::kiln::PushScreenEffect>(screen.get());
  EXPECT_FALSE(effect->running());
  EXPECT_EQ(effect->screen(), screen.get());
  screen->push = effect;
  system->push(screen);
  Step();
  EXPECT_EQ(screen->push_effect(), nullptr);
  EXPECT_FALSE(effect->active());
  EXPECT_TRUE(screen->control().visible());
}

TEST_F(ScreenEffectsTest, AnEffectKeptByItsMakerForgetsTheControlOfADestroyedScreen) {
  auto screen = Screen();
  auto effect = std::make_shared<LoggingEffect>(screen.get(), log, 100);
  screen->push = effect;
  system->push(screen);
  Step();
  ASSERT_NE(effect->effect_control(), nullptr);
  system->reset();
  screen->push.reset();
  screen.reset();
  EXPECT_EQ(effect->effect_control(), nullptr);
}

}  // namespace

}  // namespace screen_effects_test
