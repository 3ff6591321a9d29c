// The studio of the sample game played by the program on a display without
// a screen: from the first screen through the garden and the hall into the
// studio, where a scene script answers the bell, a global script counts its
// rings, the room's sounds and music are asked for, sparks rise, a dialog
// shows a flip-book reel and a video plays; then back to the hall, into the
// studio once more as it was left, and out through the main menu. Run 1 records a demo file, run 2 replays it, and
// the frames kept at the checkpoints match bit for bit. Each step waits for
// the state it needs, read through the engine's public faces.
//
// What of the game the play reaches, by checkpoint:
//
// | capability                                          | checkpoints                 |
// |-----------------------------------------------------|-----------------------------|
// | 1. a scene reached by an exit, and left by another  | hall, studio, hall_again    |
// | 1. a revisited scene keeps its scripts and sounds   | studio_again, rung_again    |
// | 9, 10. scripts and sounds kept in the saved game    | continued, studio_loaded    |
// | 9. a scene script answers a click with an action    | studio, rung (lamp, sparks) |
// | 9. a controller of the scene script moves an object | studio, rung (the block)    |
// | 9. a global script hears the game's actions         | studio, rung, hall_again    |
// | 10. a sound group switched on by an action          | studio, rung                |
// | 10. a sound group's volume changed by an action     | studio, rung                |
// | 10. ambient sounds of the scene                     | studio, rung, hall_again    |
// | 10. the music playlist takes the scene's mode       | hall, studio                |
// | 11. particles following a scene object              | studio, rung, film_later    |
// | 11. a flip-book animation on a dialog's page        | ringing, rung, reel_third,  |
// |                                                     | film_later, reel_gone       |
// | 12. a VP8 video on a scene object's 3-D quad        | studio, film_later          |
//
// Audio stays silent headless: the checks read what the scene's ambient
// player and the playlist were asked, not what was heard.

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "game/engine/session/GameLua.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/engine/session/KelvaneGameSession.h"
#include "game/engine/session/MusicPlaylist.h"
#include "game/logic/EngineAccess.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/services/AmbientSoundsManager.h"
#include "game/world/services/SoundsSceneObject.h"
#include "scripting/wrappers/LuaGameScripts.h"
#include "support/game/product/play_fixture.h"

