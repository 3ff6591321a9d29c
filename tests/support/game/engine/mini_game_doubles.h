/*
 * Stands in for the host around a mini-game control, so a test can drive the control and read back
 * what it reported. Host gives the control its pictures, settings and name, keeps the reported
 * flags, cursors and sounds in public members, and forwards the flags to a scene object if it has
 * one. Pointer feeds cursor events in from the other side through one shared input. The functions
 * at the end build the bytes of a saved record.
 */
#pragma once
// Doubles of a framework game's host for the tests of its control: the
// pictures by short name from memory, and a callback that records what the
// control reports (cursors, sounds, the flags), serves the game's settings
// and, when given a scene object, passes the flags on to it.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/engine/mini_games/BaseMiniGameSceneObject.h"
#include "game/engine/mini_games/MiniGameControl.h"
#include "game/engine/mini_games/MiniGameResources.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"

namespace minigametest {

namespace mg = talvo::kiln::mini_games;

class Pictures : public mg::BaseMiniGameResources {
public:
    std::shared_ptr<Kiln::Font> font(const std::string&) override { return nullptr; }
    std::shared_ptr<Kiln::Image> image(const std::string& name) override
    {
        // A lookup with find leaves the map unchanged for an unknown name, and the caller gets
        // null.
        const auto found = images.find(name);
        return found == images.end() ? nullptr : found->second;
    }
    std::shared_ptr<talvo::kiln::a3d::Animation> animation(const std::string&) override { return nullptr; }

    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
};

class Host : public mg::BaseMiniGameCallback {
public:
    Host(std::shared_ptr<Pictures> pictures, std::shared_ptr<talvo::properties::PropertyHolder> settings, std::string name,
         talvo::kiln_game::kv_engine::BaseMiniGameSceneObject* game = nullptr)
        : pictures_(std::move(pictures)), settings_(std::move(settings)), name_(std::move(name)), game_(game)
    {
    }
    void set_complete(bool value) override
    {
        // Stored before it is passed on, so a scene object that asks is_complete during the call
        // already sees the new value.
        complete = value;
        if (game_)
            game_->set_complete(value);
    }
    void set_leave(bool value) override
    {
        leave = value;
        if (game_)
            game_->set_leave(value);
    }
    void set_ready(bool value) override
    {
        // Keeps each report in order, repeats included, so a test can check the sequence and not
        // just the last state.
        readies.push_back(value);
        if (game_)
            game_->set_ready(value);
    }
    void set_cursor(const std::string& name) override { cursors.push_back(name); }
    void play_sound(const std::string& name) override { sounds.push_back(name); }
    std::shared_ptr<mg::BaseMiniGameResources> resources() override { return pictures_; }
    std::shared_ptr<talvo::properties::PropertyHolder> properties() override { return settings_; }
    std::string name() override { return name_; }
    bool is_complete() override { return complete; }
    bool is_leaving() override { return leave; }
    // Ready until the control first reports otherwise; after that the latest report counts.
    bool is_ready() override { return readies.empty() || readies.back(); }
    bool design_mode() override { return false; }
    talvo::kiln::EventProcessResult on_event(const talvo::kiln::events::Event&) override
    {
        ++events;
        return {};
    }

    bool complete = false;
    bool leave = false;
    std::vector<bool> readies;
    std::vector<std::string> cursors;
    std::vector<std::string> sounds;
    int events = 0;

private:
    std::shared_ptr<Pictures> pictures_;
    std::shared_ptr<talvo::properties::PropertyHolder> settings_;
    std::string name_;
    // Not owned: the scene object must outlive the calls made through this host. Null means record
    // only.
    talvo::kiln_game::kv_engine::BaseMiniGameSceneObject* game_;
};

// Cursor events at a point.
class Pointer {
public:
    void move(talvo::kiln::Control& control, int x, int y)
    {
        // The position is set first because the event carries just a pointer to the input.
        input.set_cursor_position({x, y});
        control.process_event(talvo::kiln::PositionEvent(&input, {0, 0}));
    }
    void press(talvo::kiln::Control& control, int x, int y)
    {
        input.set_cursor_position({x, y});
        control.process_event(talvo::kiln::SelectPressEvent(&input));
    }
    // Happens wherever the last move or press left the cursor.
    void release(talvo::kiln::Control& control) { control.process_event(talvo::kiln::SelectReleaseEvent(&input)); }

    talvo::kiln::Input input;
};

// A record's little-endian words and strings.
inline std::string word(std::uint32_t v)
{
    // Lowest byte first whatever the machine's own order: 0x0102 gives 02 01 00 00.
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// The length goes in front and no terminator follows: "ab" takes 6 bytes.
inline std::string text(const std::string& s) { return word(static_cast<std::uint32_t>(s.size())) + s; }

// The framework game's base record with the flags leave, complete, ready
// and shown.
inline std::string base_record(const std::string& name, const char flags[4])
{
    // The explicit count keeps zero flags, which would otherwise end the string, so flags must
    // have four elements. A name of three letters makes a record of 19 bytes.
    return word(4) + word(0) + text(name) + std::string(flags, 4);
}

} // namespace minigametest
