// The scene-change worker's hand-over: the main thread disables the game
// and starts a worker that detaches the old scene, attaches the new one and
// dispatches their actions, then enables the game as its last step; the main
// thread goes on updating the session meanwhile. Run under ThreadSanitizer
// (the tsan preset) this shows the hand-over is free of data races.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/User.h"
#include "support/game/logic/logic_doubles.h"

namespace scene_change_worker_test {

namespace {

namespace logic = talvo::kiln_game::logic;
namespace actions = talvo::kiln_game::actions;
using logictest::TestScene;

// Listens while live and counts what it heard; updated on the main thread.
class Listener : public logic::BaseSceneObject {
public:
    int attached = 0;
    int heard = 0;
    int updates_while_live = 0;

    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    void on_game_attached() override
    {
        ++attached;
        registrator_ = std::make_unique<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
        registrator_->add(actions::attach_scene, [this](const logic::BaseAction&) { ++heard; });
    }
    void on_game_detached() override { registrator_.reset(); }
    void on_update(float) override
    {
        if (registrator_)
            ++updates_while_live;
    }

private:
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
};

// Records the scenes entered, from "attach_scene" (heard on the worker).
class Guide : public logic::BaseProfileObject {
public:
    Guide() : BaseProfileObject("guide_unlocked_scenes") {}
    std::set<std::string> scenes;
    int updates = 0;

    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    void on_update(float) override { ++updates; }
    void on_session_attached() override
    {
        registrator_ = std::make_unique<logic::PacketActionRegistrator>(&session()->dispatcher());
        registrator_->add(actions::attach_scene, [this](const logic::BaseAction& action) {
            const auto& record = static_cast<const logic::ObjectAction&>(action);
            scenes.insert(static_cast<logic::BaseScene&>(*record.object).name());
        });
    }
    void on_session_detached() override { registrator_.reset(); }

private:
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
};

// Changes its scene on a worker thread, as the engine's game does.
class WorkerGame : public logic::BaseGame {
public:
    ~WorkerGame() override
    {
        if (worker_.joinable())
            worker_.join();
    }
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}

    void request(std::shared_ptr<TestScene> next) { next_ = std::move(next); }
    int changes = 0;
    std::shared_ptr<TestScene> current;

    void on_update(float) override
    {
        if (!next_)
            return;
        if (worker_.joinable())
            worker_.join(); // ended long ago: it enabled the game
        ++changes;
        disable_update();
        worker_ = std::thread([this, next = std::move(next_)] { change_scene(next); });
    }

private:
    void change_scene(const std::shared_ptr<TestScene>& next)
    {
        talvo::kiln_game::ActionDispatcher& dispatcher = logic::game_dispatcher(*this);
        if (current) {
            dispatcher.dispatch(logic::ObjectAction(actions::detach_scene, current));
            remove_game_object(current.get());
        }
        current = next;
        add_game_object(current);
        dispatcher.dispatch(logic::ObjectAction(actions::attach_scene, current));
        enable_update(true);
    }

    std::shared_ptr<TestScene> next_;
    std::thread worker_;
};

TEST(SceneChangeWorker, TheMainThreadSeesTheWorkersChangesOnceTheGameIsEnabledAgain)
{
    logic::BaseGameSession session;
    auto user = std::make_shared<logic::User>(L"Anna", "0");
    auto guide = std::make_shared<Guide>();
    user->add_profile_object(guide);
    session.set_user(user);
    auto game = std::make_shared<WorkerGame>();
    session.attach_game(game, true);

    constexpr int scene_count = 12;
    std::vector<std::shared_ptr<Listener>> listeners;
    int frames_disabled = 0;
    for (int i = 0; i < scene_count; ++i) {
        auto scene = std::make_shared<TestScene>("scene_" + std::to_string(i));
        auto listener = std::make_shared<Listener>();
        scene->push_back_object(listener);
        listeners.push_back(listener);
        game->request(scene);
        session.update(0.01f); // starts the worker
        while (!game->update_enabled()) {
            ++frames_disabled;
            session.update(0.01f); // the game stays out; the player's objects go on
        }
        session.update(0.01f); // the new scene is updated on the main thread
        ASSERT_EQ(game->current, scene);
        EXPECT_EQ(listener->attached, 1);
        EXPECT_EQ(listener->heard, 1);
        EXPECT_GE(listener->updates_while_live, 1);
    }
    EXPECT_EQ(game->changes, scene_count);
    EXPECT_EQ(guide->scenes.size(), static_cast<std::size_t>(scene_count));
    EXPECT_GE(guide->updates, scene_count * 2 + frames_disabled);
    session.detach_game();
    session.set_user(nullptr);
}

} // namespace

} // namespace scene_change_worker_test