namespace media_play_test {

namespace {

using namespace product_play;

// Past this much virtual time the run is closed.
constexpr std::uint64_t give_up_ms = 60000;

std::string yes_no(bool value) { return value ? "yes" : "no"; }

std::string volume_text(float volume)
{
    std::ostringstream out;
    out << volume;
    return out.str();
}

// What of the studio's scripts and sounds a checkpoint reads, by name:
// "rings" (the game's counter of the bell's rings, kept by the global
// script), "global script" and "scene script" (whether each runs), "groups"
// (each sound group of the scene, switched on or off, and its volume),
// "sounds" (whether the scene's ambient player was asked to play each sound
// and plays it) and "music" (the playlist's mode and whether it holds a
// song).
void read_media_state(std::map<std::string, std::string>& state)
{
    kv::KelvaneGame* game = running_game();
    if (!game)
        return;
    state["rings"] = std::to_string(game->counter_value("bell_rings"));
    const auto& scripts = game->lua().scripts().scripts();
    const auto counter = scripts.find("bell_counter");
    state["global script"] = yes_no(counter != scripts.end() && counter->second.attached);
    if (const auto* session = dynamic_cast<const kv::KelvaneGameSession*>(game->session()))
        if (const auto* playlist = dynamic_cast<const kv::MusicPlaylist*>(session->music().get()))
            state["music"] = playlist->mode() + (playlist->song() != -1 ? " playing" : " silent");
    const auto& scene = game->current_base_scene();
    if (!scene)
        return;
    state["scene script"] = yes_no(kv::find_lua_script_object(*scene, "studio") != nullptr);
    const auto sounds = kv::find_scene_object_of<kv::SoundsSceneObject>(*scene);
    if (!sounds)
        return;
    std::string groups, playing;
    for (const auto& [group_name, group] : sounds->groups()) {
        groups +=
            (groups.empty() ? "" : "; ") + group_name + (group->enabled ? " on " : " off ") + volume_text(group->volume);
        for (const auto& [sound_name, element] : group->elements) {
            const bool plays =
                element->sound_id != -1 && sounds->ambients() && sounds->ambients()->is_playing(element->sound_id);
            playing += (playing.empty() ? "" : "; ") + sound_name + (plays ? " playing" : " quiet");
        }
    }
    state["groups"] = groups;
    state["sounds"] = playing;
}

// The window shows the middle of the screen-wide scenes: window x = scene
// x - 128. Rectangles are those of sample/sample_world.py and
// sample/media_room.py.
const WaitScript& script()
{
    static const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, Click(512, 330)},
        // The garden's gate leads to the hall, whose small door high on the
        // wall leads to the studio.
        {"garden", in_scene("garden"), 800, Click(60, 300)},
        {"hall", in_scene("hall"), 800, Click(700, 150)},
        // The studio: the bell button rings.
        {"studio", in_scene("studio"), 400, Click(300, 340)},
        {"ringing", nullptr, 200, nothing},
        {"rung", nullptr, 1300, nothing},
        {"reel_third", nullptr, 1000, nothing},
        // The video goes on to its green frames; a press ends the reel's
        // dialog, and the studio's door leads back to the hall.
        {"film_later", nullptr, 2000, Click(500, 650)},
        {"reel_gone", nullptr, 800, Click(70, 320)},
        // The studio again, as it was left; the bell rings once more.
        {"hall_again", in_scene("hall"), 800, Click(700, 150)},
        {"studio_again", in_scene("studio"), 400, Click(300, 340)},
        {"rung_again", nullptr, 1500, Click(500, 650)},
        {nullptr, nullptr, 800, Click(70, 320)},
        {"hall_last", in_scene("hall"), 800, Key(platform::VK_ESCAPE)},
        // Out through the in-game menu's main menu button, then the menu's
        // exit.
        {"game_menu", top_screen_is("GameMenuScreen"), 600, Click(512, 484)},
        // The saved game continued: the hall, then the studio as it was
        // saved, whose bell rings a third time.
        {"menu_saved", top_screen_is("MainMenu"), 1000, Click(512, 330)},
        {"choice", top_screen_is("NewOrContinueGameScreen"), 600, Click(512, 428)},
        {"continued", in_scene("hall"), 800, Click(700, 150)},
        {"studio_loaded", in_scene("studio"), 400, Click(300, 340)},
        {"rung_loaded", nullptr, 1500, Click(500, 650)},
        {nullptr, nullptr, 800, Key(platform::VK_ESCAPE)},
        {nullptr, top_screen_is("GameMenuScreen"), 600, Click(512, 484)},
        {"menu_end", top_screen_is("MainMenu"), 1000, Click(512, 570)},
    };
    return steps;
}

class MediaPlay : public SamplePlay {};

