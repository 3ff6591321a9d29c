// The game's controllers under their manager, driven with fixed steps.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "studio/kiln_game/Controllers.h"

namespace controller_test {

using namespace talvo::kiln_game;

namespace {

// Counts its updates; may add another controller or finish itself.
class Probe : public BaseController {
 public:
  void update(float dt) override {
    updates.push_back(dt);
    if (on_update) on_update();
  }
  std::vector<float> updates;
  std::function<void()> on_update;
};

class FakeRenderable : public ImageRenderableTarget {
 public:
  bool removed() const override { return is_removed; }
  void set_corners(const Position (&c)[4]) override { corners.push_back({c[0], c[1], c[2], c[3]}); }
  void set_alpha(float a) override { alphas.push_back(a); }

  bool is_removed = false;
  std::vector<std::vector<Position>> corners;
  std::vector<float> alphas;
};

}  // namespace

TEST(GameControllers, TheManagerUpdatesInOrderAndDropsFinishedOnesAtTheNextUpdate) {
  ControllerManager manager;
  auto first = std::make_shared<Probe>();
  auto second = std::make_shared<Probe>();
  auto late = std::make_shared<Probe>();
  first->on_update = [&] {
    if (first->updates.size() == 1) manager.add(late);  // joins from the next update on
  };
  second->on_update = [&] { second->finish(); };
  manager.add(first);
  manager.add(second);
  EXPECT_TRUE(manager.active().empty()) << "added ones wait for the update";

  manager.update(0.1f);
  EXPECT_EQ(first->updates.size(), 1u);
  EXPECT_EQ(second->updates.size(), 1u);
  EXPECT_TRUE(late->updates.empty());
  EXPECT_EQ(manager.active().size(), 2u)
      << "a controller that finished stays until the next update";

  manager.update(0.2f);
  EXPECT_EQ(first->updates, (std::vector<float>{0.1f, 0.2f}));
  EXPECT_EQ(second->updates.size(), 1u) << "no update after finishing";
  EXPECT_EQ(late->updates, (std::vector<float>{0.2f}));
  EXPECT_EQ(manager.active().size(), 2u);

  auto waiting = std::make_shared<Probe>();
  manager.add(waiting);
  manager.stop_all();
  EXPECT_TRUE(first->finished());
  EXPECT_TRUE(late->finished());
  EXPECT_TRUE(waiting->finished());
  EXPECT_TRUE(waiting->updates.empty());
  EXPECT_TRUE(manager.active().empty());
  manager.update(1);
  EXPECT_EQ(first->updates.size(), 2u);
}

TEST(GameControllers, AnArcReportsEachStepButTheLast) {
  ArcController straight({0, 0}, {4, 8}, 2);
  std::vector<Position> reported;
  straight.position_function = [&](const Position& p) { reported.push_back(p); };
  for (int i = 0; i < 4; ++i) straight.update(0.5f);
  EXPECT_TRUE(straight.finished());
  ASSERT_EQ(reported.size(), 3u);
  const Position expected[] = {{1, 2}, {2, 4}, {3, 6}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(reported[i].x, expected[i].x, 1e-5) << i;
    EXPECT_NEAR(reported[i].y, expected[i].y, 1e-5) << i;
  }

  // Fixed tangents bend the path: a steep start rises above the line.
  ArcController bent({0, 0}, {4, 8}, 2);
  bent.set_y_ra(40);
  bent.set_y_rb(0);
  bent.set_x_ra(4);
  bent.set_x_rb(4);
  std::vector<Position> arc;
  bent.position_function = [&](const Position& p) { arc.push_back(p); };
  bent.update(1);
  ASSERT_EQ(arc.size(), 1u);
  EXPECT_NEAR(arc[0].x, 2, 1e-5);
  EXPECT_GT(arc[0].y, 4 + 1);

  // Without a position function it just runs out.
  ArcController silent({0, 0}, {1, 1}, 1);
  silent.update(2);
  EXPECT_TRUE(silent.finished());
}

TEST(GameControllers, AlphaFadesHoldTheirEndsAndFinishWithTheExactEnd) {
  struct Case {
    float start, end, duration, step;
    std::vector<float> alphas;
  };
  const Case cases[] = {
      {0, 1, 1, 0.25f, {0.25f, 0.5f, 0.75f, 1}},
      {-1, 2, 1, 0.25f, {0.25f, 0.5f, 0.75f, 1}},  // held to 0..1
      {1, 0, 0.5f, 0.25f, {0.5f, 0}},
      {0.5f, 0.5f, 0, 1, {0.5f}},
  };
  for (const Case& c : cases) {
    auto r = std::make_shared<FakeRenderable>();
    AlphaImageRenderableController fade(r, c.start, c.end, c.duration);
    int completions = 0;
    fade.on_complete = [&] { ++completions; };
    while (!fade.finished()) fade.update(c.step);
    ASSERT_EQ(r->alphas.size(), c.alphas.size()) << c.start << " " << c.end;
    for (std::size_t i = 0; i < c.alphas.size(); ++i)
      EXPECT_NEAR(r->alphas[i], c.alphas[i], 1e-6) << i;
    EXPECT_EQ(r->alphas.back(), c.alphas.back()) << "the end exactly";
    EXPECT_EQ(completions, 1);
  }
}

TEST(GameControllers, CornersMoveTogetherAndEndExactly) {
  auto r = std::make_shared<FakeRenderable>();
  CoordinatesImageRenderableController move(r, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 20},
                                            {20, 20}, {20, 40}, {0, 40}, 1);
  int completions = 0;
  move.set_on_complete([&] { ++completions; });
  move.update(0.5f);
  ASSERT_EQ(r->corners.size(), 1u);
  EXPECT_EQ(r->corners[0][1], (Position{15, 10}));
  EXPECT_EQ(r->corners[0][2], (Position{15, 25}));
  move.update(0.5f);
  EXPECT_EQ(r->corners.back()[2], (Position{20, 40}));
  EXPECT_TRUE(move.finished());
  EXPECT_EQ(completions, 1);
}

