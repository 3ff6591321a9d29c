#pragma once
// The game's GUI over the screens of the application layer's tests: the
// application of 800 x 600 with an update step of 10 ms, a game screen
// system over it whose session records its updates, and doubles of a game,
// scene input handlers, spots and loaders.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "game/gui/menus/BaseGameScreen.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "studio/kiln_gui/controls/FontLoader.h"
#include "support/studio/kiln_gui/screen_fixture.h"

namespace gamegui {

namespace logic = talvo::kiln_game::logic;
namespace gui = talvo::kiln_game::gui;
namespace actions = talvo::kiln_game::actions;
using guitest::Log;
using talvo::math::Dimensions2;
using talvo::math::Point2;

class RecordingSession : public logic::BaseGameSession {
public:
    void on_update(float elapsed) override { updates.push_back(elapsed); }
    std::vector<float> updates;
};

class TestGame : public logic::BaseGame {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    bool time_held() const override { return held; }
    bool held = false;
};

// Logs "<name> move x y h", "<name> down h", "<name> up h" (h: 1 when a
// control handled the event already).
class LoggingHandler : public logic::BaseInputHandler {
public:
    LoggingHandler(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    void on_mouse_move(bool handled) override
    {
        log_.push_back(name_ + " move " + std::to_string(x()) + " " + std::to_string(y()) + " " + Flag(handled));
    }
    void on_lb_down(bool handled) override
    {
        log_.push_back(name_ + " down " + Flag(handled));
        if (on_down)
            on_down();
    }
    void on_lb_up(bool handled) override { log_.push_back(name_ + " up " + Flag(handled)); }
    std::function<void()> on_down;

private:
    static std::string Flag(bool handled) { return handled ? "1" : "0"; }
    std::string name_;
    Log& log_;
};

// A screen system whose session records its updates and which counts the
// custom cursors it is asked for.
class TestScreenSystem : public gui::GameScreenSystem {
public:
    using GameScreenSystem::GameScreenSystem;
    std::shared_ptr<logic::BaseGameSession> create_session() override { return std::make_shared<RecordingSession>(); }
    std::shared_ptr<Kiln::BaseCursorDrawer> custom_cursor_drawer(const std::string& name) override
    {
        asked.push_back(name);
        return GameScreenSystem::custom_cursor_drawer(name);
    }
    std::vector<std::string> asked;
};

// Pictures and fonts by name.
class MapImageLoader : public talvo::kiln::ImageLoader {
public:
    std::shared_ptr<Kiln::Image> load(const std::string& name) override
    {
        auto found = images.find(name);
        return found == images.end() ? nullptr : found->second;
    }
    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
};

class MapFontLoader : public talvo::kiln::FontLoader {
public:
    std::shared_ptr<Kiln::Font> load(const std::string& name) override
    {
        asked.push_back(name);
        auto found = fonts.find(name);
        return found == fonts.end() ? nullptr : found->second;
    }
    std::map<std::string, std::shared_ptr<Kiln::Font>> fonts;
    std::vector<std::string> asked;
};

// A picture of one colour.
inline std::shared_ptr<Kiln::MemoryImage> Solid(int width, int height, std::uint32_t argb)
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(width, height);
    std::uint32_t* bits = image->GetBits();
    for (int i = 0; i < width * height; ++i)
        bits[i] = argb;
    image->MarkBitsChanged();
    return image;
}

class GameGuiFixture : public guitest::ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        app->Clock().SetUpdateStep(10);
        UseGrm();
        games = std::make_unique<TestScreenSystem>(*app);
        games->start();
    }
    void TearDown() override
    {
        talvo::kiln::PropertyValueSelecterRegistry::destroy();
        games.reset();
        ScreenFixture::TearDown();
    }

    // The main skin with the language texts (after RegisterManagers).
    void MakeTexts(const std::string& texts)
    {
        Write("xml_en/properties_en.xml", "<root/>");
        Write("xml_en/texts.xml", texts);
        talvo::kiln::set_language_properties_path("xml_en/properties_en.xml");
        talvo::kiln::set_language_texts_path("xml_en/texts.xml");
        talvo::kiln::create_main_skin(nullptr);
        ASSERT_NE(talvo::kiln::skin(), nullptr);
    }
    RecordingSession& Session() { return static_cast<RecordingSession&>(*games->session()); }
    void Dispatch(const logic::ActionKey& key) { Session().dispatcher().dispatch(logic::BaseAction(key)); }
    // A game attached with its screen shown, after one calculation.
    std::shared_ptr<TestGame> AttachGame()
    {
        auto game = std::make_shared<TestGame>();
        Session().attach_game(game, true);
        games->calculate();
        return game;
    }
    gui::BaseGameScreen& Screen() { return *games->game_screen(); }

    std::unique_ptr<TestScreenSystem> games;
};

} // namespace gamegui