TEST_F(MediaPlay, StudioScriptsSoundsParticlesAndVideoPlayedAndReplayedExactly)
{
    PlayRun recorded;
    recorded.steps = &script();
    recorded.give_up_ms = give_up_ms;
    recorded.read_state = &read_media_state;
    // The sounds heard and the song chosen follow the device's real time.
    recorded.real_time_state = {"sounds", "music"};
    ASSERT_EQ(Play(recorded, "orvelle -record -demofile=" + DemoPath()), ov::exit_normal);
    EXPECT_FALSE(recorded.gave_up) << "the run stopped at step " << recorded.next_step;
    EXPECT_EQ(recorded.next_step, script().size());
    const auto at = [&](const char* name) -> const Checkpoint& { return recorded.seen[name]; };
    const auto state = [&](const char* name, const char* key) {
        const auto& read = recorded.seen[name].state;
        const auto found = read.find(key);
        return found == read.end() ? std::string("(none)") : found->second;
    };

    // The hall's small door to the studio, on the dark wall.
    EXPECT_EQ(at("hall").scene, "hall");
    EXPECT_TRUE(Shows(recorded, "hall", 700, 150, 0x2090A0u)) << "the studio's door";
    EXPECT_TRUE(Shows(recorded, "hall", 664, 94, 0x104850u)) << "its arch";
    EXPECT_EQ(state("hall", "music"), "game silent") << "the sample has no song of the game's mode";

    // The studio as the player comes in: its wall, the bell, the block up
    // high, no lamp, no sparks, the video's first (orange) frames.
    EXPECT_EQ(at("studio").scene, "studio");
    EXPECT_TRUE(Shows(recorded, "studio", 300, 100, 0x1C3A3Au));
    EXPECT_TRUE(Shows(recorded, "studio", 300, 340, 0xC03070u)) << "the bell";
    EXPECT_TRUE(Shows(recorded, "studio", 264, 304, 0x801848u)) << "the bell's rim";
    EXPECT_TRUE(Shows(recorded, "studio", 450, 230, 0x40C0E0u)) << "the block";
    EXPECT_TRUE(Shows(recorded, "studio", 450, 450, 0x1C3A3Au)) << "the block, already down";
    EXPECT_TRUE(Shows(recorded, "studio", 620, 200, 0x1C3A3Au)) << "the signal lamp, before the bell";
    EXPECT_TRUE(Shows(recorded, "studio", 620, 260, 0x1C3A3Au)) << "sparks, before the bell";
    EXPECT_TRUE(Shows(recorded, "studio", 800, 360, 0xE08020u)) << "the video's first frames";
    EXPECT_TRUE(Shows(recorded, "studio", 716, 296, 0x101010u)) << "the screen's frame";
    // Its scripts run; the bell has not rung yet.
    EXPECT_EQ(state("studio", "scene script"), "yes");
    EXPECT_EQ(state("studio", "global script"), "yes");
    EXPECT_EQ(state("studio", "rings"), "0");
    // The room hums at once; the chimes wait for the bell; the playlist is
    // in the studio's mode and holds its song.
    EXPECT_EQ(state("studio", "groups"), "chimes off 1; room on 1");
    EXPECT_EQ(state("studio", "sounds"), "chime quiet; hum playing");
    EXPECT_EQ(state("studio", "music"), "studio playing");

    // The bell: the scene script ran "ring" (the lamp shows with its sparks
    // under it, the chimes sound, the hum turns down) and its controller
    // slid the block down; the global script counted the ring.
    EXPECT_TRUE(Shows(recorded, "rung", 620, 200, 0xF0F040u)) << "the signal lamp";
    EXPECT_TRUE(Shows(recorded, "rung", 620, 260, 0xFF3A3Au)) << "the sparks";
    EXPECT_TRUE(Shows(recorded, "rung", 450, 450, 0x40C0E0u)) << "the block, moved down";
    EXPECT_TRUE(Shows(recorded, "rung", 450, 230, 0x1C3A3Au)) << "the block, still up";
    EXPECT_EQ(state("rung", "rings"), "1");
    EXPECT_EQ(state("rung", "groups"), "chimes on 1; room on 0.4") << "the chimes on, the room's hum turned down";
    EXPECT_EQ(state("rung", "sounds"), "chime playing; hum playing");

    // The bell's dialog shows the reel, a flip-book of three frames of a
    // second each cut from one picture: its first frame, its second, its
    // third; it turns on past its three seconds until a press ends the
    // dialog and takes the reel away.
    EXPECT_TRUE(Shows(recorded, "studio", 804, 164, 0x1C3A3Au)) << "the reel, before the bell";
    EXPECT_TRUE(Shows(recorded, "ringing", 804, 164, 0xE04040u)) << "the reel's first frame";
    EXPECT_TRUE(Shows(recorded, "ringing", 781, 141, 0x000000u)) << "the reel's frame edge";
    EXPECT_TRUE(Shows(recorded, "rung", 804, 164, 0x4060E0u)) << "the reel's second frame";
    EXPECT_TRUE(Shows(recorded, "reel_third", 804, 164, 0xE0E0E0u)) << "the reel's third frame";
    EXPECT_TRUE(Shows(recorded, "film_later", 781, 141, 0x000000u)) << "the reel, still turning before the press";
    EXPECT_TRUE(Shows(recorded, "reel_gone", 804, 164, 0x1C3A3Au)) << "the reel after its dialog";

    // The video's later (green) frames.
    EXPECT_TRUE(Shows(recorded, "film_later", 800, 360, 0x20C060u)) << "the video's later frames";
    EXPECT_TRUE(Shows(recorded, "film_later", 620, 260, 0xFF3A3Au)) << "the sparks go on";

    // Back in the hall: the count stays with the game, the studio's sounds
    // have gone with it.
    EXPECT_EQ(at("hall_again").scene, "hall");
    EXPECT_EQ(state("hall_again", "rings"), "1");
    EXPECT_EQ(state("hall_again", "global script"), "yes");
    EXPECT_EQ(state("hall_again", "scene script"), "no");
    EXPECT_EQ(state("hall_again", "sounds"), "");

    // The studio again is the studio as it was left: the same scene, the
    // lamp on, the block down, the chimes on, the hum low, its sounds
    // playing again; its script answers the bell once more and the global
    // script counts the second ring.
    EXPECT_EQ(at("studio_again").scene_object, at("studio").scene_object);
    EXPECT_TRUE(Shows(recorded, "studio_again", 620, 200, 0xF0F040u)) << "the signal lamp";
    EXPECT_TRUE(Shows(recorded, "studio_again", 450, 450, 0x40C0E0u)) << "the block, down";
    EXPECT_TRUE(Shows(recorded, "studio_again", 450, 230, 0x1C3A3Au)) << "the block, up again";
    EXPECT_TRUE(Shows(recorded, "studio_again", 620, 260, 0xFF3A3Au)) << "the sparks";
    EXPECT_EQ(state("studio_again", "scene script"), "yes");
    EXPECT_EQ(state("studio_again", "rings"), "1");
    EXPECT_EQ(state("studio_again", "groups"), "chimes on 1; room on 0.4");
    EXPECT_NE(state("studio_again", "sounds").find("hum playing"), std::string::npos);
    EXPECT_EQ(state("studio_again", "music"), "studio playing");
    EXPECT_EQ(state("rung_again", "rings"), "2");
    EXPECT_TRUE(Shows(recorded, "rung_again", 804, 164, 0x4060E0u)) << "the reel's second frame";
    EXPECT_EQ(state("hall_last", "rings"), "2");

    // Left by the in-game menu, which saves it, and continued: the studio
    // comes back from the saved game as it was.
    EXPECT_EQ(at("continued").scene, "hall");
    EXPECT_EQ(state("continued", "rings"), "2");
    EXPECT_EQ(state("continued", "global script"), "yes") << "the global script did not come back";
    EXPECT_TRUE(Shows(recorded, "studio_loaded", 620, 200, 0xF0F040u)) << "the signal lamp";
    EXPECT_TRUE(Shows(recorded, "studio_loaded", 620, 260, 0xFF3A3Au)) << "the sparks";
    EXPECT_TRUE(Shows(recorded, "studio_loaded", 450, 450, 0x40C0E0u)) << "the block, down";
    EXPECT_TRUE(Shows(recorded, "studio_loaded", 450, 230, 0x1C3A3Au)) << "the block, up again";
    EXPECT_EQ(state("studio_loaded", "scene script"), "yes");
    EXPECT_EQ(state("studio_loaded", "groups"), "chimes on 1; room on 0.4");
    EXPECT_NE(state("studio_loaded", "sounds").find("hum playing"), std::string::npos);
    EXPECT_EQ(state("studio_loaded", "music"), "studio playing");
    EXPECT_EQ(state("rung_loaded", "rings"), "3") << "the scripts do not answer the bell after the load";
    EXPECT_NE(at("game_menu").top_screen.find("GameMenuScreen"), std::string::npos);

    ASSERT_EQ(recorded.next_step, script().size());
    ExpectReplaySame(recorded);
}

} // namespace

} // namespace media_play_test
