/*
 * Drives the engine's game screen with the pieces around it swapped for doubles. Set-up starts a
 * screen system whose game screen is a ScreenDouble; the panel, menu and options factories of that
 * screen count each request and hand back plain doubles, or the real menus when real_menus is set.
 * Tests steer the screen through its public fields, the layer action and the config switches, then
 * read the counters, titles and action lines. The switches and the held-key function live outside
 * the fixture, so tear-down resets them before the base fixture goes down.
 */
#pragma once
// The engine's game screen over the game GUI's fixture: a screen system whose
// game screen replaces the menus, the panel, the loading animation and the
// group resource manager's state with doubles the test drives.

#include <memory>
#include <string>
#include <vector>

#include "game/engine/interface/InterfaceControl.h"
#include "game/engine/screen/KelvaneGameScreen.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/ConfigSwitchesTesting.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln_game/GameHelpers.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "support/game/gui/game_gui_fixture.h"
#include "support/scene_double.h"

namespace enginescreen {

namespace kv = talvo::kiln_game::kv_engine;
using namespace gamegui;

// The empty create() skips the building step, while attach() stays that of the base class, so
// ScreenDouble can still tie the panel to its game.
class PanelDouble : public kv::BaseInterfaceControl {
public:
    void create() override {}
};

// A test picks the menu's outcome by writing chosen; result() reports 0 until then.
class MenuDouble : public talvo::kiln::BasicScreen, public kv::GameMenuResultFace {
public:
    int result() const override { return chosen; }
    int chosen = 0;
};

class ProgressDouble : public talvo::kiln_game::BaseRenderable, public talvo::kiln_game::BaseProgressRenderable {
public:
    void draw(Kiln::Graphics&) override {}
};

// A resource set whose steps the test scripts: each step counts one
// resource; a step may throw.
class ScriptedResources : public kv::SceneResourcesObject {
public:
    std::shared_ptr<kv::KVResourcesLoader> create_loader() override { return nullptr; }
};

// A scene with a resource set.
using SceneDouble = testsupport::MinimalScene;

class ScreenDouble : public kv::Ambrith3GameScreen {
public:
    using Ambrith3GameScreen::Ambrith3GameScreen;

    std::shared_ptr<kv::BaseInterfaceControl> create_interface_control(logic::BaseGame* game) override
    {
        ++panels_made;
        auto panel = std::make_shared<PanelDouble>();
        panel->attach(game);
        return panel;
    }
    std::shared_ptr<talvo::screens::Screen> create_game_menu_screen() override
    {
        ++menus_made;
        // The request is counted before this choice, so menus_made grows with real menus too. In
        // that case menu keeps its earlier double, or stays null when there was none.
        if (real_menus)
            return kv::Ambrith3GameScreen::create_game_menu_screen();
        menu = std::make_shared<MenuDouble>();
        return menu;
    }
    std::shared_ptr<talvo::screens::Screen> create_options_screen() override
    {
        ++options_made;
        if (real_menus)
            return kv::Ambrith3GameScreen::create_options_screen();
        // This double is not kept, so a test sees the request through options_made alone.
        return std::make_shared<talvo::kiln::BasicScreen>();
    }
    std::shared_ptr<talvo::kiln_game::BaseRenderable> create_progress_renderable() override
    {
        return std::make_shared<ProgressDouble>();
    }
    bool resources_idle() const override { return idle; }
    float resources_progress() const override { return progress_value; }
    void set_window_title(const std::wstring& title) override { titles.push_back(title); }
    std::wstring application_title() const override { return L"Orvelle"; }
    void send_save_file(const std::shared_ptr<logic::BaseGame>&) override { ++mails; }

    // The menus' own in-game menu and options screen instead of doubles.
    bool real_menus = false;
    bool idle = true;
    float progress_value = 0.25f;
    int panels_made = 0;
    int menus_made = 0;
    int options_made = 0;
    int mails = 0;
    // The latest menu double, shared with the caller of the factory, so a test can set chosen on
    // the menu in use.
    std::shared_ptr<MenuDouble> menu;
    std::vector<std::wstring> titles;
};

class EngineScreenSystem : public TestScreenSystem {
public:
    using TestScreenSystem::TestScreenSystem;
    std::shared_ptr<gui::BaseGameScreen> create_game_screen() override { return std::make_shared<ScreenDouble>(*this); }
};

// Records the actions of the given keys, with their flags.
class ActionLog {
public:
    // The handlers capture this, so the log must stay at one address while they are registered.
    ActionLog(talvo::kiln_game::ActionDispatcher& dispatcher, std::initializer_list<logic::ActionKey> keys)
        : registrator_(&dispatcher)
    {
        for (const logic::ActionKey& key : keys)
            registrator_.add(key, [this](const logic::BaseAction& action) { record(action); });
    }
    std::vector<std::string> lines;

private:
    void record(const logic::BaseAction& action)
    {
        const logic::ActionKey key = action.key();
        std::string line = key.name();
        // The key alone decides the cast below, so an action sent under one of these keys must be
        // a FlagAction. The base fixture's Dispatch() makes a plain BaseAction and does not fit
        // them.
        if (key == actions::restart_current_scene || key == actions::make_psd_from_scene ||
            key == actions::glue_scene_objects)
            line += static_cast<const logic::FlagAction&>(action).flag ? " 1" : " 0";
        // Layer actions add the layer and then the state: layer 2 switched on appends " 2 1" to
        // the key's name, switched off " 2 0".
        if (key == actions::show_control_layer || key == actions::freeze_control_layer) {
            const auto& layer = static_cast<const logic::ControlLayerAction&>(action);
            line += " " + std::to_string(layer.layer) + (layer.on ? " 1" : " 0");
        }
        lines.push_back(line);
    }
    // Declared after lines, so it is destroyed first and the handlers' target outlives it.
    logic::PacketActionRegistrator registrator_;
};

class EngineScreenFixture : public GameGuiFixture {
protected:
    void SetUp() override
    {
        GameGuiFixture::SetUp();
        // The base set-up has already started a plain TestScreenSystem. Assigning the new system
        // directly would build it while the old one still lives; the reset ends the old one first.
        games.reset();
        games = std::make_unique<EngineScreenSystem>(*app);
        games->start();
        kv::config_switches_testing::reset();
        kv::register_config_switches();
    }
    void TearDown() override
    {
        // A test may replace this function, and it outlives the fixture, so the copy taken at
        // construction goes back here.
        kv::KelvaneGameScreen::InputHandler::key_held() = held_before_;
        kv::config_switches_testing::reset();
        talvo::kiln::app_config().clear();
        GameGuiFixture::TearDown();
    }
    // Stores the switch as the text "true" or "false", then resets and registers the switches anew
    // before syncing the values, so a switch can change in the middle of a test.
    void SetSwitch(const std::string& key, bool on)
    {
        talvo::kiln::app_config().set_value<std::string>(key, on ? "true" : "false");
        kv::config_switches_testing::reset();
        kv::register_config_switches();
        talvo::kiln::app_config().sync_values();
    }
    // The cast holds because EngineScreenSystem makes its game screen as a ScreenDouble.
    ScreenDouble& Game() { return static_cast<ScreenDouble&>(*games->game_screen()); }
    void Show(int layer, bool on)
    {
        Session().dispatcher().dispatch(logic::ControlLayerAction(actions::show_control_layer, layer, on));
    }

    // Initialised when the fixture is constructed, before SetUp() and the test body, so it holds
    // the function as it was before the test touched it.
    std::function<bool(int)> held_before_ = kv::KelvaneGameScreen::InputHandler::key_held();
};

} // namespace enginescreen