TEST(GameControllers, AVanishedOrRemovedRenderableStillCompletes) {
  for (const bool vanish : {true, false}) {
    auto r = std::make_shared<FakeRenderable>();
    int completions = 0;
    AlphaImageRenderableController fade(r, 0, 1, 1);
    fade.on_complete = [&] { ++completions; };
    CoordinatesImageRenderableController move(r, {}, {}, {}, {}, {}, {}, {}, {}, 1);
    move.set_on_complete([&] { ++completions; });
    if (vanish)
      r.reset();
    else
      r->is_removed = true;
    fade.update(0.1f);
    move.update(0.1f);
    EXPECT_TRUE(fade.finished());
    EXPECT_TRUE(move.finished());
    EXPECT_EQ(completions, 2) << vanish;
    if (r) {
      EXPECT_TRUE(r->alphas.empty());
      EXPECT_TRUE(r->corners.empty());
    }
  }
}

TEST(GameControllers, WaitersFireOnceTheirDelayHasPassed) {
  struct Case {
    float delay, step;
    int updates_until_fired;
  };
  const Case cases[] = {{0, 1, 1}, {0.5f, 0.2f, 3}, {1, 0.5f, 2}, {-1, 0.1f, 1}};
  for (const Case& c : cases) {
    int fired = 0;
    WaiterController wait(c.delay, [&] { ++fired; });
    int updates = 0;
    while (!wait.finished()) {
      wait.update(c.step);
      ++updates;
    }
    EXPECT_EQ(updates, c.updates_until_fired) << c.delay;
    EXPECT_EQ(fired, 1);
  }
  WaiterController empty(0, nullptr);
  empty.update(1);
  EXPECT_TRUE(empty.finished());
}

}  // namespace controller_test
